#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// Machine translation by Apertium, run as a child process. The language pair is only
// ever taken from a fixed table of pairs, and only when that pair is installed.
namespace translate {

// What one request sends to the translator; longer texts are cut at a paragraph.
inline constexpr qsizetype kTextChars = 100000;
inline constexpr qsizetype kHtmlChars = 300000;
inline constexpr int kTimeLimitMs = 120000; // for the whole chain of runs
// Runs at once for the whole service, and for one account, so that one account
// cannot keep every other account's requests busy.
inline constexpr int kMaxRunning = 6;
inline constexpr int kMaxRunningPerAccount = 2;

// ISO 639-3 code of a language named in English ("Spanish" → "spa"); empty when unknown.
QString codeOf(const QString &name);
// The English name of a code from codeOf or summary::detectLanguage.
QString nameOf(const QString &code);
// How a text goes from one language to another: the installed Apertium modes to run
// in turn (one for a direct pair, two through a pivot language), and that pivot's
// code when there is one. No modes: no chain reaches the target.
struct Route
{
    QStringList modes;
    QString via;
};
Route routeFor(const QString &from, const QString &to);
bool translatorInstalled();

// A text cut to at most max characters, at the last paragraph or line break when there is one.
QString bounded(const QString &text, qsizetype max);

} // namespace translate

class Translator : public QObject
{
    Q_OBJECT
public:
    struct Result
    {
        int status = 200; // or the answer's status for the error
        QString error;
        QStringList plain; // the plain parts, translated, in order
        QString html;
    };
    using Done = std::function<void(const Result &)>;

    explicit Translator(QObject *parent = nullptr);
    ~Translator() override;

    // Translates plain parts and an optional HTML body in one Apertium run per mode
    // (the output of one is the input of the next), so the start-up cost is paid once
    // per step. False when too many runs are going on, in all or for the account (done
    // is then never called); otherwise done is called once, later.
    bool start(qint64 accountId, const QStringList &modes, const QStringList &plain, const QString &html, Done done);
    // Test control: each translation waits this long before its first run, holding its place.
    void setHoldMs(int ms) { m_holdMs = ms; }

private:
    using Finish = std::function<void(const Result &)>;
    void runStep(const QStringList &modes, qsizetype step, const QByteArray &input, const QString &separator,
                 qsizetype parts, qint64 deadlineMs, Finish finish);

    int m_running = 0;
    QHash<qint64, int> m_runningFor;
    int m_holdMs = 0;
};

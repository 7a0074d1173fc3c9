#pragma once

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
inline constexpr int kTimeLimitMs = 120000;
inline constexpr int kMaxRunning = 2;

// ISO 639-3 code of a language named in English ("Spanish" → "spa"); empty when unknown.
QString codeOf(const QString &name);
// The English name of a code from codeOf or summary::detectLanguage.
QString nameOf(const QString &code);
// The Apertium mode for the pair when it is installed; empty otherwise.
QString modeFor(const QString &from, const QString &to);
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

    // Translates plain parts and an optional HTML body in one Apertium run, so the
    // start-up cost is paid once. False when too many runs are going on (done is
    // then never called); otherwise done is called once, later.
    bool start(const QString &mode, const QStringList &plain, const QString &html, Done done);

private:
    int m_running = 0;
};

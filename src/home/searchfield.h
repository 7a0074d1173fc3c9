#pragma once

#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class MailStore;

// The search text field: a search mark in front and a clear control while it
// holds text. The dark form sits on the top bar's band.
class SearchField : public QLineEdit
{
    Q_OBJECT
public:
    enum Tone { Light, Dark };
    explicit SearchField(Tone tone, QWidget *parent = nullptr);

    // Emitted by the clear control.
    Q_SIGNAL void cleared();

private:
    QAction *m_clear;
};

// Search as you type: every edit restarts a 160 ms pause before the store
// filters; Enter searches at once and widens the search to all folders; the
// clear control empties it. Several fields (the band's, the compact list's)
// share one text.
class SearchController : public QObject
{
    Q_OBJECT
public:
    static constexpr int pauseMs = 160;

    explicit SearchController(MailStore *store, QObject *parent = nullptr);

    void attach(QLineEdit *field);
    // Puts a text into the fields and searches it at once (findMailWith).
    void searchNow(const QString &text);
    void edited(const QString &text);
    void submit();
    void clear();
    bool isPending() const { return m_timer.isActive(); }
    QString text() const { return m_text; }

Q_SIGNALS:
    // Enter with at least two characters: widen the search to all folders.
    void searchAllRequested();

private:
    void showText(const QString &text, QLineEdit *except = nullptr);

    MailStore *m_store;
    // The text belongs to the profile it was typed in: another one starts empty.
    quint64 m_generation = 0;
    QTimer m_timer;
    QString m_text;
    QList<QPointer<QLineEdit>> m_fields;
};

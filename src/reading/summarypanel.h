#pragma once

#include "records.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class MailStore;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

// Under the conversation of a stored message: ask for a summary, fold
// summaries, and translate the message. Follows the record it is given.
class SummaryPanel : public QWidget
{
    Q_OBJECT
public:
    SummaryPanel(MailStore *store, QWidget *parent = nullptr);

    // `windowWidth` decides whether the translate button names the default language.
    void setMessage(const Record &message, int windowWidth);

private:
    void translate(std::optional<QString> language);
    void showMenu();

    QPointer<MailStore> m_store;
    std::optional<qint64> m_id;
    bool m_folded = false;

    QLabel *m_line = nullptr;
    QToolButton *m_fold = nullptr;
    QPushButton *m_summarize = nullptr;
    QPushButton *m_translate = nullptr;
    QToolButton *m_more = nullptr;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_summary = nullptr;
};

// Shown above the body while a translation replaces it: the language, "Show
// original" and the translated subject.
class TranslationBar : public QWidget
{
    Q_OBJECT
public:
    TranslationBar(MailStore *store, QWidget *parent = nullptr);
    void setMessage(const Record &message);

private:
    QPointer<MailStore> m_store;
    std::optional<qint64> m_id;
    QLabel *m_line = nullptr;
    QLabel *m_subject = nullptr;
};

// What the body view shows for a translated message: the HTML (none for
// plain text in a left-to-right language) and the plain text.
struct TranslatedBody
{
    std::optional<QString> html;
    QString text;
};
TranslatedBody translatedBody(const Record &message);

/*
 * Builds the search field in its two looks and keeps one text in step across the attached fields.
 * Typing goes through edited() and reaches the store after the pause, while submit(), clear() and
 * searchNow() stop the pause and search at once. Texts are copied between fields with setText(),
 * which does not emit textEdited, so a copy starts no search of its own.
 */
#include "searchfield.h"

#include "glyphs.h"
#include "homewidgets.h"
#include "mailstore.h"
#include "textscale.h"
#include "theme.h"

#include <QAction>

SearchField::SearchField(Tone tone, QWidget *parent)
    : QLineEdit(parent)
    , m_clear(new QAction(tr("Clear search"), this))
{
    setPlaceholderText(tr("Search mail"));
    setFont(homeFont(14));
    setClearButtonEnabled(false);
    const bool dark = tone == Dark;
    // The style sheets below select by this name, so it has to match them.
    setObjectName(dark ? QStringLiteral("topSearch") : QStringLiteral("listSearch"));
    if (dark) {
        setStyleSheet(QStringLiteral(
            "QLineEdit#topSearch { background: rgba(255, 255, 255, 30); color: white; border: 1px solid transparent;"
            " border-radius: 8px; padding: 5px 6px; selection-background-color: rgba(255, 255, 255, 80);"
            " selection-color: white; }"
            "QLineEdit#topSearch:hover { background: rgba(255, 255, 255, 40); }"
            "QLineEdit#topSearch:focus { background: rgba(255, 255, 255, 46); border: 1px solid rgba(255, 255, 255, 110);"
            " padding: 5px 6px; }"));
        QPalette colours = palette();
        colours.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 170));
        setPalette(colours);
    } else {
        setStyleSheet(QStringLiteral("QLineEdit#listSearch { border-radius: 8px; padding: 5px 6px; background: %1;"
                                     " border: 1px solid %2; }"
                                     "QLineEdit#listSearch:focus { padding: 5px 6px; border: 1px solid %3; }")
                          .arg(surface().name(), line().name(), brand().name()));
    }
    const QColor mark = dark ? QColor(255, 255, 255, 200) : faint();
    setAccessibleName(tr("Search mail"));
    // The mark is a button too: it searches as Return does.
    QAction *search = addAction(glyphIcon(Glyph::Search, mark), QLineEdit::LeadingPosition);
    search->setText(tr("Search"));
    connect(search, &QAction::triggered, this, &QLineEdit::returnPressed);
    m_clear->setIcon(glyphIcon(Glyph::Close, mark));
    m_clear->setObjectName(dark ? QStringLiteral("topSearchClear") : QStringLiteral("listSearchClear"));
    addAction(m_clear, QLineEdit::TrailingPosition);
    m_clear->setVisible(false);
    // The control just reports the click. The text goes when a listener empties the field, as
    // SearchController::clear() does.
    connect(m_clear, &QAction::triggered, this, &SearchField::cleared);
    // Follows textChanged rather than textEdited, so the control also appears for a text set by
    // code.
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) { m_clear->setVisible(!text.isEmpty()); });
    setMinimumHeight(textSized(34));
}

SearchController::SearchController(MailStore *store, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_text(store->searchText)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(pauseMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { m_store->search(m_text); });
    m_generation = store->profileGeneration();
    // The store reports other changes here too, hence the comparison. After a profile switch the
    // pause is stopped first, so that a text typed for the former profile is not searched in the
    // new one.
    connect(store, &MailStore::changed, this, [this] {
        if (m_store->profileGeneration() == m_generation)
            return;
        m_generation = m_store->profileGeneration();
        m_timer.stop();
        m_text.clear();
        showText(QString());
    });
}

void SearchController::attach(QLineEdit *field)
{
    m_fields.append(field);
    field->setText(m_text);
    connect(field, &QLineEdit::textEdited, this, [this, field](const QString &text) {
        showText(text, field);
        edited(text);
    });
    // Reads the field again, because a text set by code gave no textEdited and m_text may not have
    // it.
    connect(field, &QLineEdit::returnPressed, this, [this, field] {
        m_text = field->text();
        submit();
    });
    if (auto *search = qobject_cast<SearchField *>(field))
        connect(search, &SearchField::cleared, this, &SearchController::clear);
}

// start() on a running timer begins the pause anew: with edits at 0 and 100 ms the search runs at
// 260 ms.
void SearchController::edited(const QString &text)
{
    m_text = text;
    m_timer.start();
}

// Blanks at the ends do not count towards the two characters: "a " filters the store but does not
// ask for the wider search, "ab" does both.
void SearchController::submit()
{
    m_timer.stop();
    m_store->search(m_text);
    if (m_text.trimmed().size() >= 2)
        Q_EMIT searchAllRequested();
}

void SearchController::clear()
{
    m_timer.stop();
    showText(QString());
    m_text.clear();
    m_store->search(QString());
}

void SearchController::searchNow(const QString &text)
{
    m_timer.stop();
    showText(text);
    m_text = text;
    m_store->search(text);
}

// Skips fields that are gone and those that already hold the text, since setText() would move the
// cursor to the end. The field being typed in is passed as except for the same reason.
void SearchController::showText(const QString &text, QLineEdit *except)
{
    for (const QPointer<QLineEdit> &field : std::as_const(m_fields))
        if (field && field != except && field->text() != text)
            field->setText(text);
}

/*
 * Builds the strip under a message that summarizes and translates it, the bar shown over a
 * translated message, and the body text that replaces the original. Both widgets are filled by
 * setMessage, which also stores the message id their buttons act on; until then those buttons do
 * nothing. Clicks do not change the display directly: they start work on the store, and the result
 * appears when setMessage is called with the updated record. Choosing a language may wait for
 * preferences or a dialog, so that work runs in coroutines holding guarded pointers to the panel
 * and the store.
 */
#include "summarypanel.h"

#include "bodydocument.h"
#include "languagepicker.h"
#include "mailstore.h"
#include "organize.h"
#include "plaintext.h"
#include "preferences.h"
#include "readerparts.h"
#include "textscale.h"
#include "theme.h"
#include "views/emptylist.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

// The pixmap is allocated in device pixels but painted in logical ones, so the ratio must be set
// before the painter is opened. Size 16 at ratio 2 gives 32 x 32 pixels, while the large star is
// still centred at (6.72, 8.8) with radius 6.08. The fill is needed because a new pixmap's content
// is undefined.
QPixmap sparkle(int size, const QColor &colour, qreal ratio)
{
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // Four curves join the tips, each with the centre as its control point, which pulls the sides
    // inwards and makes a four-pointed star.
    const auto spark = [&p](QPointF c, qreal r) {
        QPainterPath path;
        path.moveTo(c.x(), c.y() - r);
        path.quadTo(c.x(), c.y(), c.x() + r, c.y());
        path.quadTo(c.x(), c.y(), c.x(), c.y() + r);
        path.quadTo(c.x(), c.y(), c.x() - r, c.y());
        path.quadTo(c.x(), c.y(), c.x(), c.y() - r);
        p.drawPath(path);
    };
    spark(QPointF(size * 0.42, size * 0.55), size * 0.38);
    spark(QPointF(size * 0.8, size * 0.2), size * 0.17);
    return pixmap;
}

// One glyph serves both directions: the upward chevron is the downward one turned by half a
// circle.
QIcon chevronIcon(bool up, const QColor &colour)
{
    const QPixmap down = glyphPixmap(Glyph::ChevronDown, 18, colour, 2.0);
    return QIcon(up ? down.transformed(QTransform().rotate(180)) : down);
}

// The languages offered at once: the default, then the other favourites.
QStringList quickLanguages(const MailStore &store)
{
    QStringList quick;
    const QString preferred = Organizing::translateTo(store);
    if (!preferred.isEmpty())
        quick.append(preferred);
    // The default was already added first, so it is skipped here. With default A and favourites B,
    // A, C the result is A, B, C; without a default the favourites keep their own order.
    for (const QString &language : Organizing::favouriteLanguages(store))
        if (language != preferred)
            quick.append(language);
    return quick;
}

} // namespace

SummaryPanel::SummaryPanel(MailStore *store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("summaryPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(28, 8, 28, 10);
    column->setSpacing(6);
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    auto *icon = new QLabel(this);
    icon->setPixmap(sparkle(16, brand(), devicePixelRatioF()));
    row->addWidget(icon);
    m_line = new ElidedLabel(this);
    m_line->setObjectName(QStringLiteral("summaryLine"));
    m_line->setFont(readingFont(13));
    row->addWidget(m_line, 1);
    m_fold = new QToolButton(this);
    m_fold->setObjectName(QStringLiteral("summaryFold"));
    m_fold->setAutoRaise(true);
    // m_folded is not touched here. The click asks for the opposite of what is shown, and
    // setMessage later reads the new state back from the store.
    connect(m_fold, &QToolButton::clicked, this, [this] {
        if (m_store)
            foldSummaries(m_store, !m_folded);
    });
    row->addWidget(m_fold);
    m_summarize = new QPushButton(tr("Summarize"), this);
    m_summarize->setObjectName(QStringLiteral("summarizeButton"));
    m_summarize->setProperty("kind", QStringLiteral("text"));
    connect(m_summarize, &QPushButton::clicked, this, [this] {
        if (m_store && m_id)
            Snoozing::summarize(m_store, *m_id);
    });
    row->addWidget(m_summarize);
    m_translate = new QPushButton(tr("Translate"), this);
    m_translate->setObjectName(QStringLiteral("translateButton"));
    m_translate->setProperty("kind", QStringLiteral("text"));
    // No language means the default one, or a question to the user if there is none.
    connect(m_translate, &QPushButton::clicked, this, [this] { translate(std::nullopt); });
    row->addWidget(m_translate);
    m_more = new QToolButton(this);
    m_more->setObjectName(QStringLiteral("translateMore"));
    m_more->setAutoRaise(true);
    m_more->setIcon(chevronIcon(false, brand()));
    m_more->setToolTip(tr("Other languages"));
    m_more->setAccessibleName(tr("Other languages"));
    connect(m_more, &QToolButton::clicked, this, &SummaryPanel::showMenu);
    row->addWidget(m_more);
    column->addLayout(row);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("summaryScroll"));
    // The label takes the width of the viewport, so long text wraps and scrolls only vertically
    // once it passes the maximum height.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setMaximumHeight(textSized(132));
    // The summary's text takes the keyboard itself.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_summary = plainLabel(QString(), m_scroll);
    m_summary->setObjectName(QStringLiteral("summaryText"));
    m_summary->setWordWrap(true);
    m_summary->setFont(readingFont(13.5));
    m_summary->setAlignment(Qt::AlignTop | Qt::AlignLeading);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_scroll->setWidget(m_summary);
    // Has to follow setWidget, which turns the label's background fill on; called earlier, this
    // would be undone and the label would paint over the panel's background.
    m_summary->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(m_scroll);
}

// Refreshes every part of the panel from the record, so it must be called again after each change
// to the message, the fold state or the window width. Returns without storing the id when the
// store is gone.
void SummaryPanel::setMessage(const Record &message, int windowWidth)
{
    if (!m_store)
        return;
    m_id = message.id();
    // The summary follows the language on display. If the translation is shown but has no summary
    // of its own, the panel behaves as if there were none, even when the original has one.
    const bool shown = message.isTrue(u"show_translation");
    const QString summary = shown ? message.text(u"translated_summary") : message.text(u"summary");
    QString error = message.text(u"summary_error");
    if (error.isEmpty())
        error = message.text(u"translation_error");
    // A folded state needs something to fold: with an empty summary the panel counts as open,
    // whatever the store says, and the line can offer to summarize instead.
    m_folded = m_store->summaryFolded && !summary.isEmpty();
    const bool worth = worthSummarizing(message);

    QString line;
    QString tone = QStringLiteral("sub");
    QFont font = readingFont(13);
    // The first match wins: an error, the folded summary, the "Summary" heading, the question for
    // a long message, then the plain label. An error replaces only this line; an existing summary
    // still opens below it, and the fold button stays.
    if (!error.isEmpty()) {
        line = error;
        tone = QStringLiteral("error");
    } else if (m_folded) {
        line = foldedSummary(summary);
        tone = QString();
    } else if (!summary.isEmpty()) {
        line = tr("Summary");
        tone = QStringLiteral("brand");
        font = readingFont(13, QFont::Bold);
    } else if (worth) {
        line = tr("Long message?");
        tone = QString();
    } else {
        line = tr("AI");
    }
    m_line->setFont(font);
    // The line is a single row, so line breaks in an error or summary become spaces.
    m_line->setText(QString(line).replace(u'\n', u' '));
    // Style sheet rules that depend on a property are evaluated again only when the widget is
    // polished, hence the unpolish and polish pair. It is skipped when the tone is unchanged, to
    // avoid restyling on every refresh.
    if (m_line->property("tone").toString() != tone) {
        m_line->setProperty("tone", tone);
        m_line->style()->unpolish(m_line);
        m_line->style()->polish(m_line);
    }
    // The folded line may be cut short, so the tooltip carries the whole summary; an empty text
    // removes the tooltip of an earlier message.
    setPlainToolTip(m_line, m_folded ? summary : QString());

    m_fold->setVisible(!summary.isEmpty());
    m_fold->setIcon(chevronIcon(!m_folded, sub()));
    m_fold->setToolTip(m_folded ? tr("Show summary") : tr("Hide summary"));
    m_fold->setAccessibleName(m_folded ? tr("Show summary") : tr("Hide summary"));

    const bool summarizing = message.isTrue(u"summarizing");
    // The button goes away once a summary exists. While one is being made it stays visible but
    // disabled, which prevents a second request.
    m_summarize->setVisible(worth && summary.isEmpty());
    m_summarize->setText(summarizing ? tr("Summarizing…") : tr("Summarize"));
    m_summarize->setEnabled(!summarizing);

    const bool translating = message.has(u"translating");
    const QString preferred = Organizing::translateTo(*m_store);
    // The limit matches isNarrowWindow: at 700 the default language is named, at 699 the button
    // reads just "Translate". A running translation takes precedence over both.
    m_translate->setText(translating ? tr("Translating…")
                         : !preferred.isEmpty() && windowWidth >= 700
                             ? tr("Translate to %1").arg(languageName(preferred))
                             : tr("Translate"));
    m_translate->setEnabled(!translating);
    m_more->setEnabled(!translating);

    const bool open = !summary.isEmpty() && !m_folded;
    m_scroll->setVisible(open);
    // The text is set only while visible. A translated summary takes the direction of its
    // language, the original that of the application.
    if (open) {
        m_summary->setText(summary);
        m_summary->setLayoutDirection(shown ? languageDirection(message.text(u"translation_language"))
                                            : QGuiApplication::layoutDirection());
    }
}

// Translates the current message, settling the language first: the one given, else the default,
// else one the user picks. The lambda captures nothing and takes its values as parameters, because
// a coroutine keeps copies of its parameters, whereas captures would vanish with the temporary
// lambda at the first suspension. The id is copied too, so moving on to another message does not
// redirect the request.
void SummaryPanel::translate(std::optional<QString> language)
{
    if (!m_store || !m_id)
        return;
    [](QPointer<SummaryPanel> self, QPointer<MailStore> store, qint64 id, std::optional<QString> language) -> QCoro::Task<void> {
        if (!language) {
            // The default may be on the service still: never ask for one the user has.
            try {
                // A failed read is ignored, and the choice then rests on the preferences the store
                // already holds. The store may have been destroyed during the wait, so it is
                // tested again before use.
                co_await Organizing::readPreferences(store);
            } catch (...) {
            }
            if (!store)
                co_return;
        }
        // The argument of value_or is evaluated even when a language was given, so the store must
        // be alive at this point in either case.
        QString chosen = language.value_or(Organizing::translateTo(*store));
        if (chosen.isEmpty()) {
            // Cancelling the dialog ends the request. The panel serves only as the dialog's parent
            // and may be gone by now; the store is needed afterwards and is checked again.
            const std::optional<QString> picked =
                co_await pickLanguage(self ? self->window() : nullptr, store, tr("Translate messages to"));
            if (!picked || !store)
                co_return;
            chosen = *picked;
            // Saving the pick as the default runs as a separate task that is not awaited, so the
            // translation does not wait for it and a failed save does not stop it.
            [](MailStore *store, QString language) -> QCoro::Task<void> {
                try {
                    co_await Organizing::makeDefaultLanguage(store, language);
                } catch (...) {
                }
            }(store, chosen);
        }
        co_await Organizing::translate(store, id, chosen);
    }(this, m_store, *m_id, std::move(language));
}

// Builds a new menu on each click, so it reflects the current default and favourites, and lets it
// delete itself on closing.
void SummaryPanel::showMenu()
{
    if (!m_store)
        return;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("translateMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QStringList quick = quickLanguages(*m_store);
    const QString preferred = Organizing::translateTo(*m_store);
    for (const QString &language : quick) {
        QAction *action = menu->addAction(language == preferred ? tr("%1    Default").arg(languageName(language))
                                                                : languageName(language));
        action->setObjectName(QStringLiteral("language:") + language);
        connect(action, &QAction::triggered, this, [this, language] { translate(language); });
    }
    if (!quick.isEmpty())
        menu->addSeparator();
    // The dialogs opened from the menu outlast the click, and the panel or the store may be
    // destroyed meanwhile; guarded pointers turn null in that case.
    QPointer<SummaryPanel> self(this);
    QPointer<MailStore> store = m_store;
    // Translates once into the picked language and leaves the default as it is. The panel must
    // still exist, since its translate supplies the message id.
    menu->addAction(tr("Other language…"), this, [self, store] {
        [](QPointer<SummaryPanel> self, QPointer<MailStore> store) -> QCoro::Task<void> {
            const std::optional<QString> picked = co_await pickLanguage(self ? self->window() : nullptr, store);
            if (picked && self)
                self->translate(*picked);
        }(self, store);
    });
    // Stores a new default without translating anything. It needs the store but not the panel, so
    // the choice is saved even if the panel has closed.
    menu->addAction(tr("Set default language…"), this, [self, store] {
        [](QPointer<SummaryPanel> self, QPointer<MailStore> store) -> QCoro::Task<void> {
            const std::optional<QString> picked =
                co_await pickLanguage(self ? self->window() : nullptr, store, tr("Default translation language"));
            if (!picked || !store)
                co_return;
            try {
                const QJsonObject changes{{QStringLiteral("translate_to"), *picked}};
                co_await Organizing::savePreferences(store, changes);
            } catch (...) {
            }
        }(self, store);
    });
    // popup returns at once, unlike exec, which is why the menu lives on the heap and not in this
    // function's scope.
    menu->popup(m_more->mapToGlobal(QPoint(0, m_more->height())));
}

// Lays out the fixed parts; the language line and the subject stay empty until setMessage fills
// them. "Show original" acts through the store and does not hide the bar itself.
TranslationBar::TranslationBar(MailStore *store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("translationBar"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(28, 8, 28, 6);
    column->setSpacing(6);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("translationIcon"));
    icon->setPixmap(glyphPixmap(Glyph::ReaderTranslate, 16, sub(), devicePixelRatioF()));
    row->addWidget(icon);
    m_line = plainLabel(QString(), this);
    m_line->setObjectName(QStringLiteral("translationLine"));
    m_line->setProperty("tone", QStringLiteral("sub"));
    m_line->setFont(readingFont(13));
    row->addWidget(m_line, 1);
    auto *original = new QPushButton(tr("Show original"), this);
    original->setObjectName(QStringLiteral("showOriginal"));
    original->setProperty("kind", QStringLiteral("text"));
    connect(original, &QPushButton::clicked, this, [this] {
        if (m_store && m_id)
            Organizing::showOriginal(m_store, *m_id);
    });
    row->addWidget(original);
    column->addLayout(row);
    m_subject = plainLabel(QString(), this);
    m_subject->setObjectName(QStringLiteral("translationSubject"));
    m_subject->setWordWrap(true);
    m_subject->setFont(readingFont(16, QFont::Bold));
    m_subject->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_subject);
}

void TranslationBar::setMessage(const Record &message)
{
    m_id = message.id();
    const QString language = message.text(u"translation_language");
    m_line->setText(tr("Translated to %1 by AI").arg(languageName(language)));
    const QString subject = message.text(u"translation_subject");
    m_subject->setText(subject);
    // A translation without a subject hides the label, so it leaves no gap under the line.
    m_subject->setVisible(!subject.isEmpty());
    m_subject->setLayoutDirection(languageDirection(language));
    // Leading alignment follows the layout direction set just before: a subject in a right-to-left
    // language starts at the right edge, whatever the application's own direction.
    m_subject->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
}

// Picks the content in order of preference. The text comes from "translation_text", else from
// "translation", and is filled even when HTML exists.
TranslatedBody translatedBody(const Record &message)
{
    TranslatedBody body;
    body.text = message.text(u"translation_text");
    if (body.text.isEmpty())
        body.text = message.text(u"translation");
    const QString html = message.text(u"translation_html");
    // Translated HTML is used as it is. Without it, a right-to-left language gets the plain text
    // wrapped in a block that sets the direction; a left-to-right one leaves `html` without a
    // value, so the caller must test it and use `text`.
    if (!html.isEmpty())
        body.html = html;
    else if (languageDirection(message.text(u"translation_language")) == Qt::RightToLeft)
        body.html = QStringLiteral("<div dir=\"rtl\">") + plainToHtml(body.text) + QStringLiteral("</div>");
    return body;
}

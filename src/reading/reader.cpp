/*
 * Shows the store's selected message with its toolbar, header, summary, translation bar and body,
 * or an empty page when there is nothing to read. The constructor builds the lasting widgets once;
 * rebuild() then fills them whenever the store changes, the reader is shown, or its window or pane
 * is resized. Tools either change the store, whose signal leads back to rebuild(), or go out
 * through the handlers. A rebuild can therefore start inside a click on a widget it is about to
 * replace, which is why replaced widgets are hidden and deleted later.
 */
#include "reader.h"

#include "attachmentbar.h"
#include "conversationview.h"
#include "errors.h"
#include "mailstore.h"
#include "messagebody.h"
#include "notice.h"
#include "organize.h"
#include "picturesbanner.h"
#include "plaintext.h"
#include "progressring.h"
#include "readerheader.h"
#include "readerparts.h"
#include "readertext.h"
#include "remotepictures.h"
#include "summarypanel.h"
#include "taborder.h"
#include "theme.h"
#include "views/emptylist.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// Turns empty HTML into no value, so the body falls back to the plain text and rebuild() offers no
// colour choice for it.
std::optional<QString> htmlOf(const Record &message)
{
    const QString html = message.text(u"html");
    return html.isEmpty() ? std::nullopt : std::optional<QString>(html);
}

} // namespace

// Both pages must exist before the first rebuild(), which picks one of them and fills its widgets.
Reader::Reader(MailStore *store, Handlers handlers, bool inWindow, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_handlers(std::move(handlers))
    , m_inWindow(inWindow)
{
    setObjectName(QStringLiteral("reader"));
    m_stack = new QStackedLayout(this);
    buildEmptyState();
    buildPage();
    connect(store, &MailStore::changed, this, &Reader::rebuild);
    rebuild();
}

// The equal stretches above and below keep the icon and the two lines in the middle of the pane's
// height.
void Reader::buildEmptyState()
{
    m_empty = new QWidget(this);
    m_empty->setObjectName(QStringLiteral("readerEmpty"));
    auto *column = new QVBoxLayout(m_empty);
    column->addStretch(1);
    auto *icon = new QLabel(m_empty);
    icon->setPixmap(glyphPixmap(Glyph::MailOutline, 72, emptyStateIcon(), devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    column->addSpacing(8);
    auto *title = new QLabel(tr("Select an item to read"), m_empty);
    title->setObjectName(QStringLiteral("readerEmptyTitle"));
    title->setFont(readingFont(16, QFont::DemiBold));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *line = new QLabel(tr("Nothing is selected"), m_empty);
    line->setFont(readingFont(13.5));
    line->setProperty("tone", QStringLiteral("sub"));
    line->setAlignment(Qt::AlignCenter);
    column->addWidget(line);
    column->addStretch(1);
    m_stack->addWidget(m_empty);
}

// Stacks the toolbar, a line, the banner and the card from top to bottom. The attachment bar and
// the conversation are not made here: they belong to one message, and rebuild() adds them below
// the header.
void Reader::buildPage()
{
    m_page = new QWidget(this);
    auto *column = new QVBoxLayout(m_page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_tools = new QWidget(m_page);
    m_tools->setObjectName(QStringLiteral("readerToolbar"));
    auto *toolLine = new QHBoxLayout(m_tools);
    toolLine->setContentsMargins(10, 6, 12, 6);
    toolLine->setSpacing(0);
    // The tools get a row of their own inside the toolbar line, so updateToolbar() can empty it
    // without touching the stretch and the ring beside it.
    m_toolRow = new QHBoxLayout;
    m_toolRow->setSpacing(2);
    toolLine->addLayout(m_toolRow);
    toolLine->addStretch(1);
    m_ring = new ProgressRing(16, m_tools);
    m_ring->setObjectName(QStringLiteral("readerBodyRing"));
    m_ring->hide();
    toolLine->addWidget(m_ring);
    column->addWidget(m_tools);
    auto *toolLineBelow = new QFrame(m_page);
    toolLineBelow->setFixedHeight(1);
    toolLineBelow->setStyleSheet(QStringLiteral("background: %1;").arg(line().name()));
    column->addWidget(toolLineBelow);

    m_banner = new QFrame(m_page);
    m_banner->setObjectName(QStringLiteral("readerBanner"));
    // The selector names the banner itself, so its children do not inherit the background and
    // borders. Both uses of %2 take the same border colour.
    m_banner->setStyleSheet(QStringLiteral("QFrame#readerBanner { background: %1; border-top: 1px solid %2;"
                                           " border-bottom: 1px solid %2; }")
                                .arg(statusStripBackground().name(), statusStripBorder().name()));
    auto *bannerRow = new QHBoxLayout(m_banner);
    bannerRow->setContentsMargins(16, 6, 12, 6);
    bannerRow->setSpacing(10);
    bannerRow->addWidget(new GlyphIcon(Glyph::ReaderLockSync, 18, statusStripIcon(), m_banner));
    m_bannerText = plainLabel(QString(), m_banner);
    m_bannerText->setObjectName(QStringLiteral("readerBannerText"));
    m_bannerText->setWordWrap(true);
    m_bannerText->setFont(readingFont(13));
    m_bannerText->setStyleSheet(QStringLiteral("color: %1;").arg(statusStripText().name()));
    bannerRow->addWidget(m_bannerText, 1);
    auto *allow = new QPushButton(tr("Allow"), m_banner);
    allow->setObjectName(QStringLiteral("readerBannerAllow"));
    allow->setProperty("kind", QStringLiteral("text"));
    allow->setCursor(Qt::PointingHandCursor);
    connect(allow, &QPushButton::clicked, this, [this] {
        if (m_handlers.action)
            m_handlers.action(QStringLiteral("reconnect"));
    });
    bannerRow->addWidget(allow);
    m_banner->hide();
    column->addWidget(m_banner);

    auto *card = new QWidget(m_page);
    card->setObjectName(QStringLiteral("readerCard"));
    m_card = new QVBoxLayout(card);
    m_card->setContentsMargins(0, 0, 0, 0);
    m_card->setSpacing(0);
    auto *top = new QWidget(card);
    auto *topColumn = new QVBoxLayout(top);
    topColumn->setContentsMargins(28, 18, 28, 16);
    topColumn->setSpacing(0);
    m_header = new ReaderHeader(m_handlers.findMail, [this](const QString &a) { onRespondTo(a); }, top);
    topColumn->addWidget(m_header);
    m_card->addWidget(top);
    m_summary = new SummaryPanel(m_store, card);
    m_card->addWidget(m_summary);
    auto *divider = new QFrame(card);
    divider->setObjectName(QStringLiteral("readerDivider"));
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(line().name()));
    m_card->addWidget(divider);
    m_pictures = new PicturesBanner(
        {[this] {
             if (!m_store)
                 return;
             // Looked up at the click, because the one banner serves every message shown.
             if (const std::optional<Record> message = m_store->selected())
                 RemotePictures::loadForMessage(m_store, *message);
         },
         [this](const QString &address) { allowSender(address); }},
        card);
    m_pictures->hide();
    m_card->addWidget(m_pictures);
    // A translation replaces the body until "Show original"; the body view below shows it.
    m_translation = new TranslationBar(m_store, card);
    m_translation->hide();
    m_card->addWidget(m_translation);
    column->addWidget(card, 1);
    m_stack->addWidget(m_page);
    // The web view is made before any message is chosen: the first one in a
    // window turns the window to GPU composition, which makes its native
    // window anew and drops the input on its way (the second click of a
    // double click on the first message).
    m_body = new MessageBody(std::nullopt, QString(), {}, m_page);
    m_body->setObjectName(QStringLiteral("readerBody"));
    // The body alone has a stretch in the card, so it takes the height the parts above leave over.
    m_card->addWidget(m_body, 1);
}

// The toolbar is chosen knowing whether a back handler is set, so setting or clearing one has to
// rebuild it.
void Reader::setBackHandler(std::function<void()> back)
{
    m_handlers.back = std::move(back);
    rebuild();
}

// Reached from the header and from mailto: links in an untranslated body.
void Reader::onRespondTo(const QString &address)
{
    if (m_handlers.write)
        m_handlers.write(address);
}

bool Reader::showsEmptyState() const
{
    return m_stack->currentWidget() == m_empty;
}

int Reader::windowWidth() const
{
    return window()->width();
}

// Runs often, mostly with little changed, so its steps must cope with being given what they
// already show: the toolbar compares a key, and the body reloads only for changed inputs or
// another message.
void Reader::rebuild()
{
    if (!m_store)
        return;
    // The Drafts view counts as having no selection, so a draft selected there leaves the empty
    // page up.
    const std::optional<Record> message = m_store->view == u"Drafts" ? std::nullopt : m_store->selected();
    if (!message || !message->id()) {
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    m_stack->setCurrentWidget(m_page);
    const qint64 id = *message->id();
    const int width = windowWidth();

    const bool live = message->isTrue(u"live");
    // A live message is shown in its original form even if the flag is set on its record.
    const bool translated = !live && message->isTrue(u"show_translation");
    std::optional<QString> html = htmlOf(*message);
    QString text = message->text(u"body");
    MessageBody::MailtoHandler mailto = [this](const QString &a) { onRespondTo(a); };
    if (translated) {
        TranslatedBody shown = translatedBody(*message);
        html = std::move(shown.html);
        text = std::move(shown.text);
        // Mail links in a translated body get a handler that does nothing, while those in the
        // original start a message to the address.
        mailto = [](const QString &) {};
    }

    // The choice of original colours is offered only in the dark theme and for HTML. This has to
    // follow the translation step above: a translation without HTML has no colours to choose.
    updateToolbar(*message, width, isDark() && html.has_value());
    updateBanner(*message);
    m_header->setMessage(*message, ownAddresses(*m_store), isNarrowHeader(width));

    // The header sits in the widget buildPage() made with a QVBoxLayout, which the unchecked cast
    // relies on.
    QWidget *top = m_header->parentWidget();
    auto *topColumn = static_cast<QVBoxLayout *>(top->layout());
    // The empty page does not reset the stored id, so coming back from it to the same message
    // keeps the parts and does not count as new.
    const bool newMessage = m_shownId != id;
    if (newMessage) {
        m_shownId = id;
        // The parts bound to a message start over with a new one. The old ones
        // go later: a click inside them (a conversation row) may have led here.
        for (QWidget *old : {static_cast<QWidget *>(m_attachments), static_cast<QWidget *>(m_conversation)}) {
            if (!old)
                continue;
            // The old part lives on until the event loop deletes it; without its name, a search by
            // name finds the new one.
            old->setObjectName(QString());
            old->hide();
            old->deleteLater();
        }
        m_attachments = new AttachmentBar(m_store, *message, m_opener, top);
        m_conversation = new ConversationView(m_store, *message, top);
        topColumn->addWidget(m_attachments);
        topColumn->addWidget(m_conversation);
    } else {
        m_attachments->refresh();
        // The id is the same, but the store may hold a newer record for it, so the conversation is
        // given the current one.
        m_conversation->setMessage(*message);
        m_conversation->refresh();
    }
    // One web view serves every message: a new view per message costs a
    // frame or more while stepping down the list, and a new document starts
    // the page over anyway.
    m_summary->setVisible(!live);
    if (!live)
        m_summary->setMessage(*message, width);
    m_translation->setVisible(translated);
    if (translated)
        m_translation->setMessage(*message);
    MessageBody::Look look;
    look.remoteContent = RemotePictures::mayLoad(*m_store, *message);
    look.originalColours = message->isTrue(u"original_colours");
    m_body->setInputs(html, text, mailto, newMessage, look);
    // Read after setInputs(), because the counts belong to the body's document; before it they
    // would still be those of the previous inputs.
    const MessageBody::Report report = m_body->report();
    m_header->setTrackersBlocked(report.trackers);
    m_pictures->setSender(RemotePictures::senderAddress(*message));
    // What counts is that something was really held back: a mail without remote pictures gets no
    // banner, even where loading is off.
    m_pictures->setVisible(report.heldRemote > 0);
    // Parts made for this message joined the Tab order at the window's end.
    orderTabs({m_tools, m_banner, m_header, m_attachments, m_conversation, m_summary, m_pictures, m_translation,
               m_body});
}

// The address is taken by value because the coroutine goes on after its caller has returned; a
// reference to the banner's text could change or dangle during the wait.
QCoro::Task<void> Reader::allowSender(QString address)
{
    // Reader and store may each be destroyed during the wait, so both are held by guarded
    // pointers.
    QPointer<Reader> self(this);
    QPointer<MailStore> store(m_store);
    QString failure;
    try {
        co_await RemotePictures::allowSender(store, address);
    } catch (const AccountError &e) {
        failure = e.message();
    } catch (...) {
        failure = tr("Could not save this choice. Try again.");
    }
    // A failure is reported only while the reader still exists and is visible. Success shows no
    // notice.
    if (self && !failure.isEmpty() && self->isVisible())
        showNotice(self, failure, NoticeKind::Failure);
}

namespace {

// Whether the row with labels fits the pane: beside the list, a wide window
// can still hold a reader too narrow for them, and clipped labels read worse
// than icons with tooltips.
bool labelsFit(const QList<Tool> &row, int paneWidth)
{
    const QFontMetrics metrics(readingFont(13, QFont::Medium));
    // These numbers repeat the margins and ring size set in buildPage(), and the 2 added for each
    // entry below is the row's spacing there. A change in one place needs the same change in the
    // other.
    int needed = 10 + 12 + 16; // the row's margins and the ring
    // Back or More takes 34, a divider 15, and a labelled tool 46 plus its text. Back, a divider
    // and a tool with a text 50 wide need 38 + 34 + 15 + 96 = 183, which fits a pane of 183 but
    // not one of 182.
    for (const Tool t : row) {
        if (t == Tool::Divider)
            needed += 13 + 2;
        else if (t == Tool::Back || t == Tool::More)
            needed += 18 + 14 + 2;
        else
            needed += 18 + 6 + 20 + metrics.horizontalAdvance(toolLabel(t)) + 2;
    }
    return needed <= paneWidth;
}

} // namespace

// Replaces the buttons only when the set of tools or the labelling changes. The width passed in is
// the window's, while this->width() is the pane's. The message must have an id, which rebuild()
// has checked.
void Reader::updateToolbar(const Record &message, int width, bool colourChoice)
{
    m_toolbar = readerToolbar(*m_store, message, width, m_inWindow, bool(m_handlers.back), colourChoice);
    // The pane can take labels away but not add them where the window's width already ruled them
    // out.
    if (m_toolbar.labels && !labelsFit(m_toolbar.row, this->width()))
        m_toolbar.labels = false;
    // Spells out the toolbar for comparison: labels on, tools 1 and 4 in the row and 7 in the
    // overflow give "w1,4,|7,". The bar makes a tool's move into the overflow count as a change:
    // "w1,|4,7,".
    QString key = m_toolbar.labels ? QStringLiteral("w") : QStringLiteral("n");
    for (const Tool t : std::as_const(m_toolbar.row))
        key += QString::number(int(t)) + u',';
    key += u'|';
    for (const Tool t : std::as_const(m_toolbar.overflow))
        key += QString::number(int(t)) + u',';
    // Set before the early return, because the loading state is not part of the key and changes
    // while the tools stay the same.
    m_ring->setVisible(m_store->isLoadingBody(*message.id()));
    // Keeping the buttons of an unchanged row lets hover, press and focus survive a rebuild.
    if (key == m_toolKey)
        return;
    m_toolKey = key;
    // A button pressed from the keyboard may change the row (Flag becomes
    // Clear flag): the focus stays at its place in the row.
    int focused = -1;
    for (int i = 0; i < m_toolRow->count(); ++i)
        if (QWidget *w = m_toolRow->itemAt(i)->widget(); w && w->hasFocus())
            focused = i;
    // takeAt() hands over the layout item but not its widget, so the item is deleted here and the
    // widget separately, once control is back in the event loop.
    while (QLayoutItem *item = m_toolRow->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // The clicked button may be the one that led here.
            w->setObjectName(QString());
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (const Tool tool : std::as_const(m_toolbar.row)) {
        if (tool == Tool::Divider) {
            m_toolRow->addWidget(new ToolDivider(m_tools), 0, Qt::AlignVCenter);
            continue;
        }
        // Back and More stay plain icons even in a labelled row; labelsFit() counts them the same
        // way.
        const bool labelled = m_toolbar.labels && tool != Tool::Back && tool != Tool::More;
        const std::optional<QColor> colour =
            tool == Tool::ClearFlag ? std::optional<QColor>(flagRed()) : std::nullopt;
        auto *button = new ToolButton(toolGlyph(tool), toolLabel(tool), labelled, colour, m_tools);
        button->setObjectName(QStringLiteral("tool:") + toolName(tool));
        // The button knows its tool but no message. runTool() looks up the selection at the click,
        // so the same button can serve the next message.
        connect(button, &QToolButton::clicked, this, [this, tool] { runTool(tool); });
        m_toolRow->addWidget(button);
    }
    // A shorter row moves the focus to its last place: from index 5 in a row of four it goes to
    // index 3. If that place holds no tool button, none is focused.
    if (focused >= 0 && m_toolRow->count() > 0) {
        QWidget *again = m_toolRow->itemAt(std::min(focused, m_toolRow->count() - 1))->widget();
        if (qobject_cast<QToolButton *>(again))
            again->setFocus(Qt::TabFocusReason);
    }
}

void Reader::updateBanner(const Record &message)
{
    std::optional<Record> mailbox;
    const QJsonValue id = message.value(u"mailbox_id");
    const qsizetype i = indexOfId(m_store->mailboxes, id);
    // A null or missing id is ruled out even if the search returned an index. Without a matching
    // mailbox the banner stays hidden.
    if (i >= 0 && !id.isNull() && !id.isUndefined())
        mailbox = m_store->mailboxes[i];
    const bool show = mailbox && mailbox->isFalse(u"can_modify");
    if (show) {
        const QString text = tr("Archive, delete and read status don't reach %1 yet.")
                                 .arg(mailbox->value(u"address").toVariant().toString());
        if (m_bannerText->text() != text)
            m_bannerText->setText(text);
    }
    m_banner->setVisible(show);
}

// Serves the toolbar's buttons and the entries of the More menu. Back, More and the colour choice
// are handled here, read and flag changes go straight to the store, and the rest is passed to the
// action handler. Without a selected message nothing happens, not even for Back.
void Reader::runTool(Tool tool)
{
    if (!m_store)
        return;
    const std::optional<Record> message = m_store->selected();
    if (!message || !message->id())
        return;
    if (tool == Tool::Back) {
        if (m_handlers.back)
            m_handlers.back();
        return;
    }
    if (tool == Tool::More) {
        auto *menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("readerMore"));
        // A new menu is made for each opening, so each one deletes itself when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // updateToolbar() refreshes this list even when it keeps the buttons, so the menu matches
        // the latest rebuild.
        for (const Tool entry : std::as_const(m_toolbar.overflow)) {
            QAction *action = menu->addAction(
                glyphIcon(toolGlyph(entry), entry == Tool::ClearFlag ? flagRed() : brand()), toolLabel(entry));
            action->setObjectName(QStringLiteral("more:") + toolName(entry));
            if (entry == Tool::OriginalColours) {
                action->setCheckable(true);
                action->setChecked(message->isTrue(u"original_colours"));
            }
            connect(action, &QAction::triggered, this, [this, entry] { runTool(entry); });
        }
        // Found by the name updateToolbar() gave it; replaced buttons have lost theirs. If the row
        // has no such button, the menu opens at the mouse pointer.
        QWidget *button = m_tools->findChild<QWidget *>(QStringLiteral("tool:More"));
        menu->popup(button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos());
        return;
    }
    if (tool == Tool::OriginalColours) {
        // The new state is the opposite of the record's, not the menu entry's check mark, so a
        // button in the row works the same way.
        Organizing::showOriginalColours(m_store, *message, !message->isTrue(u"original_colours"));
        return;
    }
    // Some tools amount to a new read or flag state, and for these a value comes back. Without one
    // the tool is left to the handler below.
    if (const std::optional<StateChange> change = toolStateChange(tool, *message)) {
        m_store->setMessageState(*message->id(), change->isRead, change->flagged);
        return;
    }
    if (m_handlers.action)
        m_handlers.action(toolAction(tool));
}

// The reader may sit in another window than when it was last shown, so the resize watch moves
// along with it. The rebuild makes up for resizes that were skipped while it was hidden.
void Reader::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    QWidget *w = window();
    if (w != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = w;
        w->installEventFilter(this);
    }
    rebuild();
}

// The window's events are only observed: the base class's answer is returned, so the window still
// handles its own resize.
bool Reader::eventFilter(QObject *watched, QEvent *event)
{
    // The toolbar and the header follow the window's width, not the pane's.
    if (watched == m_watchedWindow && event->type() == QEvent::Resize)
        rebuild();
    return QWidget::eventFilter(watched, event);
}

void Reader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Whether the labels fit follows the pane's own width; showing builds anyway.
    if (isVisible())
        rebuild();
}

void Reader::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), surface());
}

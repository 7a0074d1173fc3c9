/*
 * Builds the mail screen and joins its parts: top bar, banners, sidebar, message list, reader,
 * drawer, search and command palette. The parts report through signals and handlers, and the
 * methods here turn those into calls on the store or into dialogs. A store change comes back
 * through refresh(), which updates the parts and ends in arrange(). That method alone decides
 * where the panes stand, from the width, the reading mode and the selection. Keyboard commands and
 * the reader's buttons meet in respond(), which routes an action by name.
 */
#include "home.h"

#include "accountdispatch.h"
#include "accountremoval.h"
#include "accountsdialog.h"
#include "compose/compose.h"
#include "compose/replies.h"
#include "compose/undosend.h"
#include "drawer.h"
#include "homeactions.h"
#include "homebanners.h"
#include "glyphs.h"
#include "homewidgets.h"
#include "mailstore.h"
#include "mainchannel.h"
#include "messagewindows.h"
#include "notice.h"
#include "notify.h"
#include "preferencesdialog.h"
#include "reading/reader.h"
#include "searchfield.h"
#include "signout.h"
#include "taborder.h"
#include "textscale.h"
#include "theme.h"
#include "topbar.h"
#include "views/accountcolors.h"
#include "livefolders.h"
#include "messageactions.h"
#include "views/messagelistpane.h"
#include "views/messagelistview.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// A free function has no tr() of its own, so the context is named to keep the text with the
// class's other translations.
QString windowFailedText()
{
    return QCoreApplication::translate("MailHome", "Could not open the message in a window.");
}
constexpr qsizetype kRecentSearches = 8;

// The caller must pass a live home, as it is used before the first wait. Afterwards it may be
// gone, and the notice is then dropped.
QCoro::Task<void> openInWindow(QPointer<MailHome> home, qint64 id)
{
    const bool opened = co_await MessageWindows::openInWindow(home->store(), id);
    if (home && !opened)
        showNotice(home, windowFailedText(), NoticeKind::Failure);
}

// The dividers are in no layout; arrange() gives them their place and a width of one pixel.
QFrame *paneDivider(QWidget *parent)
{
    auto *divider = new QFrame(parent);
    divider->setFrameShape(QFrame::VLine);
    return divider;
}

} // namespace

MailHome::MailHome(MailStore *store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("mailHome"));
    // The screen takes the focus so its keys work at once, but is no Tab stop.
    setFocusPolicy(Qt::ClickFocus);
    setAutoFillBackground(true);
    // Account colours must follow the mailbox list before any pane repaints.
    connect(store, &MailStore::changed, this, &MailHome::refresh);
    // The connection above covers later changes only, so the present mailboxes are registered
    // here, before the panes below are built.
    registerAccounts(store->mailboxes);
    // Messages an earlier run held through their undo delay and did not send.
    SendingNotice::attend(this, store);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_topBar = new TopBar(store, this);
    column->addWidget(m_topBar);
    m_legacy = new LegacyBanner(store, this);
    column->addWidget(m_legacy);
    m_status = new StatusStrip(store, this);
    column->addWidget(m_status);
    // The column sizes the body, but its children have no layout and are placed by arrange(). The
    // event filter reports a new body size, for instance when a banner above it appears or goes,
    // which a resize of the whole screen would not reveal.
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("homeBody"));
    m_body->installEventFilter(this);
    column->addWidget(m_body, 1);

    // The sidebar works on state that this class owns, so showGroup() can change it from outside
    // and then ask for a redraw.
    m_sidebar = new Sidebar(store, &m_sidebarState, m_body);
    m_sidebarDivider = paneDivider(m_body);
    m_list = new MessageListPane(store, m_body);
    m_list->setChoosesOnOpen(false);
    m_listDivider = paneDivider(m_body);
    {
        // The reader keeps these handlers, so they hold a guarded pointer instead of a bare one
        // and do nothing once the screen is gone.
        QPointer<MailHome> self(this);
        Reader::Handlers handlers;
        handlers.action = [self](const QString &action) {
            if (self)
                self->respond(action);
        };
        handlers.findMail = [self](const QString &address) {
            if (self)
                self->findMailWith(address);
        };
        handlers.write = [self](const QString &address) {
            if (!self)
                return;
            // A new message to this address starts from the mailbox of the message being read, or
            // from an empty mailbox id when nothing is selected.
            const std::optional<Record> selected = self->m_store->selected();
            const QString mailbox = selected ? selected->value(u"mailbox_id").toVariant().toString() : QString();
            self->compose(std::nullopt, newMessagePreset(address, mailbox));
        };
        m_reader = new Reader(store, std::move(handlers), false, m_body);
    }
    // A child of the screen and not of the body, so it can also cover the top bar.
    m_drawer = new Drawer(HomeMetrics::drawerWidth, this);

    // One controller serves both search fields: the top bar's, and the compact one that arrange()
    // places above the list in the narrow layout.
    m_search = new SearchController(store, this);
    m_search->attach(m_topBar->searchField());
    m_compactSearch = new SearchField(SearchField::Light, this);
    m_compactSearch->hide();
    m_search->attach(m_compactSearch);

    m_newMail = new QPushButton(tr("New mail"), this);
    m_newMail->setObjectName(QStringLiteral("newMailFab"));
    m_newMail->setProperty("kind", QStringLiteral("filled"));
    m_newMail->setIcon(glyphIcon(Glyph::Pen, onBrand()));
    m_newMail->setIconSize(QSize(18, 18));
    m_newMail->setCursor(Qt::PointingHandCursor);
    m_newMail->setStyleSheet(scaledFontSizes(QStringLiteral("QPushButton#newMailFab { min-height: 48px; border-radius: 16px;"
                                                            " padding: 0px 20px; font-size: 14px; }")));
    auto *lift = new QGraphicsDropShadowEffect(m_newMail);
    lift->setBlurRadius(18);
    lift->setOffset(0, 3);
    lift->setColor(QColor(0, 0, 0, 70));
    // The button takes ownership of the effect.
    m_newMail->setGraphicsEffect(lift);
    // The signal carries a bool; the lambda drops it and calls compose() with its defaults,
    // meaning no draft and no preset.
    connect(m_newMail, &QPushButton::clicked, this, [this] { compose(); });

    connect(m_topBar, &TopBar::foldersRequested, m_drawer, &Drawer::open);
    connect(m_topBar, &TopBar::accountsRequested, this, &MailHome::accounts);
    connect(m_topBar, &TopBar::preferencesRequested, this, &MailHome::preferences);
    connect(m_topBar, &TopBar::signOutRequested, this, &MailHome::signOut);
    connect(m_search, &SearchController::searchAllRequested, this, &MailHome::searchAll);

    connect(m_sidebar, &Sidebar::picked, this, &MailHome::pickDone);
    connect(m_sidebar, &Sidebar::composeRequested, this, [this] { compose(); });
    connect(m_sidebar, &Sidebar::rulesRequested, this, [this] { AccountScreens::openRules(this, m_store); });
    connect(m_sidebar, &Sidebar::addAccountRequested, this, [this] { AccountScreens::addAccount(this, m_store); });
    connect(m_sidebar, &Sidebar::editGroupsRequested, this, [this] { AccountScreens::editGroups(this, m_store); });

    connect(m_list, &MessageListPane::openRequested, this, &MailHome::openFromList);
    // Stepping opens the message but leaves the reading mode alone, unlike openFromList(), so in
    // the narrow layout the list stays in view.
    connect(m_list, &MessageListPane::stepRequested, this, [this](qint64 id) { m_store->openMessage(id); });
    connect(m_list, &MessageListPane::openInWindowRequested, this,
            [this](const Record &message) { openInWindow(this, message.id().value_or(0)); });
    connect(m_list, &MessageListPane::draftOpenRequested, this, [this](const Record &draft) { compose(draft); });
    connect(m_list, &MessageListPane::actionRequested, this,
            [this](const Record &message, const QString &action) { act(message, action); });
    // Read state and flag travel in one call. The part that was not asked for is passed as
    // nullopt, here and in the flag handler below.
    connect(m_list, &MessageListPane::readStateRequested, this, [this](const Record &message, bool read) {
        m_store->setMessageState(message.id().value_or(0), read, std::nullopt);
    });
    connect(m_list, &MessageListPane::flagRequested, this, [this](const Record &message, bool flagged) {
        m_store->setMessageState(message.id().value_or(0), std::nullopt, flagged);
    });
    connect(m_list, &MessageListPane::searchAllRequested, this, &MailHome::searchAll);
    connect(m_list, &MessageListPane::loadMoreRequested, this,
            [this](bool first) { LiveFolders::loadMoreLive(m_store, first); });

    m_palette = new CommandPalette(this);
    connect(m_palette, &CommandPalette::chosen, this, &MailHome::runPaletteEntry);
    // Open through a sync, it lists what the store allows now (once for a burst of changes).
    connect(store, &MailStore::changed, m_palette, [this] {
        // The first change of a burst finds the mark false, sets it and goes on to start the
        // timer. Those that follow find it true and return, until the timer has cleared it.
        if (!m_palette->isOpen() || std::exchange(m_paletteRefreshDue, true))
            return;
        // A zero delay runs this once control is back in the event loop, after the burst. With the
        // palette as context, the call is dropped if the palette is destroyed first.
        QTimer::singleShot(0, m_palette, [this] {
            m_paletteRefreshDue = false;
            // Actions stay with the message they were listed for: none for
            // one the selection moved to meanwhile.
            QList<PaletteEntry> entries = paletteEntries();
            // Entries of other kinds are kept whatever message is selected. If the palette was
            // opened on message 5 and the selection is now 6, the new actions belong to 6 and are
            // removed.
            entries.removeIf([this](const PaletteEntry &e) {
                return e.kind == PaletteEntry::Kind::Action && e.messageId != m_paletteMessageId;
            });
            m_palette->refresh(std::move(entries));
        });
    });

    bindKeys();
    // Installed on the application, so eventFilter() sees key presses meant for all its widgets
    // and has to sort out its own.
    qApp->installEventFilter(this);

    // Drivers: the periodic refresh (also in the background), the return to
    // the foreground, notifications and the long poll for new mail.
    m_refresh.setInterval(refreshIntervalMs);
    connect(&m_refresh, &QTimer::timeout, this, [this] {
        // The timer keeps running while the screen is hidden, but its ticks then do nothing.
        if (isVisible())
            m_store->refreshIfReady();
    });
    m_refresh.start();
    // Only the active state counts as the foreground: an application that starts
    // inactive (as Qt reports it before any window is active) refreshes once it becomes active.
    m_inForeground = QGuiApplication::applicationState() == Qt::ApplicationActive;
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &MailHome::applicationStateChanged);
    requestNotificationPermission();
    listenToMessageWindows(m_store);
    m_store->watchForMail();

    // Comes last because arrange(), which it calls, uses nearly all the members made above, the
    // palette included.
    refresh();
}

MailHome::~MailHome()
{
    // Done first, so no event reaches the filter while the parts it looks at are being destroyed.
    qApp->removeEventFilter(this);
    // The compact search field may sit in the list pane; it is ours.
    delete m_compactSearch;
}

// Fills two sets of keys. Combinations with Ctrl become window shortcuts, while bare keys go into
// m_keys, which eventFilter() consults, so they can be withheld depending on where the focus is.
void MailHome::bindKeys()
{
    const auto shortcut = [this](QKeySequence keys, auto slot) {
        auto *binding = new QShortcut(keys, this);
        binding->setContext(Qt::WindowShortcut);
        binding->setAutoRepeat(true);
        connect(binding, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_N), [this] { compose(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_R), [this] { respond(QStringLiteral("reply")); });
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), [this] { respond(QStringLiteral("reply_all")); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_J), [this] { respond(QStringLiteral("forward")); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { focusSearch(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U), [this] { toggleRead(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M), [this] { respond(QStringLiteral("move")); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_K), [this] { openPalette(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma), [this] { preferences(); });

    m_keys.insert(Qt::Key_Delete, [this] { respond(QStringLiteral("delete")); });
    m_keys.insert(Qt::Key_Backspace, [this] { respond(QStringLiteral("delete")); });
    m_keys.insert(Qt::Key_E, [this] { respond(QStringLiteral("archive")); });
    m_keys.insert(Qt::Key_B, [this] { respond(QStringLiteral("snooze")); });
    m_keys.insert(Qt::Key_Down, [this] { move(+1); });
    m_keys.insert(Qt::Key_Up, [this] { move(-1); });
}

// Does two jobs: it lays the panes out again when the body changes size, and it offers key presses
// to the single-key commands. Returning true keeps the key from the focused widget.
bool MailHome::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_body && event->type() == QEvent::Resize) {
        arrange();
        return false;
    }
    // Single keys see the key press before the focused view does (the list
    // would otherwise take the arrows for itself).
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        // The cast is sound because isWidgetType() was tested first.
        auto *widget = static_cast<QWidget *>(watched);
        auto *key = static_cast<QKeyEvent *>(event);
        // The focused list steps through all its rows itself (drafts and its buttons too).
        const bool listKey = widget == m_list->listView() && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down);
        // isAncestorOf() stops at window borders, so keys typed in a dialog opened from here are
        // left alone. Keys in the drawer and the palette are left to them as well. The sidebar is
        // therefore excluded while it stands in the drawer, but not while it stands in the body.
        if ((widget == this || isAncestorOf(widget)) && !m_drawer->isAncestorOf(widget) && widget != m_drawer
            && !m_palette->isAncestorOf(widget) && widget != m_palette && !listKey)
            return messageKey(*key, m_keys);
    }
    return QWidget::eventFilter(watched, event);
}

void MailHome::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The focus is taken on the first showing only; later ones leave it where the user had it.
    if (!m_shownOnce) {
        m_shownOnce = true;
        setFocus(Qt::OtherFocusReason);
    }
}

void MailHome::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Needed besides the body's filter, since the layout is chosen from the screen's full width
    // and the new mail button hangs on its lower right corner.
    arrange();
}

// Refreshes on the step from inactive to active, not on a repeated active report. The last state
// is kept in m_inForeground.
void MailHome::applicationStateChanged(Qt::ApplicationState state)
{
    const bool active = state == Qt::ApplicationActive;
    if (active && !m_inForeground)
        m_store->refreshIfReady();
    m_inForeground = active;
}

// Runs on each store change. Colours are registered before the parts redraw with them, and
// arrange() comes last because a change in the selection can switch between list and reader in the
// narrow layout.
void MailHome::refresh()
{
    registerAccounts(m_store->mailboxes);
    m_topBar->refresh();
    m_legacy->refresh();
    m_status->refresh();
    m_sidebar->refresh();
    arrange();
}

// Brings all panes in line with the present width, reading mode and selection. It is called from
// several places and often with nothing changed, so it compares before moving widgets between
// parents or replacing handlers.
void MailHome::arrange()
{
    const int width = this->width();
    const HomeLayout layout = homeLayoutFor(width);
    const bool layoutChanged = layout != m_layout;
    m_layout = layout;
    const bool narrow = layout == HomeLayout::Narrow;
    const bool wide = layout == HomeLayout::Wide;
    m_topBar->setLayoutFlags(narrow, wide);

    // The sidebar stands in the body when wide and in the drawer otherwise.
    if (wide && m_sidebar->parentWidget() != m_body) {
        // The drawer is closed before its content is taken away, as it has nothing to show in the
        // wide layout.
        m_drawer->close(false);
        m_sidebar->setParent(m_body);
        // Qt hides a widget when its parent changes, so it must be shown again.
        m_sidebar->show();
    } else if (!wide && m_drawer->content() != m_sidebar) {
        m_drawer->setContent(m_sidebar);
    } else if (!wide && m_sidebar->parentWidget() != m_drawer->panel()) {
        // Reached when the drawer still names the sidebar as its content although the wide layout
        // had moved it into the body. Going narrow, wide and narrow again ends here: the first
        // change sets the content, the last puts the sidebar back into the panel.
        m_drawer->panel()->layout()->addWidget(m_sidebar);
        m_sidebar->show();
    }

    // The second test matters on the first run, when the layout may equal the member's starting
    // value although the list has not been told yet.
    if (layoutChanged || m_list->isCompact() != narrow) {
        // The list pane gets the compact search field in the narrow layout and none otherwise,
        // when the field is hidden.
        m_list->setCompact(narrow, narrow ? m_compactSearch : nullptr);
        if (!narrow)
            m_compactSearch->hide();
    }

    const int height = m_body->height();
    const int bodyWidth = m_body->width();
    // The mode can be on in the wider layouts too, where it has no effect. Making the window
    // narrow then shows the message instead of the list. Without a selection the list is shown
    // even if the mode is on.
    const bool reading = narrow && m_readingMode && m_store->selected().has_value();
    // m_readerBack records whether the back handler is set, so it is replaced only when the narrow
    // state changes. An empty function takes it away.
    if (narrow != m_readerBack) {
        m_readerBack = narrow;
        QPointer<MailHome> self(this);
        m_reader->setBackHandler(narrow ? std::function<void()>([self] {
            if (self)
                self->setReadingMode(false);
        })
                                        : std::function<void()>());
    }
    if (narrow) {
        m_sidebarDivider->hide();
        m_listDivider->hide();
        // List and reader share the same rectangle here, so exactly one of them is visible.
        m_list->setVisible(!reading);
        m_reader->setVisible(reading);
        m_list->setGeometry(0, 0, bodyWidth, height);
        m_reader->setGeometry(0, 0, bodyWidth, height);
    } else {
        // Running left edge of the panes. If the sidebar took 240 pixels and the list 360, the
        // list would start at 241, its divider at 601 and the reader at 602, one pixel going to
        // each divider.
        int x = 0;
        if (wide) {
            m_sidebar->setGeometry(0, 0, HomeMetrics::sidebarWidth, height);
            m_sidebarDivider->setGeometry(HomeMetrics::sidebarWidth, 0, 1, height);
            m_sidebarDivider->show();
            x = HomeMetrics::sidebarWidth + 1;
        } else {
            m_sidebarDivider->hide();
        }
        const int listWidth = listPaneWidth(width);
        m_list->setGeometry(x, 0, listWidth, height);
        m_list->show();
        m_listDivider->setGeometry(x + listWidth, 0, 1, height);
        m_listDivider->show();
        const int readerLeft = x + listWidth + 1;
        // In a very small body the reader's left edge can lie beyond the right border; its width
        // then stops at zero instead of going negative.
        m_reader->setGeometry(readerLeft, 0, std::max(0, bodyWidth - readerLeft), height);
        m_reader->show();
    }

    const bool fab = narrow && !reading;
    m_newMail->setVisible(fab);
    if (fab) {
        // The button is in no layout, so it has to take its own size before its corner is worked
        // out. On a screen 400 wide, a button of 140 lands at x = 240, leaving 20 free.
        m_newMail->adjustSize();
        m_newMail->move(this->width() - m_newMail->width() - 20, this->height() - m_newMail->height() - 20);
        m_newMail->raise();
    }
    // The widget raised last lies on top: the new mail button, then the drawer, then an open
    // palette.
    m_drawer->raise();
    if (m_palette->isOpen())
        m_palette->raise();
    // Top to bottom, left to right; the narrow layout's search stands above the list.
    orderTabs({m_topBar, m_legacy, narrow ? m_compactSearch : nullptr, m_sidebar, m_list, m_reader, m_newMail});
}

// The field that the current layout shows. Both always exist, so callers need no null check.
SearchField *MailHome::searchField() const
{
    return m_layout == HomeLayout::Narrow ? m_compactSearch : m_topBar->searchField();
}

// Arranges the panes only on a real change. The mode is remembered in all layouts but shows in the
// narrow one.
void MailHome::setReadingMode(bool on)
{
    if (m_readingMode == on)
        return;
    m_readingMode = on;
    arrange();
}

void MailHome::openFromList(qint64 id)
{
    // Opened before the mode is switched, because arrange() shows the reader only when the store
    // has a selection.
    m_store->openMessage(id);
    setReadingMode(true);
}

// After a pick in the sidebar the user should see the new list from its top, so a message being
// read gives way and the drawer closes.
void MailHome::pickDone()
{
    m_list->scrollToTop();
    setReadingMode(false);
    m_drawer->close();
}

// Steps to a neighbouring message, +1 for Down and -1 for Up. Without a target nothing happens.
void MailHome::move(int step)
{
    if (const std::optional<qint64> target = moveTarget(*m_store, step))
        m_store->openMessage(*target);
}

void MailHome::toggleRead()
{
    const std::optional<Record> message = m_store->selected();
    if (!message)
        return;
    // The second argument is the read state wanted. An unread message gives true and becomes read;
    // a read one gives false and becomes unread.
    m_store->setMessageState(message->id().value_or(0), MailStore::isUnread(*message), std::nullopt);
}

// Common entry for actions given by name, whether from a shortcut, a single key or the reader.
// routeAction() decides on the route and the message, and the switch carries it out.
void MailHome::respond(const QString &action)
{
    const RoutedAction routed = routeAction(*m_store, action);
    // Refers into routed, which lives until the end of this method. Code that runs on after it
    // needs its own copy.
    const Record &message = routed.message;
    switch (routed.route) {
    case ActionRoute::Ignore:
        return;
    case ActionRoute::Act:
        act(message, action);
        return;
    case ActionRoute::Move:
        moveMessage(message);
        return;
    case ActionRoute::Rule:
        AccountScreens::makeRule(this, m_store, message);
        return;
    case ActionRoute::Snooze:
        snoozeMessage(message, action);
        return;
    case ActionRoute::Reconnect:
        // A mailbox that is no longer connected: nothing to ask.
        if (const std::optional<Record> mailbox = MailboxApi::mailboxById(*m_store, message.value(u"mailbox_id")))
            askReconnect(*mailbox);
        return;
    case ActionRoute::Compose:
        // A reply or forward is a new message with a preset made from the original, so no draft is
        // passed.
        compose(std::nullopt, responsePreset(*m_store, message, action));
        return;
    }
}

// Opens the compose window for a draft, a preset or an empty message. A draft that is still being
// held back for sending is handled by the undo notice instead, and nothing is opened here.
void MailHome::compose(std::optional<Record> draft, QJsonObject preset)
{
    // A message still within its undo delay comes back whole, files included.
    if (draft && SendingNotice::undoDraft(window(), draft->idText()))
        return;
    Compose::open(this, m_store, std::move(draft), std::move(preset));
}

// Searches everywhere for the text in the store and remembers it. Fewer than two characters after
// trimming are ignored, so " a " does nothing.
void MailHome::searchAll()
{
    const QString text = m_store->searchText.trimmed();
    if (text.size() < 2)
        return;
    // An earlier entry that differs only in case is replaced. After "Invoice", a search for
    // "invoice" leaves just the new spelling, at the front.
    m_recentSearches.removeIf([&text](const QString &earlier) { return earlier.compare(text, Qt::CaseInsensitive) == 0; });
    m_recentSearches.prepend(text.left(200));
    // One entry is added per call, so dropping one is enough: a ninth pushes out the oldest.
    if (m_recentSearches.size() > kRecentSearches)
        m_recentSearches.removeLast();
    // Moves the focus from the search field to the screen, so the next keys are no longer typed
    // into the search. Focus elsewhere is left alone.
    if (QWidget *focus = QApplication::focusWidget(); focus && qobject_cast<SearchField *>(focus))
        setFocus(Qt::OtherFocusReason);
    LiveFolders::searchEverywhere(m_store);
}

void MailHome::findMailWith(const QString &address)
{
    // searchAll() reads its text from the store, so the address must be entered first. Leaving the
    // reading mode in between brings the list with the results into view.
    m_search->searchNow(address);
    setReadingMode(false);
    searchAll();
}

// Opens the dialog without waiting for it, so it lives on the heap and deletes itself when closed.
// Its two callbacks guard against a screen that has gone.
void MailHome::accounts()
{
    auto *dialog = new AccountsDialog(m_store, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<MailHome> self(this);
    dialog->onReconnect = [self](const Record &mailbox) {
        if (self)
            self->askReconnect(mailbox);
    };
    dialog->onRemove = [self](const Record &mailbox) {
        if (self)
            removeAccount(self, self->m_store, mailbox);
    };
    connect(dialog, &AccountsDialog::addAccountRequested, this, [this] { AccountScreens::addAccount(this, m_store); });
    connect(dialog, &AccountsDialog::pageFailed, this,
            [this] { showNotice(this, tr("Could not open the page."), NoticeKind::Failure); });
    dialog->open();
}

void MailHome::focusSearch()
{
    // The narrow layout's field sits above the list: show the list to reach it.
    if (m_layout == HomeLayout::Narrow)
        setReadingMode(false);
    SearchField *field = searchField();
    field->setFocus(Qt::ShortcutFocusReason);
    // With the old text selected, typing replaces it.
    field->selectAll();
}

void MailHome::preferences()
{
    // The dialog is a child of this screen until it is deleted, so finding one means it is already
    // open and a second request is ignored.
    if (findChild<PreferencesDialog *>())
        return;
    auto *dialog = new PreferencesDialog(m_store, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void MailHome::pickView(const QString &name)
{
    m_sidebar->chooseView(name);
}

void MailHome::openFolder(qint64 mailboxId, const Record &folder)
{
    m_sidebar->openFolder(mailboxId, folder);
}

void MailHome::showGroup(const QString &name)
{
    // The sidebar reads this shared state, so the group is unfolded before the refresh. Outside
    // the wide layout the sidebar stands in the drawer, which then has to be opened to show it.
    m_sidebarState.collapsedGroups.remove(name);
    m_sidebar->refresh();
    if (m_layout != HomeLayout::Wide)
        m_drawer->open();
}

// The leading colons pick the free function; without them the name would mean this method.
void MailHome::signOut()
{
    ::signOut(this, m_store);
}

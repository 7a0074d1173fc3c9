/*
 * Builds the side panel once and then brings it in line with the store on refresh(). The views are
 * fixed entries that get new counts and a new selection, while group, account and folder rows are
 * looked up by key, reused where the key is still wanted and dropped where it is not. Clicks go
 * the other way: they change the store or the shared SidebarState, or ask the owner for something
 * by signal. The constructor connects nothing to the store, so its changes show up after the next
 * refresh().
 */
#include "sidebar.h"

#include "accountgroups.h"
#include "homewidgets.h"
#include "mailstore.h"
#include "navitem.h"
#include "preferences.h"
#include "sidebarcounts.h"
#include "sidebarparts.h"
#include "theme.h"
#include "views/accountcolors.h"
#include "liveanswers.h"
#include "livefolders.h"
#include "messageactions.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// One fixed entry. The label is translated in the context "Views" and the hint in "Sidebar", so
// the marks in the table have to name the contexts used when the entries are built. A null hint
// means none.
struct ViewSpec
{
    const char *label;
    Glyph icon;
    const char *hint;
};

// The label is the view's name (the store's, in English) and its source text.
const ViewSpec kViews[] = {
    {QT_TRANSLATE_NOOP("Views", "All inboxes"), Glyph::Inbox, nullptr},
    {QT_TRANSLATE_NOOP("Views", "Unread"), Glyph::MarkUnread, nullptr},
    {QT_TRANSLATE_NOOP("Views", "Flagged"), Glyph::Flag, nullptr},
    {QT_TRANSLATE_NOOP("Views", "Sent"), Glyph::Send, nullptr},
    {QT_TRANSLATE_NOOP("Views", "Snoozed"), Glyph::Snooze, nullptr},
    {QT_TRANSLATE_NOOP("Views", "Drafts"), Glyph::Drafts, nullptr},
    {QT_TRANSLATE_NOOP("Views", "Trash"), Glyph::Delete, nullptr},
    {QT_TRANSLATE_NOOP("Views", "Junk"), Glyph::Junk,
     QT_TRANSLATE_NOOP("Sidebar", "Mail your providers filtered as junk or spam")},
    {QT_TRANSLATE_NOOP("Views", "Archive"), Glyph::Archive,
     QT_TRANSLATE_NOOP("Sidebar", "Mail archived by you, your rules or your AI assistant")},
    {QT_TRANSLATE_NOOP("Views", "Rules"), Glyph::Rule,
     QT_TRANSLATE_NOOP("Sidebar", "Sort, flag or file new mail automatically")},
};

// Identifies an account's row from one refresh to the next, as "account:7|" and the address for id
// 7. The address is part of it because the row's click handler keeps the address it was made with:
// a changed one gives a new key and so a new row.
QString mailboxKey(const Record &mailbox)
{
    return QStringLiteral("account:") + mailbox.idText() + QLatin1Char('|') + mailbox.text(u"address");
}

} // namespace

// Creates the widgets in the order they appear and ends with refresh(), which needs all the member
// widgets to be there.
Sidebar::Sidebar(MailStore *store, SidebarState *state, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_state(state)
{
    setObjectName(QStringLiteral("sidebar"));
    // Without this attribute a subclass of QWidget does not paint the background its style sheet
    // sets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#sidebar { background: %1; }").arg(rail().name()));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *compose = new QPushButton(tr("New mail"), this);
    compose->setObjectName(QStringLiteral("newMailButton"));
    compose->setProperty("kind", QStringLiteral("filled"));
    compose->setIcon(glyphIcon(Glyph::PenSquare, onBrand()));
    compose->setIconSize(QSize(18, 18));
    compose->setMinimumHeight(40);
    compose->setCursor(Qt::PointingHandCursor);
    connect(compose, &QPushButton::clicked, this, &Sidebar::composeRequested);
    auto *composeBox = new QVBoxLayout;
    composeBox->setContentsMargins(12, 14, 12, 6);
    composeBox->addWidget(compose);
    column->addLayout(composeBox);

    auto *scroll = new QScrollArea(this);
    // Tab goes to the entries themselves; the area scrolls to the one with the focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("sidebarContent"));
    content->setAttribute(Qt::WA_StyledBackground);
    content->setStyleSheet(QStringLiteral("QWidget#sidebarContent { background: transparent; }"));
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 12);
    list->setSpacing(1);

    list->addWidget(new SectionLabel(tr("Favourites"), content));
    for (const ViewSpec &spec : kViews) {
        // The untranslated label is the key of m_views, part of the object name and the name given
        // to the store. Only the text on the entry is translated, so the language does not affect
        // any lookup.
        const QString label = QString::fromLatin1(spec.label);
        auto *item = new NavItem(QCoreApplication::translate("Views", spec.label), content);
        item->setObjectName(QStringLiteral("nav:") + label);
        item->setIcon(spec.icon, spec.icon == Glyph::Flag ? std::optional(Glyph::FlagFilled) : std::nullopt);
        if (spec.hint)
            item->setHint(tr(spec.hint));
        list->addWidget(item);
        m_views.insert(label, item);
        // Rules is no view of the store: it asks the owner by signal and leaves the current view
        // as it is.
        if (label == u"Rules") {
            connect(item, &NavItem::chosen, this, &Sidebar::rulesRequested);
        } else {
            connect(item, &NavItem::chosen, this, [this, label] { chooseView(label); });
        }
    }
    list->addSpacing(10);

    auto *accountsLabel = new SectionLabel(tr("Accounts"), content);
    auto *grouping = new IconButton(Glyph::GroupList, tr("Group accounts"), 16, 26, accountsLabel);
    grouping->setObjectName(QStringLiteral("groupingButton"));
    connect(grouping, &QAbstractButton::clicked, this, &Sidebar::showGroupingMenu);
    m_groupingButton = grouping;
    auto *add = new IconButton(Glyph::Add, tr("Connect another account"), 16, 26, accountsLabel);
    add->setObjectName(QStringLiteral("addAccountButton"));
    connect(add, &QAbstractButton::clicked, this, &Sidebar::addAccountRequested);
    accountsLabel->addTrailing(grouping);
    accountsLabel->addTrailing(add);
    list->addWidget(accountsLabel);

    m_filter = new AccountFilterField(content);
    // Filled before the signal is connected, because refreshAccounts() needs m_accounts, which is
    // created further down.
    m_filter->setText(m_state->accountFilter);
    auto *filterBox = new QWidget(content);
    filterBox->setObjectName(QStringLiteral("accountFilterBox"));
    auto *filterLayout = new QVBoxLayout(filterBox);
    filterLayout->setContentsMargins(12, 4, 12, 6);
    filterLayout->addWidget(m_filter);
    list->addWidget(filterBox);
    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString &text) {
        // refreshAccounts() can write the state's text back into the field, which comes through
        // here again; the equal text ends the round.
        if (m_state->accountFilter == text)
            return;
        m_state->accountFilter = text;
        refreshAccounts();
    });

    // The account rows get a container of their own, so that a refresh can empty its layout
    // without touching the views and labels around it.
    m_accounts = new QWidget(content);
    m_accountsLayout = new QVBoxLayout(m_accounts);
    m_accountsLayout->setContentsMargins(0, 0, 0, 0);
    m_accountsLayout->setSpacing(1);
    list->addWidget(m_accounts);

    m_noMatch = new QLabel(tr("No account matches"), content);
    m_noMatch->setObjectName(QStringLiteral("noAccountMatch"));
    m_noMatch->setFont(homeFont(12.5));
    m_noMatch->setProperty("tone", QStringLiteral("sub"));
    m_noMatch->setContentsMargins(22, 6, 12, 6);
    list->addWidget(m_noMatch);
    list->addStretch(1);

    scroll->setWidget(content);
    // The panel's own colour shows through (setWidget turns filling on).
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    m_status = new SyncStatusBar(this);
    column->addWidget(m_status);

    refresh();
}

// The store changes first, so whoever receives picked() already finds the new view there.
void Sidebar::pick(const QString &name)
{
    m_store->chooseFolder(name);
    Q_EMIT picked(name);
}

// Views without a branch below, such as Sent or Drafts, are done after pick().
void Sidebar::chooseView(const QString &name)
{
    pick(name);
    // Read live from the servers; the view was chosen first so the list shows
    // its empty, loading state at once.
    if (name == u"Trash")
        LiveFolders::openTrash(m_store);
    else if (name == u"Junk")
        LiveFolders::openJunk(m_store);
    else if (name == u"Archive")
        LiveFolders::openArchive(m_store);
}

// The counts come first, since both refreshes read m_counts. When refreshAccounts() runs alone,
// after a change of the filter or of a group, it uses the counts from the last full refresh.
void Sidebar::refresh()
{
    m_counts = SidebarCounts::of(*m_store);
    refreshViews();
    refreshAccounts();
    const SyncStatusLine status = SyncStatusLine::of(*m_store);
    m_status->setStatus(status.state == SyncStatusLine::Offline, status.text);
}

// Updates the fixed entries. A label passed to set() has to be one of kViews, because the item
// found for it is used directly. Sent, Trash, Archive and Rules are given no count.
void Sidebar::refreshViews()
{
    const SidebarCounts &counts = m_counts;
    const auto set = [this](const char *label, int count, bool quiet, const QString &meaning) {
        NavItem *item = m_views.value(QString::fromLatin1(label));
        item->setCount(count, quiet);
        item->setCountDescription(meaning);
    };
    set("All inboxes", counts.unread, false, tr("%n unread", nullptr, counts.unread));
    set("Unread", counts.unread, false, tr("%n unread", nullptr, counts.unread));
    set("Flagged", counts.flagged, true, tr("%n flagged", nullptr, counts.flagged));
    set("Snoozed", counts.snoozed, true, tr("%n snoozed", nullptr, counts.snoozed));
    set("Drafts", counts.drafts, true, tr("%n draft(s)", nullptr, counts.drafts));
    set("Junk", counts.junkUnread, false, tr("%n unread", nullptr, counts.junkUnread));
    // The entry takes up room in the panel only while something is snoozed.
    m_views.value(QStringLiteral("Snoozed"))->setVisible(counts.snoozed > 0);
    // While the store's view is an account's address or a live folder, no key matches and the
    // whole section is deselected, leaving the mark to the rows below.
    for (auto it = m_views.cbegin(); it != m_views.cend(); ++it)
        it.value()->setSelected(it.key() != u"Rules" && it.key() == m_store->view);
}

// Works in three steps: collect the wanted widgets in order, reusing those known by key; lay them
// out and drop the rest; then decide on the note that nothing matches.
void Sidebar::refreshAccounts()
{
    const RecordList &mailboxes = m_store->mailboxes;
    // Five accounts hide the field and six show it. Its text stays in the state meanwhile, so it
    // applies again once a sixth account is back.
    const bool filterShown = mailboxes.size() > 5;
    m_filter->parentWidget()->setVisible(filterShown);
    if (m_filter->text() != m_state->accountFilter)
        m_filter->setText(m_state->accountFilter);
    // The filter applies only while it can be seen.
    const QString filter = filterShown ? m_state->accountFilter : QString();
    const bool filtering = !filter.trimmed().isEmpty();

    const QList<AccountGroup> groups = groupAccounts(mailboxes, Organizing::accountGrouping(*m_store), filter);

    // wanted gives the order for the layout, kept the widgets by key for the next refresh. A
    // widget has to go into both.
    QList<QWidget *> wanted;
    QHash<QString, QPointer<QWidget>> kept;
    // Returns the widget of an earlier refresh and marks it as kept, or null if there is none, in
    // which case the caller creates it and enters it in kept.
    const auto reuse = [&](const QString &key) -> QWidget * {
        QWidget *widget = m_accountWidgets.value(key);
        if (widget)
            kept.insert(key, widget);
        return widget;
    };

    for (const AccountGroup &group : groups) {
        const bool collapsed = m_state->collapsedGroups.contains(group.name);
        if (!group.name.isEmpty()) {
            const QString key = QStringLiteral("group:") + group.name;
            // The cast relies on the key's prefix: "group:" is used for headers alone, "account:"
            // and "folder:" for NavItem rows.
            auto *header = static_cast<GroupHeader *>(reuse(key));
            if (!header) {
                header = new GroupHeader(m_accounts);
                header->setObjectName(key);
                const QString name = group.name;
                // Copies the name, as the group is local to this refresh. remove() tells whether
                // the name was in the set: a collapsed group is opened by it, and an open one is
                // added to the set instead.
                connect(header, &GroupHeader::toggled, this, [this, name] {
                    if (!m_state->collapsedGroups.remove(name))
                        m_state->collapsedGroups.insert(name);
                    refreshAccounts();
                });
                kept.insert(key, header);
            }
            header->setGroup(group.name, int(group.boxes.size()), collapsed);
            wanted.append(header);
        }
        // A filter overrides the collapsed state, so that a match inside a closed group can be
        // seen. The state itself is kept and applies again when the filter is empty.
        if (group.name.isEmpty() || filtering || !collapsed) {
            for (const Record &mailbox : group.boxes)
                addAccountEntries(mailbox, wanted, reuse, kept);
        }
    }

    // Lay the wanted widgets out in order; drop the ones no longer wanted.
    while (m_accountsLayout->count() > 0)
        delete m_accountsLayout->takeAt(0);
    // Emptying the layout deleted its items but not the widgets, which are still children of
    // m_accounts, so those left over have to be removed one by one.
    for (auto it = m_accountWidgets.cbegin(); it != m_accountWidgets.cend(); ++it)
        if (it.value() && !kept.contains(it.key())) {
            // Hidden at once: a click may still be on its way to it.
            it.value()->hide();
            // Not deleted on the spot, because this can run inside a signal of one of these
            // widgets, such as a header's toggled().
            it.value()->deleteLater();
        }
    // Dropped keys are forgotten here: closing a group removes its rows, and opening it builds new
    // ones.
    m_accountWidgets = kept;
    for (QWidget *widget : std::as_const(wanted)) {
        m_accountsLayout->addWidget(widget);
        widget->show();
    }

    // Asks again without grouping to have the matches in a single group. constFirst() needs that
    // group to be there even when it holds no account.
    const bool noMatch = filtering && groupAccounts(mailboxes, u"none", filter).constFirst().boxes.isEmpty();
    m_noMatch->setVisible(noMatch);
}

// Adds the account's row and, right behind it in wanted, its folders if they are shown. An account
// without an id gets neither a folder toggle nor folders.
void Sidebar::addAccountEntries(const Record &mailbox, QList<QWidget *> &wanted,
                                const std::function<QWidget *(const QString &)> &reuse,
                                QHash<QString, QPointer<QWidget>> &kept)
{
    const QString key = mailboxKey(mailbox);
    const QString address = mailbox.text(u"address");
    const std::optional<qint64> id = mailbox.integer(u"id");
    auto *row = static_cast<NavItem *>(reuse(key));
    if (!row) {
        row = new NavItem(address, m_accounts);
        row->setObjectName(QStringLiteral("account:") + address);
        connect(row, &NavItem::chosen, this, [this, address] { pick(address); });
        if (id) {
            auto *toggle = new FolderToggle(row);
            toggle->setObjectName(QStringLiteral("folderToggle:") + address);
            toggle->setAccessibleName(tr("Folders of %1").arg(address));
            const qint64 mailboxId = *id;
            connect(toggle, &QAbstractButton::clicked, this, [this, mailboxId] { toggleFolders(mailboxId); });
            row->setTrailing(toggle);
        }
        // A new widget has to be entered by hand; otherwise the next refresh would neither find it
        // nor remove it, and a second row would appear beside it.
        kept.insert(key, row);
    }
    const QString label = mailbox.text(u"label");
    // From here on the values are set on new and reused rows alike, since a reused one still shows
    // those of the last refresh.
    row->setLabel(address);
    row->setDot(accountColor(address));
    //: An account's row: its label, its address.
    row->setHint(label.isEmpty() ? address : tr("%1 · %2").arg(label, address));
    row->setError(mailbox.text(u"last_error"));
    row->setCount(m_counts.unreadOf(address), false);
    row->setCountDescription(tr("%n unread", nullptr, m_counts.unreadOf(address)));
    row->setSelected(m_store->view == address);
    wanted.append(row);
    if (!id)
        return;
    const bool shown = m_store->shownFolders.contains(*id);
    if (auto *toggle = row->findChild<FolderToggle *>())
        toggle->setState(m_store->loadingFolders.contains(*id), shown);
    // Folder entries not asked for through reuse() are missing from kept, so hiding the folders
    // makes refreshAccounts() remove them.
    if (!shown)
        return;

    // While the list has not arrived, value() gives an empty one and the account has no entries
    // below it yet.
    for (const Record &folder : m_store->folderLists.value(*id)) {
        const QString folderId = LiveFolders::asText(folder.value(u"id"));
        // Folder 12 of account 7 becomes "live:7:12". The entry is marked as selected when the
        // store's view is this very text, so the format has to agree with the one used there.
        const QString viewName = QStringLiteral("live:") + QString::number(*id) + u':' + folderId;
        // Includes the account's key, because two accounts may have folders with the same id.
        const QString folderKey = QStringLiteral("folder:") + key + u'|' + folderId;
        auto *entry = static_cast<NavItem *>(reuse(folderKey));
        if (!entry) {
            entry = new NavItem(QString(), m_accounts);
            entry->setObjectName(viewName);
            entry->setIcon(Glyph::Folder, Glyph::FolderFilled);
            entry->setIndent(22);
            const qint64 mailboxId = *id;
            // Captures a copy of the record, as the list it is read from is a temporary that ends
            // with the loop.
            connect(entry, &NavItem::chosen, this, [this, mailboxId, folder] { openFolder(mailboxId, folder); });
            kept.insert(folderKey, entry);
        }
        // A long provider path is cut in the row; the hint shows it whole.
        entry->setLabel(LiveFolders::asText(folder.value(u"name")));
        entry->setHint(entry->label());
        entry->setSelected(m_store->view == viewName);
        wanted.append(entry);
    }
}

// Takes the id and looks the account up at the time of the click, so it works on the current
// record and does nothing if the account has been removed since.
void Sidebar::toggleFolders(qint64 mailboxId)
{
    if (const std::optional<Record> mailbox = MailboxApi::mailboxById(*m_store, QJsonValue(mailboxId)))
        LiveFolders::toggleFolders(m_store, *mailbox);
}

// Does not go through pick(): the LiveFolders call gets the store, and picked() then carries
// whatever view the store holds.
void Sidebar::openFolder(qint64 mailboxId, const Record &folder)
{
    const std::optional<Record> mailbox = MailboxApi::mailboxById(*m_store, QJsonValue(mailboxId));
    if (!mailbox)
        return;
    LiveFolders::openLiveFolder(m_store, *mailbox, folder);
    Q_EMIT picked(m_store->view);
}

// popup() returns at once, so the menu lives on the heap and deletes itself when closed. The
// action group makes the three groupings exclusive; the entry for editing stays outside it and
// carries no check mark.
void Sidebar::showGroupingMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("groupingMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto *choices = new QActionGroup(menu);
    const QString current = Organizing::accountGrouping(*m_store);
    // The first text of a pair is shown and translated, the second is the value compared with the
    // current preference and saved.
    const std::pair<const char *, const char *> entries[] = {{QT_TR_NOOP("No groups"), "none"},
                                                             {QT_TR_NOOP("By provider"), "provider"},
                                                             {QT_TR_NOOP("My groups"), "custom"}};
    for (const auto &[label, value] : entries) {
        QAction *action = menu->addAction(tr(label));
        action->setCheckable(true);
        action->setChecked(current == QLatin1String(value));
        action->setData(QString::fromLatin1(value));
        choices->addAction(action);
    }
    menu->addSeparator();
    // Shares the data slot with the groupings, so "edit" must not become the value of a grouping:
    // chooseGrouping() tells them apart by it.
    menu->addAction(tr("Edit my groups…"))->setData(QStringLiteral("edit"));
    connect(menu, &QMenu::triggered, this, [this](QAction *action) { chooseGrouping(action->data().toString()); });
    menu->popup(m_groupingButton->mapToGlobal(QPoint(0, m_groupingButton->height())));
}

// Redraws nothing itself; refreshAccounts() reads the grouping from the store. The coroutine gets
// the store and the value as parameters, which are copied into its frame, and does not touch the
// panel, so the save may outlast it.
void Sidebar::chooseGrouping(const QString &value)
{
    if (value == u"edit") {
        Q_EMIT editGroupsRequested();
        return;
    }
    // Shown at once; a refused save puts the former grouping back by itself.
    [](MailStore *store, QString grouping) -> QCoro::Task<void> {
        // No one awaits this task, so a failure ends here without a message.
        try {
            const QJsonObject changes{{QStringLiteral("account_grouping"), grouping}};
            co_await Organizing::savePreferences(store, changes);
        } catch (...) {
        }
    }(m_store, value);
}

// The command palette's entries, built from the home screen's state each time
// it opens, and what choosing one does: each runs the home screen's own method.
#include "home.h"

#include "accountdispatch.h"
#include "accountgroups.h"
#include "compose/contacts.h"
#include "compose/replies.h"
#include "compose/undosend.h"
#include "listcontent.h"
#include "livefolders.h"
#include "mailstore.h"
#include "reading/readertools.h"
#include "searchfield.h"
#include "snoozing.h"

#include <QKeySequence>

namespace {

// At most this many contacts become entries: with 30 known contacts the first 12 are listed, with
// 5 all 5 are.
constexpr qsizetype kContacts = 12;

using Kind = PaletteEntry::Kind;

// The text follows the platform's own spelling, so the same sequence reads as Ctrl+R on Windows
// and as symbols on macOS.
QString keysText(const QKeySequence &keys)
{
    return keys.toString(QKeySequence::NativeText);
}

// The key that does the same in the window, as the palette shows it.
QString toolKeys(Tool tool)
{
    // These texts are only for display, and returning one binds no key. Both read tools show the
    // same keys, and a tool without a case, such as Flag, gives an empty text.
    switch (tool) {
    case Tool::Reply: return keysText(QKeySequence(Qt::CTRL | Qt::Key_R));
    case Tool::ReplyAll: return keysText(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    case Tool::Forward: return keysText(QKeySequence(Qt::CTRL | Qt::Key_J));
    case Tool::Move: return keysText(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
    case Tool::MarkRead:
    case Tool::MarkUnread: return keysText(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U));
    case Tool::Delete: return keysText(QKeySequence(Qt::Key_Delete));
    case Tool::Archive: return QStringLiteral("E");
    case Tool::Snooze: return QStringLiteral("B");
    default: return {};
    }
}

// The action names the palette hands back for the read and flag tools, which
// the reader carries out itself.
QString toolValue(Tool tool)
{
    // runPaletteEntry compares against these four strings literally, so a change here needs the
    // same change there. What toolAction returns for the other tools is handed on to respond.
    switch (tool) {
    case Tool::MarkRead: return QStringLiteral("mark_read");
    case Tool::MarkUnread: return QStringLiteral("mark_unread");
    case Tool::Flag: return QStringLiteral("flag");
    case Tool::ClearFlag: return QStringLiteral("unflag");
    default: return toolAction(tool);
    }
}

// Fills only the text fields. An entry that also needs a message id, a mailbox id or a folder
// record gets it from the caller afterwards.
PaletteEntry entry(Kind kind, const QString &label, const QString &value, const QString &detail = {},
                   const QString &keys = {})
{
    PaletteEntry e;
    e.kind = kind;
    e.label = label;
    e.value = value;
    e.detail = detail;
    e.keys = keys;
    return e;
}

// Each string is the untranslated name that pickView receives, and viewTitle turns it into the
// label shown. The order here is the order in which the views are appended.
const char *const kViews[] = {"All inboxes", "Unread", "Flagged", "Sent", "Snoozed", "Drafts", "Trash", "Junk", "Archive"};

} // namespace

// Reads the state as it is now and appends actions, commands, views, searches, contacts, accounts,
// groups and folders, in that order. The entries carry what runPaletteEntry needs later, so the
// two methods have to agree on what value means for each kind.
QList<PaletteEntry> MailHome::paletteEntries() const
{
    QList<PaletteEntry> entries;
    qsizetype folders = 0;
    for (const RecordList &list : m_store->folderLists)
        folders += list.size();
    // A size estimate, not a limit: a longer list merely reallocates. With 4 recent searches, 3
    // mailboxes and 50 folders it reserves 40 + 12 + 4 + 6 + 50 = 112 places.
    entries.reserve(40 + kContacts + m_recentSearches.size() + 2 * m_store->mailboxes.size() + folders);

    // What the selected message allows, as the reader's toolbar offers it in a wide window.
    if (const std::optional<Record> message = m_store->selected(); message && m_store->view != u"Drafts") {
        const ReaderToolbar bar = readerToolbar(*m_store, *message, 1400, false, false);
        // Row and overflow are joined so that a tool is offered even when the toolbar keeps it in
        // its overflow part.
        QList<Tool> tools = bar.row + bar.overflow;
        QList<Tool> listed;
        for (const Tool tool : std::as_const(tools)) {
            // Back, More and Divider are not offered as actions. The listed check keeps the first
            // occurrence, so a tool found in both the row and the overflow gives one entry.
            if (tool == Tool::Back || tool == Tool::More || tool == Tool::Divider || listed.contains(tool))
                continue;
            listed.append(tool);
            PaletteEntry e = entry(Kind::Action, toolLabel(tool), toolValue(tool), {}, toolKeys(tool));
            // Ties the entry to this message. A missing id becomes 0, the same substitute that
            // openPalette and runPaletteEntry use.
            e.messageId = message->id().value_or(0);
            entries.append(std::move(e));
        }
    }

    // Listed only while this window's notice offers the undo. runPaletteEntry passes the same
    // window() when it carries the undo out.
    if (SendingNotice::offersUndo(window()))
        entries.append(entry(Kind::Command, tr("Undo send"), QStringLiteral("undo_send"), {},
                             keysText(QKeySequence(QKeySequence::Undo))));
    // The value strings from here to "sign_out" are matched one by one in runPaletteEntry. A new
    // command needs a branch there too, or choosing it does nothing.
    entries.append(entry(Kind::Command, tr("New mail"), QStringLiteral("compose"), {},
                         keysText(QKeySequence(Qt::CTRL | Qt::Key_N))));
    entries.append(entry(Kind::Command, tr("Search mail"), QStringLiteral("search"), {},
                         keysText(QKeySequence(Qt::CTRL | Qt::Key_F))));
    entries.append(entry(Kind::Command, tr("Sync now"), QStringLiteral("sync")));
    entries.append(entry(Kind::Command, tr("Accounts"), QStringLiteral("accounts")));
    entries.append(entry(Kind::Command, tr("Connect another account"), QStringLiteral("add_account")));
    entries.append(entry(Kind::Command, tr("Edit my groups"), QStringLiteral("edit_groups")));
    entries.append(entry(Kind::Command, tr("Rules"), QStringLiteral("rules")));
    entries.append(entry(Kind::Command, tr("Preferences"), QStringLiteral("preferences"), {},
                         keysText(QKeySequence(Qt::CTRL | Qt::Key_Comma))));
    entries.append(entry(Kind::Command, tr("Sign out"), QStringLiteral("sign_out")));

    // Counted once, ahead of the loop; the Snoozed view is left out while nothing is snoozed.
    const bool snoozed = Snoozing::snoozedCount(*m_store) > 0;
    for (const char *view : kViews) {
        const QString name = QString::fromLatin1(view);
        if (name == u"Snoozed" && !snoozed)
            continue;
        entries.append(entry(Kind::View, viewTitle(name), name, tr("View")));
    }

    for (const QString &search : m_recentSearches)
        entries.append(entry(Kind::Search, search, search, tr("Recent search")));

    const QList<Contact> contacts = Contacts::contacts(*m_store);
    for (qsizetype i = 0; i < std::min(kContacts, contacts.size()); ++i) {
        const Contact &contact = contacts[i];
        // A named contact shows the name as label and the address as detail. Without a name the
        // address moves into the label and the detail stays empty, so it is not shown twice.
        entries.append(entry(Kind::Contact,
                             tr("New mail to %1").arg(contact.name.isEmpty() ? contact.address : contact.name),
                             contactText(contact), contact.name.isEmpty() ? QString() : contact.address));
    }

    for (const Record &mailbox : m_store->mailboxes) {
        const QString label = mailbox.text(u"label");
        const QString address = mailbox.text(u"address");
        // The address is what pickView gets when the entry is chosen, so a mailbox without one
        // cannot be offered.
        if (!address.isEmpty())
            entries.append(entry(Kind::Account, address, address, label.isEmpty() ? tr("Account") : label));
    }
    for (const AccountGroup &group : groupAccounts(m_store->mailboxes, Organizing::accountGrouping(*m_store), {}))
        if (!group.name.isEmpty())
            entries.append(entry(Kind::Group, group.name, group.name,
                                 tr("Group · %n accounts", nullptr, int(group.boxes.size()))));
    // Folders of the accounts whose folder list has been read.
    for (const Record &mailbox : m_store->mailboxes) {
        // folderLists is keyed by mailbox id, so a mailbox without an id has no list to look up.
        const std::optional<qint64> id = mailbox.integer(u"id");
        if (!id)
            continue;
        const QString address = mailbox.text(u"address");
        // value() gives an empty list for an account that has no entry yet, so the loop then adds
        // nothing and the store stays unchanged.
        for (const Record &folder : m_store->folderLists.value(*id)) {
            // The value is left empty because a name alone does not identify a folder: two
            // accounts may both have one of that name. The mailbox id and the record set below do.
            PaletteEntry e = entry(Kind::Folder, LiveFolders::asText(folder.value(u"name")), {}, address);
            e.mailboxId = *id;
            e.folder = folder;
            entries.append(std::move(e));
        }
    }
    return entries;
}

void MailHome::openPalette()
{
    // A second call while the palette is open closes it, which makes one shortcut work as a
    // toggle.
    if (m_palette->isOpen()) {
        m_palette->dismiss();
        return;
    }
    const std::optional<Record> message = m_store->selected();
    m_paletteMessageId = message ? message->id().value_or(0) : 0;
    m_palette->open(paletteEntries());
}

// Takes the entry as it was listed, while the store may have moved on since. Only the actions
// depend on the selection, so only they check it again.
void MailHome::runPaletteEntry(const PaletteEntry &entry)
{
    switch (entry.kind) {
    case Kind::Action: {
        // Made for the message selected when it was listed: does nothing to another.
        const std::optional<Record> message = m_store->selected();
        // If the entry was listed for message 7 and message 9 is selected by now, the ids differ
        // and nothing happens. The same holds when no message is selected any more.
        if (!message || message->id().value_or(0) != entry.messageId)
            return;
        // The second argument carries the read state and the third the flag; the one not concerned
        // is passed as std::nullopt. "mark_unread" thus passes false for read, and "unflag" false
        // for the flag.
        if (entry.value == u"mark_read" || entry.value == u"mark_unread")
            m_store->setMessageState(entry.messageId, entry.value == u"mark_read", std::nullopt);
        else if (entry.value == u"flag" || entry.value == u"unflag")
            m_store->setMessageState(entry.messageId, std::nullopt, entry.value == u"flag");
        else
            respond(entry.value);
        return;
    }
    case Kind::Command:
        if (entry.value == u"compose")
            compose();
        else if (entry.value == u"search")
            focusSearch();
        else if (entry.value == u"sync")
            m_store->sync();
        else if (entry.value == u"accounts")
            accounts();
        else if (entry.value == u"add_account")
            AccountScreens::addAccount(this, m_store);
        else if (entry.value == u"edit_groups")
            AccountScreens::editGroups(this, m_store);
        else if (entry.value == u"rules")
            AccountScreens::openRules(this, m_store);
        else if (entry.value == u"preferences")
            preferences();
        else if (entry.value == u"sign_out")
            signOut();
        else if (entry.value == u"undo_send")
            SendingNotice::undoLatest(window());
        return;
    // Both kinds go through pickView, which gets a view's name for the one and an account's
    // address for the other.
    case Kind::View:
    case Kind::Account:
        pickView(entry.value);
        return;
    case Kind::Group:
        showGroup(entry.value);
        return;
    case Kind::Folder:
        openFolder(entry.mailboxId, entry.folder);
        return;
    // The value is the text contactText made when the entry was listed, and it goes into the
    // preset of an otherwise new message.
    case Kind::Contact:
        compose(std::nullopt, newMessagePreset(entry.value, {}));
        return;
    case Kind::Search:
        findMailWith(entry.value);
        return;
    }
}

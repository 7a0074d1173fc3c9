/*
 * Decides which tools the reader's toolbar and its More menu hold for a message, and maps each
 * tool to its label, object name, icon and effect. readerToolbar picks the tools from the kind of
 * message, the current folder and the window width. The remaining functions are lookups on a
 * single tool: toolAction names work for the reader's owner, while toolStateChange describes a
 * read or flag change. No state is kept, so the toolbar has to be asked for again when the message
 * or the width changes.
 */
#include "readertools.h"

#include "mailstore.h"
#include "listtime.h"
#include "livefolders.h"

#include <QCoreApplication>

namespace {

// Shared by the row and the More menu, so the three tools keep the same order wherever they end
// up.
void organising(QList<Tool> &into, const Record &message)
{
    into << Tool::Move << (isSnoozed(message) ? Tool::Unsnooze : Tool::Snooze) << Tool::Rule;
}

// Each tool names the change it would make, not the present state: an unread, flagged message
// gives MarkRead and ClearFlag.
QList<Tool> stateTools(const Record &message)
{
    return {MailStore::isUnread(message) ? Tool::MarkRead : Tool::MarkUnread,
            message.isTrue(u"flagged") ? Tool::ClearFlag : Tool::Flag};
}

} // namespace

// Builds the row from left to right: back, filing, answering, then state. A stored, unread,
// unflagged message at width 1000 outside its own window gives Delete, Archive, Move, Snooze,
// Rule, Divider, Reply, ReplyAll, Forward, Divider, MarkRead, Flag. At 600 the row is Delete,
// Archive, Divider, Reply, Forward, More, and the menu holds Move, Snooze, Rule, ReplyAll,
// MarkRead, Flag.
ReaderToolbar readerToolbar(const MailStore &store, const Record &message, int windowWidth, bool inWindow,
                            bool hasBack, bool colourChoice)
{
    ReaderToolbar bar;
    bar.labels = isWideWindow(windowWidth);
    const bool narrow = isNarrowWindow(windowWidth);
    const bool archive = LiveFolders::inArchive(store);
    const bool live = message.isTrue(u"live");
    const bool sent = MailStore::isSent(message);
    QList<Tool> &row = bar.row;

    if (hasBack)
        row << Tool::Back;
    // The order of these tests matters: the archive wins over a live message, and live wins over
    // sent. A sent message that is neither gets no filing tools, and so no divider either.
    if (archive) {
        row << Tool::MoveToInbox << Tool::Divider;
    } else if (live) {
        row << (LiveFolders::inCombinedJunk(store) ? Tool::NotJunk : Tool::MoveToInbox);
        if (!LiveFolders::inCombinedTrash(store))
            row << Tool::Delete;
        row << Tool::Divider;
    } else if (!sent) {
        row << Tool::Delete << Tool::Archive;
        if (!narrow && !inWindow)
            organising(row, message);
        row << Tool::Divider;
    }

    row << Tool::Reply;
    if (!narrow)
        row << Tool::ReplyAll;
    row << Tool::Forward;

    // The archive ends here, before the state tools, so its messages offer no read or flag change.
    // More appears just when the colour entry gives it something to open.
    if (archive) {
        if (colourChoice) {
            bar.overflow << Tool::OriginalColours;
            row << Tool::More;
        }
        return bar;
    }
    // ReplyAll and the state tools always go into the menu here, so it cannot be empty and More
    // needs no condition. The filing tools are left out under the same conditions as in the row
    // above.
    if (narrow) {
        if (!inWindow && !live && !sent)
            organising(bar.overflow, message);
        bar.overflow << Tool::ReplyAll << stateTools(message);
        if (colourChoice)
            bar.overflow << Tool::OriginalColours;
        row << Tool::More;
    } else {
        row << Tool::Divider << stateTools(message);
        if (colourChoice) {
            bar.overflow << Tool::OriginalColours;
            row << Tool::More;
        }
    }
    return bar;
}

namespace {

// The macro only marks the texts for extraction and returns them untranslated; its context must
// stay equal to the one toolLabel passes, or the lookup finds nothing. Without a default case,
// compilers that check enum switches can report a newly added tool.
const char *toolSource(Tool tool)
{
    switch (tool) {
    case Tool::Back: return QT_TRANSLATE_NOOP("ReaderTools", "Back");
    case Tool::MoveToInbox: return QT_TRANSLATE_NOOP("ReaderTools", "Move to Inbox");
    case Tool::NotJunk: return QT_TRANSLATE_NOOP("ReaderTools", "Not junk");
    case Tool::Delete: return QT_TRANSLATE_NOOP("ReaderTools", "Delete");
    case Tool::Archive: return QT_TRANSLATE_NOOP("ReaderTools", "Archive");
    case Tool::Move: return QT_TRANSLATE_NOOP("ReaderTools", "Move");
    case Tool::Snooze: return QT_TRANSLATE_NOOP("ReaderTools", "Snooze");
    case Tool::Unsnooze: return QT_TRANSLATE_NOOP("ReaderTools", "Unsnooze");
    case Tool::Rule: return QT_TRANSLATE_NOOP("ReaderTools", "Make a rule");
    case Tool::Reply: return QT_TRANSLATE_NOOP("ReaderTools", "Reply");
    case Tool::ReplyAll: return QT_TRANSLATE_NOOP("ReaderTools", "Reply all");
    case Tool::Forward: return QT_TRANSLATE_NOOP("ReaderTools", "Forward");
    case Tool::MarkRead: return QT_TRANSLATE_NOOP("ReaderTools", "Mark as read");
    case Tool::MarkUnread: return QT_TRANSLATE_NOOP("ReaderTools", "Mark as unread");
    case Tool::Flag: return QT_TRANSLATE_NOOP("ReaderTools", "Flag");
    case Tool::ClearFlag: return QT_TRANSLATE_NOOP("ReaderTools", "Clear flag");
    case Tool::OriginalColours: return QT_TRANSLATE_NOOP("ReaderTools", "Show original colours");
    case Tool::More: return QT_TRANSLATE_NOOP("ReaderTools", "More");
    case Tool::Divider: break;
    }
    return "";
}

} // namespace

QString toolLabel(Tool tool)
{
    return QCoreApplication::translate("ReaderTools", toolSource(tool));
}

// Stays the same in every interface language, unlike toolLabel, so widgets can be found by it.
QString toolName(Tool tool)
{
    return QString::fromLatin1(toolSource(tool));
}

Glyph toolGlyph(Tool tool)
{
    switch (tool) {
    case Tool::Back: return Glyph::Back;
    case Tool::MoveToInbox: return Glyph::ListInbox;
    case Tool::NotJunk: return Glyph::ReaderThumbUp;
    case Tool::Delete: return Glyph::ListDelete;
    case Tool::Archive: return Glyph::ListArchive;
    case Tool::Move: return Glyph::ReaderMove;
    case Tool::Snooze: return Glyph::Snooze;
    case Tool::Unsnooze: return Glyph::ReaderAlarmOff;
    case Tool::Rule: return Glyph::Rule;
    case Tool::Reply: return Glyph::ReaderReply;
    case Tool::ReplyAll: return Glyph::ReaderReplyAll;
    case Tool::Forward: return Glyph::ReaderForward;
    case Tool::MarkRead: return Glyph::ListMarkRead;
    case Tool::MarkUnread: return Glyph::ListMarkUnread;
    case Tool::Flag: return Glyph::ListFlag;
    case Tool::ClearFlag: return Glyph::ListFlagFilled;
    case Tool::OriginalColours: return Glyph::ReaderContrast;
    case Tool::More:
    case Tool::Divider: break;
    }
    return Glyph::ReaderMore;
}

// Two tools share "inbox" because both send the message there; they differ in label and icon.
QString toolAction(Tool tool)
{
    switch (tool) {
    case Tool::MoveToInbox:
    case Tool::NotJunk: return QStringLiteral("inbox");
    case Tool::Delete: return QStringLiteral("delete");
    case Tool::Archive: return QStringLiteral("archive");
    case Tool::Move: return QStringLiteral("move");
    case Tool::Snooze: return QStringLiteral("snooze");
    case Tool::Unsnooze: return QStringLiteral("unsnooze");
    case Tool::Rule: return QStringLiteral("rule");
    case Tool::Reply: return QStringLiteral("reply");
    case Tool::ReplyAll: return QStringLiteral("reply_all");
    case Tool::Forward: return QStringLiteral("forward");
    default: break;
    }
    return {};
}

// Fills one of the two fields and leaves the other without a value; other tools give no change at
// all. Both read tools share a case because the new value comes from the message: unread now means
// isRead becomes true. The flag tools carry a fixed value instead, whatever the message says.
std::optional<StateChange> toolStateChange(Tool tool, const Record &message)
{
    switch (tool) {
    case Tool::MarkRead:
    case Tool::MarkUnread: return StateChange{MailStore::isUnread(message), std::nullopt};
    case Tool::Flag: return StateChange{std::nullopt, true};
    case Tool::ClearFlag: return StateChange{std::nullopt, false};
    default: break;
    }
    return std::nullopt;
}

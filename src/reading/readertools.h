#pragma once

#include "glyphs.h"
#include "records.h"

#include <QList>
#include <QString>

#include <optional>

class MailStore;

// The reader's toolbar as data, so its rules are checked without widgets.
enum class Tool {
    Back,
    MoveToInbox,
    NotJunk,
    Delete,
    Archive,
    Move,
    Snooze,
    Unsnooze,
    Rule,
    Reply,
    ReplyAll,
    Forward,
    MarkRead,
    MarkUnread,
    Flag,
    ClearFlag,
    OriginalColours, // checked while the message shows its own light colours
    More,
    Divider,
};

struct ReaderToolbar
{
    QList<Tool> row;      // left to right; More opens `overflow`
    QList<Tool> overflow; // the More menu's entries
    bool labels = false;  // buttons show their label beside the icon
};

// Window widths (the window's, not the pane's) that change the reader.
inline bool isWideWindow(int width) { return width >= 1280; }
inline bool isNarrowWindow(int width) { return width < 700; }
inline bool isNarrowHeader(int width) { return width < 720; }

// `colourChoice`: the message's HTML is shown dark, or could be; the More
// menu then offers its original colours, also where it has nothing else.
ReaderToolbar readerToolbar(const MailStore &store, const Record &message, int windowWidth, bool inWindow,
                            bool hasBack, bool colourChoice = false);

QString toolLabel(Tool tool);
// The label's English source, for object names.
QString toolName(Tool tool);
Glyph toolGlyph(Tool tool);
// The action name handed to the reader's owner; empty for the entries the
// reader carries out itself (back, read state, flag, More).
QString toolAction(Tool tool);
// "Mark as read"/"Mark as unread" set "is_read" to the message's current unread value.
struct StateChange
{
    std::optional<bool> isRead;
    std::optional<bool> flagged;
};
std::optional<StateChange> toolStateChange(Tool tool, const Record &message);

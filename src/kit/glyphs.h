#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>

class QPainter;

// Every line icon of the app, drawn in code on a 24-unit grid so it stays
// sharp at any size and takes any palette colour.
enum class Glyph {
    // Outline icons of the sign-in and home screens: a fixed stroke on the grid.
    Menu,
    Search,
    Close,
    CloudOff,
    CloudDone,
    Sync,
    At,
    OpenInNew,
    Logout,
    Pen,
    PenSquare,
    Delete,
    Add,
    Info,
    Error,
    Inbox,
    MarkUnread,
    Flag,
    FlagFilled,
    Send,
    Snooze,
    Drafts,
    Junk,
    Archive,
    Rule,
    ChevronDown,
    ChevronRight,
    GroupList,
    Folder,
    FolderFilled,
    MailOutline,
    Back,
    Person,
    Shield,
    // An envelope with a check mark: mail that has been read.
    MailRead,
    // Two opposed arrows: switching between two things.
    Swap,
    // A clock inside a turning arrow: going back to something earlier.
    History,
    // Three sliders: preferences.
    Tune,

    // Icons of the message list. Their stroke keeps about 1.6 device pixels
    // at list sizes, so they are drawn at the size they are shown.
    ListArchive,
    ListDelete,
    ListMarkRead,
    ListMarkUnread,
    ListFlag,
    ListFlagFilled,
    ListAttachment,
    ListCloudUpload,
    ListSearchOff,
    ListManageSearch,
    ListDrafts,
    ListDoneAll,
    ListInbox,

    // Icons of the reader: its toolbar, person menu, attachments and conversation.
    ReaderReply,
    ReaderReplyAll,
    ReaderForward,
    ReaderMore,
    ReaderCopy,
    ReaderThumbUp,
    ReaderAlarmOff,
    ReaderMove,
    ReaderLockSync,
    ReaderConversation,
    ReaderReceived, // an arrow pointing down-left
    ReaderSent,     // an arrow pointing up-right
    ReaderTranslate, // a written character beside an "A"
    ReaderContrast,  // a circle, one half shaded: light and dark colours
    ReaderImageOff,  // a picture crossed out
    FileImage,
    FilePdf,
    FileArchive,
    FileTable,
    FileGeneric,
};

// Paints `glyph` centred in the largest square that fits `box`. CloudOff and
// MailRead clear the pixels under their cut-outs, so paint them on a layer of
// their own (glyphPixmap does).
void paintGlyph(QPainter &painter, Glyph glyph, const QRectF &box, const QColor &color);
QPixmap glyphPixmap(Glyph glyph, int size, const QColor &color, qreal devicePixelRatio = 1.0);
QIcon glyphIcon(Glyph glyph, const QColor &color);

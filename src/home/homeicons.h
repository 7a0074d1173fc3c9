#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// Line icons of the home screen, drawn in code on a 24-unit grid.
enum class HomeGlyph {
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
};

QPixmap homeGlyph(HomeGlyph glyph, int size, const QColor &color, qreal devicePixelRatio = 1.0);
QIcon homeIcon(HomeGlyph glyph, const QColor &color);

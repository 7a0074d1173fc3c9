#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

// The line icons of the message list, drawn in code on a 24-unit grid so
// they stay sharp at any size and take any palette colour.
enum class Glyph {
    Archive,
    Delete,
    MarkRead,
    MarkUnread,
    Flag,
    FlagFilled,
    Attachment,
    CloudUpload,
    Search,
    SearchOff,
    ManageSearch,
    Drafts,
    DoneAll,
    Inbox,
    Close,
};

void paintGlyph(QPainter &painter, Glyph glyph, const QRectF &box, const QColor &color);
QIcon glyphIcon(Glyph glyph, const QColor &color, int size = 16);

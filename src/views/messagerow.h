#pragma once

#include "glyphs.h"
#include "records.h"

#include <QList>
#include <QRect>
#include <QString>

class QPainter;
class QStyleOptionViewItem;

// Painting and hit-testing of the message and draft rows: no widget per row,
// only what is on screen is drawn.
namespace MessageRow {

constexpr int kAvatarSize = 32;
// The row's height: 78 at the design's text size, taller with larger text.
int height();

enum class QuickAction { Archive, Delete, ToggleRead, ToggleFlag };

struct ActionButton
{
    QuickAction action;
    Glyph glyph;
    QString label; // also the tooltip
    QRect rect;
};

struct State
{
    bool selected = false;
    bool hovered = false;
    bool showAccount = false;
    QPoint mouse{-1, -1}; // in viewport coordinates, to light the button under it
};

// The hover actions of a message: Archive (not for live or archived items)
// and Delete for received mail, then the read and flag toggles.
QList<ActionButton> quickActions(const Record &message, const QRect &row);
// The texts of the row's first two lines: who it is from (or to), and the subject.
QString whoText(const Record &message);
QString subjectText(const Record &message);
// The account chip's area, when the row shows one.
QRect accountChip(const Record &message, const QRect &row, const QFont &base, bool showAccount);
void paint(QPainter &painter, const QStyleOptionViewItem &option, const Record &message, const State &state);

} // namespace MessageRow

namespace DraftRow {
QString recipientText(const Record &draft);
QString subjectText(const Record &draft);
// "Scheduled · " and when, or the time it was last changed.
QString timeText(const Record &draft);
// Area of the "not synced yet" mark, or an empty rect.
QRect localMark(const Record &draft, const QRect &row, const QFont &base);
void paint(QPainter &painter, const QStyleOptionViewItem &option, const Record &draft, bool hovered);
} // namespace DraftRow

/*
 * Paints the rows of the message list and maps a point back to what lies there. The methods switch
 * on the model's KindRole: message and draft rows go to MessageRow and DraftRow, while headers and
 * the two button rows are drawn here. For those button rows, painting and hit testing share the
 * same rectangle functions, so the clickable area is the visible one. The pointer position and
 * spinner phase are set from outside beforehand; painting only reads them.
 */
#include "messagelistdelegate.h"

#include "messagelistmodel.h"
#include "homewidgets.h"
#include "plaintext.h"
#include "textscale.h"
#include "theme.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace {

QFont sized(const QFont &base, int pixels, QFont::Weight weight = QFont::Normal)
{
    QFont f = base;
    f.setPixelSize(textSized(pixels));
    f.setWeight(weight);
    return f;
}

// Rows' heights at the design's text size: a day header, the "Search all
// folders" row and the load-more row; their buttons are 36 high.
int headerHeight()
{
    return textSized(34);
}

int buttonHeight()
{
    return textSized(36);
}

int searchAllHeight()
{
    // From the top: 20 of space, the button, 8 of gap, the caption line and 22 of space. With
    // unscaled text that is 20 + 36 + 8 + 18 + 22 = 104. The 20 recurs in searchAllButton() and
    // the 8 and 18 in paint(), so they must change together.
    return 20 + buttonHeight() + 8 + textSized(18) + 22;
}

int loadMoreHeight()
{
    // Leaves 14 above and 14 below the centred button: 64 in all with unscaled text.
    return buttonHeight() + 28;
}

QString searchAllLabel()
{
    // Both measured and painted, so the button fits its label in any language. The model looks up
    // the same context and text, so one translation serves both.
    return QCoreApplication::translate("SearchAllButton", "Search all folders");
}

QString searchAllCaption()
{
    return QCoreApplication::translate("SearchAllButton", "Archive, Sent and every other folder of all your accounts");
}

QString loadMoreLabel()
{
    return QCoreApplication::translate("MessageListDelegate", "Load more");
}

// An outlined button, as the theme draws push buttons.
void paintOutlinedButton(QPainter &painter, const QRect &box, const QString &label, std::optional<Glyph> glyph,
                         const QFont &base, bool lit)
{
    painter.setPen(QPen(line(), 1));
    painter.setBrush(lit ? hoverTint() : surface());
    // The half-pixel inset puts the one-pixel outline on pixel centres, which keeps it sharp under
    // antialiasing.
    painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    const QFont font = sized(base, 14, QFont::Medium);
    const int textWidth = QFontMetrics(font).horizontalAdvance(label);
    // Glyph (18), gap (8) and label are centred as one block: a label of 100 in a box of 200 makes
    // 126, so drawing starts 37 from the left.
    const int content = textWidth + (glyph ? 18 + 8 : 0);
    int x = box.left() + (box.width() - content) / 2;
    if (glyph) {
        paintGlyph(painter, *glyph, QRectF(x, box.center().y() - 8.5, 18, 18), ink());
        x += 18 + 8;
    }
    painter.setFont(font);
    painter.setPen(ink());
    painter.drawText(QRect(x, box.top(), textWidth + 2, box.height()), Qt::AlignVCenter | Qt::AlignLeft, label);
}

} // namespace

QRect MessageListDelegate::searchAllButton(const QRect &row, const QFont &base)
{
    // Label, glyph, gap and 18 of padding on either side. The font must be the one
    // paintOutlinedButton() uses, or the label would no longer fit its box.
    const int width = QFontMetrics(sized(base, 14, QFont::Medium)).horizontalAdvance(searchAllLabel()) + 18 + 8 + 36;
    return QRect(row.left() + (row.width() - width) / 2, row.top() + 20, width, buttonHeight());
}

QRect MessageListDelegate::loadMoreButton(const QRect &row, const QFont &base)
{
    const int width = QFontMetrics(sized(base, 14, QFont::Medium)).horizontalAdvance(loadMoreLabel()) + 36;
    return QRect(row.left() + (row.width() - width) / 2, row.top() + (row.height() - buttonHeight()) / 2, width,
                 buttonHeight());
}

QSize MessageListDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // Only the height depends on the kind of row; the width of 0 asks for no room.
    switch (index.data(MessageListModel::KindRole).toInt()) {
    case ListRow::Header:
        return QSize(0, headerHeight());
    case ListRow::SearchAll:
        return QSize(0, searchAllHeight());
    case ListRow::LoadMore:
        return QSize(0, loadMoreHeight());
    default:
        return QSize(0, MessageRow::height());
    }
}

void MessageListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // True anywhere over the row; the button rows also test m_mouse, so that a button lights up
    // only under the pointer itself.
    const bool hovered = option.state & QStyle::State_MouseOver;
    const QRect r = option.rect;
    switch (index.data(MessageListModel::KindRole).toInt()) {
    case ListRow::Header: {
        painter->fillRect(r, surface());
        painter->setFont(sized(option.font, 12, QFont::DemiBold));
        painter->setPen(sub());
        painter->drawText(r.adjusted(20, 10, -14, -6), Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        break;
    }
    case ListRow::Message: {
        MessageRow::State state;
        // Comes from the model, which marks the message the store has selected, and not from the
        // view's own selection state.
        state.selected = index.data(MessageListModel::SelectedRole).toBool();
        state.hovered = hovered;
        state.showAccount = index.data(MessageListModel::ShowAccountRole).toBool();
        state.mouse = m_mouse;
        MessageRow::paint(*painter, option, index.data(MessageListModel::RecordRole).value<Record>(), state);
        break;
    }
    case ListRow::Draft:
        DraftRow::paint(*painter, option, index.data(MessageListModel::RecordRole).value<Record>(), hovered);
        break;
    case ListRow::SearchAll: {
        // The view paints its rows with one painter, so the antialiasing, pen, brush and font set
        // here must not leak into the next row.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillRect(r, surface());
        const QRect button = searchAllButton(r, option.font);
        paintOutlinedButton(*painter, button, searchAllLabel(), Glyph::ListManageSearch, option.font,
                            hovered && button.contains(m_mouse));
        painter->setFont(sized(option.font, 12));
        painter->setPen(sub());
        const QRect caption(r.left() + 16, button.bottom() + 8, r.width() - 32, textSized(18));
        painter->drawText(caption, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                          painter->fontMetrics().elidedText(searchAllCaption(), Qt::ElideRight, caption.width()));
        painter->restore();
        break;
    }
    case ListRow::LoadMore: {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillRect(r, surface());
        if (index.data(MessageListModel::LoadingRole).toBool()) {
            const QRectF ring(r.center().x() - 9, r.center().y() - 9, 18, 18);
            painter->setPen(QPen(brand(), 2.2, Qt::SolidLine, Qt::RoundCap));
            painter->setBrush(Qt::NoBrush);
            // Angles are in sixteenths of a degree and grow anticlockwise, so the minus sign turns
            // the three-quarter ring clockwise. A phase of 0.25 starts it at -1440, which is -90
            // degrees; a phase of 1 is a full turn.
            painter->drawArc(ring.adjusted(1, 1, -1, -1), int(-m_phase * 360 * 16), 270 * 16);
        } else {
            const QRect button = loadMoreButton(r, option.font);
            paintOutlinedButton(*painter, button, loadMoreLabel(), std::nullopt, option.font,
                                hovered && button.contains(m_mouse));
        }
        painter->restore();
        break;
    }
    }
    // The list's own row for the keyboard, while the list has the focus.
    if ((option.state & QStyle::State_HasFocus) && index.data(MessageListModel::KindRole).toInt() != ListRow::Header)
        paintFocusRing(*painter, QRectF(r).adjusted(2, 1, -2, -2), 6);
}

// Gives Part::None for an invalid index, a point outside the row, a header, and a button row
// beside its button. The action in the result counts only with Part::Action, as it otherwise keeps
// its default, Archive.
MessageListDelegate::Hit MessageListDelegate::hitTest(const QStyleOptionViewItem &option, const QModelIndex &index,
                                                      QPoint pos) const
{
    Hit hit;
    if (!index.isValid() || !option.rect.contains(pos))
        return hit;
    switch (index.data(MessageListModel::KindRole).toInt()) {
    case ListRow::Message: {
        const Record message = index.data(MessageListModel::RecordRole).value<Record>();
        // Tested before the row itself because the actions lie within its area; the other way
        // round they could never be hit.
        for (const auto &button : MessageRow::quickActions(message, option.rect)) {
            if (button.rect.contains(pos)) {
                hit.part = Part::Action;
                hit.action = button.action;
                return hit;
            }
        }
        hit.part = Part::Row;
        return hit;
    }
    case ListRow::Draft:
        hit.part = Part::Row;
        return hit;
    case ListRow::SearchAll:
        if (searchAllButton(option.rect, option.font).contains(pos))
            hit.part = Part::SearchAll;
        return hit;
    case ListRow::LoadMore:
        // While loading, the spinner stands in place of the button, so its area must not report a
        // hit.
        if (!index.data(MessageListModel::LoadingRole).toBool() && loadMoreButton(option.rect, option.font).contains(pos))
            hit.part = Part::LoadMore;
        return hit;
    default:
        return hit;
    }
}

// Finds the text and the area that belong to the point; a text still empty at the end means there
// is nothing to explain there.
bool MessageListDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // For kinds without a record the model gives an empty variant, and this becomes a default
    // Record that the switch below does not use.
    const Record record = index.data(MessageListModel::RecordRole).value<Record>();
    QString text;
    QRect area;
    switch (index.data(MessageListModel::KindRole).toInt()) {
    case ListRow::Message:
        // A tooltip means the pointer rests on the row, so its actions show.
        for (const auto &button : MessageRow::quickActions(record, option.rect))
            if (button.rect.contains(event->pos())) {
                text = button.label;
                area = button.rect;
            }
        // The account chip is tried only when no action matched, so an action's label wins where
        // the two overlap.
        if (text.isEmpty()) {
            const QRect chip = MessageRow::accountChip(record, option.rect, option.font,
                                                       index.data(MessageListModel::ShowAccountRole).toBool());
            if (chip.contains(event->pos())) {
                text = record.text(u"address");
                area = chip;
            }
        }
        break;
    case ListRow::Draft: {
        const QRect mark = DraftRow::localMark(record, option.rect, option.font);
        if (mark.contains(event->pos())) {
            text = tr("Saved on this device, not synced yet");
            area = mark;
        }
        break;
    }
    default:
        break;
    }
    if (text.isEmpty()) {
        // Removes a tooltip still showing from a neighbouring spot.
        QToolTip::hideText();
        event->ignore();
        return false;
    }
    // Qt hides the tooltip once the pointer leaves the given area. The area is in viewport
    // coordinates, like option.rect, which is why the viewport is passed and not the view.
    QToolTip::showText(event->globalPos(), plainToolTip(text), view->viewport(), area);
    return true;
}

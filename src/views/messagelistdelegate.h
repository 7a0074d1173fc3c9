#pragma once

#include "messagerow.h"

#include <QStyledItemDelegate>

// Paints every row of the message list and says what lies under a point:
// the row itself, one of its hover actions, or the button of the
// "Search all folders" and load-more rows.
class MessageListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum class Part { None, Row, Action, SearchAll, LoadMore };
    struct Hit
    {
        Part part = Part::None;
        MessageRow::QuickAction action = MessageRow::QuickAction::Archive;
    };

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    Hit hitTest(const QStyleOptionViewItem &option, const QModelIndex &index, QPoint pos) const;
    // Where the pointer is, so the button under it is lit.
    void setMousePosition(QPoint pos) { m_mouse = pos; }
    // The rotation of load-more progress rings, advanced by the view's timer.
    void setSpinnerPhase(qreal phase) { m_phase = phase; }

    // The button areas of the two button rows.
    static QRect searchAllButton(const QRect &row, const QFont &base);
    static QRect loadMoreButton(const QRect &row, const QFont &base);

private:
    QPoint m_mouse{-1, -1};
    qreal m_phase = 0;
};

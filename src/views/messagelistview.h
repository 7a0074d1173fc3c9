#pragma once

#include "messagelistdelegate.h"

#include <QListView>
#include <QTimer>

class MessageListModel;

// The scrolling list of rows. It turns presses and releases into taps on
// rows, hover actions and buttons (a row is not a widget), keeps the row at
// the top of the window in place when rows change above it, and advances the
// load-more progress ring.
class MessageListView : public QListView
{
    Q_OBJECT
public:
    explicit MessageListView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    MessageListDelegate *listDelegate() const { return m_delegate; }

    // What lies under a point of the viewport.
    MessageListDelegate::Hit hitAt(QPoint pos, QModelIndex *index = nullptr) const;
    QStyleOptionViewItem optionFor(const QModelIndex &index) const;

    // Remembers the first row on screen and where it stands…
    void holdAnchor();
    // …and scrolls so it stands there again after the rows changed.
    void restoreAnchor();

Q_SIGNALS:
    // A tap on a row (not on its actions); `timestamp` is the event's, in ms.
    void rowTapped(const QModelIndex &index, qulonglong timestamp);
    void actionTapped(const QModelIndex &index, MessageRow::QuickAction action);
    void searchAllTapped();
    void loadMoreTapped();
    // The keyboard moved to a row (arrows, Home, End, the page keys).
    void stepped(const QModelIndex &index);
    // Return on a row; with Shift, a message opens in a window of its own.
    void keyActivated(const QModelIndex &index, bool inWindow);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;

private:
    void updateSpinner();
    // The keyboard's row is the selected message's, so a screen reader
    // follows the selection however it changed.
    void followSelection();
    // The next row the keyboard can stand on from `row` (headers are passed over).
    int keyRow(int row, int step) const;
    void pointerMoved(QPoint pos);

    MessageListDelegate *m_delegate;
    QPersistentModelIndex m_pressed;
    MessageListDelegate::Hit m_pressedHit;
    QPersistentModelIndex m_lit; // the row whose button is lit
    QTimer m_spinner;
    // The scroll anchor: the first visible row's entry and its top.
    struct Anchor
    {
        bool valid = false;
        int row = -1;
        Record record;
        const QString *heading = nullptr;
        int kind = -1;
        int top = 0;
    } m_anchor;
};

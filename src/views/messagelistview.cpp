/*
 * Maps mouse and keyboard input on the list to row signals, and keeps scroll position, current row
 * and progress ring in step with the model. A press stores what it hit and the release compares,
 * so a tap counts only when both fall on the same part of the same row. Around a model refresh the
 * order matters: holdAnchor runs before the rows change, then restoreAnchor, updateSpinner and
 * followSelection run on the new rows. The current index serves the keyboard and screen readers,
 * while the selected message is read from the model through SelectedRole.
 */
#include "messagelistview.h"

#include "messagelistmodel.h"
#include "theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

MessageListView::MessageListView(QWidget *parent)
    : QListView(parent)
    , m_delegate(new MessageListDelegate(this))
{
    setItemDelegate(m_delegate);
    // Qt's own selection stays unused, which is why the current index is moved with NoUpdate
    // throughout.
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    // Tab reaches the list, a click does not take the focus from a field.
    // The home screen's single keys still act on the selected message.
    setFocusPolicy(Qt::TabFocus);
    setFrameShape(QFrame::NoFrame);
    // restoreAnchor corrects the scroll bar by a distance in pixels, which works only while its
    // value counts pixels.
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setUniformItemSizes(false);
    // Without tracking, move events arrive only while a button is held, and the hover actions
    // would not light up.
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(24);
    m_spinner.setInterval(33);
    connect(&m_spinner, &QTimer::timeout, this, [this] {
        // The phase comes from the clock rather than from counting ticks, so late ticks do not
        // slow the ring. One turn takes 900 ms: at 1350 ms the remainder is 450 and the phase 0.5.
        m_delegate->setSpinnerPhase(double(QDateTime::currentMSecsSinceEpoch() % 900) / 900.0);
        if (model() && model()->rowCount() > 0)
            viewport()->update(visualRect(model()->index(model()->rowCount() - 1, 0)));
    });
}

void MessageListView::setModel(QAbstractItemModel *model)
{
    // The base class creates a new selection model here, which followSelection needs below.
    QListView::setModel(model);
    if (auto *list = qobject_cast<MessageListModel *>(model)) {
        connect(list, &MessageListModel::aboutToRefresh, this, &MessageListView::holdAnchor);
        connect(list, &MessageListModel::refreshed, this, [this] {
            restoreAnchor();
            updateSpinner();
            followSelection();
        });
    }
    updateSpinner();
    followSelection();
}

// Scans from the top and stops at the first selected row. When no row is selected, the current
// index stays where it is.
void MessageListView::followSelection()
{
    if (!model() || !selectionModel())
        return;
    for (int row = 0; row < model()->rowCount(); ++row) {
        const QModelIndex index = model()->index(row, 0);
        if (index.data(MessageListModel::SelectedRole).toBool()) {
            if (currentIndex() != index)
                selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            return;
        }
    }
}

// The starting row itself counts. With a header in row 0 and a message in row 1, keyRow(0, 1)
// gives 1 and keyRow(0, -1) gives -1. The step must be 1 or -1, as 0 would loop forever on a
// header.
int MessageListView::keyRow(int row, int step) const
{
    const int count = model() ? model()->rowCount() : 0;
    for (int r = row; r >= 0 && r < count; r += step)
        if (model()->index(r, 0).data(MessageListModel::KindRole).toInt() != ListRow::Header)
            return r;
    return -1;
}

void MessageListView::focusInEvent(QFocusEvent *event)
{
    // The row is set before the base class runs, because QAbstractItemView picks a current item
    // itself when there is none, and that could be a header. No step is emitted, so taking the
    // focus opens nothing.
    if (!currentIndex().isValid() && model()) {
        followSelection();
        if (!currentIndex().isValid())
            if (const int first = keyRow(0, 1); first >= 0)
                selectionModel()->setCurrentIndex(model()->index(first, 0), QItemSelectionModel::NoUpdate);
    }
    QListView::focusInEvent(event);
}

void MessageListView::keyPressEvent(QKeyEvent *event)
{
    if (!model() || model()->rowCount() == 0) {
        event->ignore();
        return;
    }
    const int count = model()->rowCount();
    const int current = currentIndex().isValid() ? currentIndex().row() : -1;
    // Both operands are kept at 1 or more, so the division is defined and a page key moves in a
    // very low window too. With 600 pixels and rows of 78, a page is 7 rows.
    const int page = std::max(1, viewport()->height() / std::max(1, MessageRow::height()));
    // The row the focus came to stands for the first message but does not
    // open it: the first arrow does, as it would with nothing selected.
    const bool waiting = current >= 0
        && currentIndex().data(MessageListModel::KindRole).toInt() == ListRow::Message
        && !currentIndex().data(MessageListModel::SelectedRole).toBool();
    int target = -1;
    switch (event->key()) {
    case Qt::Key_Down:
        // With no current row, current is -1 and the search starts at row 0.
        target = waiting ? current : keyRow(current + 1, 1);
        break;
    case Qt::Key_Up:
        target = waiting ? current : current < 0 ? keyRow(0, 1) : keyRow(current - 1, -1);
        break;
    case Qt::Key_Home:
        target = keyRow(0, 1);
        break;
    case Qt::Key_End:
        target = keyRow(count - 1, -1);
        break;
    case Qt::Key_PageDown:
        // In a list of 20 rows, row 15 plus a page of 7 stops at 19. Should only headers follow
        // the landing row, the search turns back from the end.
        target = keyRow(std::min(count - 1, current + page), 1);
        if (target < 0)
            target = keyRow(count - 1, -1);
        break;
    case Qt::Key_PageUp:
        // Searching downward from the landing row lets a header at the very top lead to the row
        // below it.
        target = keyRow(std::max(0, current - page), 1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (currentIndex().isValid())
            Q_EMIT keyActivated(currentIndex(), event->modifiers() & Qt::ShiftModifier);
        return;
    default:
        // The home screen's keys (E, B, Delete, the shortcuts) pass on.
        event->ignore();
        return;
    }
    // At either end the key does nothing, so the message is not opened again. A waiting row is its
    // own target and still goes on to be stepped to.
    if (target < 0 || (target == current && !waiting))
        return;
    const QModelIndex index = model()->index(target, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    scrollTo(index);
    // Emitted last, since the receiver may change the store's selection and with it the rows that
    // the index refers to.
    Q_EMIT stepped(index);
}

QStyleOptionViewItem MessageListView::optionFor(const QModelIndex &index) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return option;
}

MessageListDelegate::Hit MessageListView::hitAt(QPoint pos, QModelIndex *indexOut) const
{
    const QModelIndex index = indexAt(pos);
    if (indexOut)
        *indexOut = index;
    if (!index.isValid())
        return {};
    return m_delegate->hitTest(optionFor(index), index, pos);
}

void MessageListView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QListView::mousePressEvent(event);
        return;
    }
    QModelIndex index;
    m_pressedHit = hitAt(event->position().toPoint(), &index);
    // Kept as a persistent index, so it follows its row if others are inserted or removed before
    // the release.
    m_pressed = index;
    event->accept();
}

void MessageListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click: a tap like any other; the pane
    // decides what two quick taps mean.
    mousePressEvent(event);
}

void MessageListView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    QModelIndex index;
    const MessageListDelegate::Hit hit = hitAt(event->position().toPoint(), &index);
    // The press is copied and cleared before any signal goes out, so each one yields at most one
    // tap.
    const QPersistentModelIndex pressed = m_pressed;
    const MessageListDelegate::Hit pressedHit = m_pressedHit;
    m_pressed = QPersistentModelIndex();
    event->accept();
    // Pressing on one hover action and releasing on another of the same row therefore does
    // nothing, as does dragging to another row.
    if (!pressed.isValid() || index != pressed || hit.part != pressedHit.part
        || (hit.part == MessageListDelegate::Part::Action && hit.action != pressedHit.action))
        return;
    switch (hit.part) {
    case MessageListDelegate::Part::Row:
        Q_EMIT rowTapped(index, event->timestamp());
        break;
    case MessageListDelegate::Part::Action:
        Q_EMIT actionTapped(index, hit.action);
        break;
    case MessageListDelegate::Part::SearchAll:
        Q_EMIT searchAllTapped();
        break;
    case MessageListDelegate::Part::LoadMore:
        Q_EMIT loadMoreTapped();
        break;
    case MessageListDelegate::Part::None:
        break;
    }
}

void MessageListView::mouseMoveEvent(QMouseEvent *event)
{
    pointerMoved(event->position().toPoint());
    QListView::mouseMoveEvent(event);
}

void MessageListView::leaveEvent(QEvent *event)
{
    // A negative x tells pointerMoved that the pointer is over no row.
    pointerMoved(QPoint(-1, -1));
    QListView::leaveEvent(event);
}

void MessageListView::pointerMoved(QPoint pos)
{
    m_delegate->setMousePosition(pos);
    QModelIndex index;
    const MessageListDelegate::Hit hit = pos.x() >= 0 ? hitAt(pos, &index) : MessageListDelegate::Hit{};
    const bool pointing = hit.part == MessageListDelegate::Part::Action
        || hit.part == MessageListDelegate::Part::SearchAll || hit.part == MessageListDelegate::Part::LoadMore;
    viewport()->setCursor(pointing ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Repaint the row whose lit button may have changed, and the one before.
    if (m_lit.isValid() && m_lit != index)
        viewport()->update(visualRect(m_lit));
    if (index.isValid())
        viewport()->update(visualRect(index));
    // Holds whichever row is under the pointer, whether or not one of its buttons is lit, so the
    // next move can repaint it.
    m_lit = index;
}

void MessageListView::paintEvent(QPaintEvent *event)
{
    {
        // The inner scope ends this painter before the base class opens its own, as a widget takes
        // only one active painter at a time.
        QPainter painter(viewport());
        painter.fillRect(event->rect(), surface());
    }
    QListView::paintEvent(event);
}

void MessageListView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    // A row's height follows its kind alone, which a change in place never
    // alters: the rows are repainted, not laid out again (QListView lays out
    // every row, and repaints all it shows, on any change).
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

void MessageListView::updateSpinner()
{
    auto *list = qobject_cast<MessageListModel *>(model());
    const bool spinning = list && list->content().loadingMore && list->rowCount() > 0;
    // A running timer is left alone, because starting it again would put off the next tick at each
    // refresh.
    if (spinning && !m_spinner.isActive())
        m_spinner.start();
    else if (!spinning)
        m_spinner.stop();
}

void MessageListView::holdAnchor()
{
    m_anchor = Anchor();
    auto *list = qobject_cast<MessageListModel *>(model());
    if (!list || verticalScrollBar()->value() == 0)
        return; // at the top, new mail should come into view
    const QModelIndex top = indexAt(QPoint(1, 1));
    if (!top.isValid())
        return;
    const ListRow &row = list->row(top.row());
    m_anchor.valid = true;
    m_anchor.row = top.row();
    m_anchor.record = row.record;
    m_anchor.heading = row.heading;
    m_anchor.kind = row.kind;
    // Negative when the row is partly scrolled out, for example -30 with its first 30 pixels
    // hidden.
    m_anchor.top = visualRect(top).top();
}

void MessageListView::restoreAnchor()
{
    if (!m_anchor.valid)
        return;
    auto *list = qobject_cast<MessageListModel *>(model());
    const Anchor anchor = m_anchor;
    // Cleared at once, so an anchor is used for one refresh only.
    m_anchor = Anchor();
    if (!list)
        return;
    ListRow wanted = ListRow::of(ListRow::Kind(anchor.kind), anchor.record);
    wanted.heading = anchor.heading;
    // Search outward from the old position, so a header label that repeats
    // is found where it was.
    const int count = list->rowCount();
    int found = -1;
    for (int d = 0; d < count && found < 0; ++d) {
        // From row 10 the candidates are 10, 9, 11, 8, 12 and so on, the upper one first at equal
        // distance.
        for (int candidate : {anchor.row - d, anchor.row + d}) {
            if (candidate >= 0 && candidate < count && list->row(candidate).sameEntry(wanted)) {
                found = candidate;
                break;
            }
        }
    }
    // The entry itself is gone, so the scroll bar is left as it stands.
    if (found < 0)
        return;
    const int now = visualRect(list->index(found)).top();
    // If the row stood at -30 and two rows of 78 pixels came in above it, it is now at 126. The
    // bar moves on by 156 and the row stands at -30 again.
    if (now != anchor.top)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + now - anchor.top);
}

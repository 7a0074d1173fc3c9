/*
 * Shows contacts in a frameless window below a field, with one row highlighted. The window does
 * not take the focus, so the field moves the highlight by calling moveHighlight, while the pointer
 * moves the same current row and a click emits rowClicked. setContacts fills the model and
 * highlights the first row, and showUnder works out size and place from the number of rows, so the
 * contacts must be set before it is called.
 */
#include "addressinputpopup.h"

#include "homewidgets.h"
#include "theme.h"
#include "views/avatar.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QGuiApplication>
#include <QListView>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

constexpr int kAvatar = 28;
constexpr int kPadding = 12;

// A row: the avatar, the name in bold and the address below it in a smaller
// muted line; the address alone, in bold, when there is no name. Painted as
// plain text, so a name is never read as markup.
class SuggestionDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return QSize(AddressInputPopup::kMaxWidth, AddressInputPopup::kRowHeight);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString name = index.data(Qt::DisplayRole).toString();
        const QString address = index.data(Qt::UserRole).toString();
        const QRect row = option.rect;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (option.state & QStyle::State_Selected)
            painter->fillRect(row, selection());
        const QRectF circle(row.left() + kPadding, row.top() + (row.height() - kAvatar) / 2.0, kAvatar, kAvatar);
        paintAvatar(*painter, circle, name, address);

        // The text starts 50 pixels into the row: 12 of padding, 28 of avatar and a gap of 10.
        const int left = int(circle.right()) + 10;
        const int width = row.right() - kPadding - left;
        const QFont strong = homeFont(14, QFont::DemiBold);
        const QFontMetrics strongMetrics(strong);
        painter->setPen(ink());
        painter->setFont(strong);
        if (name.isEmpty()) {
            painter->drawText(QRect(left, row.top(), width, row.height()), Qt::AlignVCenter | Qt::AlignLeft,
                              strongMetrics.elidedText(address, Qt::ElideRight, width));
        } else {
            const QFont small = homeFont(12);
            const QFontMetrics smallMetrics(small);
            const int top = row.top() + (row.height() - strongMetrics.height() - smallMetrics.height() - 1) / 2;
            painter->drawText(QRect(left, top, width, strongMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                              strongMetrics.elidedText(name, Qt::ElideRight, width));
            painter->setFont(small);
            painter->setPen(sub());
            // Shortened in the middle, so that the start of the address and the end of its domain
            // both stay readable.
            painter->drawText(QRect(left, top + strongMetrics.height() + 1, width, smallMetrics.height()),
                              Qt::AlignLeft | Qt::AlignVCenter, smallMetrics.elidedText(address, Qt::ElideMiddle, width));
        }
        painter->restore();
    }
};

} // namespace

// Holds the contacts for the list view. The name goes out under DisplayRole and the address under
// UserRole, the two roles the delegate's paint reads.
class SuggestionModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_contacts.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid))
            return {};
        const Contact &contact = m_contacts[index.row()];
        if (role == Qt::DisplayRole)
            return contact.name;
        if (role == Qt::UserRole)
            return contact.address;
        return {};
    }
    void setContacts(const QList<Contact> &contacts)
    {
        // The reset makes the view forget its current row, so whoever replaces the contacts has to
        // set the highlight again.
        beginResetModel();
        m_contacts = contacts;
        endResetModel();
    }
    const QList<Contact> &contacts() const { return m_contacts; }

private:
    QList<Contact> m_contacts;
};

// As a child of the field the popup is deleted with it, while the tool tip flag makes it a window
// of its own that can reach beyond the field's window.
AddressInputPopup::AddressInputPopup(QWidget *field)
    : QFrame(field, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
    , m_model(new SuggestionModel(this))
    , m_list(new QListView(this))
{
    setObjectName(QStringLiteral("addressSuggestions"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    // A window takes its layout's minimum as its own, and a list view's is
    // taller than one row: the popup is as tall as its rows, no more.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(m_list);

    m_list->setObjectName(QStringLiteral("addressSuggestionList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new SuggestionDelegate(m_list));
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Lets the view measure one row for all, which holds because the delegate gives every row the
    // same size.
    m_list->setUniformItemSizes(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, the view would report entered rows only while a mouse button is held down.
    m_list->setMouseTracking(true);
    m_list->viewport()->setMouseTracking(true);
    QPalette colours = m_list->palette();
    colours.setColor(QPalette::Base, surface());
    m_list->setPalette(colours);

    // The pointer moves the same highlight as the arrow keys.
    connect(m_list, &QAbstractItemView::entered, this, [this](const QModelIndex &index) { highlight(index.row()); });
    connect(m_list, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) { Q_EMIT rowClicked(index.row()); });
}

void AddressInputPopup::setContacts(const QList<Contact> &contacts)
{
    const QList<Contact> &shown = m_model->contacts();
    const bool same = std::equal(shown.begin(), shown.end(), contacts.begin(), contacts.end(),
                                 [](const Contact &a, const Contact &b) { return a.address == b.address && a.name == b.name; });
    // The field asks again on every caret or selection change. An unchanged list returns here, so
    // a highlight moved to the third row is not thrown back to the first.
    if (same && highlighted() >= 0)
        return;
    m_model->setContacts(contacts);
    highlight(0);
}

const QList<Contact> &AddressInputPopup::contacts() const
{
    return m_model->contacts();
}

int AddressInputPopup::highlighted() const
{
    const QModelIndex current = m_list->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void AddressInputPopup::moveHighlight(int step)
{
    const int rows = m_model->rowCount();
    // The highlight stops at both ends instead of wrapping round. With nothing highlighted the
    // start is -1, so one step down gives row 0.
    if (rows > 0)
        highlight(std::clamp(highlighted() + step, 0, rows - 1));
}

void AddressInputPopup::highlight(int row)
{
    const QModelIndex index = m_model->index(row);
    // A row outside the model gives an invalid index and changes nothing, which covers
    // highlight(0) on an empty list.
    if (!index.isValid())
        return;
    m_list->setCurrentIndex(index);
    m_list->scrollTo(index);
}

void AddressInputPopup::showUnder(QWidget *field)
{
    const int width = std::min(kMaxWidth, field->width());
    // The extra 2 pixels are the layout's margins above and below. Past the maximum height the
    // list scrolls.
    const int height = std::min(kMaxHeight, int(m_model->rowCount()) * kRowHeight + 2);
    QPoint at = field->mapToGlobal(QPoint(0, field->height() + 2));
    if (const QScreen *screen = field->screen()) {
        const QRect room = screen->availableGeometry();
        // Without room below, the popup goes above the field. For a field at 900 that is 30 high,
        // the popup starts at 932; if it is 146 high and the screen ends at 1039, it moves to 752.
        if (at.y() + height > room.bottom())
            at.setY(field->mapToGlobal(QPoint(0, 0)).y() - height - 2);
        // The inner maximum keeps the upper bound from falling below the lower one when the popup
        // is wider than the screen, a case std::clamp does not allow.
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - width)));
    }
    setGeometry(QRect(at, QSize(width, height)));
    if (!isVisible())
        show();
}

void AddressInputPopup::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), surface());
    painter.setPen(line());
    // drawRect reaches one pixel past the given width and height, hence the smaller rectangle. The
    // border shows because the layout's margin keeps the list off it.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

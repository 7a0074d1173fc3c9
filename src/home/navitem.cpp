/*
 * A sidebar row painted by hand, with an optional child control on its right. Setters store values
 * and ask for a repaint where something visible changes; paintEvent() draws from the stored
 * fields. Positions build on each other: shape() gives the box, countWidth() the room for the
 * number, labelRect() what remains, and errorRect() a spot behind the text. The control is a real
 * widget, so placeTrailing() has to run again when the count or the width changes. A click or key
 * emits chosen(), but the row does not select itself: the owner calls setSelected().
 */
#include "navitem.h"

#include "accessibility.h"
#include "homewidgets.h"
#include "plaintext.h"
#include "textscale.h"
#include "theme.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>

namespace {

constexpr int kHeight = 34;
constexpr int kMargin = 8;    // around the rounded shape
constexpr int kPadding = 12;  // inside the shape, before the icon
constexpr int kIcon = 18;
constexpr int kGap = 10;      // between icon and label
constexpr int kErrorIcon = 15;
// The toolkit shows tooltips after 500 ms; hints wait this much longer.
constexpr int kHintExtraMs = 400;

} // namespace

NavItem::NavItem(const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_label(label)
{
    setFixedHeight(textSized(kHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(label);
    // A button that is checked while its view is the one shown.
    Accessibility::setRole(this, QAccessible::Button);
    Accessibility::setChecked(this, false);
    m_hintTimer.setSingleShot(true);
    m_hintTimer.setInterval(kHintExtraMs);
    // With the toolkit's own 500 ms a hint appears after about 900 ms. The pointer and the hint
    // are tested again because both may have changed during the wait.
    connect(&m_hintTimer, &QTimer::timeout, this, [this] {
        if (underMouse() && !m_hint.isEmpty())
            QToolTip::showText(m_hintAt, plainToolTip(m_hint), this);
    });
}

void NavItem::setIcon(Glyph icon, std::optional<Glyph> selectedIcon)
{
    m_icon = icon;
    m_selectedIcon = selectedIcon;
    // paintEvent() prefers a dot to an icon, so a leftover dot would hide the new icon.
    m_dot.reset();
    update();
}

void NavItem::setDot(const QColor &color)
{
    if (m_dot == color)
        return;
    m_dot = color;
    update();
}

void NavItem::setLabel(const QString &label)
{
    if (m_label == label)
        return;
    m_label = label;
    setAccessibleName(label);
    update();
}

void NavItem::setHint(const QString &hint)
{
    m_hint = hint;
}

void NavItem::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    describe();
    update();
}

void NavItem::setCountDescription(const QString &description)
{
    if (m_countDescription == description)
        return;
    m_countDescription = description;
    describe();
}

// Joins the count's description and the error into one text for screen readers, such as "3 unread.
// Sign-in failed". The first part is left out while the count is 0, so setCount() has to call this
// as well as the setters of the two texts.
void NavItem::describe()
{
    QStringList parts;
    if (m_count > 0 && !m_countDescription.isEmpty())
        parts << m_countDescription;
    if (!m_error.isEmpty())
        parts << m_error;
    const QString description = parts.join(QStringLiteral(". "));
    if (accessibleDescription() != description)
        setAccessibleDescription(description);
}

// `quiet` changes the weight of the digits and with it their width, so a change of it alone also
// moves the trailing control.
void NavItem::setCount(int count, bool quiet)
{
    if (m_count == count && m_quiet == quiet)
        return;
    m_count = count;
    m_quiet = quiet;
    describe();
    placeTrailing();
    update();
}

void NavItem::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    Accessibility::setChecked(this, selected);
    update();
}

void NavItem::setIndent(int indent)
{
    m_indent = indent;
    update();
}

// The row becomes the control's parent and deletes it at its own end. A replaced control is just
// hidden and remains a child. show() is needed because setParent() hides a widget.
void NavItem::setTrailing(QWidget *control)
{
    if (m_trailing == control)
        return;
    if (m_trailing)
        m_trailing->hide();
    m_trailing = control;
    if (control) {
        control->setParent(this);
        control->show();
    }
    placeTrailing();
    update();
}

QSize NavItem::sizeHint() const
{
    return {200, textSized(kHeight)};
}

QRectF NavItem::shape() const
{
    return QRectF(rect()).adjusted(kMargin, 1, -kMargin, -1);
}

// Has to measure with the font that paintEvent() uses for the number, or the label and the control
// could run into it. From 100 on the number outgrows the two-digit room and pushes the control to
// the left.
int NavItem::countWidth() const
{
    const QFont font = homeFont(12, m_quiet ? QFont::Normal : QFont::Bold);
    // Rows with a trailing control keep room for two digits, so the controls
    // of neighbouring rows stand in one column.
    const int room = m_trailing ? QFontMetrics(font).horizontalAdvance(QStringLiteral("00")) : 0;
    if (m_count <= 0)
        return room;
    return std::max(room, QFontMetrics(font).horizontalAdvance(QString::number(m_count)));
}

// In a row 248 wide the shape spans 8 to 240. Without an indent the label starts at 8 + 12 + 18 +
// 10 = 48 and ends at 228; a count 14 wide takes another 22 and leaves it ending at 206.
QRect NavItem::labelRect() const
{
    const QRectF box = shape();
    const int left = int(box.left()) + kPadding + m_indent + kIcon + kGap;
    int right = int(box.right()) - kPadding;
    if (m_count > 0 || m_trailing)
        right -= countWidth() + 8;
    if (m_trailing)
        right -= m_trailing->width() + 4;
    return QRect(left, 0, std::max(0, right - left), height());
}

QRect NavItem::errorRect() const
{
    if (m_error.isEmpty())
        return {};
    const QRect label = labelRect();
    const QFont font = homeFont(13.5, isEmphasised() ? QFont::DemiBold : QFont::Normal);
    const int textWidth = QFontMetrics(font).horizontalAdvance(m_label);
    // The mark follows the text but stays inside the label. With a label 180 wide starting at 48,
    // room is 159: a text of 100 puts the mark at 154, one of 300 at 213, where it ends at 228.
    // paintEvent() shortens the text by the same 21 pixels.
    const int room = label.width() - kErrorIcon - 6;
    const int x = label.left() + std::min(textWidth, std::max(0, room)) + 6;
    return QRect(x, (height() - kErrorIcon) / 2, kErrorIcon, kErrorIcon);
}

// Repeats the sums of labelRect() with 4 pixels more, which leaves a gap of 8 after the label. In
// a row 248 wide with a count 14 wide, a control of 24 stands from 186 to 210 and the label ends
// at 178.
void NavItem::placeTrailing()
{
    if (!m_trailing)
        return;
    const QRectF box = shape();
    int right = int(box.right()) - kPadding + 4;
    if (m_count > 0 || m_trailing)
        right -= countWidth() + 8;
    m_trailing->move(right - m_trailing->width(), (height() - m_trailing->height()) / 2);
}

void NavItem::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeTrailing();
}

void NavItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = shape();

    if (m_selected || m_hovered) {
        p.setPen(Qt::NoPen);
        p.setBrush(m_selected ? selection() : hoverTint());
        p.drawRoundedRect(box, 6, 6);
    }
    // Only Tab gives the row the focus, so a focused row always shows it.
    if (hasFocus())
        paintFocusRing(p, box, 6);
    if (m_selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(brand());
        p.drawRoundedRect(QRectF(box.left(), (height() - 16) / 2.0, 3, 16), 1.5, 1.5);
    }

    const QRectF iconBox(box.left() + kPadding + m_indent, (height() - kIcon) / 2.0, kIcon, kIcon);
    if (m_dot) {
        p.setPen(Qt::NoPen);
        p.setBrush(*m_dot);
        p.drawEllipse(iconBox.center(), 4.5, 4.5);
    } else {
        // A selected row without a second icon keeps the ordinary one and changes only its colour.
        const Glyph glyph = m_selected && m_selectedIcon ? *m_selectedIcon : m_icon;
        p.drawPixmap(iconBox.topLeft(), glyphPixmap(glyph, kIcon, m_selected ? brand() : sub(), devicePixelRatioF()));
    }

    const QRect label = labelRect();
    const QFont labelFont = homeFont(13.5, isEmphasised() ? QFont::DemiBold : QFont::Normal);
    p.setFont(labelFont);
    p.setPen(ink());
    const int labelRoom = m_error.isEmpty() ? label.width() : std::max(0, label.width() - kErrorIcon - 6);
    p.drawText(QRect(label.left(), label.top(), labelRoom, label.height()), Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(labelFont).elidedText(m_label, Qt::ElideRight, labelRoom));

    if (!m_error.isEmpty())
        p.drawPixmap(errorRect().topLeft(), glyphPixmap(Glyph::Error, kErrorIcon, flagRed(), devicePixelRatioF()));

    if (m_count > 0) {
        p.setFont(homeFont(12, m_quiet ? QFont::Normal : QFont::Bold));
        p.setPen(m_quiet ? sub() : brand());
        // Right-aligned to the shape's inner edge, so more digits grow leftwards into the room
        // that countWidth() has set aside.
        const QRectF countBox(box.left(), 0, box.width() - kPadding, height());
        p.drawText(countBox, Qt::AlignVCenter | Qt::AlignRight, QString::number(m_count));
    }
}

void NavItem::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void NavItem::leaveEvent(QEvent *event)
{
    m_hovered = false;
    m_pressed = false;
    // Otherwise a hint could still be pending for a row that the pointer has left.
    m_hintTimer.stop();
    update();
    QWidget::leaveEvent(event);
}

// Any button is accepted, so a press does not travel on to the parent, but only the left one can
// begin a click.
void NavItem::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    event->accept();
}

// A click has to begin on this row and end inside it; dragging off before letting go cancels it.
// m_pressed is cleared before the signal, and nothing touches the row afterwards, whatever the
// receiver does.
void NavItem::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        Q_EMIT chosen();
}

void NavItem::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        Q_EMIT chosen();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool NavItem::event(QEvent *event)
{
    // The error mark, with 3 pixels of tolerance around it, explains itself at once; elsewhere on
    // the row the hint goes through the extra wait. The event counts as handled even when there is
    // nothing to show.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        if (!m_error.isEmpty() && errorRect().adjusted(-3, -3, 3, 3).contains(help->pos())) {
            QToolTip::showText(help->globalPos(), plainToolTip(m_error), this, errorRect());
        } else if (!m_hint.isEmpty()) {
            m_hintAt = help->globalPos();
            m_hintTimer.start();
        }
        return true;
    }
    return QWidget::event(event);
}

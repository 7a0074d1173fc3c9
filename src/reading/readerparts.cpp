/*
 * Provides the small widgets and the wrapping layout from which a message's header and tools are
 * put together. ClampedText takes both its height and its painted text from lines, so the two
 * agree for a given width and font. FlowLayout likewise has one routine, arrange, that can measure
 * only or also place the items. The chip, divider and icon paint themselves, while the tool button
 * leaves its looks to a style sheet set at creation.
 */
#include "readerparts.h"

#include "accessibility.h"
#include "homewidgets.h"
#include "plaintext.h"
#include "textscale.h"
#include "theme.h"
#include "views/accountcolors.h"

#include <QPainter>
#include <QTextLayout>

QFont readingFont(qreal pixelSize, QFont::Weight weight)
{
    return homeFont(pixelSize, weight);
}

// A limit below 1 counts as 1, so lines has a last line to elide.
ClampedText::ClampedText(const QString &text, int maxLines, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_maxLines(qMax(1, maxLines))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Read whole, also where the lines cut it.
    Accessibility::setRole(this, QAccessible::StaticText);
    setAccessibleName(text);
}

void ClampedText::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    // The number of lines may change with the text, so the layout has to ask for the size again.
    updateGeometry();
    update();
}

void ClampedText::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QStringList ClampedText::lines(int width) const
{
    QStringList out;
    if (m_text.isEmpty() || width <= 0)
        return out;
    // Line breaks in outside text are folded: the block shows running text.
    QString text = m_text;
    text.replace(u'\n', u' ');
    QTextLayout layout(text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (out.size() < m_maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width decides how much text the line takes, so it is set before textLength is read.
        line.setLineWidth(width);
        // The last allowed line takes all the remaining text and is elided if that is too wide.
        // With a limit of 2 and text for four lines, the second runs from its own start into the
        // ellipsis.
        if (out.size() == m_maxLines - 1) {
            out.append(fontMetrics().elidedText(text.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        out.append(text.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    return out;
}

int ClampedText::heightForWidth(int width) const
{
    // Empty text still takes up the height of one line.
    return qMax(1, int(lines(width).size())) * fontMetrics().lineSpacing();
}

QSize ClampedText::sizeHint() const
{
    // Text 900 pixels wide asks for 600 and the height it needs when wrapped there.
    const int width = qMin(fontMetrics().horizontalAdvance(m_text) + 2, 600);
    return QSize(width, heightForWidth(width));
}

QSize ClampedText::minimumSizeHint() const
{
    return QSize(0, fontMetrics().lineSpacing());
}

void ClampedText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(m_color.isValid() ? m_color : palette().color(foregroundRole()));
    int y = 0;
    const int step = fontMetrics().lineSpacing();
    for (const QString &line : lines(width())) {
        painter.drawText(QRect(0, y, width(), step), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += step;
    }
}

FlowLayout::FlowLayout(QWidget *parent, int spacing)
    : QLayout(parent)
    , m_gap(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // Deletes the items, not the widgets they hold; takeAt gives null once the list is empty,
    // which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QSize FlowLayout::minimumSize() const
{
    // The largest item sets the minimum, since each item can stand in a row of its own.
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    return size;
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    int x = rect.x();
    int y = rect.y();
    int rowHeight = 0;
    for (QLayoutItem *item : m_items) {
        const QSize hint = item->sizeHint().boundedTo(QSize(rect.width(), QWIDGETSIZE_MAX));
        // The first item of a row stays whatever its width, so no empty row arises; right() + 1 is
        // the true edge, as QRect::right() lies one pixel inside. In a width of 100 with a gap of
        // 6, items 50 and 44 wide end at exactly 100 and share a row; the next would start at 106
        // and wraps.
        if (x > rect.x() && x + hint.width() > rect.right() + 1) {
            x = rect.x();
            y += rowHeight + m_gap;
            rowHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + m_gap;
        rowHeight = qMax(rowHeight, hint.height());
    }
    // The gap is added only between rows, so without items the height is 0.
    return y + rowHeight - rect.y();
}

ToolButton::ToolButton(Glyph glyph, const QString &label, bool wide, std::optional<QColor> color, QWidget *parent)
    : QToolButton(parent)
{
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setIcon(glyphIcon(glyph, color.value_or(brand())));
    setIconSize(QSize(18, 18));
    setText(label);
    setToolTip(label);
    setAccessibleName(label);
    // When only the icon shows, the tooltip and the accessible name still carry the label.
    setToolButtonStyle(wide ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    setFont(readingFont(13, QFont::Medium));
    // The border is there all along, so the focus only colours it.
    setStyleSheet(QStringLiteral("QToolButton { border: 2px solid transparent; border-radius: 6px; padding: 4px %1px;"
                                 " color: %2; }"
                                 "QToolButton:hover { background: %3; }"
                                 "QToolButton:pressed { background: %4; }"
                                 "QToolButton:focus { border-color: %5; }")
                      .arg(wide ? 8 : 5)
                      .arg(ink().name(), hoverTint().name(), selection().name(), brand().name()));
}

ToolDivider::ToolDivider(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(13, textSized(20));
}

void ToolDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // In the fixed width of 13 this leaves 6 pixels on each side of the line.
    painter.fillRect(QRect(6, 0, 1, height()), line());
}

AccountChip::AccountChip(const QString &address, QWidget *parent)
    : QWidget(parent)
    , m_address(address)
{
    setObjectName(QStringLiteral("accountChip"));
    setFont(readingFont(12, QFont::Medium));
    setPlainToolTip(this, address);
    Accessibility::setRole(this, QAccessible::StaticText);
    setAccessibleName(address);
    setAccessibleDescription(tr("The account that holds this message"));
    // The chip may be squeezed below its size hint but not stretched beyond it.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QSize AccountChip::sizeHint() const
{
    // The 30 covers the 19 pixels left of the text, the 9 right of it and 2 to spare; an address
    // beyond the cap is elided when painted.
    return QSize(qMin(textSized(220), 30 + fontMetrics().horizontalAdvance(m_address)), fontMetrics().height() + 8);
}

QSize AccountChip::minimumSizeHint() const
{
    return QSize(qMin(60, sizeHint().width()), sizeHint().height());
}

void AccountChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = accountColor(m_address);
    QColor tint = colour;
    tint.setAlphaF(0.09);
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    painter.setBrush(colour);
    painter.drawEllipse(QPointF(11, height() / 2.0), 3.5, 3.5);
    painter.setPen(colour);
    painter.setFont(font());
    const QRect text = rect().adjusted(19, 0, -9, 0);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     fontMetrics().elidedText(m_address, Qt::ElideRight, text.width()));
}

GlyphIcon::GlyphIcon(Glyph glyph, int size, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_glyph(glyph)
    , m_color(color)
{
    setFixedSize(size, size);
}

void GlyphIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The glyph fills the whole widget, so the size given at creation is also the glyph's.
    paintGlyph(painter, m_glyph, QRectF(rect()), m_color);
}

/*
 * Builds the small widgets the sidebar is put together from, some laid out from labels and some
 * painted by hand. They keep only what they display: the owner pushes state in through the
 * setters, and clicks or keys come back as signals. A group header or fold arrow therefore does
 * not change its own fold state when used; it waits for the owner to set the new one. Hover is the
 * exception, tracked by the painted widgets themselves.
 */
#include "sidebarparts.h"

#include "accessibility.h"
#include "homewidgets.h"
#include "plaintext.h"
#include "progressring.h"
#include "textscale.h"
#include "theme.h"
#include "views/avatar.h"
#include "views/emptylist.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {
const QColor kOfflineAmber(0xB7, 0x79, 0x1F);
}

SectionLabel::SectionLabel(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(20, 14, 10, 4);
    m_layout->setSpacing(0);
    auto *label = new QLabel(title, this);
    QFont font = homeFont(12, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    label->setFont(font);
    label->setProperty("tone", QStringLiteral("sub"));
    label->setMinimumHeight(textSized(22));
    m_layout->addWidget(label);
    // The stretch takes up the spare width, so the title stays left and controls added later line
    // up at the right edge in the order they are added.
    m_layout->addStretch(1);
}

void SectionLabel::addTrailing(QWidget *control)
{
    m_layout->addWidget(control, 0, Qt::AlignVCenter);
}

GroupHeader::GroupHeader(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(textSized(30));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // A plain QWidget has no button behaviour, so the cursor, the tab focus and the role are given
    // here, and the mouse and key handlers below do the rest.
    Accessibility::setRole(this, QAccessible::Button);
}

// Takes everything the header shows in one call and passes it to assistive technology too, because
// the painted name, count and chevron are not readable as child widgets. The new collapsed value
// also decides which arrow key works next.
void GroupHeader::setGroup(const QString &name, int count, bool collapsed)
{
    m_name = name;
    m_count = count;
    m_collapsed = collapsed;
    setAccessibleName(name);
    setAccessibleDescription(tr("%n account(s)", nullptr, count));
    Accessibility::setExpanded(this, !collapsed);
    update();
}

QSize GroupHeader::sizeHint() const
{
    return {200, textSized(30)};
}

void GroupHeader::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The tint and focus ring are inset from the row, and the horizontal positions below are
    // measured from this box.
    const QRectF box = QRectF(rect()).adjusted(8, 2, -8, -2);
    if (m_hovered) {
        p.setPen(Qt::NoPen);
        p.setBrush(hoverTint());
        p.drawRoundedRect(box, 6, 6);
    }
    if (hasFocus())
        paintFocusRing(p, box, 6);
    const int chevron = 14;
    p.drawPixmap(QPointF(box.left() + 14, (height() - chevron) / 2.0),
                 glyphPixmap(m_collapsed ? Glyph::ChevronRight : Glyph::ChevronDown, chevron, sub(), devicePixelRatioF()));
    const QFont countFont = homeFont(12);
    const QString count = QString::number(m_count);
    const int countWidth = QFontMetrics(countFont).horizontalAdvance(count);
    // The name gets what the chevron and count leave over. In a row 200 wide with a count 20 wide,
    // the box starts at 8 and is 184 wide; the name starts at 44 and may take 108, ending at 152.
    // The count ends at 180 and so starts at 160, which leaves a gap of 8. The paddings here and
    // in the count's rectangle must change together.
    const QRectF nameBox(box.left() + 14 + chevron + 8, 0, box.width() - 14 - chevron - 8 - countWidth - 20, height());
    const QFont nameFont = homeFont(12.5, QFont::DemiBold);
    p.setFont(nameFont);
    p.setPen(sub());
    p.drawText(nameBox, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(nameFont).elidedText(m_name, Qt::ElideRight, int(nameBox.width())));
    p.setFont(countFont);
    p.setPen(faint());
    p.drawText(QRectF(box.left(), 0, box.width() - 12, height()), Qt::AlignVCenter | Qt::AlignRight, count);
}

void GroupHeader::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void GroupHeader::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void GroupHeader::mouseReleaseEvent(QMouseEvent *event)
{
    // Acts on release and only inside the header, so a press can be called off by dragging away
    // before letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT toggled();
}

void GroupHeader::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Right only opens and Left only closes, as in a tree. An arrow that would change nothing
    // falls through to QWidget, so a parent can still use it.
    const bool opens = key == Qt::Key_Right && m_collapsed;
    const bool shuts = key == Qt::Key_Left && !m_collapsed;
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || opens || shuts) {
        Q_EMIT toggled();
        return;
    }
    QWidget::keyPressEvent(event);
}

AccountFilterField::AccountFilterField(QWidget *parent)
    : QLineEdit(parent)
    , m_clear(new QAction(glyphIcon(Glyph::Close, sub()), tr("Clear"), this))
{
    setObjectName(QStringLiteral("accountFilter"));
    setPlaceholderText(tr("Find account"));
    setFont(homeFont(13));
    // The focus rule repeats the padding and changes only the border colour, so the text does not
    // shift when the field gains focus.
    setStyleSheet(QStringLiteral("QLineEdit#accountFilter { padding: 3px 4px; border-radius: 6px; border: 1px solid %1;"
                                 " background: %2; }"
                                 "QLineEdit#accountFilter:focus { padding: 3px 4px; border: 1px solid %3; }")
                      .arg(line().name(), surface().name(), brand().name()));
    setAccessibleName(tr("Find account"));
    // The mark reads as what it is next to: the field takes the keyboard.
    QAction *mark = addAction(glyphIcon(Glyph::Search, faint()), QLineEdit::LeadingPosition);
    mark->setText(tr("Find account"));
    connect(mark, &QAction::triggered, this, [this] { setFocus(Qt::OtherFocusReason); });
    m_clear->setObjectName(QStringLiteral("accountFilterClear"));
    addAction(m_clear, QLineEdit::TrailingPosition);
    m_clear->setVisible(false);
    connect(m_clear, &QAction::triggered, this, [this] {
        clear();
        // QLineEdit::clear() emits textChanged but not textEdited, which is kept for user edits.
        // Clearing by the control is a user's act, so textEdited is sent by hand for those who
        // listen to it alone.
        Q_EMIT textEdited(QString());
    });
    // Bound to textChanged, so the control also follows text set from code, not just typing.
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) { m_clear->setVisible(!text.isEmpty()); });
}

SyncStatusBar::SyncStatusBar(QWidget *parent)
    : QWidget(parent)
    , m_icon(new QLabel(this))
    , m_text(plainLabel(QString(), this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 10, 14, 12);
    layout->setSpacing(8);
    m_icon->setFixedSize(16, 16);
    m_text->setObjectName(QStringLiteral("syncStatus"));
    m_text->setFont(homeFont(12));
    m_text->setProperty("tone", QStringLiteral("sub"));
    // A longer translation takes a second line rather than losing its end.
    m_text->setWordWrap(true);
    layout->addWidget(m_icon, 0, Qt::AlignTop);
    layout->addWidget(m_text, 1);
}

void SyncStatusBar::setStatus(bool offline, const QString &text)
{
    // The pixmap is rendered for the current device pixel ratio and colours at the time of the
    // call; later changes to either show only after another call.
    m_icon->setPixmap(glyphPixmap(offline ? Glyph::CloudOff : Glyph::CloudDone, 16, offline ? kOfflineAmber : faint(),
                                    devicePixelRatioF()));
    m_text->setText(text);
}

QString SyncStatusBar::text() const
{
    return m_text->text();
}

namespace {
// The button is larger than its glyph to give an easier target: 22 less 14 leaves 8, so the ring
// sits 4 in from each side.
constexpr int kToggleSize = 22;
constexpr int kToggleGlyph = 14;
} // namespace

FolderToggle::FolderToggle(QWidget *parent)
    : QAbstractButton(parent)
    , m_ring(new ProgressRing(14, this))
{
    setFixedSize(kToggleSize, kToggleSize);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(tr("Folders"));
    Accessibility::setRole(this, QAccessible::Button);
    Accessibility::setExpanded(this, false);
    m_ring->setStrokeWidth(1.5);
    m_ring->move((kToggleSize - 14) / 2, (kToggleSize - 14) / 2);
    m_ring->hide();
}

// Shows the ring instead of the arrow while loading. An unchanged state returns early, so repeated
// refreshes cause no repaint and no accessibility update. The shown flag is kept during loading,
// and the arrow comes back pointing the right way.
void FolderToggle::setState(bool loading, bool shown)
{
    if (m_loading == loading && m_shown == shown)
        return;
    m_loading = loading;
    m_shown = shown;
    m_ring->setVisible(loading);
    Accessibility::setExpanded(this, shown);
    update();
}

QSize FolderToggle::sizeHint() const
{
    return {kToggleSize, kToggleSize};
}

void FolderToggle::paintEvent(QPaintEvent *)
{
    // The ring is a child widget that draws itself, so nothing is painted under it, neither the
    // hover disc nor the focus ring.
    if (m_loading)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_hovered) {
        p.setPen(Qt::NoPen);
        p.setBrush(hoverTint());
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    // A radius of half the height makes the focus ring a circle on this square button.
    if (hasFocus())
        paintFocusRing(p, rect(), height() / 2.0);
    // Up is the down chevron turned half a circle.
    const QPixmap chevron = glyphPixmap(Glyph::ChevronDown, kToggleGlyph, sub(), devicePixelRatioF());
    // The origin moves to the centre before the turn, since rotation is about the origin. The
    // glyph is then drawn from -7, -7, which keeps it centred in both directions.
    p.translate(width() / 2.0, height() / 2.0);
    if (m_shown)
        p.rotate(180);
    p.drawPixmap(QPointF(-kToggleGlyph / 2.0, -kToggleGlyph / 2.0), chevron);
}

void FolderToggle::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void FolderToggle::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

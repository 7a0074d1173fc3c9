/*
 * Paints the on/off switch and builds the row of one rule, both of which report input by signals
 * and leave the stored rule alone. A row takes its text, count and state in the constructor, so a
 * change shows once the dialog has replaced it with a new row. Clicks on the controls inside have
 * their own signals, while a click elsewhere or a key on the row itself gives opened().
 */
#include "rulesparts.h"

#include "accessibility.h"
#include "homewidgets.h"
#include "plaintext.h"
#include "theme.h"
#include "views/emptylist.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

Switch::Switch(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    Accessibility::setRole(this, QAccessible::CheckBox);
}

// The state is a dynamic property, not the button's checked state, so the repaint and the screen
// reader's value both have to be brought up to date by hand.
void Switch::setOn(bool on)
{
    setProperty("on", on);
    Accessibility::setChecked(this, on);
    update();
}

// At 36 by 20 the track is 16 high with a radius of 8, and the knob is 20 - 4 = 16 wide. Its left
// edge is at 2 when off and at 36 - 16 - 2 = 18 when on, the same gap at either end.
void Switch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool on = property("on").toBool();
    const QRectF track = QRectF(rect()).adjusted(1, 2, -1, -2);
    p.setPen(Qt::NoPen);
    p.setBrush(on ? brand() : line());
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const qreal d = height() - 4;
    const qreal x = on ? width() - d - 2 : 2;
    p.setBrush(on ? onBrand() : surface());
    p.setPen(QPen(on ? brand() : fieldBorder(), 1));
    p.drawEllipse(QRectF(x, 2, d, d));
    if (hasFocus())
        paintFocusRing(p, rect(), height() / 2.0);
}

RuleRow::RuleRow(const QString &lineText, qint64 hits, bool enabled, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ruleRow"));
    setCursor(Qt::PointingHandCursor);
    // Return opens the rule as a click on the row does.
    setFocusPolicy(Qt::TabFocus);
    Accessibility::setRole(this, QAccessible::Button);
    setAccessibleName(tr("Edit rule: %1").arg(lineText));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 4, 8);
    row->setSpacing(12);
    auto *toggle = new Switch(this);
    toggle->setObjectName(QStringLiteral("ruleSwitch"));
    toggle->setAccessibleName(tr("Rule on"));
    toggle->setAccessibleDescription(lineText);
    // The switch shows the stored value until the service answers and the list reloads.
    toggle->setCheckable(false);
    toggle->setOn(enabled);
    // The captured value is fixed for the life of the row, so a second click before the reload
    // asks for the same state again: a rule that is on gives switched(false) both times.
    connect(toggle, &QAbstractButton::clicked, this, [this, enabled] { Q_EMIT switched(!enabled); });
    row->addWidget(toggle, 0, Qt::AlignVCenter);

    auto *text = new QVBoxLayout;
    text->setSpacing(2);
    auto *title = new ElidedLabel(this);
    title->setText(lineText);
    title->setObjectName(QStringLiteral("ruleLine"));
    title->setFont(homeFont(13.5));
    setPlainToolTip(title, lineText);
    text->addWidget(title);
    auto *used = new QLabel(tr("Used %n times", nullptr, int(hits)), this);
    used->setObjectName(QStringLiteral("ruleHits"));
    used->setFont(homeFont(12));
    used->setProperty("tone", QStringLiteral("sub"));
    text->addWidget(used);
    setAccessibleDescription(used->text());
    row->addLayout(text, 1);

    auto *apply = new QPushButton(tr("Apply now"), this);
    apply->setObjectName(QStringLiteral("applyButton"));
    apply->setProperty("kind", QStringLiteral("text"));
    connect(apply, &QPushButton::clicked, this, &RuleRow::applyRequested);
    row->addWidget(apply);
    apply->setAccessibleName(tr("Apply now: %1").arg(lineText));
    auto *remove = new IconButton(Glyph::Delete, tr("Delete rule"), 18, 32, this);
    remove->setObjectName(QStringLiteral("deleteRuleButton"));
    remove->setAccessibleName(tr("Delete rule: %1").arg(lineText));
    connect(remove, &QAbstractButton::clicked, this, &RuleRow::deleteRequested);
    row->addWidget(remove);
}

// The release has to fall inside the row, so dragging off it before letting go cancels the click.
void RuleRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT opened();
}

// Keys handled here stop here; otherwise Return would travel up to the dialog and could press its
// default button. Other keys go to QWidget, which passes them on, so Escape still closes the
// dialog.
void RuleRow::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        Q_EMIT opened();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The tint leaves the last pixel line free for the separator: in a row 50 high it ends at 49,
// where the separator starts. The focus ring comes last, on top of both.
void RuleRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_hovered) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(hoverTint());
        p.drawRoundedRect(QRectF(rect()).adjusted(0, 1, 0, -1), 6, 6);
    }
    p.fillRect(QRect(0, height() - 1, width(), 1), rowSeparator());
    if (hasFocus())
        paintFocusRing(p, QRectF(rect()).adjusted(0, 1, 0, -1), 6);
}

void RuleRow::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void RuleRow::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

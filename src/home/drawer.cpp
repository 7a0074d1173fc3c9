/*
 * Slides a panel in and out over a dimmed host. open() and close() set m_open, the state aimed at,
 * while the animation moves m_shown between 0 and 1; place() turns that into the panel's position
 * and paintEvent() into the strength of the dimming. The widget hides itself once a closing slide
 * has finished.
 */
#include "drawer.h"

#include "taborder.h"
#include "theme.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

Drawer::Drawer(int panelWidth, QWidget *host)
    : QWidget(host)
    , m_width(panelWidth)
    , m_panel(new QWidget(this))
{
    setObjectName(QStringLiteral("drawer"));
    m_panel->setObjectName(QStringLiteral("drawerPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    m_panel->setStyleSheet(QStringLiteral("QWidget#drawerPanel { background: %1; }").arg(rail().name()));
    auto *layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *shadow = new QGraphicsDropShadowEffect(m_panel);
    shadow->setBlurRadius(28);
    shadow->setOffset(4, 0);
    shadow->setColor(QColor(0, 0, 0, 80));
    m_panel->setGraphicsEffect(shadow);

    m_slide.setDuration(200);
    m_slide.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        // Both the panel's place and the dimming follow from m_shown, so each step needs a move
        // and a repaint.
        m_shown = value.toReal();
        place();
        update();
    });
    connect(&m_slide, &QVariantAnimation::finished, this, [this] {
        // An opening slide ends here too, and must leave the drawer visible.
        if (!m_open)
            hide();
    });
    host->installEventFilter(this);
    setFocusPolicy(Qt::StrongFocus);
    hide();
}

void Drawer::setContent(QWidget *content)
{
    if (m_content == content)
        return;
    m_content = content;
    if (content) {
        // The layout makes the content a child of the panel, and a widget given a new parent needs
        // show() to appear.
        m_panel->layout()->addWidget(content);
        content->show();
    }
}

void Drawer::open()
{
    if (m_open)
        return;
    m_open = true;
    setGeometry(parentWidget()->rect());
    show();
    raise();
    // The panel's first entry takes the keyboard (the drawer itself, when it has none).
    setFocus(Qt::PopupFocusReason);
    tabWithin(m_panel, true);
    m_slide.stop();
    // Starts from where the panel stands: reopened at 0.4 during a close, it goes on from 0.4
    // without a jump.
    m_slide.setStartValue(m_shown);
    m_slide.setEndValue(1.0);
    m_slide.start();
    Q_EMIT openChanged(true);
}

void Drawer::close(bool animate)
{
    if (!m_open)
        return;
    m_open = false;
    m_slide.stop();
    if (animate && isVisible()) {
        m_slide.setStartValue(m_shown);
        m_slide.setEndValue(0.0);
        m_slide.start();
    } else {
        // Without a slide no finished signal comes, so the end state is set directly.
        m_shown = 0.0;
        hide();
    }
    // Given back at once, as the drawer stays visible during the slide and would keep the
    // keyboard.
    if (QWidget *host = parentWidget())
        host->setFocus(Qt::OtherFocusReason);
    Q_EMIT openChanged(false);
}

void Drawer::place()
{
    // For a width of 300, m_shown at 0, 0.5 and 1 gives x = -300, -150 and 0.
    const int x = int(std::lround((m_shown - 1.0) * m_width));
    m_panel->setGeometry(x, 0, m_width, height());
}

bool Drawer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        place();
    }
    return QWidget::eventFilter(watched, event);
}

void Drawer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, int(90 * m_shown)));
}

void Drawer::mousePressEvent(QMouseEvent *event)
{
    if (!m_panel->geometry().contains(event->position().toPoint()))
        close();
}

bool Drawer::focusNextPrevChild(bool next)
{
    // Once closing has begun, Tab is handled in the ordinary way again.
    if (m_open && tabWithin(m_panel, next))
        return true;
    return QWidget::focusNextPrevChild(next);
}

void Drawer::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

/*
 * Builds a message bar as a child of a top-level window, keeps it near the bottom edge as the
 * window resizes, and has it delete itself on a timer or a click. Showing goes through
 * replaceNotice, which hides the earlier bar before it makes the new one. No pointer to the
 * current bar is stored: currentNotice looks for it among the window's children, and a hidden bar
 * that still waits for deletion no longer counts. queueNotice listens for the destruction of the
 * bar on screen and then tries again from the event loop.
 */
#include "notice.h"

#include "accessibility.h"
#include "glyphs.h"
#include "plaintext.h"
#include "textscale.h"
#include "theme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr int kBottomGap = 24;
constexpr int kMaxWidth = 560;

int lifetimeMs(NoticeKind kind)
{
    switch (kind) {
    case NoticeKind::Result:
        return 2000;
    case NoticeKind::Failure:
        return 4000;
    case NoticeKind::Undo:
        return 6000;
    }
    return 2000;
}

// A notice that can be taken back stays until it is used, closed or replaced:
// a user who looked away must still find the Undo. Without an action there is
// nothing to find, so it goes after its 6 s.
bool persistent(NoticeKind kind, bool hasAction)
{
    return kind == NoticeKind::Undo && hasAction;
}

// The bar sits inside the window (not a window of its own) and follows its size.
class NoticeBar : public QFrame
{
public:
    // A lifetime of 0 or less: the kind's.
    NoticeBar(QWidget *window, const QString &text, NoticeKind kind, const QString &actionLabel,
              std::function<void()> action, int lifetime = 0)
        : QFrame(window)
        , m_window(window)
    {
        setObjectName(QStringLiteral("notice"));
        setProperty("noticeKind", int(kind));
        // The notice is dark on a light window and light on a dark one; its action
        // takes the accent of the opposite palette so it stays readable.
        const Palette &inverse = isDark() ? Palette::light() : Palette::dark();
        // Only the font sizes grow with the desktop's text size here; the other lengths, such as
        // the action's minimum height, stay as written.
        setStyleSheet(scaledFontSizes(
                QStringLiteral("#notice { background: %1; border-radius: 8px; }"
                               "#noticeText { color: %2; font-size: 14px; }"
                               "#noticeAction { color: %3; min-height: 32px; padding: 0px 10px; }"
                               "#noticeAction:hover, #noticeClose:hover { background: rgba(128, 128, 128, 40); }"
                               "#noticeAction:focus, #noticeClose:focus { border: 2px solid %3; }")
                        .arg(ink().name(), onTooltip().name(), inverse.brand.name())));
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(16, 8, actionLabel.isEmpty() ? 16 : 8, 8);
        layout->setSpacing(12);
        auto *label = plainLabel(text, this);
        label->setObjectName(QStringLiteral("noticeText"));
        label->setWordWrap(true);
        label->setMinimumHeight(32);
        label->setTextInteractionFlags(Qt::NoTextInteraction);
        layout->addWidget(label, 1);
        if (!actionLabel.isEmpty()) {
            auto *button = new QPushButton(actionLabel, this);
            button->setObjectName(QStringLiteral("noticeAction"));
            button->setProperty("kind", QStringLiteral("text"));
            button->setCursor(Qt::PointingHandCursor);
            layout->addWidget(button, 0, Qt::AlignVCenter);
            // The bar hides before the action runs, so an action that shows or queues a notice
            // does not find this one still current. Deletion is deferred because the button is
            // still emitting its signal and the action lives in this very connection.
            connect(button, &QPushButton::clicked, this, [this, action = std::move(action)] {
                hide();
                deleteLater();
                if (action)
                    action();
            });
        }
        // A positive lifetime overrides the rule for Undo: showTimedNotice uses that kind with an
        // action, yet gets a timer and no close button.
        const bool stays = lifetime <= 0 && persistent(kind, !actionLabel.isEmpty());
        if (stays) {
            auto *close = new QPushButton(this);
            close->setObjectName(QStringLiteral("noticeClose"));
            close->setProperty("kind", QStringLiteral("text"));
            close->setIcon(glyphIcon(Glyph::Close, onTooltip()));
            close->setIconSize(QSize(14, 14));
            close->setFixedSize(32, 32);
            close->setToolTip(QCoreApplication::translate("Notice", "Close"));
            close->setAccessibleName(QCoreApplication::translate("Notice", "Close"));
            close->setCursor(Qt::PointingHandCursor);
            layout->addWidget(close, 0, Qt::AlignVCenter);
            connect(close, &QPushButton::clicked, this, [this] {
                hide();
                deleteLater();
            });
            layout->setContentsMargins(16, 8, 8, 8);
        }
        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(24);
        shadow->setOffset(0, 4);
        shadow->setColor(QColor(0, 0, 0, 70));
        setGraphicsEffect(shadow);

        // Resizes of the window and widgets added to it both concern the bar, and neither reaches
        // a child by itself.
        window->installEventFilter(this);
        if (!stays)
            QTimer::singleShot(lifetime > 0 ? lifetime : lifetimeMs(kind), this, [this] {
                // The bar is the timer's context object, so a bar deleted earlier by a click or a
                // replacement takes its pending timer with it.
                hide();
                deleteLater();
            });
        // Read out as it appears, with what it offers.
        Accessibility::announce(this, text);
        if (!actionLabel.isEmpty())
            setAccessibleDescription(QCoreApplication::translate("Notice", "%1 is available").arg(actionLabel));
        // Placed before it is shown, so it does not appear at a wrong position first.
        place();
        show();
        raise();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Resize)
            place();
        // A new child widget is stacked above its older siblings and would cover the bar. The
        // raise waits for the next turn of the event loop because this event arrives while the
        // child is still being added.
        if (watched == m_window && event->type() == QEvent::ChildAdded)
            QTimer::singleShot(0, this, [this] { raise(); });
        return QFrame::eventFilter(watched, event);
    }

private:
    void place()
    {
        if (!m_window)
            return;
        // The width is at most 560 and leaves 24 at each side, but does not drop below 160. A
        // window 1000 wide gives 560 at x = 220, one of 400 gives 352 at x = 24, and one of 180
        // gives 160 at x = 10. The size must be settled before the move, which works from the
        // resulting width and height.
        const int width = std::min(kMaxWidth, m_window->width() - 2 * kBottomGap);
        setFixedWidth(std::max(width, 160));
        adjustSize();
        move((m_window->width() - this->width()) / 2, m_window->height() - height() - kBottomGap);
    }

    QPointer<QWidget> m_window;
};

} // namespace

QWidget *currentNotice(QWidget *window)
{
    if (!window)
        return nullptr;
    // The test is isHidden, not isVisible, so a bar in a window that is itself not on screen still
    // counts. The class declares no Q_OBJECT, hence dynamic_cast instead of qobject_cast.
    for (QObject *child : window->window()->children())
        if (auto *bar = dynamic_cast<NoticeBar *>(child); bar && !bar->isHidden())
            return bar;
    return nullptr;
}

namespace {

QWidget *replaceNotice(QWidget *window, const QString &text, NoticeKind kind, const QString &actionLabel,
                       std::function<void()> action, int lifetime)
{
    if (!window)
        return nullptr;
    QWidget *top = window->window();
    // The old bar is destroyed only on a later turn of the event loop, when the new one is already
    // up. A notice queued behind the old bar therefore finds the new bar and waits behind that.
    if (QWidget *previous = currentNotice(top)) {
        previous->hide();
        previous->deleteLater();
    }
    return new NoticeBar(top, text, kind, actionLabel, std::move(action), lifetime);
}

} // namespace

QWidget *showNotice(QWidget *window, const QString &text, NoticeKind kind, const QString &actionLabel,
                    std::function<void()> action)
{
    return replaceNotice(window, text, kind, actionLabel, std::move(action), 0);
}

QWidget *showTimedNotice(QWidget *window, const QString &text, int lifetimeMs, const QString &actionLabel,
                         std::function<void()> action)
{
    // Zero or less would mean "use the kind's lifetime" further down and, with an action, leave
    // the bar up for good, so an offer that has already run out gets 1 ms.
    return replaceNotice(window, text, NoticeKind::Undo, actionLabel, std::move(action), std::max(1, lifetimeMs));
}

void queueNotice(QWidget *window, const QString &text, NoticeKind kind, const QString &actionLabel,
                 std::function<void()> action)
{
    if (!window)
        return;
    QWidget *top = window->window();
    QWidget *shown = currentNotice(top);
    if (!shown) {
        showNotice(top, text, kind, actionLabel, std::move(action));
        return;
    }
    // Asked again once the notice is gone, so that several waiting notices
    // follow one another in the order they were queued.
    QObject::connect(shown, &QObject::destroyed, top, [top, text, kind, actionLabel, action = std::move(action)] {
        // The signal comes from inside the bar's destruction, so the retry waits for the event
        // loop. With B and C queued behind A, both retries run in that order: B finds no bar and
        // shows, C finds B and waits for it in turn. The window is the context, so the retry is
        // dropped if the window goes first.
        QTimer::singleShot(0, top, [top, text, kind, actionLabel, action] {
            queueNotice(top, text, kind, actionLabel, action);
        });
    });
}

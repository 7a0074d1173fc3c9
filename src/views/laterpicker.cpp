/*
 * Asks for a later moment through up to three window-modal dialogs that one coroutine runs in
 * turn. pickLater first opens the list of ready-made times; a click there leaves a time, or the
 * wish for a free choice, in the LaterStep and accepts it. Only the free choice goes on to a
 * calendar and then a clock, whose values are joined and compared with the current moment. A step
 * is opened, awaited through closed(), read and handed to deleteLater(), in that order. Dismissing
 * a step ends the whole pick without a value.
 */
#include "laterpicker.h"

#include "later.h"
#include "listtime.h"
#include "nextemission.h"
#include "homewidgets.h"
#include "plaintext.h"
#include "textscale.h"
#include "theme.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr qint64 kDaySeconds = 24 * 60 * 60;
// Always 365 days, so across a leap day the limit falls a day short of the same date next year:
// 2027-03-01 leads to 2028-02-29.
constexpr qint64 kYearSeconds = 365 * kDaySeconds;

QFont pixelFont(const QFont &base, qreal pixels, QFont::Weight weight = QFont::Normal)
{
    QFont font = base;
    font.setPixelSize(textSized(pixels));
    font.setWeight(weight);
    return font;
}

// A whole-width row: a label on the left and, muted, a time on the right.
class ChoiceRow : public QAbstractButton
{
public:
    ChoiceRow(const QString &label, const QString &detail, QWidget *parent)
        : QAbstractButton(parent)
        , m_detail(detail)
    {
        setText(label);
        // The time is painted beside the label and is not in text(), so it is added here for
        // screen readers.
        setAccessibleName(detail.isEmpty() ? label : label + QLatin1Char(' ') + detail);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setFixedHeight(textSized(44));
        // Makes the row repaint when the pointer enters or leaves; paintEvent() reads underMouse()
        // and would otherwise leave an old tint standing.
        setAttribute(Qt::WA_Hover);
    }

    // Wide enough for the label beside the time, so a longer translation
    // widens the dialog up to a limit before it is elided.
    QSize sizeHint() const override
    {
        // The 16 keeps the time apart from the label; a row without a time reserves nothing.
        const int detail =
            m_detail.isEmpty() ? 0 : QFontMetrics(pixelFont(font(), 13)).horizontalAdvance(m_detail) + 16;
        const int label = QFontMetrics(pixelFont(font(), 14.5)).horizontalAdvance(text());
        // The two 24s are the side insets of paintEvent(). A label of 200 and a time of 60 give 24
        // + 200 + 76 + 24 + 2 = 326; beyond 560 the label is elided instead.
        return QSize(std::min(24 + label + detail + 24 + 2, 560), 44);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || hasFocus()) {
            p.setPen(Qt::NoPen);
            p.setBrush(hoverTint());
            p.drawRect(rect());
        }
        if (hasFocus())
            paintFocusRing(p, QRectF(rect()).adjusted(4, 1, -4, -1), 6);
        const QRect inner = rect().adjusted(24, 0, -24, 0);
        const QFont detailFont = pixelFont(font(), 13);
        // Fonts and gap must stay the same as in sizeHint(), or a row given the width it asked for
        // could still cut its label.
        const int detailWidth = m_detail.isEmpty() ? 0 : QFontMetrics(detailFont).horizontalAdvance(m_detail) + 16;
        const QFont labelFont = pixelFont(font(), 14.5);
        p.setFont(labelFont);
        p.setPen(ink());
        // The label gets what the time leaves over, so in a narrow dialog the label shrinks and
        // the time stays whole.
        const QRect labelBox = inner.adjusted(0, 0, -detailWidth, 0);
        p.drawText(labelBox, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(labelFont).elidedText(text(), Qt::ElideRight, labelBox.width()));
        if (!m_detail.isEmpty()) {
            p.setFont(detailFont);
            p.setPen(sub());
            p.drawText(inner, Qt::AlignVCenter | Qt::AlignRight, m_detail);
        }
    }

private:
    QString m_detail;
};

// The dialog's title, indented like its rows.
QLayout *heading(const QString &title, QWidget *parent)
{
    auto *label = plainLabel(title, parent);
    label->setObjectName(QStringLiteral("laterTitle"));
    label->setFont(pixelFont(label->font(), 19, QFont::DemiBold));
    // Has no parent yet; the caller's addLayout() takes ownership of it.
    auto *row = new QHBoxLayout;
    row->setContentsMargins(24, 22, 24, 12);
    row->addWidget(label);
    return row;
}

LaterStep *choiceDialog(QWidget *parent, const QString &title, const QDateTime &now)
{
    auto *dialog = new LaterStep(parent);
    dialog->setObjectName(QStringLiteral("laterPicker"));
    dialog->setWindowTitle(title);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumWidth(textSized(340));
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(0);
    column->addLayout(heading(title, dialog));
    for (const LaterChoice &choice : laterChoices(now)) {
        auto *row = new ChoiceRow(choice.label, laterLabel(choice.when, now), dialog);
        row->setObjectName(QStringLiteral("laterChoice:") + choice.name);
        // The time is copied because the loop variable is gone by the time of the click. It is
        // stored before accept(), which runs done() and so emits closed(): the waiting coroutine
        // may read it from then on.
        QObject::connect(row, &QAbstractButton::clicked, dialog, [dialog, when = choice.when] {
            dialog->chosen = when;
            dialog->accept();
        });
        column->addWidget(row);
    }
    auto *divider = new QFrame(dialog);
    divider->setFrameShape(QFrame::HLine);
    column->addSpacing(6);
    column->addWidget(divider);
    column->addSpacing(6);
    auto *free = new ChoiceRow(QCoreApplication::translate("LaterPicker", "Pick date and time…"), QString(), dialog);
    free->setObjectName(QStringLiteral("laterPickFree"));
    QObject::connect(free, &QAbstractButton::clicked, dialog, [dialog] {
        // Accepts with chosen left empty; pickLater() tells this outcome from a ready-made time by
        // this flag alone.
        dialog->pickFree = true;
        dialog->accept();
    });
    column->addWidget(free);
    return dialog;
}

// The frame of the date and the time step: a title, the picker, Cancel and OK.
LaterStep *pickerDialog(QWidget *parent, const QString &name, const QString &title, QWidget *picker)
{
    auto *dialog = new LaterStep(parent);
    dialog->setObjectName(name);
    dialog->setWindowTitle(title);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumWidth(320);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(0);
    column->addLayout(heading(title, dialog));
    auto *middle = new QHBoxLayout;
    middle->setContentsMargins(24, 0, 24, 0);
    // The picker arrives without a parent. From here the dialog owns it, so callers must read its
    // value before the dialog is deleted.
    picker->setParent(dialog);
    middle->addWidget(picker);
    column->addLayout(middle);
    column->addSpacing(16);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(24, 0, 24, 0);
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QCoreApplication::translate("LaterPicker", "Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("laterCancel"));
    cancel->setProperty("kind", QStringLiteral("text"));
    auto *ok = new QPushButton(QCoreApplication::translate("LaterPicker", "OK"), dialog);
    ok->setObjectName(QStringLiteral("laterOk"));
    ok->setProperty("kind", QStringLiteral("filled"));
    // Enter presses OK unless the focused widget uses the key itself.
    ok->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    column->addLayout(buttons);
    // Both buttons end in done(), so either one wakes the coroutine; only the result differs.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    return dialog;
}

// Opens a step and waits for it to close; false when it was dismissed. The
// caller deletes the step.
QCoro::Task<bool> run(LaterStep *step)
{
    // Returns at once. A click that closes the step can only be handled after the coroutine has
    // suspended, so closed() is not missed.
    step->open();
    co_await NextEmission<LaterStep>{step, &LaterStep::closed};
    co_return step->result() == QDialog::Accepted;
}

} // namespace

// Accepting, rejecting and closing the window all pass through here. The base call comes first so
// that result() is set and the dialog hidden before closed() wakes the waiting coroutine.
void LaterStep::done(int result)
{
    QDialog::done(result);
    Q_EMIT closed();
}

// The title and the clock are taken by value: the coroutine lives on after the call returns, and
// references could dangle after the first wait.
QCoro::Task<std::optional<QDateTime>> pickLater(QWidget *parent, QString title, std::function<QDateTime()> clock)
{
    if (!clock)
        clock = [] { return QDateTime::currentDateTime(); };
    // Becomes null when the owner is destroyed, where the plain pointer would dangle across the
    // waits.
    const QPointer<QWidget> owner(parent);
    const QDateTime now = clock();

    // Each step is a child of the owner: when the owner goes, the step goes
    // and the wait below never resumes.
    LaterStep *choices = choiceDialog(owner, title, now);
    const bool picked = co_await run(choices);
    // Only schedules the deletion for a later turn of the event loop, so chosen and pickFree can
    // still be read below.
    choices->deleteLater();
    if (!picked)
        co_return std::nullopt;
    if (!choices->pickFree)
        co_return choices->chosen;
    if (!owner)
        co_return std::nullopt;

    auto *calendar = new QCalendarWidget;
    calendar->setObjectName(QStringLiteral("laterCalendar"));
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Today stays selectable because a later hour today is valid; the check at the end refuses the
    // hours already past.
    calendar->setMinimumDate(now.date());
    calendar->setMaximumDate(now.addSecs(kYearSeconds).date());
    // Starts on tomorrow; with the clock starting at 08:00, pressing OK twice gives tomorrow at
    // 08:00.
    calendar->setSelectedDate(now.addSecs(kDaySeconds).date());
    calendar->setAccessibleName(QCoreApplication::translate("LaterPicker", "Date"));
    // The month buttons show only arrows.
    if (auto *previous = calendar->findChild<QWidget *>(QStringLiteral("qt_calendar_prevmonth")))
        previous->setAccessibleName(QCoreApplication::translate("LaterPicker", "Previous month"));
    // These are Qt's internal object names; if one is not found, that child is left as it is.
    if (auto *next = calendar->findChild<QWidget *>(QStringLiteral("qt_calendar_nextmonth")))
        next->setAccessibleName(QCoreApplication::translate("LaterPicker", "Next month"));
    if (auto *days = calendar->findChild<QWidget *>(QStringLiteral("qt_calendar_calendarview")))
        days->setAccessibleName(QCoreApplication::translate("LaterPicker", "Days"));
    LaterStep *dateStep = pickerDialog(owner, QStringLiteral("laterDate"),
                                       QCoreApplication::translate("LaterPicker", "Pick a date"), calendar);
    const bool dated = co_await run(dateStep);
    // Read before the step is deleted, as the calendar is its child and goes with it.
    const QDate date = calendar->selectedDate();
    dateStep->deleteLater();
    if (!dated || !owner)
        co_return std::nullopt;

    auto *clockEdit = new QTimeEdit(QTime(8, 0));
    clockEdit->setObjectName(QStringLiteral("laterClock"));
    clockEdit->setDisplayFormat(QStringLiteral("HH:mm"));
    clockEdit->setAccessibleName(QCoreApplication::translate("LaterPicker", "Time"));
    LaterStep *timeStep = pickerDialog(owner, QStringLiteral("laterTime"),
                                       QCoreApplication::translate("LaterPicker", "Pick a time"), clockEdit);
    const bool timed = co_await run(timeStep);
    const QTime time = clockEdit->time();
    timeStep->deleteLater();
    if (!timed)
        co_return std::nullopt;

    // Seconds are dropped, so the result lies on a full minute of local time.
    const QDateTime when(date, QTime(time.hour(), time.minute()));
    // Reads the clock again because the dialogs may have stood open for long: 14:30 today, picked
    // at 14:29 but confirmed at 14:31, gives no value. The present moment itself is refused too.
    if (when <= clock())
        co_return std::nullopt;
    co_return when;
}

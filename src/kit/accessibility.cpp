/*
 * Makes self-painted widgets readable to assistive technology by giving them an accessible
 * interface with a chosen role. setRole() swaps the toolkit's interface for a ControlInterface,
 * while setChecked() and setExpanded() store their value as a dynamic property on the widget and
 * then send a change event. The interface reads those properties back each time its state is
 * asked, so the properties are the link between the two sides and may be set before or after the
 * role. The announcing functions build on setRole() with the notification role.
 */
#include "accessibility.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QWidget>

namespace {

constexpr const char *kRole = "pellmoraAccessibleRole";
constexpr const char *kChecked = "pellmoraAccessibleChecked";
constexpr const char *kExpanded = "pellmoraAccessibleExpanded";

class ControlInterface : public QAccessibleWidget
{
public:
    ControlInterface(QWidget *widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        // An explicit accessible name wins; a label without one is named by the words it shows.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            if (auto *label = qobject_cast<QLabel *>(widget()))
                return label->text();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const QVariant checked = widget()->property(kChecked);
        // A property that was never set is invalid, which differs from false: after
        // setChecked(widget, false) the widget reads as an unchecked toggle, before any call as no
        // toggle at all.
        if (checked.isValid()) {
            s.checkable = true;
            s.checked = checked.toBool();
        }
        const QVariant expanded = widget()->property(kExpanded);
        if (expanded.isValid()) {
            s.expandable = true;
            s.expanded = expanded.toBool();
            s.collapsed = !expanded.toBool();
        }
        return s;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        // Put first in the list; a menu button offers to show its menu, the other pressable roles
        // offer a press.
        if (pressable())
            names.prepend(role() == QAccessible::ButtonMenu ? showMenuAction() : pressAction());
        return names;
    }

    void doAction(const QString &actionName) override
    {
        // Both action names count as a press whatever the role; other names, and widgets that
        // cannot be pressed, go to the base class.
        if (!pressable() || (actionName != pressAction() && actionName != showMenuAction())) {
            QAccessibleWidget::doAction(actionName);
            return;
        }
        if (auto *button = qobject_cast<QAbstractButton *>(widget())) {
            button->click();
            return;
        }
        // A widget that is no button gets Space pressed and released, as from the keyboard.
        // sendEvent() delivers before it returns and takes no ownership, so the events can live on
        // the stack.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(widget(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(widget(), &release);
    }

private:
    bool pressable() const
    {
        switch (role()) {
        case QAccessible::Button:
        case QAccessible::ButtonMenu:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::PageTab:
        case QAccessible::Link:
            // A disabled control offers no press action, and doAction() then does not send it a
            // key.
            return widget()->isEnabled();
        default:
            return false;
        }
    }
};

} // namespace

namespace Accessibility {

void setRole(QWidget *widget, QAccessible::Role role)
{
    // Repeating a role costs nothing, which lets announce() call this every time.
    const QVariant before = widget->property(kRole);
    if (before.isValid() && before.toInt() == int(role))
        return;
    widget->setProperty(kRole, int(role));
    // The interface the toolkit made (a screen reader asks as soon as the
    // widget is named) gives way to one that knows the role; it goes with the widget.
    if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(widget)) {
        if (auto *ours = dynamic_cast<ControlInterface *>(made); ours && ours->role() == role)
            return;
        // The old interface goes before the new one is registered, so that a query cannot still
        // find the old role.
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
    QAccessible::registerAccessibleInterface(new ControlInterface(widget, role));
}

void setChecked(QWidget *widget, bool checked)
{
    // The first call gets through even with false, because it is what makes the widget checkable.
    const QVariant before = widget->property(kChecked);
    if (before.isValid() && before.toBool() == checked)
        return;
    widget->setProperty(kChecked, checked);
    QAccessible::State changed;
    // These bits name what changed, not the new value: they are true for unchecking too. The
    // property is already stored, so a listener that asks state() during the event gets the new
    // value.
    changed.checked = true;
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
}

void setExpanded(QWidget *widget, bool expanded)
{
    const QVariant before = widget->property(kExpanded);
    if (before.isValid() && before.toBool() == expanded)
        return;
    widget->setProperty(kExpanded, expanded);
    QAccessible::State changed;
    // The two flags are opposites in state(), so they change together.
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
}

void announce(QWidget *notice, const QString &text)
{
    setRole(notice, QAccessible::Notification);
    // A label is already named by its own text. For others the name is set only when it differs,
    // which avoids a needless name change event.
    if (!qobject_cast<QLabel *>(notice) && notice->accessibleName() != text)
        notice->setAccessibleName(text);
    // Screen readers read a notification out when it starts to show; a
    // notice that changes its words while shown is shown anew.
    if (notice->isVisible()) {
        QAccessibleEvent shown(notice, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }
}

void announceWhenShown(QWidget *label)
{
    // The toolkit tells of every widget that starts to show.
    setRole(label, QAccessible::Notification);
}

} // namespace Accessibility

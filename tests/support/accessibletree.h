#pragma once

// Walks the accessibility tree of a window as a screen reader sees it and
// names every control a user could not identify by ear.

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QMetaEnum>
#include <QSet>
#include <QStringList>
#include <QWidget>

namespace AccessibleTree {

inline bool interactive(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::List:
    case QAccessible::ListItem:
    case QAccessible::MenuItem:
    case QAccessible::Link:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonDropGrid:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::PageTab:
    case QAccessible::Tree:
    case QAccessible::TreeItem:
    case QAccessible::Table:
    case QAccessible::Cell:
        return true;
    default:
        return false;
    }
}

inline QString roleName(QAccessible::Role role)
{
    const QMetaEnum roles = QMetaEnum::fromType<QAccessible::Role>();
    const char *key = roles.valueToKey(role);
    return key ? QString::fromLatin1(key) : QString::number(int(role), 16);
}

// "home/homeBody/sidebar/NavItem[3]": object names where there are, else the
// class and the position among siblings of that class.
inline QString objectPath(const QObject *object, const QObject *root)
{
    QStringList parts;
    for (const QObject *o = object; o; o = o->parent()) {
        QString part = o->objectName();
        if (part.isEmpty()) {
            const QString cls = QString::fromLatin1(o->metaObject()->className());
            int index = 0;
            if (const QObject *parent = o->parent()) {
                for (const QObject *sibling : parent->children()) {
                    if (sibling == o)
                        break;
                    if (QString::fromLatin1(sibling->metaObject()->className()) == cls)
                        ++index;
                }
            }
            part = cls + u'[' + QString::number(index) + u']';
        }
        parts.prepend(part);
        if (o == root)
            break;
    }
    return parts.join(u'/');
}

struct Finding
{
    QString path;
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    bool visible = true;
};

// Every element under `root`'s interface, depth first. An element without an
// object of its own (a list row) is named after its parent and position.
inline void walk(QAccessibleInterface *iface, const QObject *rootObject, const QString &parentPath, int index,
                 bool parentVisible, QList<Finding> &out, QSet<QAccessibleInterface *> &seen, int depth = 0)
{
    if (!iface || !iface->isValid() || seen.contains(iface) || depth > 80)
        return;
    seen.insert(iface);
    Finding finding;
    QObject *object = iface->object();
    if (object && (iface->parent() == nullptr || iface->parent()->object() != object))
        finding.path = objectPath(object, rootObject);
    else
        finding.path = parentPath + u'/' + roleName(iface->role()) + u'[' + QString::number(index) + u']';
    if (auto *action = qobject_cast<QAction *>(object))
        finding.path = parentPath + QStringLiteral("/action[") + QString::number(index) + QStringLiteral("] ") + action->text();
    finding.role = iface->role();
    finding.name = iface->text(QAccessible::Name).trimmed();
    // Shown on screen (a row scrolled out of the list still counts).
    finding.visible = object && object->isWidgetType() ? static_cast<QWidget *>(object)->isVisible() : parentVisible;
    out.append(finding);
    // A web page's own tree belongs to the page.
    if (object && QString::fromLatin1(object->metaObject()->className()).startsWith(QStringLiteral("QWebEngine")))
        return;
    const int count = iface->childCount();
    for (int i = 0; i < count && i < 400; ++i)
        walk(iface->child(i), rootObject, finding.path, i, finding.visible, out, seen, depth + 1);
}

inline QList<Finding> elements(QObject *root)
{
    QList<Finding> out;
    QSet<QAccessibleInterface *> seen;
    walk(QAccessible::queryAccessibleInterface(root), root, QString(), 0, true, out, seen);
    return out;
}

// Interactive elements without a name, and widgets that take clicks or the
// keyboard but are not exposed as a control at all.
inline QStringList offenders(QObject *root, bool visibleOnly = true)
{
    QStringList found;
    for (const Finding &f : elements(root)) {
        if (visibleOnly && !f.visible)
            continue;
        if (interactive(f.role) && f.name.isEmpty())
            found << f.path + QStringLiteral(" (") + roleName(f.role) + QStringLiteral(", no name)");
    }
    // Controls the tree would not reveal by role: a pointing hand or keyboard
    // focus on a widget that reads as plain text or a pane.
    const auto widgets = root->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (visibleOnly && !w->isVisibleTo(root->isWidgetType() ? static_cast<QWidget *>(root) : nullptr))
            continue;
        const bool clickable = w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::PointingHandCursor;
        const bool focusable = (w->focusPolicy() & Qt::TabFocus) && w->isEnabled();
        if (!clickable && !focusable)
            continue;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
        if (!iface)
            continue;
        const QAccessible::Role role = iface->role();
        if (interactive(role) || role == QAccessible::Document || role == QAccessible::WebDocument)
            continue;
        if (QString::fromLatin1(w->metaObject()->className()).startsWith(QStringLiteral("QWebEngine"))
            || (w->parentWidget() && QString::fromLatin1(w->parentWidget()->metaObject()->className()).startsWith(QStringLiteral("QWebEngine"))))
            continue;
        found << objectPath(w, root) + QStringLiteral(" (") + roleName(role) + QStringLiteral(", ") + (clickable ? QStringLiteral("clickable") : QStringLiteral("focusable"))
                + QStringLiteral(" but not a control)");
    }
    return found;
}

} // namespace AccessibleTree

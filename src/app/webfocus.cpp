/*
 * Watches mouse presses in the whole application and moves the keyboard focus between web views
 * and a window's own content. eventFilter looks from the pressed widget up through its parents for
 * a web view, sets the focus if needed, and returns false in every case so that the press is still
 * delivered.
 */
#include "webfocus.h"

#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>

WebViewFocus::WebViewFocus(Predicate isWebView, QObject *parent)
    : QObject(parent)
    , m_isWebView(std::move(isWebView))
{
    // Comparing the class by name recognises web views, subclasses included, without this code
    // including or linking the web engine.
    if (!m_isWebView)
        m_isWebView = [](const QWidget *widget) { return widget->inherits("QWebEngineView"); };
}

WebViewFocus *WebViewFocus::install(Predicate isWebView)
{
    auto *filter = new WebViewFocus(std::move(isWebView), QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
    return filter;
}

QWidget *WebViewFocus::enclosingWebView(QWidget *widget) const
{
    for (; widget; widget = widget->parentWidget()) {
        if (m_isWebView(widget))
            return widget;
        // The window itself is tested before the walk stops. A dialog whose parent is a web view
        // is therefore not taken for a part of it.
        if (widget->isWindow())
            break;
    }
    return nullptr;
}

QWidget *WebViewFocus::ownContent(QWidget *window)
{
    if (auto *main = qobject_cast<QMainWindow *>(window); main && main->centralWidget())
        return main->centralWidget();
    return window;
}

bool WebViewFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType())
        return false;
    const auto *press = static_cast<QMouseEvent *>(event);
    if (press->button() != Qt::LeftButton && press->button() != Qt::RightButton)
        return false;
    // An unaccepted press travels on to the parents as copies; act on the first only.
    const auto key = std::make_pair(press->timestamp(), press->globalPosition());
    if (m_lastPress && *m_lastPress == key)
        return false;
    m_lastPress = key;
    auto *hit = static_cast<QWidget *>(watched);
    QWidget *window = hit->window();
    if (!window)
        return false;
    QWidget *focus = window->focusWidget();
    if (QWidget *webView = enclosingWebView(hit)) {
        if (focus != webView && !webView->isAncestorOf(focus))
            webView->setFocus(Qt::MouseFocusReason);
    } else if (focus && enclosingWebView(focus)) {
        ownContent(window)->setFocus(Qt::MouseFocusReason);
    }
    return false;
}

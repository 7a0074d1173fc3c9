#pragma once

#include <QObject>

#include <QPointF>

#include <functional>
#include <optional>
#include <utility>

class QWidget;

// Keeps keyboard focus right around embedded web views: a mouse press inside
// a web view gives it focus (unless focus is already inside it, which would
// reset its selection), and a press anywhere else takes focus back from a web
// view to the window's own content, so shortcuts and fields work again.
// Installed on the application; it never swallows an event.
class WebViewFocus : public QObject
{
    Q_OBJECT
public:
    using Predicate = std::function<bool(const QWidget *)>;

    // `isWebView` tells embedded web views apart; by default QWebEngineView.
    explicit WebViewFocus(Predicate isWebView = {}, QObject *parent = nullptr);

    // Installs a filter on the running application and returns it.
    static WebViewFocus *install(Predicate isWebView = {});

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *enclosingWebView(QWidget *widget) const;
    // The app's own view in a window: a main window's central widget, or the window.
    static QWidget *ownContent(QWidget *window);

    Predicate m_isWebView;
    std::optional<std::pair<quint64, QPointF>> m_lastPress;
};

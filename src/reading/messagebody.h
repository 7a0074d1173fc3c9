#pragma once

#include "bodyprepare.h"

#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QPlainTextEdit;
class QWebEngineView;
class BodyPage;
class LinkBubble;

// How a body may show its mail.
struct BodyLook
{
    bool remoteContent = true;
    bool originalColours = false;
    bool operator==(const BodyLook &) const = default;
};

// What the shown document did with the mail.
struct BodyReport
{
    int trackers = 0;
    int heldRemote = 0;
    bool dark = false; // HTML shown dark (rewritten, or the mail's own dark design)
    bool operator==(const BodyReport &) const = default;
};

// The body of one message in a locked-down web view: the message's HTML, or
// its plain text as HTML, in the fixed body document. Links open only when
// clicked: web addresses in the browser (after a question when the link's
// text names another place), mailto: addresses through the mailto handler.
// Hovering a link shows where it goes. Tracking pictures never load; remote
// content loads only when the look allows it; in the dark theme HTML mail
// is shown dark unless its original colours are asked for. Without the web
// engine, the plain body as selectable text.
class MessageBody : public QWidget
{
    Q_OBJECT
public:
    using MailtoHandler = std::function<void(const QString &)>;
    using Opener = std::function<void(const QUrl &)>;

    using Look = BodyLook;
    using Report = BodyReport;

    // `openExternally` defaults to the system's URL opener.
    MessageBody(std::optional<QString> html, QString body, MailtoHandler mailto, QWidget *parent = nullptr,
                Opener openExternally = {}, BodyLook look = {});
    ~MessageBody() override;

    // New inputs; the page reloads only when html, body or the look changed,
    // or for another message (`newMessage`), which starts at its top even
    // when its document equals the one shown.
    void setInputs(std::optional<QString> html, QString body, MailtoHandler mailto, bool newMessage = false,
                   Look look = {});

    // The document text last handed to the web view; empty before the first load.
    QString loadedDocument() const { return m_loaded; }
    Report report() const { return m_report; }
    QWebEngineView *webView() const { return m_view; }
    BodyPage *page() const { return m_page; }
    LinkBubble *linkBubble() const { return m_bubble; }

signals:
    void loadFinished(bool ok);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setUp();
    void load();
    void follow(const QUrl &url, const QString &shownText);
    void hover(const QString &url);

    std::optional<QString> m_html;
    QString m_body;
    MailtoHandler m_mailto;
    Opener m_openExternally;
    Look m_look;
    Report m_report;
    QString m_loaded;
    QWebEngineView *m_view = nullptr;
    BodyPage *m_page = nullptr;
    LinkBubble *m_bubble = nullptr;
    QPlainTextEdit *m_plain = nullptr;
};

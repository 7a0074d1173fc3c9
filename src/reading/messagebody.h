#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QPlainTextEdit;
class QWebEngineView;
class BodyPage;

// The body of one message in a locked-down web view: the message's HTML, or
// its plain text as HTML, in the fixed body document. Links open only when
// clicked: web addresses in the browser, mailto: addresses through the
// mailto handler. Without the web engine, the plain body as selectable text.
class MessageBody : public QWidget
{
    Q_OBJECT
public:
    using MailtoHandler = std::function<void(const QString &)>;
    using Opener = std::function<void(const QUrl &)>;

    // `openExternally` defaults to the system's URL opener.
    MessageBody(std::optional<QString> html, QString body, MailtoHandler mailto, QWidget *parent = nullptr,
                Opener openExternally = {});
    ~MessageBody() override;

    // New inputs; the page reloads only when html or body changed, or for
    // another message (`newMessage`), which starts at its top even when its
    // document equals the one shown.
    void setInputs(std::optional<QString> html, QString body, MailtoHandler mailto, bool newMessage = false);

    // The document text last handed to the web view; empty before the first load.
    QString loadedDocument() const { return m_loaded; }
    QWebEngineView *webView() const { return m_view; }
    BodyPage *page() const { return m_page; }

signals:
    void loadFinished(bool ok);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setUp();
    void load();
    bool darkPage() const;

    std::optional<QString> m_html;
    QString m_body;
    MailtoHandler m_mailto;
    Opener m_openExternally;
    QString m_loaded;
    QWebEngineView *m_view = nullptr;
    BodyPage *m_page = nullptr;
    QPlainTextEdit *m_plain = nullptr;
};

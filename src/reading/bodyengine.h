#pragma once

#include "bodypolicy.h"

#include <QPointer>
#include <QUrl>

#include <functional>

// Makes the private scheme the body documents are served under known to the
// web engine. Must run before the application object is made; does nothing
// in a build without the web engine.
void registerBodyScheme();

#ifdef PELLMORA_WEBENGINE

#include <QWebEnginePage>

class QWebEngineProfile;

// The page of one message body, on the shared locked-down profile: no
// scripts, no storage, one gatekeeper for loads, and the navigation policy
// for everything the page or the user asks to open.
class BodyPage : public QWebEnginePage
{
    Q_OBJECT
public:
    using Opener = std::function<void(const QUrl &)>;
    using MailtoHandler = std::function<void(const QString &)>;

    BodyPage(Opener openExternally, MailtoHandler mailto, QObject *parent = nullptr);
    ~BodyPage() override;

    // Serves `document` under a fresh private address and loads it.
    void loadDocument(const QString &document);

    // The shared profile of every body page.
    static QWebEngineProfile *bodyProfile();

signals:
    // Every navigation decided by the policy, for those who watch.
    void navigationDecided(const QUrl &url, NavigationAction action);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    // The mail's complaints (refused loads) are not the app's to log.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override {}

private:
    friend class NewWindowCatcher;
    void decide(const QUrl &url, bool userStarted);

    Opener m_openExternally;
    MailtoHandler m_mailto;
    QString m_documentKey;
    QUrl m_expected; // the one load this page itself started and has not yet seen
};

#endif

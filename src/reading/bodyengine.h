#pragma once

#include "bodypolicy.h"
#include "bodyprepare.h"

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
    // A web link the user clicked, with the text the mail showed for it
    // (empty when the document did not number the link).
    using Follower = std::function<void(const QUrl &, const QString &)>;
    using MailtoHandler = std::function<void(const QString &)>;

    BodyPage(Follower follow, MailtoHandler mailto, QObject *parent = nullptr);
    ~BodyPage() override;

    // Serves `document` under a fresh private address and loads it. Its
    // numbered links go to `links`; without `remoteContent` nothing of it
    // may come from the network.
    void loadDocument(const QString &document, QList<BodyLink> links = {}, bool remoteContent = true);

    // Where a link the page names (hovered, clicked) really goes, with its
    // visible text; the address itself when the document did not number it.
    BodyLink resolve(const QUrl &url) const;
    const QList<BodyLink> &links() const { return m_links; }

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
    // Carries out the policy's decision on a navigation; true when the page may go.
    bool decide(const QUrl &url, bool userStarted);

    Follower m_follow;
    MailtoHandler m_mailto;
    QString m_documentKey;
    QUrl m_documentUrl;
    QList<BodyLink> m_links;
    QUrl m_expected; // the one load this page itself started and has not yet seen
};

#endif

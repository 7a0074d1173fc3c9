#include "bodyengine.h"

#include "tracking.h"

#ifdef PELLMORA_WEBENGINE

#include <QBuffer>
#include <QCoreApplication>
#include <QHash>
#include <QWebEngineCookieStore>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

namespace {

const QString kBodyHost = QStringLiteral("message");

QByteArray schemeName()
{
    return kBodyScheme.toLatin1();
}

LoadKind loadKind(QWebEngineUrlRequestInfo::ResourceType type)
{
    switch (type) {
    case QWebEngineUrlRequestInfo::ResourceTypeMainFrame:
        return LoadKind::Document;
    case QWebEngineUrlRequestInfo::ResourceTypeImage:
        return LoadKind::Image;
    case QWebEngineUrlRequestInfo::ResourceTypeStylesheet:
        return LoadKind::Style;
    case QWebEngineUrlRequestInfo::ResourceTypeFontResource:
        return LoadKind::Font;
    case QWebEngineUrlRequestInfo::ResourceTypeMedia:
        return LoadKind::Media;
    default:
        // Frames, scripts, objects, workers, prefetches, icons, pings, reports.
        return LoadKind::Other;
    }
}

bool remoteContentAllowed(const QUrl &document);

// The one gatekeeper for every load of a body page: the same rules as the
// document's content-security policy, by kind of load and scheme; nothing
// from the network for a document that holds remote content back; never a
// picture of a known tracking address. It sees no frame and no element, so
// the guard script below keeps the rules that depend on them.
class BodyInterceptor : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const LoadKind kind = loadKind(info.resourceType());
        const QUrl url = info.requestUrl();
        const QString scheme = url.scheme();
        const bool network = scheme == u"http" || scheme == u"https";
        if (!bodyLoadAllowed(kind, url) || (network && !remoteContentAllowed(info.firstPartyUrl()))
            || (network && kind == LoadKind::Image && tracking::isTrackerAddress(url.toString()))) {
            info.block(true);
            return;
        }
        // Senders learn nothing about where their mail is read.
        info.setHttpHeader(QByteArrayLiteral("Referer"), QByteArray());
    }
};

// Serves the documents of the body pages. Each document is kept until its
// page loads another or goes away.
class BodySchemeHandler : public QWebEngineUrlSchemeHandler
{
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    QString put(const QByteArray &document, bool remoteContent)
    {
        const QString key = QString::number(++m_serial);
        m_documents.insert(key, Document{document, remoteContent});
        return key;
    }
    void remove(const QString &key) { m_documents.remove(key); }
    // Unknown documents (one gone already) get nothing from the network.
    bool remoteContent(const QUrl &document) const
    {
        if (document.scheme() != kBodyScheme || document.host() != kBodyHost)
            return false;
        const auto found = m_documents.constFind(document.path().mid(1));
        return found != m_documents.cend() && found->remoteContent;
    }

    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        const QUrl url = job->requestUrl();
        const auto found = url.host() == kBodyHost ? m_documents.constFind(url.path().mid(1)) : m_documents.cend();
        if (found == m_documents.cend() || job->requestMethod() != "GET") {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto *buffer = new QBuffer(job);
        buffer->setData(found->bytes);
        buffer->open(QIODevice::ReadOnly);
        job->reply(QByteArrayLiteral("text/html"), buffer);
    }

private:
    struct Document
    {
        QByteArray bytes;
        bool remoteContent;
    };
    QHash<QString, Document> m_documents;
    quint64 m_serial = 0;
};

// Run by the app in its own script world of every body frame, before the
// mail's markup is read; the mail's scripts stay off. It keeps the rules the
// request hook cannot see: a srcdoc frame makes no request and asks no
// navigation, and a picture a style asks for looks like any other picture.
// So frames are taken out before their document commits (one that got a
// document anyway takes itself out), and pictures and the header get the
// document's "background-image:none" inline, which no style of the mail
// outranks. Shadow trees declared in the markup are never shown: neither the
// document's rules nor this observer reach into them.
constexpr auto kGuardScript = uR"js((() => {
  if (window !== window.top) { if (window.frameElement) window.frameElement.remove(); window.stop(); return; }
  const guard = (el, parent) => {
    const name = el.localName;
    if (name === 'iframe' || name === 'frame') {
      el.remove();
    } else if (name === 'template' && (el.hasAttribute('shadowroot') || el.hasAttribute('shadowrootmode'))) {
      // Still being read: without a parent it never becomes a shadow tree.
      // Already read: its content went into a shadow tree on the parent.
      if (el.parentNode) el.remove();
      else if (parent && parent !== document) parent.remove();
    } else if (name === 'img' || el.id === 'header') {
      el.style.setProperty('background-image', 'none', 'important');
    }
  };
  new MutationObserver((records) => {
    for (const record of records) {
      for (const node of record.addedNodes) {
        if (node.nodeType !== Node.ELEMENT_NODE) continue;
        guard(node, record.target);
        if (node.firstElementChild)
          node.querySelectorAll('iframe,frame,template,img,[id=header]').forEach((el) => guard(el, el.parentNode));
      }
    }
  }).observe(document, {childList: true, subtree: true});
})();)js";

// Owned by the profile; gone with it.
QPointer<BodySchemeHandler> schemeHandler;

bool remoteContentAllowed(const QUrl &document)
{
    return schemeHandler && schemeHandler->remoteContent(document);
}

} // namespace

void registerBodyScheme()
{
    if (QWebEngineUrlScheme::schemeByName(schemeName()).name() == schemeName())
        return;
    QWebEngineUrlScheme scheme(schemeName());
    // A standard scheme with one origin for every body document. An opaque
    // origin would make each load a cross-site navigation, and the engine
    // starts a new renderer process for every message opened. Sharing the
    // origin gives a body nothing: scripts are off, storage and cookies are
    // off, and not being local, it cannot read files.
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags({});
    QWebEngineUrlScheme::registerScheme(scheme);
}

QWebEngineProfile *BodyPage::bodyProfile()
{
    static QPointer<QWebEngineProfile> profile;
    if (profile)
        return profile;
    // No storage name: off the record, nothing reaches the disk.
    profile = new QWebEngineProfile(QCoreApplication::instance());
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile->cookieStore()->setCookieFilter([](const QWebEngineCookieStore::FilterRequest &) { return false; });
    profile->setSpellCheckEnabled(false);

    QWebEngineSettings *settings = profile->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    settings->setAttribute(QWebEngineSettings::WebGLEnabled, false);
    settings->setAttribute(QWebEngineSettings::Accelerated2dCanvasEnabled, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    settings->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    settings->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    settings->setAttribute(QWebEngineSettings::AllowGeolocationOnInsecureOrigins, false);
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    settings->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, true);
    settings->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);

    QWebEngineScript guard;
    guard.setName(QStringLiteral("guard"));
    guard.setWorldId(QWebEngineScript::ApplicationWorld);
    guard.setInjectionPoint(QWebEngineScript::DocumentCreation);
    guard.setRunsOnSubFrames(true);
    guard.setSourceCode(QString::fromUtf16(kGuardScript));
    profile->scripts()->insert(guard);

    profile->setUrlRequestInterceptor(new BodyInterceptor(profile));
    schemeHandler = new BodySchemeHandler(profile);
    profile->installUrlSchemeHandler(schemeName(), schemeHandler);
    QObject::connect(profile, &QWebEngineProfile::downloadRequested,
                     [](QWebEngineDownloadRequest *download) { download->cancel(); });
    return profile;
}

// A page asked for by a link that opens a new window. Its first navigation
// request is decided by the owner's policy and refused, and the page goes:
// no window is ever made.
class NewWindowCatcher : public QWebEnginePage
{
public:
    NewWindowCatcher(BodyPage *owner)
        : QWebEnginePage(BodyPage::bodyProfile(), owner)
        , m_owner(owner)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (m_owner && !m_done) {
            m_done = true;
            m_owner->decide(url, type == NavigationTypeLinkClicked && isMainFrame);
        }
        deleteLater();
        return false;
    }

private:
    QPointer<BodyPage> m_owner;
    bool m_done = false;
};

BodyPage::BodyPage(Follower follow, MailtoHandler mailto, QObject *parent)
    : QWebEnginePage(bodyProfile(), parent)
    , m_follow(std::move(follow))
    , m_mailto(std::move(mailto))
{
}

BodyPage::~BodyPage()
{
    if (schemeHandler && !m_documentKey.isEmpty())
        schemeHandler->remove(m_documentKey);
}

void BodyPage::loadDocument(const QString &document, QList<BodyLink> links, bool remoteContent)
{
    if (!schemeHandler)
        return;
    if (!m_documentKey.isEmpty())
        schemeHandler->remove(m_documentKey);
    m_documentKey = schemeHandler->put(document.toUtf8(), remoteContent);
    QUrl url;
    url.setScheme(kBodyScheme.toString());
    url.setHost(kBodyHost);
    url.setPath(u'/' + m_documentKey);
    m_documentUrl = url;
    m_links = std::move(links);
    m_expected = url;
    load(url);
}

BodyLink BodyPage::resolve(const QUrl &url) const
{
    const qsizetype index = linkIndex(url, m_documentUrl);
    if (index < 0 || index >= m_links.size())
        return BodyLink{url.toString(QUrl::FullyEncoded), QString()};
    const BodyLink &link = m_links[index];
    // A relative address resolves against the document, as the engine would.
    const QUrl target = m_documentUrl.resolved(QUrl(link.address, QUrl::TolerantMode));
    return BodyLink{target.toString(QUrl::FullyEncoded), link.text};
}

bool BodyPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    if (isMainFrame && type != NavigationTypeLinkClicked && !m_expected.isEmpty() && url == m_expected) {
        m_expected.clear();
        return true;
    }
    return decide(url, isMainFrame && type == NavigationTypeLinkClicked);
}

bool BodyPage::decide(const QUrl &url, bool userStarted)
{
    const bool numbered = linkIndex(url, m_documentUrl) >= 0;
    const BodyLink link = resolve(url);
    const NavigationDecision decision = decideNavigation(link.address, userStarted);
    emit navigationDecided(numbered ? QUrl(link.address) : url, decision.action);
    switch (decision.action) {
    case NavigationAction::Allow:
        // A numbered link stands for another address: going there would only reload the page.
        return !numbered;
    case NavigationAction::OpenExternally:
        if (m_follow)
            m_follow(decision.url, link.text);
        return false;
    case NavigationAction::Compose:
        if (m_mailto)
            m_mailto(decision.address);
        return false;
    case NavigationAction::Refuse:
        return false;
    }
    return false;
}

QWebEnginePage *BodyPage::createWindow(WebWindowType)
{
    return new NewWindowCatcher(this);
}

#else

void registerBodyScheme()
{
}

#endif

#include "messagebody.h"

#include "bodydocument.h"
#include "bodyengine.h"
#include "confirmdialog.h"
#include "homewidgets.h"
#include "linkbubble.h"
#include "linkcheck.h"
#include "textscale.h"
#include "theme.h"

#include <QApplication>
#include <QDesktopServices>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

#ifdef PELLMORA_WEBENGINE
#include <QWebEngineView>
#endif

MessageBody::MessageBody(std::optional<QString> html, QString body, MailtoHandler mailto, QWidget *parent,
                         Opener openExternally, BodyLook look)
    : QWidget(parent)
    , m_html(std::move(html))
    , m_body(std::move(body))
    , m_mailto(std::move(mailto))
    , m_openExternally(std::move(openExternally))
    , m_look(look)
{
    if (!m_openExternally)
        m_openExternally = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    auto *layout = new QVBoxLayout(this);
    // Room for the ring that shows the body has the keyboard (a page draws no focus of its own).
    layout->setContentsMargins(2, 2, 2, 2);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        if ((old && isAncestorOf(old)) || (now && isAncestorOf(now)))
            update();
    });
    setUp();
}

void MessageBody::paintEvent(QPaintEvent *)
{
    const QWidget *focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus))
        return;
    QPainter p(this);
    paintFocusRing(p, rect(), 4);
}

MessageBody::~MessageBody() = default;

void MessageBody::setUp()
{
#ifdef PELLMORA_WEBENGINE
    // The handlers are read through this object, so new inputs reach the page.
    QPointer<MessageBody> self(this);
    m_page = new BodyPage(
        [self](const QUrl &url, const QString &shownText) {
            if (self)
                self->follow(url, shownText);
        },
        [self](const QString &address) {
            if (self && self->m_mailto)
                self->m_mailto(address);
        },
        this);
    m_view = new QWebEngineView(this);
    m_view->setPage(m_page);
    m_view->setObjectName(QStringLiteral("messageBodyView"));
    m_view->setAccessibleName(tr("Message body"));
    // Mail sets its own text sizes: the whole page grows with the desktop's text.
    m_page->setZoomFactor(textScale());
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    connect(m_page, &QWebEnginePage::loadFinished, this, &MessageBody::loadFinished);
    connect(m_page, &QWebEnginePage::linkHovered, this, &MessageBody::hover);
    layout()->addWidget(m_view);
    m_bubble = new LinkBubble(this);
    load();
#else
    m_plain = new QPlainTextEdit(this);
    m_plain->setObjectName(QStringLiteral("bodyPlainText"));
    m_plain->setAccessibleName(tr("Message body"));
    m_plain->setReadOnly(true);
    m_plain->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_plain->setPlainText(m_body);
    layout()->addWidget(m_plain);
#endif
}

void MessageBody::load()
{
#ifdef PELLMORA_WEBENGINE
    if (!m_page)
        return;
    DocumentLook look;
    look.remoteContent = m_look.remoteContent;
    QString document;
    QList<BodyLink> links;
    Report report;
    if (m_html) {
        // HTML mail assumes a light page; in the dark theme it is made dark.
        BodyOptions options;
        options.remoteContent = m_look.remoteContent;
        options.darken = isDark() && !m_look.originalColours;
        PreparedBody prepared = prepareBody(*m_html, options);
        look.dark = look.darkHtml = prepared.darkened || prepared.ownDark;
        look.placeholders = prepared.heldRemote > 0;
        report = Report{prepared.trackers, prepared.heldRemote, look.dark};
        document = emailDocument(prepared.html, look);
        links = std::move(prepared.links);
    } else {
        look.dark = isDark();
        document = emailDocument(plainToHtml(m_body), look);
    }
    m_report = report;
    if (document == m_loaded)
        return;
    m_loaded = document;
    m_bubble->hide();
    m_page->setBackgroundColor(look.dark ? QColor(0x1a, 0x23, 0x28) : QColor(Qt::white));
    m_page->loadDocument(document, std::move(links), m_look.remoteContent);
#endif
}

void MessageBody::setInputs(std::optional<QString> html, QString body, MailtoHandler mailto, bool newMessage,
                            Look look)
{
    m_mailto = std::move(mailto);
    if (!newMessage && html == m_html && body == m_body && look == m_look)
        return;
    m_html = std::move(html);
    m_body = std::move(body);
    m_look = look;
    if (m_plain)
        m_plain->setPlainText(m_body);
    // Loading the equal document again is what puts its scroll back at the top.
    if (newMessage)
        m_loaded.clear();
    load();
}

namespace {

constexpr qsizetype kMaxShownAddress = 300;

// An address for a wrapping label: cut to a readable length, with places to
// break after its separators (an address has no spaces to wrap at).
QString wrappableAddress(const QUrl &url)
{
    QString text = readableAddressPart(url.toDisplayString());
    if (text.size() > kMaxShownAddress)
        text = text.left(kMaxShownAddress - 1) + u'\u2026';
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : std::as_const(text)) {
        out += c;
        if (c == u'/' || c == u'?' || c == u'&' || c == u'=' || c == u'.' || c == u'-')
            out += QChar(0x200b);
    }
    return out;
}

// A host for a sentence, cut when a hostile one runs long: its end, the
// name that owns it, stays.
QString shortHost(const QString &host)
{
    return host.size() > 80 ? u'\u2026' + host.right(79) : host;
}

} // namespace

void MessageBody::follow(const QUrl &url, const QString &shownText)
{
    const std::optional<LinkWarning> warning = linkWarning(url, shownText);
    if (!warning) {
        m_openExternally(url);
        return;
    }
    QPointer<MessageBody> self(this);
    //: A link whose address differs from its text: where it goes, where its text says it goes.
    const QString title =
        tr("This link goes to %1, not %2.").arg(shortHost(warning->host), shortHost(warning->shownHost));
    ConfirmDialog *dialog = ConfirmDialog::ask(
        this, title, wrappableAddress(url), tr("Cancel"),
        tr("Open anyway"), ConfirmDialog::Destructive, [self, url] {
            if (self)
                self->m_openExternally(url);
        });
    dialog->setObjectName(QStringLiteral("linkWarning"));
}

void MessageBody::hover(const QString &url)
{
#ifdef PELLMORA_WEBENGINE
    if (url.isEmpty()) {
        m_bubble->hide();
        return;
    }
    const QUrl target(m_page->resolve(QUrl(url)).address);
    // Places in the page itself say nothing worth a bubble.
    if (target.scheme() == kBodyScheme)
        m_bubble->hide();
    else
        m_bubble->showAddress(target);
#else
    Q_UNUSED(url);
#endif
}

void MessageBody::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_bubble)
        m_bubble->hide();
}

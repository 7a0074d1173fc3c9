#include "messagebody.h"

#include "bodydocument.h"
#include "bodyengine.h"
#include "homewidgets.h"
#include "textscale.h"
#include "theme.h"

#include <QApplication>
#include <QDesktopServices>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#ifdef PELLMORA_WEBENGINE
#include <QWebEngineView>
#endif

MessageBody::MessageBody(std::optional<QString> html, QString body, MailtoHandler mailto, QWidget *parent,
                         Opener openExternally)
    : QWidget(parent)
    , m_html(std::move(html))
    , m_body(std::move(body))
    , m_mailto(std::move(mailto))
    , m_openExternally(std::move(openExternally))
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

bool MessageBody::darkPage() const
{
    // HTML mail assumes a light page; only plain text follows the dark theme.
    return !m_html && isDark();
}

void MessageBody::setUp()
{
#ifdef PELLMORA_WEBENGINE
    // The handlers are read through this object, so new inputs reach the page.
    QPointer<MessageBody> self(this);
    m_page = new BodyPage(
        [self](const QUrl &url) {
            if (self)
                self->m_openExternally(url);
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
    layout()->addWidget(m_view);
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
    const bool dark = darkPage();
    const QString document = emailDocument(m_html ? QStringView(*m_html) : QStringView(plainToHtml(m_body)), dark);
    if (document == m_loaded)
        return;
    m_loaded = document;
    m_page->setBackgroundColor(dark ? QColor(0x1a, 0x23, 0x28) : QColor(Qt::white));
    m_page->loadDocument(document);
#endif
}

void MessageBody::setInputs(std::optional<QString> html, QString body, MailtoHandler mailto, bool newMessage)
{
    m_mailto = std::move(mailto);
    if (!newMessage && html == m_html && body == m_body)
        return;
    m_html = std::move(html);
    m_body = std::move(body);
    if (m_plain)
        m_plain->setPlainText(m_body);
    // Loading the equal document again is what puts its scroll back at the top.
    if (newMessage)
        m_loaded.clear();
    load();
}

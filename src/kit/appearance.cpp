/*
 * Keeps track of whether the desktop prefers dark and of its font. The first answer comes from the
 * toolkit or its palette; the portal's reply, the portal's change signal and the toolkit's own
 * signal may then replace it, and the latest to report wins. They all go through setDark(), which
 * emits changed() only on a real difference. m_platformDark holds the toolkit's view apart, so
 * that a portal without a preference can fall back to it. Font changes arrive through an event
 * filter on the application.
 */
#include "appearance.h"

#include "textscale.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <QStyleHints>

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");

bool readPlatformPreference()
{
    // Without a GUI application there are no style hints or palette to ask, and the answer is
    // light.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    const Qt::ColorScheme scheme = QGuiApplication::styleHints()->colorScheme();
    if (scheme != Qt::ColorScheme::Unknown)
        return scheme == Qt::ColorScheme::Dark;
#endif
    // Dark means the background is darker than its text: lightness 40 against 230 gives true, 240
    // against 20 gives false, and equal values count as light.
    const QPalette platform = QGuiApplication::palette();
    return platform.color(QPalette::Window).lightness() < platform.color(QPalette::WindowText).lightness();
}

// Read once: after the first theme the application palette is our own.
bool platformPrefersDark()
{
    static const bool dark = readPlatformPreference();
    return dark;
}

// The portal wraps the value in one or two variants depending on its version.
QVariant unwrap(QVariant value)
{
    // Peels one layer per round: a 1 inside two variants takes two rounds, a bare 1 takes none.
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

Appearance *Appearance::instance()
{
    // The first call fixes the parent, so the application object has to exist by then.
    static Appearance *shared = new Appearance(QCoreApplication::instance());
    return shared;
}

// m_dark starts from m_platformDark, which works because the header declares m_platformDark first;
// members are initialised in that order.
Appearance::Appearance(QObject *parent)
    : QObject(parent)
    , m_platformDark(platformPrefersDark())
    , m_dark(m_platformDark)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(QGuiApplication::styleHints(), &QStyleHints::colorSchemeChanged, this, [this](Qt::ColorScheme scheme) {
            // Unknown says nothing about brightness, so the last known value stays.
            if (scheme == Qt::ColorScheme::Unknown)
                return;
            m_platformDark = scheme == Qt::ColorScheme::Dark;
            setDark(m_platformDark);
        });
#endif
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        m_desktopFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        QCoreApplication::instance()->installEventFilter(this);
    }
    askPortal();
}

bool Appearance::eventFilter(QObject *watched, QEvent *event)
{
    // A desktop setting changed; the font the desktop asks for is its own
    // (the application's font is ours once a theme was built).
    if (event->type() == QEvent::ThemeChange && watched->isWindowType()) {
        const QFont desktop = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        if (desktop != m_desktopFont) {
            m_desktopFont = desktop;
            if (takeDesktopFont(desktop))
                Q_EMIT textSizeChanged();
        }
    }
    return QObject::eventFilter(watched, event);
}

void Appearance::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    Q_EMIT changed(dark);
}

void Appearance::askPortal()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribed before the value is read, so a change between the two is not lost. The slot is
    // found by its text signature, which must match the declaration in the header.
    bus.connect(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(portalSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface,
                                                       QStringLiteral("Read"));
    read << kAppearanceGroup << kColorScheme;
    // Asynchronous with a short limit: a missing or slow portal must not hold up the start.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(read, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &Appearance::portalAnswered);
}

void Appearance::portalAnswered(QDBusPendingCallWatcher *call)
{
    // Released on every path, the error one included; deferred because the watcher is still
    // emitting its signal.
    call->deleteLater();
    const QDBusPendingReply<QVariant> reply = *call;
    // No portal, or none that answers within 2000 ms: the toolkit's preference stays in force.
    if (reply.isError())
        return;
    const QVariant value = unwrap(reply.value());
    bool ok = false;
    // A value that is no number is dropped; without the check it would turn into 0 and count as
    // "no preference".
    const uint scheme = value.toUInt(&ok);
    if (ok)
        takeScheme(scheme);
}

void Appearance::portalSettingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    // The signal reports changes of other settings as well.
    if (group != kAppearanceGroup || key != kColorScheme)
        return;
    bool ok = false;
    const uint scheme = unwrap(value.variant()).toUInt(&ok);
    if (ok)
        takeScheme(scheme);
}

void Appearance::takeScheme(uint scheme)
{
    // With a dark platform, 2 gives light and a later 0 returns to dark.
    if (scheme == 1)
        setDark(true);
    else if (scheme == 2)
        setDark(false);
    else
        setDark(m_platformDark);
}

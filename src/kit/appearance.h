#pragma once

#include <QFont>
#include <QObject>

class QDBusPendingCallWatcher;
class QDBusVariant;

// The system's light or dark preference. Asks the desktop's settings portal
// (and follows its changes); without a portal it falls back to the toolkit's
// colour scheme or the lightness of the platform palette.
class Appearance : public QObject
{
    Q_OBJECT
public:
    // The application-wide instance; create it before the first theme is
    // applied so the fallback still sees the platform's own palette.
    static Appearance *instance();

    explicit Appearance(QObject *parent = nullptr);

    bool isDark() const { return m_dark; }
    // Takes a new brightness; emits changed() when it differs.
    void setDark(bool dark);

Q_SIGNALS:
    void changed(bool dark);
    // The desktop's text size changed (its font size setting); the theme and
    // the screens are built again.
    void textSizeChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void portalSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void askPortal();
    void portalAnswered(QDBusPendingCallWatcher *call);
    // Applies a portal "color-scheme" value: 1 dark, 2 light, 0 no preference.
    void takeScheme(uint scheme);

    bool m_platformDark = false;
    bool m_dark = false;
    QFont m_desktopFont;
};

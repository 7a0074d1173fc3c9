#pragma once

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>

class Appearance;
class MailStore;

// The main window's content. Owns the window's store, starts it when first
// shown, and shows the sign-in screen while there is no session and the home
// screen otherwise. A change of the system's brightness rebuilds the screen
// in the new palette.
class RootScreen : public QWidget
{
    Q_OBJECT
public:
    // Without a store, one is made on the platform keychain. Without an
    // appearance, the application-wide one is followed.
    explicit RootScreen(std::unique_ptr<MailStore> store = nullptr, Appearance *appearance = nullptr,
                        QWidget *parent = nullptr);
    ~RootScreen() override;

    MailStore *store() const { return m_store.get(); }
    // The screen shown now: a SignIn or a MailHome.
    QWidget *screen() const { return m_screen; }
    // True once MailStore::init has finished.
    bool isStarted() const { return m_started; }

Q_SIGNALS:
    void started();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void decide();
    void rebuild();
    void brightnessChanged(bool dark);
    QCoro::Task<void> start();

    std::unique_ptr<MailStore> m_store;
    QPointer<Appearance> m_appearance;
    QPointer<QWidget> m_screen;
    bool m_shown = false;
    bool m_started = false;
};

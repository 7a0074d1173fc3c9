// What a screen reader is told when a notice appears: with the desktop's
// accessibility bus running, the toolkit reports the notice coming on screen
// as a notification named by its text, which the bus's bridge passes on as
// the "showing" change screen readers read notifications out on.
#include "demomail.h"

#include "accessibility.h"
#include "home/home.h"
#include "home/sidebarparts.h"
#include "notice.h"
#include "plaintext.h"
#include "theme.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QLabel>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

struct Heard
{
    QAccessible::Event type;
    QAccessible::Role role;
    QString name;
    QString description;
};

QList<Heard> heard;

void listen(QAccessibleEvent *event)
{
    QAccessibleInterface *iface = event->accessibleInterface();
    if (!iface)
        return;
    heard.append({event->type(), iface->role(), iface->text(QAccessible::Name), iface->text(QAccessible::Description)});
}

// The notifications that came on screen, by name.
QStringList shownNotifications()
{
    QStringList names;
    for (const Heard &h : std::as_const(heard))
        if (h.type == QAccessible::ObjectShow && h.role == QAccessible::Notification)
            names << h.name;
    return names;
}

} // namespace

class TestAnnounce : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == u"xcb",
                 "needs a display (xvfb-run) and the xcb platform to reach the accessibility bus");
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY2(bus.isConnected(), "needs a D-Bus session (dbus-run-session)");
        // Starts the accessibility bus (at-spi2-core) as a desktop session would.
        const QDBusMessage reply = bus.call(QDBusMessage::createMethodCall(
                u"org.a11y.Bus"_s, u"/org/a11y/bus"_s, u"org.a11y.Bus"_s, u"GetAddress"_s));
        QVERIFY2(reply.type() == QDBusMessage::ReplyMessage,
                 qPrintable(u"no accessibility bus (at-spi2-core): "_s + reply.errorMessage()));
        QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
        QAccessible::installUpdateHandler(listen);
        pellmoraTheme(false);
    }

    void init() { heard.clear(); }

    // A notice is read out as it appears, with the action it offers.
    void noticesAreAnnounced()
    {
        QWidget window;
        window.resize(800, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        showNotice(&window, u"Archived"_s, NoticeKind::Undo, u"Undo"_s, [] {});
        QTRY_COMPARE(shownNotifications(), QStringList{u"Archived"_s});
        const auto offered = std::find_if(heard.cbegin(), heard.cend(), [](const Heard &h) {
            return h.type == QAccessible::ObjectShow && h.role == QAccessible::Notification;
        });
        QCOMPARE(offered->description, u"Undo is available"_s);
        // The next one replaces it and is read out in turn.
        showNotice(&window, u"Moved to Trash"_s, NoticeKind::Result);
        QTRY_COMPARE(shownNotifications(), (QStringList{u"Archived"_s, u"Moved to Trash"_s}));
    }

    // The status strip under the top bar is read out when it shows and when
    // its message changes while it is shown.
    void statusMessagesAreAnnounced()
    {
        QTemporaryDir dir;
        auto store = Demo::emptyStore(dir.path());
        Demo::fill(*store);
        store->server = u"http://127.0.0.1:1"_s;
        MailHome home(store.get());
        home.resize(1200, 800);
        home.show();
        QVERIFY(QTest::qWaitForWindowExposed(&home));
        heard.clear();
        store->status = u"You are offline."_s;
        store->announce();
        QTRY_COMPARE(shownNotifications(), QStringList{u"You are offline."_s});
        store->status = u"Could not update the message. Check your connection."_s;
        store->announce();
        QTRY_COMPARE(shownNotifications().size(), 2);
        QCOMPARE(shownNotifications().last(), store->status);
        // The same message again is no news.
        store->announce();
        QTest::qWait(50);
        QCOMPARE(shownNotifications().size(), 2);
    }

    // With the bridge on, the toolkit makes a widget's interface as soon as
    // it is named; a painted control still reads with its own role and state.
    void paintedControlsKeepTheirState()
    {
        QWidget row;
        auto *toggle = new FolderToggle(&row);
        auto *header = new GroupHeader(&row);
        header->setGroup(u"Work"_s, 2, true);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        toggle->setState(false, true);
        QAccessibleInterface *folders = QAccessible::queryAccessibleInterface(toggle);
        QCOMPARE(folders->role(), QAccessible::Button);
        QVERIFY(folders->state().expandable && folders->state().expanded);
        QAccessibleInterface *group = QAccessible::queryAccessibleInterface(header);
        QCOMPARE(group->text(QAccessible::Name), u"Work"_s);
        QVERIFY(group->state().expandable && group->state().collapsed);
        QVERIFY(group->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }

    // A form's error line is read out as it shows, with its own text.
    void errorLinesAreAnnounced()
    {
        QWidget form;
        QLabel *error = errorLabel(u"formError"_s, &form);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        setPlainText(error, u"Could not save this draft on this device. Try again."_s);
        error->show();
        QTRY_COMPARE(shownNotifications(), QStringList{error->text()});
    }
};

QTEST_MAIN(TestAnnounce)
#include "tst_announce.moc"

// The root screen's teardown, against the real stand-in service.
#include "memoryvault.h"
#include "serviceprocess.h"

#include "home/home.h"
#include "mailstore.h"
#include "rootscreen.h"

#include <QApplication>
#include <QJsonObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Counts home screens shown anywhere in the application.
class HomeShows : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Installed on the application, the filter sees events for every object, so a second home
        // screen is counted whichever window it appears in.
        if (event->type() == QEvent::Show && watched->objectName() == QStringLiteral("mailHome"))
            ++count;
        // Returning false passes the event on, so counting does not change what the application
        // does.
        return false;
    }
};

} // namespace

class TestRootScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceProcess> service;

private Q_SLOTS:
    void initTestCase()
    {
        service = std::make_unique<ServiceProcess>();
        QVERIFY2(service->start(), qPrintable(service->errorString()));
        QVERIFY(service->createAccount(QStringLiteral("ana@pellmora.test"), QStringLiteral("correct horse")) > 0);
    }

    // Closing the window aborts the sync in flight; the work it ends announces
    // into a store nobody observes any more, and no screen is built again.
    void closingDuringASyncBuildsNoScreen()
    {
        const QString token = service->login(QStringLiteral("ana@pellmora.test"), QStringLiteral("correct horse"));
        QVERIFY(!token.isEmpty());
        // The stall is set before the root screen exists, so the first sync is still waiting for
        // its answer when the window is deleted below.
        QVERIFY(service->fault(QJsonObject{{QStringLiteral("path"), QStringLiteral("/api/native/bootstrap/")},
                                           {QStringLiteral("stall"), 60}}));
        auto entries = std::make_shared<MemoryVault::Entries>();
        entries->insert(QStringLiteral("server"), service->origin());
        entries->insert(QStringLiteral("token"), token);
        entries->insert(QStringLiteral("email"), QStringLiteral("ana@pellmora.test"));
        QTemporaryDir dataDir;
        StoreOptions options;
        options.origins.development = service->origin();
        options.dataDirectory = dataDir.path();

        auto *root = new RootScreen(std::make_unique<MailStore>(std::make_unique<MemoryVault>(entries), options));
        // The store belongs to the root screen, so after the delete only this guarded pointer can
        // tell whether it still exists.
        QPointer<MailStore> store(root->store());
        root->resize(1200, 780);
        root->show();
        QTRY_VERIFY(qobject_cast<MailHome *>(root->screen()));
        QTRY_VERIFY(store->syncing);

        HomeShows shows;
        // Installed only once the home screen is up, so its own first show is not counted and the
        // expected number is 0, not 1.
        qApp->installEventFilter(&shows);
        delete root;
        // The store may go later than the window, so the filter stays in place until then and also
        // catches a screen built in that gap.
        QTRY_VERIFY(!store);
        qApp->removeEventFilter(&shows);
        QCOMPARE(shows.count, 0);
        QVERIFY(service->clearFaults());
    }
};

QTEST_MAIN(TestRootScreen)
#include "tst_rootscreen.moc"

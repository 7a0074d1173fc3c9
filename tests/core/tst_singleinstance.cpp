// One running copy per data directory, and the hand-over of a later start's arguments.
#include "singleinstance.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Running copies and later starts are all objects in this one process. Each test has its own
// temporary base directory, so claims cannot collide between tests.
class TestSingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A directory counts as the same by where it leads, not by how it is written. A directory
    // inside another is a separate one.
    void secondStart_data()
    {
        QTest::addColumn<QString>("second"); // the second start's directory, relative to the base
        QTest::addColumn<bool>("handsOver");
        QTest::newRow("same directory") << QStringLiteral("mail") << true;
        QTest::newRow("same directory, other spelling") << QStringLiteral("other/../mail/./") << true;
        QTest::newRow("same directory through a link") << QStringLiteral("link") << true;
        QTest::newRow("other directory") << QStringLiteral("other") << false;
        QTest::newRow("directory inside") << QStringLiteral("mail/inner") << false;
    }

    void secondStart()
    {
        QFETCH(QString, second);
        QFETCH(bool, handsOver);
        QTemporaryDir base;
        QVERIFY(QDir(base.path()).mkpath(QStringLiteral("mail/inner")));
        QVERIFY(QDir(base.path()).mkpath(QStringLiteral("other")));
        // The link is made before the first claim, so every spelling in the table resolves to an
        // existing directory.
        QVERIFY(QFile::link(base.filePath(QStringLiteral("mail")), base.filePath(QStringLiteral("link"))));

        auto first = std::make_unique<SingleInstance>(base.filePath(QStringLiteral("mail")));
        QCOMPARE(first->claim({}), SingleInstance::Role::Running);
        QSignalSpy received(first.get(), &SingleInstance::argumentsReceived);

        // An empty string, quotes and non-ASCII characters show whether the arguments arrive
        // unsplit and unchanged.
        const QStringList arguments{QStringLiteral("/usr/bin/Pellmora"), QStringLiteral("--development"),
                                    QString(), QStringLiteral("Zürich \"quoted\" ٣")};
        SingleInstance later(base.filePath(second));
        if (!handsOver) {
            // In another directory the later start becomes a running copy itself, and the first
            // one hears nothing.
            QCOMPARE(later.claim(arguments), SingleInstance::Role::Running);
            QCOMPARE(received.count(), 0);
            return;
        }
        QCOMPARE(later.claim(arguments), SingleInstance::Role::HandedOver);
        // wait() runs the event loop and counts only signals emitted from then on.
        QVERIFY(received.wait(10000));
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toStringList(), arguments);

        // Once the running copy has ended, the next start runs.
        first.reset();
        SingleInstance restarted(base.filePath(second));
        QCOMPARE(restarted.claim(arguments), SingleInstance::Role::Running);
    }

    // A running copy answers every later start, one after another.
    void everyLaterStartIsHeard()
    {
        QTemporaryDir base;
        SingleInstance running(base.path());
        QCOMPARE(running.claim({}), SingleInstance::Role::Running);
        QSignalSpy received(&running, &SingleInstance::argumentsReceived);
        for (int i = 0; i < 3; ++i) {
            // Destroyed at the end of each round, before the arguments are counted, so a hand-over
            // must survive the end of its sender.
            SingleInstance later(base.path());
            QCOMPARE(later.claim({QString::number(i)}), SingleInstance::Role::HandedOver);
        }
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 3, 10000);
        QStringList order;
        for (const QList<QVariant> &signal : received)
            order += signal.at(0).toStringList();
        // Sorted because the test asks that each start is heard once, not in which order.
        order.sort();
        QCOMPARE(order, (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}));
    }
};

// No widgets are used, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"

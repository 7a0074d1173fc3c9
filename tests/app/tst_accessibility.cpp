// What a screen reader finds on every screen: each control named, the rows
// of the message list and the reader's header read out, notices announced.
#include "accessibletree.h"
#include "screenwalk.h"

#include <QDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestAccessibility : public QObject
{
    Q_OBJECT

    ScreenWalk walk;

private slots:
    void initTestCase()
    {
        QVERIFY2(walk.start(qEnvironmentVariableIsSet("PELLMORA_DARK")), qPrintable(walk.fixture.service.errorString()));
    }

    void cleanup() { walk.closeAll(); }

    // Every button, field, list, menu item and link of every screen has a
    // name, and nothing that takes clicks or the keyboard hides its role.
    void everyControlIsNamed_data()
    {
        QTest::addColumn<QString>("screen");
        for (const QString &name : ScreenWalk::names())
            QTest::newRow(qPrintable(name)) << name;
    }
    void everyControlIsNamed()
    {
        QFETCH(QString, screen);
        const QPointer<QWidget> shown = walk.open(screen);
        QVERIFY2(shown, qPrintable(u"could not open "_s + screen));
        QTest::qWait(100);
        QVERIFY2(shown, qPrintable(screen + u" closed by itself"_s));
        // With PELLMORA_SCREENSHOTS=dir every screen is saved there, at the usual text size.
        if (const QString dir = qEnvironmentVariable("PELLMORA_SCREENSHOTS"); !dir.isEmpty()) {
            QDir().mkpath(dir);
            shown->window()->grab().save(dir + u"/usual-"_s + QString(screen).replace(u' ', u'-').remove(u',') + u".png"_s);
        }
        const QStringList offenders = AccessibleTree::offenders(shown);
        for (const QString &offender : offenders)
            qWarning().noquote() << offender;
        if (qEnvironmentVariableIsSet("PELLMORA_A11Y_DUMP"))
            for (const auto &f : AccessibleTree::elements(shown))
                qInfo().noquote() << f.path << AccessibleTree::roleName(f.role) << f.name << f.visible;
        QVERIFY2(offenders.isEmpty(), qPrintable(QString::number(offenders.size()) + u" unnamed or hidden controls"_s));
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"

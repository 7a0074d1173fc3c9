// "Remote pictures" in the preferences dialog, against the stand-in service:
// "Load" until chosen otherwise, "Ask" and back stored on the service with
// the keyboard alone.
#include "activewindow.h"
#include "home/preferencesdialog.h"
#include "preferences.h"
#include "reading/bodyengine.h"
#include "remotepictures.h"
#include "syncfixture.h"
#include "theme.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Steps one combo box of the dialog to its other value and back, once per theme, and after each
// key waits until the service itself returns the new value. The fixture starts once and serves
// both rows, while each row requests an account and signs in its own device. The starting value
// has to be checked before the first arrow key, since that key already stores a choice.
class TestPicturesPreference : public QObject
{
    Q_OBJECT

    ServiceFixture fixture;

private slots:
    // A failure here makes Qt Test skip the rows, which could not sign in without the service.
    void initTestCase() { QVERIFY2(fixture.start(), qPrintable(fixture.service.errorString())); }

    void choiceWithTheKeyboard_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void choiceWithTheKeyboard()
    {
        QFETCH(bool, dark);
        pellmoraTheme(dark);
        const QString email = fixture.newAccount(1);
        Device device(fixture.service.origin());
        fixture.signIn(device, email);
        finish(Organizing::loadPreferences(device.store.get()));

        PreferencesDialog dialog(device.store.get());
        dialog.show();
        QVERIFY(makeActive(&dialog));
        auto *choice = dialog.findChild<QComboBox *>(u"preference:remote_pictures"_s);
        QVERIFY(choice);
        QCOMPARE(choice->currentText(), u"Load"_s);
        QCOMPARE(choice->count(), 2);
        const QString folder = qEnvironmentVariable("PELLMORA_SCREENSHOTS");
        if (!folder.isEmpty() && QDir().mkpath(folder))
            dialog.grab().save(QDir(folder).filePath(u"remote-pictures-preference-%1.png"_s.arg(dark ? u"dark"_s : u"light"_s)));

        // Tab from the row above, then the arrow: the choice is stored at once.
        dialog.findChild<QComboBox *>(u"preference:undo_send_seconds"_s)->setFocus(Qt::TabFocusReason);
        // Sent to whichever widget has the focus, so the next check also proves the tab order.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(choice->hasFocus());
        QTest::keyClick(choice, Qt::Key_Down);
        QCOMPARE(choice->currentText(), u"Ask"_s);
        // Asks the service anew on each call, so QTRY_COMPARE can poll it; a missing key gives an
        // empty string, which just means another try.
        const auto stored = [&] {
            return fixture.service.call("GET", u"/api/native/preferences/"_s, *device->token)
                    .value(u"body"_s).toObject().value(u"preferences"_s).toObject().value(u"remote_pictures"_s).toString();
        };
        QTRY_COMPARE(stored(), u"ask"_s);
        QCOMPARE(RemotePictures::mode(*device), RemotePictures::Mode::Ask);
        QTest::keyClick(choice, Qt::Key_Up);
        QTRY_COMPARE(stored(), u"load"_s);
        pellmoraTheme(false);
    }
};

// Written out because QTEST_MAIN would create the application before registerBodyScheme() could
// run.
int main(int argc, char **argv)
{
    registerBodyScheme();
    QApplication app(argc, argv);
    TestPicturesPreference test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_picturespreference.moc"

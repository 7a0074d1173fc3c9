// The address check, the IMAP request and the provider chips of the
// add-account dialog (the service's answers are tested in tst_accountsservice).
#include "demomail.h"
#include "accountsapi.h"
#include "home/addaccount.h"
#include "home/addaccountform.h"
#include "errors.h"
#include "textfield.h"
#include "theme.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Checks the add-account code at three levels: plain functions for the address and the IMAP
// request, a help box by itself, and the whole dialog over an empty store. Qt Test pairs a slot
// with the one of the same name ending in _data and runs it once per row, so a new case needs only
// a new row. Column names must match the QFETCH names, as they are looked up at run time. Each
// test builds its own objects, so no test relies on an earlier one beyond the theme set at the
// start.
class TestAddAccount : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { pellmoraTheme(false); }

    void addressCheck_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("plausible");
        QTest::newRow("plain") << u"a@b.co"_s << true;
        QTest::newRow("sub-domain") << u"first.last@mail.example.org"_s << true;
        QTest::newRow("no dot after @") << u"a@localhost"_s << false;
        QTest::newRow("dot right after @") << u"a@.com"_s << false;
        QTest::newRow("trailing dot only") << u"a@com."_s << false;
        QTest::newRow("two @") << u"a@b@c.com"_s << false;
        QTest::newRow("space inside") << u"a b@c.com"_s << false;
        QTest::newRow("nothing before @") << u"@c.com"_s << false;
        // 10,012 characters in all; apart from its length it has the shape of an accepted address.
        QTest::newRow("10,000 characters") << QString(10000, u'a') + u"@example.com"_s << false;
        // Three characters repeated 16,667 times make 50,001, with an @ and a dot in every group.
        QTest::newRow("50,000 hostile") << u"a@."_s.repeated(16667) << false;
    }
    void addressCheck()
    {
        QFETCH(QString, address);
        QFETCH(bool, plausible);
        QCOMPARE(isPlausibleAddress(address), plausible);
    }

    void imapRequestKeepsThePassword()
    {
        ImapForm form{u"  me@example.com "_s, u" me "_s, u"  secret  "_s, u" imap.example.com "_s, u" 143 "_s,
                      u"smtp.example.com"_s, u"465"_s, true};
        const QJsonObject request = imapRequest(form);
        // Eight of the nine keys are read below; the count also catches a key added or dropped.
        QCOMPARE(request.keys().size(), 9);
        QCOMPARE(request.value(u"address"_s).toString(), u"me@example.com"_s);
        // The form is given no label, so the trimmed address is expected in its place.
        QCOMPARE(request.value(u"label"_s).toString(), u"me@example.com"_s);
        QCOMPARE(request.value(u"username"_s).toString(), u"me"_s);
        // Spaces can belong to a password, so this one value must come through untrimmed.
        QCOMPARE(request.value(u"password"_s).toString(), u"  secret  "_s);
        QCOMPARE(request.value(u"imap_host"_s).toString(), u"imap.example.com"_s);
        QCOMPARE(request.value(u"imap_port"_s).toInt(), 143);
        QCOMPARE(request.value(u"smtp_port"_s).toInt(), 465);
        QCOMPARE(request.value(u"smtp_ssl"_s).toBool(), true);

        // Ports end at 65535. The rest of the form was accepted just above, so the exception comes
        // from this value.
        form.smtpPort = u"70000"_s;
        QVERIFY_THROWS_EXCEPTION(AccountError, imapRequest(form));
    }

    // The discovery answer's help page opens in the browser only as a web address.
    void helpAddressIsAWebPage_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("offered");
        QTest::newRow("https page") << u"https://appleid.apple.com/account/manage"_s << true;
        QTest::newRow("http page") << u"http://help.example.com/app-passwords"_s << true;
        QTest::newRow("launcher file") << u"file:///tmp/help.desktop"_s << false;
        QTest::newRow("script path") << u"/home/u/run.sh"_s << false;
        QTest::newRow("relative") << u"../help.html"_s << false;
        QTest::newRow("smb share") << u"smb://10.0.0.1/share/setup.exe"_s << false;
        QTest::newRow("custom scheme") << u"ms-settings:privacy"_s << false;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
        // Everything before the @ is user information; the host really reached would be
        // evil.example.
        QTest::newRow("user part") << u"https://help.example.com@evil.example/"_s << false;
        QTest::newRow("no host") << u"https:///x"_s << false;
        QTest::newRow("50,000 characters") << u"https://help.example.com/"_s + QString(50000, u'a') << false;
    }
    void helpAddressIsAWebPage()
    {
        QFETCH(QString, address);
        QFETCH(bool, offered);
        HelpBox box;
        box.setHelp(u"Use an app password."_s, address);
        // isVisible() is true only when the parents are shown too, so the box must be shown first.
        box.show();
        QSignalSpy clicked(&box, &HelpBox::linkClicked);
        QCOMPARE(box.linkButton()->isVisible(), offered);
        // click() also works on a hidden button, so refused rows prove that no signal leaves, not
        // just that the button is out of sight.
        box.linkButton()->click();
        QCOMPARE(clicked.size(), offered ? 1 : 0);
        if (offered)
            QCOMPARE(clicked.at(0).at(0).toString(), address);
    }

    void chipsFillTheField()
    {
        QTemporaryDir dir;
        // Declared after the folder and before the dialog, so the dialog goes first, then the
        // store, then its files.
        auto store = Demo::emptyStore(dir.path());
        AddAccount dialog(store.get());
        dialog.show();
        auto *field = dialog.findChild<TextField *>(u"addressField"_s);
        QTest::mouseClick(dialog.findChild<QAbstractButton *>(u"chip:Outlook"_s), Qt::LeftButton);
        QCOMPARE(field->text(), u"@outlook.com"_s);
        QCOMPARE(field->cursorPosition(), 0);
        QTest::mouseClick(dialog.findChild<QAbstractButton *>(u"chip:Other"_s), Qt::LeftButton);
        QCOMPARE(field->text(), QString());
        // Escape while nothing runs closes; the state is not kept.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
    }
};

QTEST_MAIN(TestAddAccount)
#include "tst_addaccount.moc"

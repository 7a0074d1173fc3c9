// The signature dialog against the real service: saving, the local record
// and cache, the length limit, and what the user reads when saving fails.
#include "compose/signature.h"
#include "compose/signaturedialog.h"
#include "calllimits.h"
#include "home/accountsdialog.h"
#include "syncfixture.h"
#include "theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Drives the signature dialog with real key presses and mouse clicks against a running service.
// One account and one signed-in device, set up in initTestCase(), are shared by all tests. Each
// test first puts a known signature on the service and in the local record, then opens the dialog
// and checks the field, the record and, where it matters, the service and the cache. Faults are
// set after that first step, as it uses the same request. A test that ends the session or reopens
// the device signs in again for the next one.
constexpr double kLimitScale = 0.05; // the 20 s limit becomes 1 s

// The dialog can delete itself after closing. The guarded pointer then turns null, but the plain
// pointers to its children do not, so they may be used only while the dialog exists.
struct Opened
{
    QPointer<SignatureDialog> dialog;
    QPlainTextEdit *field = nullptr;
    QLabel *counter = nullptr;
    QLabel *error = nullptr;
    QPushButton *save = nullptr;
    QPushButton *cancel = nullptr;
};

Opened open(MailStore *store, const Record &mailbox, QWidget *parent = nullptr)
{
    Opened o;
    o.dialog = new SignatureDialog(store, mailbox, parent);
    // QDialog::open() returns at once, unlike exec(), so the test can go on and operate the dialog
    // itself.
    o.dialog->open();
    o.field = o.dialog->findChild<QPlainTextEdit *>(u"signatureField"_s);
    o.counter = o.dialog->findChild<QLabel *>(u"signatureCounter"_s);
    o.error = o.dialog->findChild<QLabel *>(u"signatureError"_s);
    o.save = o.dialog->findChild<QPushButton *>(u"saveButton"_s);
    o.cancel = o.dialog->findChild<QPushButton *>(u"cancelButton"_s);
    return o;
}

// The pictures are for looking at: no test compares them, and a failed save does not fail the
// test.
void grab(QWidget *widget, const QString &name)
{
    const QString dir = u"/work/shots/composeparts"_s;
    QDir().mkpath(dir);
    widget->grab().save(dir + u'/' + name);
}

} // namespace

class TestSignatureDialog : public QObject
{
    Q_OBJECT

    ServiceFixture fixture;
    QString email;
    // Created in initTestCase(), as the service's origin is known only after it has started. Being
    // declared after the fixture, it is also destroyed before it.
    std::unique_ptr<Device> device;

    // The returned record shares its data with the one in the store: what reset() sets through it
    // is seen by later calls. A test that needs a record of its own has to use copy().
    Record box() const { return (*device)->mailboxes.first(); }

    // The signature as the service keeps it.
    QString serviceSignature()
    {
        // Asks the service anew instead of looking at the local store, so a change that never left
        // the device is noticed. The device must be signed in, as the token is dereferenced.
        const QJsonObject answer = fixture.service.call("GET", u"/api/native/bootstrap/"_s, *(*device)->token);
        return answer.value(u"body"_s).toObject().value(u"mailboxes"_s).toArray().first().toObject().value(u"signature"_s).toString();
    }

    // Sets the signature on the service and in the local record.
    void reset(const QString &signature)
    {
        fixture.service.call("PATCH", u"/api/native/mailboxes/%1/"_s.arg(box().idText()), *(*device)->token,
                             {{u"signature"_s, signature}});
        // The dialog takes its text from the local record, so without this line it would open with
        // the signature of the previous test.
        box().set(u"signature"_s, signature);
    }

private Q_SLOTS:
    void initTestCase()
    {
        pellmoraTheme(false);
        // With the limit at one second, the 3 second stall in failures() runs into it, while the
        // 0.3 second stall in closedWhileSaving() stays below.
        setTimeLimitScaleForTests(kLimitScale);
        QVERIFY2(fixture.start(), qPrintable(fixture.service.errorString()));
        email = u"writer@pellmora.test"_s;
        fixture.service.createAccount(email, fixture.password,
                                      {QJsonObject{{u"address"_s, email}, {u"signature"_s, u"Ann\nTeam Lead"_s}}});
        device = std::make_unique<Device>(fixture.service.origin());
        fixture.signIn(*device, email);
        finish((*device)->sync());
        // box() takes the first mailbox without checking, so the whole class relies on there being
        // exactly one.
        QCOMPARE((*device)->mailboxes.size(), 1);
    }

    void cleanup()
    {
        // Runs after failed tests too. A fault left over would otherwise hit the request in the
        // next test's reset().
        fixture.service.clearFaults();
        // A failed test may leave its dialog open.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible())
                dialog->reject();
        // Closing may need the event loop, so this waits until no modal window is left to block
        // input to the next dialog.
        QTRY_VERIFY(!QApplication::activeModalWidget());
    }

    void opensWithTheSignature()
    {
        reset(u"Ann\nTeam Lead"_s);
        Opened o = open(device->store.get(), box());
        QVERIFY(QTest::qWaitForWindowExposed(o.dialog));
        QCOMPARE(o.dialog->windowTitle(), u"Signature for "_s + email);
        QCOMPARE(o.dialog->findChild<QLabel *>(u"signatureNote"_s)->text(),
                 u"Added under new messages and replies you send from this account."_s);
        QCOMPARE(o.field->toPlainText(), u"Ann\nTeam Lead"_s);
        QCOMPARE(o.field->placeholderText(), u"Name\nCompany · phone"_s);
        // The line feed counts as a character: 3 + 1 + 9 = 13.
        QCOMPARE(o.counter->text(), u"13/2000"_s);
        // Focus arrives through the event loop some time after the window is shown, so the check
        // is repeated until it holds.
        QTRY_COMPARE(QApplication::focusWidget(), o.field);
        QVERIFY(!o.error->isVisible());
        QCOMPARE(o.save->text(), u"Save"_s);
        grab(o.dialog, u"signature-dialog.png"_s);
        o.dialog->reject();
    }

    // An address is the service's text: shown as it stands, in one pass, however long.
    void hostileAddressIsText()
    {
        reset(QString());
        // Setting the address on box() itself would change the shared record for all later tests.
        Record hostile = box().copy();
        const QString address = u"<b>x</b><img src=a>"_s.repeated(2500) + u"@x.org"_s; // 50,006 characters
        hostile.set(QStringLiteral("address"), address);
        Opened o = open(device->store.get(), hostile);
        QVERIFY(QTest::qWaitForWindowExposed(o.dialog));
        auto *heading = o.dialog->findChild<QLabel *>(u"signatureTitle"_s);
        QCOMPARE(heading->textFormat(), Qt::PlainText);
        QCOMPARE(heading->text(), u"Signature for "_s + address);
        // A long address without spaces must not stretch the heading past the dialog.
        QVERIFY(heading->width() <= o.dialog->width());
        o.dialog->reject();
    }

    // Four lines at first, growing with the text up to eight.
    void fieldGrowsFromFourToEightLines()
    {
        reset(QString());
        Opened o = open(device->store.get(), box());
        QVERIFY(QTest::qWaitForWindowExposed(o.dialog));
        const int four = o.field->height();
        grab(o.dialog, u"signature-dialog-empty.png"_s);
        QTest::keyClicks(o.field, u"a"_s);
        // Five line breaks after the "a" make six lines, two more than the field shows at first.
        for (int line = 0; line < 5; ++line)
            QTest::keyClick(o.field, Qt::Key_Return);
        const int six = o.field->height();
        QVERIFY2(six > four, qPrintable(u"%1 -> %2"_s.arg(four).arg(six)));
        for (int line = 0; line < 10; ++line)
            QTest::keyClick(o.field, Qt::Key_Return);
        const int eight = o.field->height();
        // Sixteen lines are in the field by now, but its height has grown by only two since six.
        // Comparing differences avoids relying on the font's line height.
        QCOMPARE(eight - six, (six - four)); // two more lines, then it stops
        QTest::keyClick(o.field, Qt::Key_Return);
        QCOMPARE(o.field->height(), eight);
        QVERIFY(o.dialog->height() >= o.dialog->sizeHint().height());
        o.dialog->reject();
    }

    void limit()
    {
        reset(QString());
        Opened o = open(device->store.get(), box());
        QVERIFY(QTest::qWaitForWindowExposed(o.dialog));
        // Typing stops at the limit.
        o.field->setPlainText(QString(1998, u'x'));
        // setPlainText() leaves the caret at the start. At the end, two of the four typed
        // characters still fit: 1998 + 2 = 2000.
        o.field->moveCursor(QTextCursor::End);
        QTest::keyClicks(o.field, u"abcd"_s);
        QCOMPARE(o.field->toPlainText(), QString(1998, u'x') + u"ab"_s);
        QCOMPARE(o.counter->text(), u"2000/2000"_s);
        // A paste keeps its beginning, what stood after the caret stays, and
        // one undo takes the paste away.
        o.field->setPlainText(u"<>"_s);
        QTextCursor at = o.field->textCursor();
        // Between the brackets there is room for 2000 - 2 = 1998 characters, so the paste loses
        // its last 502 and the ">" stays.
        at.setPosition(1);
        o.field->setTextCursor(at);
        QApplication::clipboard()->setText(QString(2500, u'p'));
        QTest::keyClick(o.field, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(o.field->toPlainText(), u"<"_s + QString(1998, u'p') + u">"_s);
        QTest::keyClick(o.field, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(o.field->toPlainText(), u"<>"_s);
        // A character outside the basic plane is never cut in half.
        o.field->clear();
        // The emoji takes two UTF-16 units, which would make 2001. Cutting at 2000 would leave
        // half of it, so it is dropped whole and 1999 units remain.
        QApplication::clipboard()->setText(QString(1999, u'x') + u"\U0001F600"_s);
        QTest::keyClick(o.field, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(o.field->toPlainText(), QString(1999, u'x'));
        // Text put in any other way is cut back the same way.
        o.field->setPlainText(u"<>"_s);
        QTextCursor middle = o.field->textCursor();
        middle.setPosition(1);
        o.field->setTextCursor(middle);
        // This call comes neither from a key nor from a paste, so the limit has to be enforced on
        // the changed text itself.
        o.field->insertPlainText(QString(2500, u'q'));
        QCOMPARE(o.field->toPlainText(), u"<"_s + QString(1998, u'q') + u">"_s);
        QCOMPARE(o.counter->text(), u"2000/2000"_s);
        o.dialog->reject();
    }

    // Written elsewhere (the service keeps up to 10,000): shown whole, it can only shrink.
    void longerSignatureFromTheService()
    {
        const QString longer = QString(2600, u'z');
        reset(longer);
        Opened o = open(device->store.get(), box());
        QVERIFY(QTest::qWaitForWindowExposed(o.dialog));
        QCOMPARE(o.field->toPlainText(), longer);
        QCOMPARE(o.counter->text(), u"2600/2000"_s);
        QCOMPARE(o.counter->property("tone").toString(), u"error"_s);
        QTest::keyClicks(o.field, u"more"_s);
        QCOMPARE(o.field->toPlainText(), longer);
        // At 2599 the text is still over the limit, yet the change is accepted because it makes
        // the text shorter.
        QTest::keyClick(o.field, Qt::Key_Backspace);
        QCOMPARE(o.counter->text(), u"2599/2000"_s);
        o.dialog->reject();
    }

    void save_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("a new signature") << u"Bo Lind\nSales · +46 8 123"_s;
        QTest::newRow("kept exactly as typed") << u"  Bo  \n\n"_s;
        QTest::newRow("empty removes it") << QString();
        QTest::newRow("markup is text") << u"<b>Bo</b> & co"_s;
    }
    void save()
    {
        QFETCH(QString, typed);
        reset(u"Old"_s);
        // Taken before saving, this record shares its data with the store, so the new signature
        // must show up in it without being fetched again.
        const Record local = box();
        Opened o = open(device->store.get(), local);
        QVERIFY(QTest::qWaitForWindowExposed(o.dialog));
        o.field->selectAll();
        if (typed.isEmpty())
            QTest::keyClick(o.field, Qt::Key_Delete);
        else
            o.field->insertPlainText(typed);
        QCOMPARE(o.dialog->text(), typed);
        QSignalSpy announced(device->store.get(), &MailStore::changed);
        // Both spies have to exist before the click, or they could miss the signals of the save.
        QSignalSpy finished(o.dialog.data(), &QDialog::finished);
        QTest::mouseClick(o.save, Qt::LeftButton);
        // While the request is out nothing can be pressed.
        QVERIFY(o.dialog->isSaving());
        QCOMPARE(o.save->text(), u"Saving…"_s);
        QVERIFY(!o.save->isEnabled());
        QVERIFY(!o.cancel->isEnabled());
        // The tag is a C string; comparing it with a byte array compares the characters and not
        // the pointers.
        if (QTest::currentDataTag() == QByteArrayLiteral("a new signature"))
            grab(o.dialog, u"signature-dialog-saving.png"_s);
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
        QVERIFY(!announced.isEmpty());
        QCOMPARE(local.text(u"signature"), typed);
        QCOMPARE(Signatures::signatureFor(**device, local.idText()), typed);
        // The text must arrive unchanged in the local record, in the lookup used for new messages
        // and on the service, including spaces, line feeds and markup.
        QCOMPARE(serviceSignature(), typed);
        // The cache has it: a restart shows it before any sync.
        device->reopen();
        // The reopened device reads its credentials and then its cache, with no sync in between,
        // so the signature checked next can only come from what was stored locally.
        finish((*device)->readCredentials());
        finish((*device)->loadCache());
        QCOMPARE(box().text(u"signature"), typed);
        // Later tests send requests with the token, so the reopened device needs a session again.
        fixture.signIn(*device, email);
    }

    void failures_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QString>("shown");
        // A readable error text from the service is shown as it is. Without one, the message
        // depends on whether the answer was JSON, was something else or never came.
        QTest::newRow("refused") << QJsonObject{{u"status"_s, 500}, {u"body"_s, u"{\"error\":\"Storage is full.\"}"_s}}
                                 << u"Storage is full."_s;
        QTest::newRow("refused without a text") << QJsonObject{{u"status"_s, 500}, {u"body"_s, u"{}"_s}}
                                                << u"Something went wrong. Try again."_s;
        QTest::newRow("not JSON") << QJsonObject{{u"status"_s, 502}, {u"body"_s, u"<html>Bad gateway</html>"_s},
                                                 {u"content_type"_s, u"text/html"_s}}
                                  << u"Pellmora could not be reached. Try again."_s;
        QTest::newRow("stalled past the limit") << QJsonObject{{u"stall"_s, 3}, {u"status"_s, 500}}
                                                << u"Could not save. Try again."_s;
        QTest::newRow("dropped") << QJsonObject{{u"drop"_s, true}} << u"Could not save. Try again."_s;
    }
    void failures()
    {
        QFETCH(QJsonObject, fault);
        QFETCH(QString, shown);
        // This has to come before the fault is set, because it sends a PATCH to the same path and
        // would use the fault up.
        reset(u"Old"_s);
        fault.insert(u"path"_s, u"/api/native/mailboxes/%1/"_s.arg(box().idText()));
        fault.insert(u"count"_s, 3); // a dropped keep-alive connection is resent once
        QVERIFY(fixture.service.fault(fault));
        Opened o = open(device->store.get(), box());
        QVERIFY(QTest::qWaitForWindowExposed(o.dialog));
        o.field->selectAll();
        o.field->insertPlainText(u"New"_s);
        QTest::mouseClick(o.save, Qt::LeftButton);
        // The wait ends when the dialog stops saving, whatever the outcome. Eight seconds leave
        // room for the time limit and a resent request.
        QTRY_VERIFY_WITH_TIMEOUT(!o.dialog->isSaving(), 8000);
        QVERIFY(o.dialog->isVisible());
        QCOMPARE(o.error->text(), shown);
        QVERIFY(o.error->isVisible());
        QCOMPARE(o.error->textFormat(), Qt::PlainText);
        // After a failure the dialog stays open with the typed text and working buttons, so the
        // user loses nothing and can try again.
        QCOMPARE(o.field->toPlainText(), u"New"_s);
        QVERIFY(o.save->isEnabled());
        QVERIFY(o.cancel->isEnabled());
        QCOMPARE(o.save->text(), u"Save"_s);
        // The record is changed only after the service has accepted the text, so it still holds
        // the old one.
        QCOMPARE(box().text(u"signature"), u"Old"_s);
        if (QTest::currentDataTag() == QByteArrayLiteral("refused"))
            grab(o.dialog, u"signature-dialog-error.png"_s);
        // Saving again clears the text; it works once the service does.
        fixture.service.clearFaults();
        QSignalSpy finished(o.dialog.data(), &QDialog::finished);
        QTest::mouseClick(o.save, Qt::LeftButton);
        // Checked straight after the click: the old error disappears when the new attempt starts,
        // not when it succeeds.
        QVERIFY(!o.error->isVisible());
        QVERIFY(finished.wait(5000));
        QCOMPARE(box().text(u"signature"), u"New"_s);
    }

    // The session ended elsewhere: the service's own text, and the session is left alone.
    void expiredSession()
    {
        reset(u"Old"_s);
        // Setting the signature needs a valid session, so the session is ended only after that.
        QVERIFY(fixture.service.expire(email));
        Opened o = open(device->store.get(), box());
        QVERIFY(QTest::qWaitForWindowExposed(o.dialog));
        QTest::mouseClick(o.save, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!o.dialog->isSaving(), 5000);
        QCOMPARE(o.error->text(), u"Your session has expired. Sign in again."_s);
        // The refusal must not sign the device out: the token is still there, although the service
        // no longer accepts it.
        QVERIFY((*device)->token.has_value());
        o.dialog->reject();
        fixture.signIn(*device, email);
    }

    // An answer without the mailbox: the dialog closes, the record keeps its text.
    void answerWithoutMailbox()
    {
        reset(u"Old"_s);
        // The status says success, but the body holds no mailbox to take the signature from. The
        // typed text must not be copied into the record in its place.
        QVERIFY(fixture.service.fault({{u"path"_s, u"/api/native/mailboxes/%1/"_s.arg(box().idText())},
                                       {u"status"_s, 200}, {u"body"_s, u"{}"_s}}));
        Opened o = open(device->store.get(), box());
        QVERIFY(QTest::qWaitForWindowExposed(o.dialog));
        o.field->selectAll();
        o.field->insertPlainText(u"New"_s);
        QSignalSpy finished(o.dialog.data(), &QDialog::finished);
        QTest::mouseClick(o.save, Qt::LeftButton);
        QVERIFY(finished.wait(5000));
        QCOMPARE(box().text(u"signature"), u"Old"_s);
    }

    void cancelSavesNothing()
    {
        reset(u"Old"_s);
        Opened o = open(device->store.get(), box());
        QVERIFY(QTest::qWaitForWindowExposed(o.dialog));
        QTest::keyClicks(o.field, u" changed"_s);
        QTest::mouseClick(o.cancel, Qt::LeftButton);
        // The guarded pointer turns null once the closed dialog has been deleted, so this also
        // shows that the dialog frees itself.
        QTRY_VERIFY(!o.dialog);
        QCOMPARE(serviceSignature(), u"Old"_s);
        QCOMPARE(box().text(u"signature"), u"Old"_s);
    }

    // Closed while the request is out: the save still lands, nothing breaks.
    void closedWhileSaving()
    {
        reset(u"Old"_s);
        // The stall keeps the request open long enough to close the dialog, but ends before the
        // one second limit.
        QVERIFY(fixture.service.fault({{u"path"_s, u"/api/native/mailboxes/%1/"_s.arg(box().idText())},
                                       {u"stall"_s, 0.3}}));
        Opened o = open(device->store.get(), box());
        QVERIFY(QTest::qWaitForWindowExposed(o.dialog));
        o.field->selectAll();
        o.field->insertPlainText(u"Late"_s);
        QTest::mouseClick(o.save, Qt::LeftButton);
        // Escape closes the dialog even while its Cancel button is disabled, and the request goes
        // on without it.
        QTest::keyClick(o.dialog, Qt::Key_Escape);
        QTRY_VERIFY(!o.dialog);
        // The dialog is already gone here, so handling the answer may not depend on it. The record
        // is read again on each try until the text arrives.
        QTRY_COMPARE(box().text(u"signature"), u"Late"_s);
    }

    // The accounts dialog's pen button opens the dialog for that mailbox, over it.
    void openedFromTheAccountsDialog()
    {
        reset(u"Old"_s);
        auto *accounts = new AccountsDialog(device->store.get());
        // Nothing else here owns the accounts dialog, so closing it at the end is what deletes it.
        accounts->setAttribute(Qt::WA_DeleteOnClose);
        accounts->show();
        QVERIFY(QTest::qWaitForWindowExposed(accounts));
        auto *pen = accounts->findChild<QAbstractButton *>(u"signatureButton"_s);
        QVERIFY(pen);
        QTest::mouseClick(pen, Qt::LeftButton);
        // Searching below the accounts dialog also proves that the signature dialog is its child,
        // which keeps it on top.
        auto *dialog = accounts->findChild<SignatureDialog *>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), u"Signature for "_s + email);
        QCOMPARE(dialog->text(), u"Old"_s);
        dialog->reject();
        accounts->close();
    }
};

QTEST_MAIN(TestSignatureDialog)
#include "tst_signaturedialog.moc"

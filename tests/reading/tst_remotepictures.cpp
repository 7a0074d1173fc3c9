// "Remote pictures" against the stand-in service and the real web engine: a
// loopback listener records what leaves. With "Ask" a sender not allowed
// shows no remote picture and the banner; "Load pictures" loads this
// message's, "Always for" stores the sender with the preferences so another
// device follows; a list is never saved from a document not read; and the
// header marks the tracking pictures taken out. In the main window's reader
// and a message window's, with the keyboard alone.
#include "errors.h"
#include "notice.h"
#include "preferences.h"
#include "reading/bodyengine.h"
#include "reading/messagebody.h"
#include "reading/picturesbanner.h"
#include "reading/reader.h"
#include "reading/readerheader.h"
#include "remotepictures.h"
#include "requestrecorder.h"
#include "syncfixture.h"
#include "theme.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kSender = u"Harvest & Co. <News@Harvest.example>"_s;
const QString kSenderAddress = u"news@harvest.example"_s;

} // namespace

class TestRemotePictures : public QObject
{
    Q_OBJECT

    ServiceFixture fixture;
    RequestRecorder recorder;
    int m_run = 0;

    struct Opened
    {
        std::unique_ptr<Device> device;
        qint64 id = 0;
        QString prefix; // the listener's paths of this mail
        QString email;
    };

    // A signed-in device of a new account with the preferences read, and an
    // HTML mail with a picture (and a tracking picture) at the listener.
    Opened open(RemotePictures::Mode mode, const QString &sender = kSender, const QString &email = {})
    {
        Opened o;
        o.email = email.isEmpty() ? fixture.newAccount(1) : email;
        o.device = std::make_unique<Device>(fixture.service.origin());
        fixture.signIn(*o.device, o.email);
        MailStore *store = o.device->store.get();
        if (mode == RemotePictures::Mode::Ask)
            finish(RemotePictures::setMode(store, mode));
        finish(Organizing::loadPreferences(store));
        o.prefix = u"/run%1/"_s.arg(++m_run);
        const QString html = u"<p>Autumn markets are back.</p><img src=\"%1%2hero.png\" width=\"600\" height=\"240\" "
                             "alt=\"Autumn markets\"><img src=\"%1%2open.gif\" width=\"1\" height=\"1\">"_s.arg(recorder.base(), o.prefix);
        o.id = fixture.deliver(o.email, u"The Weekend Edition"_s,
                               {{u"from"_s, sender}, {u"body"_s, u"Autumn markets are back."_s}, {u"html"_s, html}});
        finish((*o.device)->sync());
        finish((*o.device)->loadBody(o.id));
        return o;
    }

    struct Shown
    {
        std::unique_ptr<Reader> reader;
        PicturesBanner *banner = nullptr;
    };

    Shown show(MailStore *store, qint64 id, bool inWindow = false)
    {
        Shown s;
        s.reader = std::make_unique<Reader>(store, Reader::Handlers{}, inWindow);
        s.reader->resize(1100, 800);
        s.reader->show();
        s.reader->activateWindow();
        if (!QTest::qWaitForWindowActive(s.reader.get()))
            return s;
        QSignalSpy loaded(s.reader->body(), &MessageBody::loadFinished);
        store->choose(id);
        if (!loaded.wait(20000))
            return s;
        s.banner = s.reader->picturesBanner();
        return s;
    }

    // A picture the policy lets through, loaded after the mail: what the mail
    // asked for before it has arrived by then.
    bool settled(const QString &prefix)
    {
        MessageBody after(u"<img src=\"%1%2ok-after.png\">"_s.arg(recorder.base(), prefix), QString(), {});
        after.show();
        const QString path = prefix + u"ok-after.png"_s;
        return QTest::qWaitFor([&] { return recorder.received(path); }, 20000);
    }

    static void shoot(QWidget *widget, const QString &name)
    {
        const QString folder = qEnvironmentVariable("PELLMORA_SCREENSHOTS");
        if (!folder.isEmpty() && QDir().mkpath(folder))
            widget->grab().save(QDir(folder).filePath(name + u".png"_s));
    }

private slots:
    void initTestCase()
    {
        pellmoraTheme(false);
        QVERIFY2(fixture.start(), qPrintable(fixture.service.errorString()));
    }

    void cleanup()
    {
        fixture.service.clearFaults();
        pellmoraTheme(false);
    }

    void askHoldsPicturesBack_data()
    {
        QTest::addColumn<bool>("inWindow");
        QTest::addColumn<bool>("dark");
        QTest::newRow("main window, light") << false << false;
        QTest::newRow("message window, dark") << true << true;
    }

    // Nothing leaves until "Load pictures"; the keyboard reaches both buttons.
    void askHoldsPicturesBack()
    {
        QFETCH(bool, inWindow);
        QFETCH(bool, dark);
        pellmoraTheme(dark);
        Opened o = open(RemotePictures::Mode::Ask);
        MailStore *store = o.device->store.get();
        QCOMPARE(RemotePictures::mode(*store), RemotePictures::Mode::Ask);
        Shown s = show(store, o.id, inWindow);
        QVERIFY(s.banner);
        QVERIFY(settled(o.prefix));
        QCOMPARE(recorder.paths(o.prefix), QStringList{o.prefix + u"ok-after.png"_s});

        QVERIFY(s.banner->isVisible());
        QCOMPARE(s.banner->findChild<QLabel *>(u"picturesBannerText"_s)->text(), u"Pictures are off for this message."_s);
        QCOMPARE(s.banner->alwaysButton()->text(), u"Always for "_s + kSenderAddress);
        // The tracking picture is out either way, and the header says so.
        QWidget *mark = s.reader->header()->trackingMark();
        QVERIFY(mark->isVisible());
        QCOMPARE(mark->toolTip(), u"1 tracking picture blocked"_s);
        shoot(s.reader.get(), u"pictures-off-%1-%2"_s.arg(inWindow ? u"window"_s : u"pane"_s, dark ? u"dark"_s : u"light"_s));

        // Tab and Shift+Tab move between the two buttons; Space presses one.
        s.reader->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(s.reader.get()));
        s.banner->loadButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(s.banner->alwaysButton()->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QVERIFY(s.banner->loadButton()->hasFocus());
        QSignalSpy reloaded(s.reader->body(), &MessageBody::loadFinished);
        QTest::keyClick(s.banner->loadButton(), Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(recorder.received(o.prefix + u"hero.png"_s), 20000);
        QVERIFY(store->message(o.id)->isTrue(u"load_pictures"));
        QTRY_VERIFY(!s.banner->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!reloaded.isEmpty(), 20000);
        QVERIFY(settled(o.prefix + u"again/"_s));
        QVERIFY(!recorder.received(o.prefix + u"open.gif"_s));
        // The choice was for this message only: the preference is unchanged.
        QCOMPARE(RemotePictures::allowedSenders(*store), QStringList());
    }

    // "Always for" stores the sender on the service: this message loads, and
    // another device reading the preferences does the same for that sender only.
    void alwaysForTheSenderOnEveryDevice()
    {
        Opened o = open(RemotePictures::Mode::Ask);
        MailStore *store = o.device->store.get();
        Shown s = show(store, o.id);
        QVERIFY(s.banner && s.banner->isVisible());
        s.banner->alwaysButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(s.banner->alwaysButton(), Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(recorder.received(o.prefix + u"hero.png"_s), 20000);
        QCOMPARE(RemotePictures::allowedSenders(*store), QStringList{kSenderAddress});
        QVERIFY(!store->message(o.id)->isTrue(u"load_pictures"));

        Device other(fixture.service.origin());
        fixture.signIn(other, o.email);
        finish(other->sync());
        QTRY_VERIFY_WITH_TIMEOUT(other->preferencesRead, 10000);
        QCOMPARE(RemotePictures::allowedSenders(*other), QStringList{kSenderAddress});
        QVERIFY(RemotePictures::mayLoad(*other, *other->message(o.id)));
        Record stranger = other->message(o.id)->copy();
        stranger.set(u"sender"_s, u"Someone <someone@else.example>"_s);
        QVERIFY(!RemotePictures::mayLoad(*other, stranger));
    }

    // A device that has not read the preferences reads them before it adds a
    // sender: the list on the service keeps what other devices put there.
    void listsAreNeverMadeFromNothing()
    {
        Opened o = open(RemotePictures::Mode::Ask);
        finish(RemotePictures::allowSender(o.device->store.get(), u"first@shop.example"_s));

        Device fresh(fixture.service.origin());
        fixture.signIn(fresh, o.email);
        QVERIFY(!fresh->preferencesRead);
        QVERIFY(!RemotePictures::mayLoad(*fresh, *o.device->store->message(o.id)));
        finish(RemotePictures::allowSender(fresh.store.get(), u"Second@Shop.example"_s));
        const QJsonObject document =
                fixture.service.call("GET", u"/api/native/preferences/"_s, fresh->token.value_or(QString()))
                        .value(u"body"_s)
                        .toObject()
                        .value(u"preferences"_s)
                        .toObject();
        QCOMPARE(document.value(u"remote_pictures_senders"_s).toArray(),
                 (QJsonArray{u"first@shop.example"_s, u"second@shop.example"_s}));
        QCOMPARE(document.value(u"remote_pictures"_s).toString(), u"ask"_s);

        // A window whose copy is older than another window's change builds on the service's list.
        QVERIFY(o.device->store->preferencesRead);
        finish(RemotePictures::allowSender(o.device->store.get(), u"third@shop.example"_s));
        QCOMPARE(RemotePictures::allowedSenders(*o.device->store),
                 (QStringList{u"first@shop.example"_s, u"second@shop.example"_s, u"third@shop.example"_s}));

        // Unread and unreachable: nothing is saved, and the failure says so.
        Device offline(fixture.service.origin());
        fixture.signIn(offline, o.email);
        QVERIFY(fixture.service.fault({{u"path"_s, u"/api/native/preferences/"_s}, {u"status"_s, 500}}));
        QVERIFY_THROWS_EXCEPTION(AccountError, finish(RemotePictures::allowSender(offline.store.get(), u"fourth@shop.example"_s)));
    }

    // A device that has not read the preferences yet (the start) sends no
    // request for the mail's pictures; once they come, "Ask" still sends
    // none and "Load" loads them.
    void nothingLeavesBeforeTheChoiceIsKnown_data()
    {
        QTest::addColumn<bool>("ask");
        QTest::newRow("ask") << true;
        QTest::newRow("load") << false;
    }
    void nothingLeavesBeforeTheChoiceIsKnown()
    {
        QFETCH(bool, ask);
        Opened o = open(ask ? RemotePictures::Mode::Ask : RemotePictures::Mode::Load);
        Device fresh(fixture.service.origin());
        fixture.signIn(fresh, o.email);
        // The document comes seconds after the mail, as from a slow service.
        QVERIFY(fixture.service.fault({{u"path"_s, u"/api/native/preferences/"_s}, {u"stall"_s, 6}}));
        finish(fresh->sync());
        finish(fresh->loadBody(o.id));
        QVERIFY(!fresh->preferencesRead);
        Shown s = show(fresh.store.get(), o.id);
        QVERIFY(s.banner);
        QVERIFY(settled(o.prefix));
        QVERIFY(!fresh->preferencesRead);
        QVERIFY(!recorder.received(o.prefix + u"hero.png"_s));

        QTRY_VERIFY_WITH_TIMEOUT(fresh->preferencesRead, 10000);
        if (ask) {
            QVERIFY(settled(o.prefix + u"later/"_s));
            QVERIFY(!recorder.received(o.prefix + u"hero.png"_s));
            QVERIFY(s.banner->isVisible());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(recorder.received(o.prefix + u"hero.png"_s), 20000);
            QTRY_VERIFY(!s.banner->isVisible());
        }
        QVERIFY(!recorder.received(o.prefix + u"open.gif"_s));
    }

    // A broken or hostile preferences answer: wrong types read as absent,
    // other items of a list are skipped, an absurd list is read only in part.
    void brokenPreferencesAnswer_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<bool>("read");
        QTest::addColumn<bool>("ask");
        QTest::addColumn<bool>("mayLoad");
        const QByteArray sender = kSenderAddress.toUtf8();
        QTest::newRow("choice of a wrong type") << QByteArray(R"({"remote_pictures":7})") << true << false << true;
        QTest::newRow("choice in capitals") << QByteArray(R"({"remote_pictures":"ASK"})") << true << false << true;
        QTest::newRow("senders not a list")
                << QByteArray(R"({"remote_pictures":"ask","remote_pictures_senders":")" + sender + R"("})") << true
                << true << false;
        QTest::newRow("senders of every type")
                << QByteArray(R"({"remote_pictures":"ask","remote_pictures_senders":[1,null,{"a":1},["x"],")"
                              + sender.toUpper() + R"("]})")
                << true << true << true;
        QByteArray many = R"({"remote_pictures":"ask","remote_pictures_senders":[)";
        for (int i = 0; i < 100000; ++i)
            many += "\"s" + QByteArray::number(i) + "@list.example\",";
        many += "\"" + sender + "\"]}";
        QTest::newRow("100,000 senders") << many << true << true << false;
        QTest::newRow("a document that is a list") << QByteArray(R"([1,2])") << false << false << false;
    }
    void brokenPreferencesAnswer()
    {
        QFETCH(QByteArray, document);
        QFETCH(bool, read);
        QFETCH(bool, ask);
        QFETCH(bool, mayLoad);
        Opened o = open(RemotePictures::Mode::Load);
        Device fresh(fixture.service.origin());
        fixture.signIn(fresh, o.email);
        QVERIFY(fixture.service.fault({{u"path"_s, u"/api/native/preferences/"_s}, {u"status"_s, 200},
                                       {u"body"_s, QString::fromUtf8(R"({"preferences":)" + document + "}")}}));
        finish(Organizing::loadPreferences(fresh.store.get()));
        QCOMPARE(fresh->preferencesRead, read);
        QCOMPARE(RemotePictures::mode(*fresh) == RemotePictures::Mode::Ask, ask);
        QCOMPARE(RemotePictures::mayLoad(*fresh, *o.device->store->message(o.id)), mayLoad);
        QVERIFY(RemotePictures::allowedSenders(*fresh).size() <= 2000);
    }

    // A failed "Always for" puts the list back and tells why.
    void failedSaveIsShown()
    {
        Opened o = open(RemotePictures::Mode::Ask);
        MailStore *store = o.device->store.get();
        Shown s = show(store, o.id);
        QVERIFY(s.banner && s.banner->isVisible());
        // The fresh read and the save both fail: the list is built on this store's copy, and not saved.
        QVERIFY(fixture.service.fault({{u"path"_s, u"/api/native/preferences/"_s}, {u"status"_s, 500}, {u"count"_s, 2}}));
        s.banner->alwaysButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(currentNotice(s.reader.get()), 10000);
        QCOMPARE(currentNotice(s.reader.get())->findChild<QLabel *>()->text(), u"Injected failure."_s);
        QCOMPARE(RemotePictures::allowedSenders(*store), QStringList());
        QVERIFY(s.banner->isVisible());
    }

    // "Load", the default: pictures come at once, tracking pictures never,
    // and the header counts what was taken out.
    void loadModeStillDropsTrackers()
    {
        Opened o = open(RemotePictures::Mode::Load);
        Shown s = show(o.device->store.get(), o.id);
        QVERIFY(s.banner);
        QTRY_VERIFY_WITH_TIMEOUT(recorder.received(o.prefix + u"hero.png"_s), 20000);
        QVERIFY(!s.banner->isVisible());
        QVERIFY(settled(o.prefix));
        QVERIFY(!recorder.received(o.prefix + u"open.gif"_s));
        QVERIFY(s.reader->header()->trackingMark()->isVisible());
        QCOMPARE(s.reader->header()->trackingMark()->toolTip(), u"1 tracking picture blocked"_s);
        shoot(s.reader.get(), u"tracking-blocked-light"_s);
    }
};

int main(int argc, char **argv)
{
    registerBodyScheme();
    QApplication app(argc, argv);
    TestRemotePictures test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_remotepictures.moc"

// Attachment lists against the real service: when they are asked for, how
// long they are used, the bar's states, opening files, and size texts.
#include "notice.h"
#include "reading/attachmentbar.h"
#include "attachments.h"
#include "syncfixture.h"
#include "glyphs.h"
#include "theme.h"
#include "livefolders.h"

#include <QApplication>
#include <QLabel>
#include <QNetworkReply>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Base64 output is plain ASCII, so the Latin-1 conversion loses nothing and arbitrary bytes can
// travel inside JSON.
QJsonObject file(const QString &name, const QString &type, const QByteArray &data)
{
    return {{u"name"_s, name}, {u"type"_s, type}, {u"data"_s, QString::fromLatin1(data.toBase64())}};
}

} // namespace

// The tests share one running service, one signed-in device and two synced messages, all made in
// initTestCase. Whatever a test leaves in the store is seen by the next one, so init clears the
// scripted answers and both cached lists, and tests that change more than that put it back
// themselves.
class TestAttachments : public QObject
{
    Q_OBJECT

    ServiceFixture fixture;
    // Created in initTestCase, because the address of the service is only known once it has
    // started. Members are destroyed in reverse order, so the device goes before the fixture it
    // talks to.
    std::unique_ptr<Device> device;
    // Lets the tests call the service directly, past the device and its cached lists.
    QString token;
    Record withFiles;
    Record withoutFiles;

    // The scripted answers and the direct probe both use this path, so it must stay the same as
    // the one the loader requests for a stored message.
    QString path(const Record &m) const { return u"/api/native/messages/%1/attachments/"_s.arg(m.idText()); }

    // The service answers the next request for the message's list with 500.
    void failNext(const Record &m)
    {
        // With a count of 1 the answer is used up by the first request to this path, whoever sends
        // it. A failed QVERIFY here leaves only this helper, not the test that called it.
        QVERIFY(fixture.service.fault({{u"path"_s, path(m)}, {u"count"_s, 1}, {u"status"_s, 500},
                                       {u"body"_s, u"{\"error\":\"Broken.\"}"_s}}));
    }
    // Whether that scripted answer is still waiting for a request.
    bool failureStillPending(const Record &m)
    {
        // The probe is itself a request, so it uses up the scripted answer if that is still there.
        // Ask only once for each failNext; a second call would report false.
        return fixture.service.call("GET", path(m), token).value(u"status"_s).toInt() == 500;
    }
    // The list and its load time are separate maps under the same message id. Both are cleared so
    // that no time outlives its list.
    void forget(const Record &m)
    {
        (*device)->attachmentLists.remove(*m.id());
        (*device)->attachmentLoadTimes.remove(*m.id());
    }
    // Moves the recorded load time into the past instead of waiting. The index operator would
    // create a missing time, so call this only after a load has finished.
    void loadedAgo(const Record &m, int seconds)
    {
        (*device)->attachmentLoadTimes[*m.id()] = QDateTime::currentDateTime().addSecs(-seconds);
    }

    // The bar of the message with files, shown in `window`, opening through `opener`.
    AttachmentBar *shownBar(QWidget &window, AttachmentBar::UrlOpener opener)
    {
        window.resize(700, 300);
        // The window is the parent and deletes the bar, so the returned pointer is good only while
        // the window lives. Anything the opener captures by reference must live at least as long.
        auto *bar = new AttachmentBar(device->store.get(), withFiles, std::move(opener), &window);
        // The list arrives after the bar is shown; refreshing on each change of the store lets the
        // bar follow it from loading to loaded or failed.
        connect(device->store.get(), &MailStore::changed, bar, &AttachmentBar::refresh);
        window.show();
        return bar;
    }

private Q_SLOTS:
    // The order matters: the service must run before an account and a device can be made, the
    // token exists only after signing in, and both messages must be delivered before the one sync
    // that fetches them.
    void initTestCase()
    {
        pellmoraTheme(false);
        QVERIFY2(fixture.start(), qPrintable(fixture.service.errorString()));
        const QString email = fixture.newAccount();
        device = std::make_unique<Device>(fixture.service.origin());
        fixture.signIn(*device, email);
        token = *(*device)->token;
        fixture.deliver(email, u"Report"_s,
                        {{u"attachments"_s, QJsonArray{file(u"report.pdf"_s, u"application/pdf"_s, QByteArray(1536, 'x')),
                                                       file(u"photo.jpg"_s, u"image/jpeg"_s, QByteArray(10, 'y'))}}});
        fixture.deliver(email, u"Plain"_s);
        finish((*device)->sync());
        // Any subject other than "Report" lands in withoutFiles, so this relies on the new account
        // holding just the two messages delivered above.
        for (const Record &m : std::as_const((*device)->messages))
            (m.text(u"subject") == u"Report" ? withFiles : withoutFiles) = m;
        // The later tests rest on these two flags. Checking them here makes a bad setup fail at
        // once rather than as a puzzling failure further on.
        QVERIFY(withFiles.isTrue(u"has_attachments"));
        QVERIFY(!withoutFiles.isTrue(u"has_attachments"));
    }

    // Qt Test runs this before each test function and before each data row, so even the rows of
    // one table start without a loaded list.
    void init()
    {
        fixture.service.clearFaults();
        forget(withFiles);
        forget(withoutFiles);
    }

    // When the flag is present it decides, also for a live message. When the key is missing, a
    // stored message counts as having no files, while a live one may have some and has to be asked
    // about.
    void mayHaveAttachments_data()
    {
        QTest::addColumn<QJsonObject>("fields");
        QTest::addColumn<bool>("may");
        QTest::newRow("flag set") << QJsonObject{{u"has_attachments"_s, true}} << true;
        QTest::newRow("stored without the key") << QJsonObject{} << false;
        QTest::newRow("live without the key") << QJsonObject{{u"live"_s, true}} << true;
        QTest::newRow("live with the flag false") << QJsonObject{{u"live"_s, true}, {u"has_attachments"_s, false}} << false;
    }

    void mayHaveAttachments()
    {
        QFETCH(QJsonObject, fields);
        QFETCH(bool, may);
        QCOMPARE(Attachments::mayHaveAttachments(Record(fields)), may);
    }

    void storedWithoutFlagSendsNoRequest()
    {
        // An unsent request can't be observed directly, so a failure is laid out as bait. If the
        // load had asked the service, the bait would be gone and the last check would see another
        // status than 500.
        failNext(withoutFiles);
        finish(Attachments::loadAttachments(device->store.get(), withoutFiles));
        QVERIFY(!Attachments::attachmentsOf(**device, withoutFiles));
        QVERIFY(failureStillPending(withoutFiles));
    }

    void listIsUsedForNineMinutes()
    {
        MailStore *store = device->store.get();
        finish(Attachments::loadAttachments(store, withFiles));
        // The entry is looked up again after each later load rather than kept, since a load may
        // change what the store holds for the message.
        const MailStore::AttachmentEntry *entry = Attachments::attachmentsOf(*store, withFiles);
        QVERIFY(entry && entry->state == MailStore::AttachmentEntry::Loaded);
        QCOMPARE(entry->list.size(), 2);
        QCOMPARE(entry->list[0].text(u"name"), u"report.pdf"_s);

        // This one scripted failure stays armed through the next two loads. The state still being
        // Loaded after them shows that neither reached the service.
        failNext(withFiles);
        finish(Attachments::loadAttachments(store, withFiles));
        // 539 seconds is the last whole second inside the limit of 540. The load has to look at
        // the clock within a second of this line for the age to stay below it.
        loadedAgo(withFiles, 9 * 60 - 1);
        finish(Attachments::loadAttachments(store, withFiles));
        QCOMPARE(Attachments::attachmentsOf(*store, withFiles)->state, MailStore::AttachmentEntry::Loaded);

        // Nine whole minutes later the next showing asks again (and meets the scripted failure).
        loadedAgo(withFiles, 9 * 60);
        // At exactly 540 seconds the list is no longer fresh: the limit itself is already too old.
        QVERIFY(!Attachments::isFresh(*store, withFiles));
        finish(Attachments::loadAttachments(store, withFiles));
        QCOMPARE(Attachments::attachmentsOf(*store, withFiles)->state, MailStore::AttachmentEntry::Failed);
        // A failed load leaves no load time behind, so the failure can't pass for a fresh list and
        // hold back the next attempt.
        QVERIFY(!store->attachmentLoadTimes.contains(*withFiles.id()));
        QVERIFY(!failureStillPending(withFiles));
    }

    void onlyInlineShowsNoBar()
    {
        // The fault call serves to script a successful answer too: status 200 with a single file
        // marked inline, which a delivered message would not give so simply.
        QVERIFY(fixture.service.fault(
            {{u"path"_s, path(withFiles)}, {u"count"_s, 1}, {u"status"_s, 200},
             {u"body"_s, u"{\"attachments\":[{\"name\":\"logo.png\",\"type\":\"image/png\",\"size\":10,"
                         "\"inline\":true,\"url\":\"http://127.0.0.1/x\"}]}"_s}}));
        AttachmentBar bar(device->store.get(), withFiles);
        connect(device->store.get(), &MailStore::changed, &bar, &AttachmentBar::refresh);
        bar.show();
        // No test code starts a load here; showing the bar is what makes it ask. The null check
        // comes first because there is no entry until then.
        QTRY_VERIFY(Attachments::attachmentsOf(**device, withFiles)
                    && Attachments::attachmentsOf(**device, withFiles)->state == MailStore::AttachmentEntry::Loaded);
        // The service sent one file, yet the stored list is empty: inline files are dropped before
        // the list is kept, not just hidden by the bar.
        QVERIFY(Attachments::attachmentsOf(**device, withFiles)->list.isEmpty());
        QCOMPARE(bar.stateText(), QString());
        // A height hint of 0 lets a layout give the bar no room when there is nothing to list.
        QCOMPARE(bar.sizeHint().height(), 0);
    }

    void failureOffersTryAgain()
    {
        failNext(withFiles);
        AttachmentBar bar(device->store.get(), withFiles);
        connect(device->store.get(), &MailStore::changed, &bar, &AttachmentBar::refresh);
        bar.resize(700, 200);
        bar.show();
        QTRY_COMPARE(bar.stateText(), u"Could not load the attachments."_s);
        // The button is found by object name, so the name is part of what the bar must keep, as
        // are "attachmentChip" and "attachmentRemove" below.
        auto *again = bar.findChild<QPushButton *>(u"attachmentTryAgain"_s);
        QVERIFY(again);
        QTest::mouseClick(again, Qt::LeftButton);
        // The scripted failure was good for one request, so the click's new request gets the real
        // answer with both files.
        QTRY_COMPARE(bar.stateText(), u"2 attachments"_s);
        const auto chips = bar.findChildren<AttachmentChip *>(u"attachmentChip"_s);
        QCOMPARE(chips.size(), 2);
        QCOMPARE(chips[0]->toolTip(), u"Open report.pdf"_s);
    }

    void openingUsesFreshAddressesOnly()
    {
        QList<QUrl> opened;
        // The opener captures this by reference. It starts by reporting failure, to bring up the
        // notice, and is switched to success further down.
        bool opens = false;
        QWidget window;
        AttachmentBar *bar = shownBar(window, [&](const QUrl &url) {
            opened.append(url);
            return opens;
        });
        QTRY_COMPARE(bar->stateText(), u"2 attachments"_s);

        bar->open(0);
        // With a fresh list the opener is called within open itself, so the count can be checked
        // without waiting.
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened[0].toString().startsWith(fixture.service.origin() + u"/files/"_s));
        QWidget *notice = currentNotice(&window);
        QVERIFY(notice);
        QCOMPARE(notice->findChild<QLabel *>()->text(), u"Could not open report.pdf."_s);

        // Ten minutes on, a click loads the list again instead of opening a stale address.
        loadedAgo(withFiles, 10 * 60);
        // The spy has to exist before the click, or the first change signal could be missed.
        QSignalSpy changes(device->store.get(), &MailStore::changed);
        bar->open(1);
        QCOMPARE(opened.size(), 1);
        QTRY_VERIFY(Attachments::isFresh(**device, withFiles));
        // One click on an old list gives at least two change signals, so the bar is refreshed more
        // than once on the way to the new list.
        QVERIFY(changes.size() >= 2);
        opens = true;
        bar->open(1);
        // The count goes from 1 to 2 with this click alone. The reload did not open the file by
        // itself once the new list came; the user has to click again.
        QCOMPARE(opened.size(), 2);
    }

    // A message read live from a provider folder or a combined view is named by
    // its folder and ref; its list comes from the browse path, with signed
    // addresses that serve the file, and a refusal for want of rights marks the account.
    void liveMessageThroughItsFolder_data()
    {
        QTest::addColumn<bool>("combined");
        QTest::addColumn<bool>("refused");
        QTest::newRow("provider folder") << false << false;
        QTest::newRow("combined junk") << true << false;
        QTest::newRow("rights missing") << false << true;
    }

    void liveMessageThroughItsFolder()
    {
        QFETCH(bool, combined);
        QFETCH(bool, refused);
        MailStore *store = device->store.get();
        // The account is shared by all rows and earlier messages stay in their folders, so each
        // row gets a subject of its own, "Live files 1" to "Live files 3", to find its message by.
        static int n = 0;
        const QString subject = u"Live files %1"_s.arg(++n);
        const QByteArray pdf(700, 'p');
        fixture.deliver(store->email, subject,
                        {{u"folder"_s, combined ? u"__JUNK__"_s : u"Archive"_s},
                         {u"attachments"_s, QJsonArray{file(u"scan.pdf"_s, u"application/pdf"_s, pdf)}}});
        // Taken before the load, so the checks after a refusal read the mailbox from the store
        // again instead of using this one.
        const Record mailbox = store->mailboxes.first();
        if (combined)
            finish(LiveFolders::openJunk(store));
        else
            finish(LiveFolders::openLiveFolder(store, mailbox,
                                               Record(QJsonObject{{u"id"_s, u"Archive"_s}, {u"name"_s, u"Archive"_s}})));
        // Stays empty if no live message has the subject, and then the check for the live flag
        // below stops the row.
        Record item;
        for (const Record &m : std::as_const(store->liveMessages))
            if (m.text(u"subject") == subject)
                item = m;
        QVERIFY(item.isTrue(u"live"));
        // In the combined view a message carries its own folder id. In a single provider folder
        // the key is absent.
        QCOMPARE(item.has(u"folder_id"), combined);
        // Live messages use a path under their mailbox, not the one path() builds from a message
        // id, so failNext would not reach this request.
        const QString browse = u"/api/native/mailboxes/%1/browse/attachments/"_s.arg(mailbox.idText());
        if (refused)
            QVERIFY(fixture.service.fault(
                    {{u"path"_s, browse}, {u"count"_s, 1}, {u"status"_s, 409},
                     {u"body"_s, u"{\"error\":\"Allow Pellmora to manage mail.\",\"reconnect\":true,\"mailbox_id\":%1}"_s
                                         .arg(mailbox.idText())}}));

        finish(Attachments::loadAttachments(store, item));
        const MailStore::AttachmentEntry *entry = Attachments::attachmentsOf(*store, item);
        QVERIFY(entry);
        // Besides failing the list, the 409 answer with "reconnect" clears can_modify on the
        // mailbox. The flag is set back to true because the store is shared with the tests that
        // follow.
        if (refused) {
            QCOMPARE(entry->state, MailStore::AttachmentEntry::Failed);
            QVERIFY(store->mailboxes.first().isFalse(u"can_modify"));
            store->mailboxes.first().set(u"can_modify"_s, true);
        } else {
            QCOMPARE(entry->state, MailStore::AttachmentEntry::Loaded);
            QCOMPARE(entry->list.size(), 1);
            QCOMPARE(entry->list[0].text(u"name"), u"scan.pdf"_s);
            // The request carries no token: the signed address alone must be enough to fetch the
            // file. The caller owns the reply, hence the unique_ptr.
            std::unique_ptr<QNetworkReply> download(
                    fixture.service.network()->get(QNetworkRequest(QUrl(entry->list[0].text(u"url")))));
            QVERIFY(ServiceProcess::waitFor(download.get(), 10000));
            QCOMPARE(download->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
            QCOMPARE(download->readAll(), pdf);
        }
        // Leaves the live folder, so that later tests start from the ordinary view again.
        store->chooseFolder(u"All inboxes"_s);
    }

    void chipWithRemoveAction()
    {
        int removed = 0;
        // The empty fourth argument means the chip has nothing to open, and its tooltip is then
        // the bare name. With an opener, as in chipShowsCleanedName, it reads "Open " and the
        // name.
        AttachmentChip chip(u"notes.txt"_s, u"text/plain"_s, 2048, {}, [&] { ++removed; });
        chip.show();
        QCOMPARE(chip.toolTip(), u"notes.txt"_s);
        auto *remove = chip.findChild<QAbstractButton *>(u"attachmentRemove"_s);
        QVERIFY(remove);
        QCOMPARE(remove->toolTip(), u"Remove"_s);
        remove->click();
        QCOMPARE(removed, 1);
    }

    // The unit is chosen from the byte count before rounding. So 1048575 is still in KB and rounds
    // from 1023.999 to "1024 KB", while one byte more gives "1.0 MB". KB are whole numbers, with
    // 1.5 going up to 2; MB keep one decimal.
    void fileSizeTable_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << u"0 B"_s;
        QTest::newRow("1023") << qint64(1023) << u"1023 B"_s;
        QTest::newRow("1024") << qint64(1024) << u"1 KB"_s;
        QTest::newRow("1536 rounds half up") << qint64(1536) << u"2 KB"_s;
        QTest::newRow("1048575") << qint64(1048575) << u"1024 KB"_s;
        QTest::newRow("1048576") << qint64(1048576) << u"1.0 MB"_s;
        QTest::newRow("1572864") << qint64(1572864) << u"1.5 MB"_s;
    }

    void fileSizeTable()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(fileSize(bytes), text);
    }

    // The icon follows the name's extension; a declared type is the sender's claim.
    void fileKindTable_data()
    {
        QTest::addColumn<QString>("name");
        // Held as int, like the glyph column further down, so that a mismatch is printed as two
        // numbers.
        QTest::addColumn<int>("kind");
        QTest::newRow("image by extension, any case") << u"IMG.HEIC"_s << int(FileKind::Image);
        QTest::newRow("pdf") << u"a.b.pdf"_s << int(FileKind::Pdf);
        QTest::newRow("archive") << u"src.tar"_s << int(FileKind::Archive);
        QTest::newRow("table") << u"q3.numbers"_s << int(FileKind::Table);
        // Without a dot the whole name is a name, not an extension, even when it spells one.
        QTest::newRow("no extension") << u"pdf"_s << int(FileKind::Other);
        // Only the part after the last dot counts, so ".pdf" in the middle has no say.
        QTest::newRow("program") << u"invoice.pdf.exe"_s << int(FileKind::Other);
    }

    void fileKindTable()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QCOMPARE(int(fileKind(name)), kind);
    }

    // A chip shows the name as a download of it would be saved, and picks the
    // icon from that name, whatever type the sender declared.
    void chipShowsCleanedName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("glyph");
        QTest::newRow("direction override") << u"invoice\u202Efdp.exe"_s << u"application/pdf"_s
                                            << u"invoicefdp.exe"_s << int(Glyph::FileGeneric);
        QTest::newRow("image type on a program") << u"photo.exe"_s << u"image/png"_s << u"photo.exe"_s
                                                 << int(Glyph::FileGeneric);
        QTest::newRow("isolates and marks") << u"\u2066a\u200Fb\u2069.pdf"_s << QString() << u"ab.pdf"_s
                                            << int(Glyph::FilePdf);
        // This character lies outside the 16-bit range and is stored as a surrogate pair, so the
        // cleaning has to look at whole code points; checking single QChars would miss it.
        QTest::newRow("tag characters") << u"a"_s + QString::fromUcs4(U"\U000E0041") + u".zip"_s << QString()
                                        << u"a.zip"_s << int(Glyph::FileArchive);
        // Both kinds of slash separate folders and only the last part is kept; then the quotes go,
        // which leaves "xy.csv".
        QTest::newRow("path and quotes") << u"../..\\x\"y\".csv"_s << QString() << u"xy.csv"_s
                                         << int(Glyph::FileTable);
        QTest::newRow("controls") << u"a\r\nb\u0085\u007f.png"_s << QString() << u"ab.png"_s << int(Glyph::FileImage);
        // Once the outer spaces and the dots are gone nothing is left, and a fixed name stands in.
        QTest::newRow("only dots") << u" ... "_s << QString() << u"attachment"_s << int(Glyph::FileGeneric);
        QTest::newRow("empty") << QString() << u"image/png"_s << u"attachment"_s << int(Glyph::FileGeneric);
        QTest::newRow("other scripts kept") << u"Zürich ٣ 📎.pdf"_s << QString() << u"Zürich ٣ 📎.pdf"_s
                                            << int(Glyph::FilePdf);
        // The name is cut to 255 characters and loses its extension with the rest. The icon
        // follows the name as shown, so it becomes the generic one.
        QTest::newRow("50,000 characters") << QString(50000, u'a') + u".pdf"_s << QString() << QString(255, u'a')
                                           << int(Glyph::FileGeneric);
        // The "x.pdf" at the end doesn't survive, which shows that the length is limited before
        // the overrides are removed: the part that is kept holds nothing but overrides.
        QTest::newRow("50,000 overrides") << QString(50000, QChar(0x202E)) + u"x.pdf"_s << QString()
                                          << u"attachment"_s << int(Glyph::FileGeneric);
    }

    void chipShowsCleanedName()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QString, shown);
        QFETCH(int, glyph);
        QCOMPARE(shownFileName(name), shown);
        // The icon is taken from the cleaned name. Using the raw one would give another result for
        // the 50,000 characters above, whose extension is cut off.
        QCOMPARE(int(fileIcon(shownFileName(name))), glyph);
        AttachmentChip chip(name, type, 10, [] {});
        QCOMPARE(chip.name(), shown);
        QCOMPARE(chip.toolTip(), u"Open "_s + shown);
    }

    // Only the service's own web addresses reach the system's opener; anything
    // else in "url" gives "Could not open …" and opens nothing.
    void opensServiceAddressesOnly_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("handedOver");
        // Qt Test calls data functions after initTestCase, so the service is running and its port
        // is known here.
        const QString origin = fixture.service.origin();
        const QUrl base(origin);
        QTest::newRow("service download") << origin + u"/files/?a=1&e=2&s=x"_s << true;
        QTest::newRow("script file") << u"file:///home/u/Downloads/run.sh"_s << false;
        QTest::newRow("launcher file") << u"file:///tmp/x.desktop"_s << false;
        QTest::newRow("relative path") << u"../../bin/sh"_s << false;
        QTest::newRow("absolute path") << u"/usr/bin/xterm"_s << false;
        QTest::newRow("smb share") << u"smb://10.0.0.1/share/a.exe"_s << false;
        QTest::newRow("custom scheme") << u"steam://run/1"_s << false;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
        QTest::newRow("other host") << u"http://evil.example/files/"_s << false;
        // Scheme, host and port must all match. This row and the two after it each start from the
        // service's own host and change just one thing: the port, the scheme, or an added user
        // part.
        QTest::newRow("other port") << u"http://%1:%2/files/"_s.arg(base.host()).arg(base.port() + 1) << false;
        QTest::newRow("https on the service's host") << u"https://%1:%2/files/"_s.arg(base.host()).arg(base.port())
                                                     << false;
        QTest::newRow("user part") << u"http://evil.example@%1:%2/files/"_s.arg(base.host()).arg(base.port()) << false;
        QTest::newRow("no host") << u"http:///files/"_s << false;
        QTest::newRow("empty") << QString() << false;
        // The origin is right here, so it is the length alone that gets the address refused.
        QTest::newRow("50,000 characters") << origin + u"/files/?a="_s + QString(50000, u'a') << false;
    }

    void opensServiceAddressesOnly()
    {
        QFETCH(QString, url);
        QFETCH(bool, handedOver);
        QList<QUrl> opened;
        QWidget window;
        AttachmentBar *bar = shownBar(window, [&](const QUrl &u) {
            opened.append(u);
            return true;
        });
        QTRY_COMPARE(bar->stateText(), u"2 attachments"_s);
        // Writes into the store's own entry, after the list has loaded so that the answer can't
        // overwrite it. The load time stays fresh, so open uses this address instead of asking
        // again.
        MailStore::AttachmentEntry &entry = (*device)->attachmentLists[*withFiles.id()];
        entry.list[0].set(u"url"_s, url);

        bar->open(0);
        QCOMPARE(opened.size(), handedOver ? 1 : 0);
        QWidget *notice = currentNotice(&window);
        // The opener reports success in this test, so a notice can only come from an address that
        // was refused before reaching it.
        QCOMPARE(notice != nullptr, !handedOver);
        if (notice)
            QCOMPARE(notice->findChild<QLabel *>()->text(), u"Could not open report.pdf."_s);
    }
};

int main(int argc, char **argv)
{
    // Widgets need the application object first. The test object is declared after it, so its
    // device and fixture are destroyed while the application still exists.
    QApplication app(argc, argv);
    TestAttachments test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_attachments.moc"

// Drafts saved on the device first, uploaded with versions, and sending.
#include "calllimits.h"
#include "draftsaver.h"
#include "drafts.h"
#include "syncfixture.h"
#include "syncmerge.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// What send reports when no readable answer came back. The mail may or may not have gone out, so
// the text sends the user to Sent before a second try.
const QString kConnectionLost = u"Connection lost. Check Sent before retrying."_s;
// Set when an upload meets a newer version with different text. Two edits that ended in the same
// text leave the status empty.
const QString kBothKept = u"A draft changed on another device. Both versions were kept."_s;
// Set when the draft being saved no longer exists as a draft because another device has sent it.
const QString kSentElsewhere = u"A draft was sent from another device. Your changes were kept as a new draft."_s;

// Builds a record from JSON text. Text that does not parse gives an empty record without an error.
// The data rows pass a QByteArray, which converts to the pointer wanted here.
Record object(const char *json)
{
    return Record(QJsonDocument::fromJson(json).object());
}

// Recipient and body are fixed, so the tests tell drafts apart by subject alone. Without an
// existing record a new draft is made; with one, its id and version are carried on. With upload
// off the draft stays on the device until uploadDrafts or send.
QCoro::Task<Record> saveDraft(MailStore &store, QString subject, std::optional<Record> existing = std::nullopt,
                              bool upload = true, std::optional<QString> mailbox = std::nullopt)
{
    return store.saveLocalDraft(mailbox, u"to@pellmora.test"_s, QString(), QString(), subject, u"Body"_s,
                                QString(), existing, std::nullopt, upload);
}

// Asks the service directly and not through a store, so it shows what was really uploaded. The
// subjects come back sorted, so expected lists with more than one entry have to be sorted as well.
QStringList serviceDraftSubjects(ServiceProcess &service, const QString &token)
{
    QStringList subjects;
    const QJsonArray drafts = service.call("GET", u"/api/native/drafts/"_s, token)
                                      .value(u"body"_s).toObject().value(u"drafts"_s).toArray();
    for (const QJsonValue &draft : drafts)
        subjects.append(draft.toObject().value(u"subject"_s).toString());
    subjects.sort();
    return subjects;
}

// One account on two devices: a draft "Plan" saved and uploaded on the other
// device, and synced to this one.
struct SharedDraft
{
    // The members are built in this order, both devices against the same service, before the
    // constructor's body signs them in to the one account.
    QString email;
    Device other;
    Device self;
    QString mailbox;
    // The draft as the service first accepted it. It is not updated, so once either device saves
    // again its version is out of date, while its id still finds the draft.
    Record original;

    explicit SharedDraft(ServiceFixture &fixture)
        : email(fixture.newAccount())
        , other(fixture.service.origin())
        , self(fixture.service.origin())
    {
        fixture.signIn(other, email);
        fixture.signIn(self, email);
        // The mailbox id is known only after a sync, and the draft needs it. The second device
        // syncs last, because the draft has to be on the service before it can be fetched.
        finish(other->sync());
        mailbox = QString::number(*other->mailboxes[0].id());
        original = finish(saveDraft(*other, u"Plan"_s, std::nullopt, true, mailbox));
        finish(self->sync());
    }
};

} // namespace

// One service process runs for the whole class, and the tests that talk to it sign in with new
// accounts, so their drafts do not mix. Most follow one path: sign in, save a draft on the device,
// arrange a fault or an edit on another device, then upload or send. They compare the store's list
// with what the service holds.
class TestDrafts : public QObject
{
    Q_OBJECT

    ServiceFixture fixture;

private Q_SLOTS:
    void initTestCase()
    {
        // Shortens the limits to a tenth, so a limit of 30 seconds ends after 3. The stalls of 4
        // seconds in the tests below are chosen for this scale and have to change along with it.
        setTimeLimitScaleForTests(0.1);
        QVERIFY2(fixture.start(), qPrintable(fixture.service.errorString()));
    }

    // Runs after every test and every data row. A fault that was set but never met, such as the
    // one in offlineSaveStaysOnDevice, would otherwise hit the next test.
    void cleanup() { fixture.service.clearFaults(); }

    void uuidIsVersion4()
    {
        // The 4 at the start of the third group is the version, and 8, 9, a or b at the start of
        // the fourth marks the variant. Only lower-case letters are accepted, as ids are compared
        // as text.
        static const QRegularExpression shape(u"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"_s);
        QSet<QString> seen;
        for (int i = 0; i < 500; ++i) {
            const QString id = uuid();
            QVERIFY2(shape.match(id).hasMatch(), qPrintable(id));
            seen.insert(id);
        }
        QCOMPARE(seen.size(), 500);
    }

    // Each row gives two drafts and whether they count as the same text. The answer decides if a
    // version conflict ends quietly or leaves a second copy, so a field wrongly ignored here would
    // lose an edit.
    void sameDraftContent_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("versions and times differ") << QByteArray(R"({"subject":"s","version":1,"updated_at":"x","local":true})")
                                                   << QByteArray(R"({"subject":"s","version":2})") << true;
        QTest::newRow("absent cc, bcc, html count as empty") << QByteArray(R"({"cc":"","bcc":null,"html":""})")
                                                             << QByteArray(R"({})") << true;
        QTest::newRow("cc differs") << QByteArray(R"({"cc":"a@b"})") << QByteArray(R"({})") << false;
        // Unlike cc, bcc and html, where absent and empty are equal, a missing subject differs
        // from an empty one.
        QTest::newRow("absent subject is not an empty one") << QByteArray(R"({"subject":""})") << QByteArray(R"({})") << false;
        QTest::newRow("mailbox differs") << QByteArray(R"({"mailbox_id":1})") << QByteArray(R"({"mailbox_id":2})") << false;
        QTest::newRow("null mailbox is an absent one") << QByteArray(R"({"mailbox_id":null})") << QByteArray(R"({})") << true;
        QTest::newRow("body differs") << QByteArray(R"({"body":"a"})") << QByteArray(R"({"body":"b"})") << false;
        QTest::newRow("reply_to_id is not content") << QByteArray(R"({"reply_to_id":4})") << QByteArray(R"({})") << true;
    }

    void sameDraftContent()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, same);
        // The leading colons call the tested function, since the test method has the same name and
        // would hide it. Both orders are tried because the result must not depend on which side is
        // the device's.
        QCOMPARE(::sameDraftContent(object(a), object(b)), same);
        QCOMPARE(::sameDraftContent(object(b), object(a)), same);
    }

    void offlineSaveStaysOnDevice()
    {
        Device device(fixture.service.origin());
        fixture.signIn(device, fixture.newAccount());
        device->offline = true;
        // A trap rather than a part of the scenario: if the save tried to upload after all, the
        // refusal would show up in the status.
        fixture.service.fault({{u"path"_s, u"/api/native/drafts/"_s}, {u"status"_s, 500}});
        const Record draft = finish(saveDraft(*device, u"Offline"_s, std::nullopt, true, u"12"_s));
        QCOMPARE(device->status, QString()); // no request was made
        QCOMPARE(device->drafts.size(), 1);
        QVERIFY(device->drafts[0].isSame(draft));
        QVERIFY(draft.isTrue(u"local"));
        // Version 0 marks a draft the service has never accepted. The mailbox given as the text
        // "12" is stored as a number, the form in which the service names it.
        QCOMPARE(draft.integer(u"version"), 0);
        QCOMPARE(draft.integer(u"mailbox_id"), 12);
        QVERIFY(draft.value(u"reply_to_id").isNull());
        QCOMPARE(device->unsyncedDraftCount(), 1);
        device.reopen();
        // Only the cache file is read here, so finding the draft again shows that the save had
        // reached the disk before it was reported as done.
        finish(device->loadCache());
        QCOMPARE(textIdsOf(device->drafts), QStringList({draft.idText()}));
    }

    void uploadTakesServiceCopy()
    {
        Device device(fixture.service.origin());
        fixture.signIn(device, fixture.newAccount());
        // The returned record is the service's answer and not what was typed: the local mark is
        // gone and the version has gone from 0 to 1.
        const Record first = finish(saveDraft(*device, u"Plan"_s));
        QVERIFY(!first.isTrue(u"local"));
        QCOMPARE(first.integer(u"version"), 1);
        // Passing the first record on gives its id and version 1 to the upload, so the service
        // changes the same draft to version 2 and does not add another.
        const Record second = finish(saveDraft(*device, u"Plan, revised"_s, first));
        QCOMPARE(second.idText(), first.idText());
        QCOMPARE(second.integer(u"version"), 2);
        QCOMPARE(device->drafts.size(), 1);
        QCOMPARE(device->unsyncedDraftCount(), 0);
        QCOMPARE(device->status, QString());
    }

    // A misbehaving service answers an upload, a conflict or a schedule with
    // another draft's record: the list still holds each draft once, under
    // the id it was sent with.
    void answerNamingAnotherDraft_data()
    {
        // Every row answers with the id OTHER, whichever draft was sent. The statuses take three
        // different paths: an accepted upload, a version conflict and a scheduled send.
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::newRow("upload") << u"/api/native/drafts/"_s << 200
                                << uR"({"draft":{"id":"OTHER","version":4,"subject":"Plan","body":"Body"}})"_s;
        QTest::newRow("conflict") << u"/api/native/drafts/"_s << 409
                                  << uR"({"current":{"id":"OTHER","version":4,"subject":"Elsewhere","body":"x"}})"_s;
        QTest::newRow("schedule") << u"/api/native/send/"_s << 200
                                  << uR"({"scheduled":true,"draft":{"id":"OTHER","version":4,"subject":"Plan"}})"_s;
    }

    void answerNamingAnotherDraft()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, body);
        Device device(fixture.service.origin());
        const QString email = fixture.newAccount();
        fixture.signIn(device, email);
        finish(device->sync());
        const QString mailbox = QString::number(*device->mailboxes[0].id());
        // An unsynced draft of its own under the id the answers name.
        device->offline = true;
        finish(saveDraft(*device, u"Other"_s));
        // The id is changed directly in the list, since a draft saved the normal way gets a random
        // one. The device now really has a draft under the id that the false answers use.
        device->drafts[0].set(u"id"_s, u"OTHER"_s);
        device->offline = false;
        // Kept on the device, so that the upload or send below is the first request to carry it
        // and meets the prepared answer.
        const Record plan = finish(saveDraft(*device, u"Plan"_s, std::nullopt, false, mailbox));

        fixture.service.fault({{u"path"_s, path}, {u"status"_s, status}, {u"body"_s, body}});
        // The sync after a send fails, so the list stays as the send left it.
        fixture.service.fault({{u"path"_s, u"/api/native/bootstrap/"_s}, {u"status"_s, 500}});
        // A schedule answer belongs to a send with a time, here a day ahead. The result is thrown
        // away because only the list matters. The other two rows go through uploadDrafts, which
        // has both unsynced drafts to send.
        if (path.endsWith(u"/send/"_s))
            (void)finish(device->send(mailbox, email, u"Plan"_s, u"Body"_s, {}, QString(), QString(), QString(), plan,
                                      std::nullopt, QDateTime::currentDateTimeUtc().addDays(1)));
        else
            finish(device->uploadDrafts());
        QStringList ids = textIdsOf(device->drafts);
        // A set drops repeated entries, so equal sizes mean that no id is in the list twice. Two
        // drafts under one id could no longer be told apart when saving or deleting.
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
        QVERIFY2(ids.contains(plan.idText()), qPrintable(ids.join(u' ')));
        QVERIFY(ids.contains(u"OTHER"_s));
    }

    void editDuringUploadStaysUnsynced()
    {
        Device device(fixture.service.origin());
        const QString email = fixture.newAccount();
        fixture.signIn(device, email);
        const Record draft = finish(saveDraft(*device, u"First words"_s, std::nullopt, false));
        // The half second gives the second save time to finish while the first request is still
        // waiting, and stays within the shortened limits.
        fixture.service.fault({{u"path"_s, u"/api/native/drafts/"_s}, {u"stall"_s, 0.5}});
        auto upload = device->uploadDrafts(); // the request is out now
        // Edits the same draft while the service is still working on its first text. The answer
        // that comes back therefore belongs to text that is no longer current.
        finish(saveDraft(*device, u"Edited meanwhile"_s, draft, false));
        finish(std::move(upload));

        QCOMPARE(device->drafts.size(), 1);
        const Record kept = device->drafts[0];
        QCOMPARE(kept.text(u"subject"), u"Edited meanwhile"_s);
        // The answer is taken over in part: its version 1 is needed for the next upload, but its
        // text must not replace the newer one. The local mark stays, or the edit would never be
        // sent.
        QCOMPARE(kept.integer(u"version"), 1);
        QVERIFY(kept.isTrue(u"local"));
        // The next pass sends the edit on the right version.
        finish(device->uploadDrafts());
        QCOMPARE(device->drafts[0].integer(u"version"), 2);
        QVERIFY(!device->drafts[0].isTrue(u"local"));
        // A single draft with the edited subject: the second upload went on from version 1 and did
        // not create a draft of its own.
        QCOMPARE(serviceDraftSubjects(fixture.service, *device->token), QStringList({u"Edited meanwhile"_s}));
    }

    void twoDevicesEditOneDraft_data()
    {
        QTest::addColumn<QString>("otherEdit");
        QTest::addColumn<QString>("thisEdit");
        QTest::addColumn<QStringList>("subjects");
        QTest::addColumn<QString>("status");
        // When both devices arrive at the same text there is nothing to keep twice, so the late
        // upload ends without a copy and without a message.
        QTest::newRow("same text on both") << u"Agreed"_s << u"Agreed"_s << QStringList({u"Agreed"_s}) << QString();
        QTest::newRow("different texts") << u"From the laptop"_s << u"From the desktop"_s
                                         << QStringList({u"From the laptop"_s, u"From the desktop (device copy)"_s}) << kBothKept;
    }

    void twoDevicesEditOneDraft()
    {
        QFETCH(QString, otherEdit);
        QFETCH(QString, thisEdit);
        QFETCH(QStringList, subjects);
        QFETCH(QString, status);
        const QString email = fixture.newAccount();
        Device other(fixture.service.origin());
        Device self(fixture.service.origin());
        fixture.signIn(other, email);
        fixture.signIn(self, email);

        const Record original = finish(saveDraft(*other, u"Original"_s));
        finish(self->sync());
        QCOMPARE(textIdsOf(self->drafts), QStringList({original.idText()}));
        // This takes the service to version 2 while the second device still holds version 1, which
        // is what makes its upload a conflict.
        finish(saveDraft(*other, otherEdit, other->drafts[0]));
        finish(saveDraft(*self, thisEdit, self->drafts[0])); // on the old version: 409

        QCOMPARE(self->status, status);
        QStringList kept;
        for (const Record &draft : std::as_const(self->drafts))
            kept.append(draft.text(u"subject"));
        QCOMPARE(kept.size(), subjects.size());
        // The order matters: the service's version keeps the old place and id, and the user's own
        // text follows as a new draft.
        QCOMPARE(self->drafts[0].text(u"subject"), otherEdit); // the service's copy in front
        QVERIFY(!self->drafts[0].isTrue(u"local"));
        QCOMPARE(self->drafts[0].integer(u"version"), 2);
        if (subjects.size() == 2) {
            const Record copy = self->drafts[1];
            QVERIFY(copy.idText() != original.idText());
            QVERIFY(copy.isTrue(u"local"));
            // The copy starts again at version 0 under a new id, so its upload creates a draft and
            // cannot run into the same conflict again.
            QCOMPARE(copy.integer(u"version"), 0);
            // Kept on the device across a restart, then uploaded as a draft of its own.
            self.reopen();
            fixture.signIn(self, email);
            finish(self->loadCache());
            QCOMPARE(self->unsyncedDraftCount(), 1);
            // Loading the saved mail has set the store to offline, and no upload would be tried in
            // that state.
            self->offline = false;
            finish(self->uploadDrafts());
            QCOMPARE(self->unsyncedDraftCount(), 0);
        }
        subjects.sort();
        QCOMPARE(serviceDraftSubjects(fixture.service, *self->token), subjects);
    }

    // A stale save of a draft that another device has sent: the text is kept as a
    // new unsent draft, the sent one never comes back and nothing goes out twice.
    void staleSaveOfASentDraft()
    {
        // Both devices start from the same uploaded draft, so the second one does not know about
        // the send that follows.
        SharedDraft shared(fixture);
        const QString &email = shared.email;
        Device &sender = shared.other;
        Device &stale = shared.self;
        const QString &mailbox = shared.mailbox;
        const Record &original = shared.original;
        QCOMPARE(textIdsOf(stale->drafts), QStringList({original.idText()}));

        // An empty result means the mail was sent. Otherwise it holds the message for the user,
        // which is shown if the check fails.
        const auto failure = finish(sender->send(mailbox, email, u"Plan"_s, u"Body"_s, {}, QString(), QString(),
                                                 QString(), original, std::nullopt, std::nullopt));
        QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
        // The save goes out for a draft that the service no longer has open. It must neither bring
        // the draft back nor lose the text.
        finish(saveDraft(*stale, u"Plan, edited late"_s, stale->drafts[0], true, mailbox));

        QCOMPARE(stale->status, kSentElsewhere);
        QCOMPARE(stale->drafts.size(), 1);
        const Record kept = stale->drafts[0];
        // A new id is needed, because under the old one the text would be tied to a mail that has
        // already been sent.
        QVERIFY(kept.idText() != original.idText());
        QVERIFY(kept.isTrue(u"local"));
        QCOMPARE(kept.integer(u"version"), 0);
        QCOMPARE(kept.text(u"body"), u"Body"_s);
        // Only the start is compared, which leaves room for a mark added after the subject.
        QVERIFY(kept.text(u"subject").startsWith(u"Plan, edited late"_s));

        // The kept text goes up as a draft of its own; the sent one stays sent.
        finish(stale->uploadDrafts());
        QCOMPARE(stale->unsyncedDraftCount(), 0);
        QCOMPARE(serviceDraftSubjects(fixture.service, *stale->token), QStringList({kept.text(u"subject")}));
        finish(stale->sync());
        int sent = 0;
        for (const Record &message : std::as_const(stale->messages))
            sent += message.text(u"folder") == u"sent" ? 1 : 0;
        // One mail in Sent after the late save, the upload and a sync: keeping the text did not
        // send the draft a second time.
        QCOMPARE(sent, 1);
    }

    // After a conflict kept the user's text as a copy, the other device's
    // version opened and edited offline stays itself: its saves never go
    // into the copy, which keeps the earlier text.
    void editingTheOtherVersionLeavesTheCopy()
    {
        SharedDraft shared(fixture);
        Device &other = shared.other;
        Device &self = shared.self;
        const QString &mailbox = shared.mailbox;
        const Record &original = shared.original;
        finish(saveDraft(*other, u"From the laptop"_s, other->drafts[0], true, mailbox));
        // Offline, the save stays on the device without meeting the conflict. It comes up
        // afterwards in uploadDrafts, when the text is already stored as an edit of the old
        // version.
        self->offline = true;
        finish(saveDraft(*self, u"Mine"_s, self->drafts[0], true, mailbox));
        self->offline = false;
        finish(self->uploadDrafts());
        QCOMPARE(self->status, kBothKept);
        // Looked up by id, because both versions are in the list now and the test is about which
        // one is being edited.
        const qsizetype at = SyncMerge::indexOfIdText(self->drafts, original.idText());
        QVERIFY(at >= 0);

        // Offline, the user opens the laptop's version and types twice.
        self->offline = true;
        const Record first = finish(saveDraft(*self, u"From the laptop, more"_s, self->drafts[at], true, mailbox));
        // Saves on with the record returned by the first save, as an open editor would. Neither
        // save may be led to the copy that the same draft id gave rise to earlier.
        const Record second = finish(saveDraft(*self, u"From the laptop, more and more"_s, first, true, mailbox));
        QCOMPARE(first.idText(), original.idText());
        QCOMPARE(second.idText(), original.idText());
        QStringList subjects;
        for (const Record &draft : std::as_const(self->drafts))
            subjects.append(draft.text(u"subject"));
        subjects.sort();
        // The other version holds the last text typed, and the copy still holds what it had when
        // the conflict was found.
        QCOMPARE(subjects, QStringList({u"From the laptop, more and more"_s, u"Mine (device copy)"_s}));
    }

    // After a save kept the user's text as a copy of its own, the screen's
    // later saves go on in that copy: no copy per save, and the other
    // device's version stays as it was.
    void laterSavesGoOnInTheOwnCopy_data()
    {
        // The rows combine how the draft changed elsewhere with who finds out: the editor's own
        // save, or an upload running without the editor. In the second case the editor is not told
        // directly and must still go on in the copy.
        QTest::addColumn<bool>("sentElsewhere");
        QTest::addColumn<bool>("byOwnSave");
        QTest::addColumn<QStringList>("subjects");
        QTest::newRow("sent on another device") << true << true << QStringList({u"Plan"_s});
        QTest::newRow("changed on another device") << false << true << QStringList({u"From the laptop"_s, u"Plan"_s});
        QTest::newRow("sent, found by a sync's upload") << true << false << QStringList({u"Plan"_s});
        QTest::newRow("changed, found by a sync's upload") << false << false
                                                          << QStringList({u"From the laptop"_s, u"Plan"_s});
    }
    void laterSavesGoOnInTheOwnCopy()
    {
        QFETCH(bool, sentElsewhere);
        QFETCH(bool, byOwnSave);
        QFETCH(QStringList, subjects);
        SharedDraft shared(fixture);
        const QString &email = shared.email;
        Device &other = shared.other;
        Device &self = shared.self;
        const QString &mailbox = shared.mailbox;
        const Record &original = shared.original;
        if (sentElsewhere)
            QVERIFY(!finish(other->send(mailbox, email, u"Plan"_s, u"Body"_s, {}, QString(), QString(), QString(),
                                        original, std::nullopt, std::nullopt)));
        else
            finish(saveDraft(*other, u"From the laptop"_s, other->drafts[0], true, mailbox));

        // Stands for an open editor. It is made from the draft as it was before the conflict and
        // is kept through all the saves, so it has to learn by itself that its text now lives
        // under another id.
        const auto saver = std::make_shared<DraftSaver>(self.store.get(), self->drafts[0]);
        // Only the body changes between saves. The subject is always Plan, without the mark the
        // copy gets, so the first save that goes on in the copy also removes that mark.
        const auto typed = [&](const QString &body) {
            return DraftContent{mailbox, email, {}, {}, u"Plan"_s, body, {}, std::nullopt};
        };
        // 409: the text goes to a copy.
        QVERIFY(finish(saver->save(typed(u"First"_s), byOwnSave)));
        // The save above has only stored the text on the device, so it is this upload that meets
        // the conflict and makes the copy.
        if (!byOwnSave)
            finish(self->uploadDrafts());
        // If the other device's version still exists it is in front and the copy is at 1. If the
        // draft was sent it is gone from the list, the lookup does not give 0, and the copy is at
        // 0.
        const qsizetype copyAt = SyncMerge::indexOfIdText(self->drafts, original.idText()) == 0 ? 1 : 0;
        const QString copy = self->drafts.value(copyAt).idText();
        QVERIFY(copy != original.idText());
        QVERIFY(self->drafts.value(copyAt).text(u"subject").endsWith(u" (device copy)"_s));
        for (const QString &body : {u"Second"_s, u"Third"_s})
            QVERIFY(finish(saver->save(typed(body), true)));
        // The editor has moved to the copy and stayed there. A new copy for each save would show
        // up as another id here and as extra drafts in the counts below.
        QCOMPARE(saver->draft()->idText(), copy);
        QCOMPARE(saver->draft()->text(u"body"), u"Third"_s);
        QCOMPARE(self->unsyncedDraftCount(), 0);
        QCOMPARE(self->drafts.size(), subjects.size());
        subjects.sort();
        QCOMPARE(serviceDraftSubjects(fixture.service, *self->token), subjects);
        if (!sentElsewhere) {
            finish(other->sync());
            const qsizetype at = SyncMerge::indexOfIdText(other->drafts, original.idText());
            QVERIFY(at >= 0);
            QCOMPARE(other->drafts[at].text(u"subject"), u"From the laptop"_s);
            // The other device still sees its own body, so none of the three texts typed here went
            // into its version.
            QCOMPARE(other->drafts[at].text(u"body"), u"Body"_s);

            // The other device's version opened from Drafts is edited as itself, never in the copy.
            finish(self->sync());
            const qsizetype theirs = SyncMerge::indexOfIdText(self->drafts, original.idText());
            QVERIFY(theirs >= 0);
            // A second editor, opened on purpose on the other version. That an earlier editor of
            // the same id was moved to the copy must not apply to this one.
            const auto opened = std::make_shared<DraftSaver>(self.store.get(), self->drafts[theirs]);
            for (const QString &body : {u"Laptop edit"_s, u"Laptop edit again"_s})
                QVERIFY(finish(opened->save(typed(body), true)));
            QCOMPARE(opened->draft()->idText(), original.idText());
            const qsizetype mine = SyncMerge::indexOfIdText(self->drafts, copy);
            QVERIFY(mine >= 0);
            // The copy still has the last text of the first editor, so the two editors write to
            // two separate drafts.
            QCOMPARE(self->drafts[mine].text(u"body"), u"Third"_s);
            QCOMPARE(self->drafts[SyncMerge::indexOfIdText(self->drafts, original.idText())].text(u"body"),
                     u"Laptop edit again"_s);
        }
    }

    void sendStoresDraftThenSends()
    {
        Device device(fixture.service.origin());
        const QString email = fixture.newAccount();
        fixture.signIn(device, email);
        finish(device->sync());
        const QString mailbox = QString::number(*device->mailboxes[0].id());
        // The draft is uploaded before the send, so the send starts from a version the service
        // already knows. Other tests send drafts that were saved only on the device.
        const Record draft = finish(saveDraft(*device, u"Report"_s, std::nullopt, true, mailbox));
        // Attachments get the long limit: this stall outlasts the 30-second one.
        fixture.service.fault({{u"path"_s, u"/api/native/send/"_s}, {u"stall"_s, 4.0}});
        // The length 9 is given because the data begins with a zero byte, where a plain C string
        // would end. It counts the two control bytes, the space and the six letters.
        QList<MailStore::Attachment> files{{QByteArray("\x00\x01 binary", 9), u"data.bin"_s, u"application/octet-stream"_s}};
        const auto failure = finish(device->send(mailbox, email, u"Report"_s, u"See attached"_s, files, QString(), QString(),
                                                 QString(), draft, std::nullopt, std::nullopt));
        QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
        // Once the service has accepted the mail, the draft is removed from the device as well, or
        // it would invite a second send.
        QVERIFY(device->drafts.isEmpty());
        // The sync after sending brought the sent message.
        bool sentFound = false;
        for (const Record &message : std::as_const(device->messages))
            sentFound = sentFound || (message.text(u"folder") == u"sent" && message.isTrue(u"has_attachments"));
        QVERIFY(sentFound);
        QCOMPARE(device->status, QString());
    }

    void sentDraftStaysGoneAfterRestart_data()
    {
        QTest::addColumn<QJsonObject>("syncFault");
        QTest::newRow("sync after sending refused") << QJsonObject{{u"status"_s, 500}};
        QTest::newRow("sync after sending cut off") << QJsonObject{{u"drop"_s, true}, {u"count"_s, 3}};
    }

    // The send itself succeeds and only the sync after it fails. The draft must be gone all the
    // same, both in memory and in the saved file.
    void sentDraftStaysGoneAfterRestart()
    {
        QFETCH(QJsonObject, syncFault);
        Device device(fixture.service.origin());
        const QString email = fixture.newAccount();
        fixture.signIn(device, email);
        finish(device->sync());
        const QString mailbox = QString::number(*device->mailboxes[0].id());
        device->offline = true; // saved on the device only
        const Record draft = finish(saveDraft(*device, u"Going out"_s, std::nullopt, true, mailbox));
        device->offline = false;

        // The fault is limited to the path used for syncing, so the draft and send requests before
        // it get their normal answers.
        syncFault.insert(u"path"_s, u"/api/native/bootstrap/"_s);
        fixture.service.fault(syncFault);
        const auto failure = finish(device->send(mailbox, email, u"Going out"_s, u"Body"_s, {}, QString(), QString(),
                                                 QString(), draft, std::nullopt, std::nullopt));
        QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
        QVERIFY(device->drafts.isEmpty());
        // The failed sync shows in the status only. The send is still reported as done, since an
        // error there would lead the user to send the mail again.
        QCOMPARE(device->status, u"Sync interrupted · saved mail was kept on this device"_s);

        device.reopen();
        finish(device->loadCache());
        QCOMPARE(device->status, QString());
        // The file was updated after the send without waiting for a good sync. Otherwise the
        // restart would bring back a draft whose mail is already out.
        QVERIFY(device->drafts.isEmpty());
    }

    void scheduledSendKeepsScheduledDraft()
    {
        Device device(fixture.service.origin());
        const QString email = fixture.newAccount();
        fixture.signIn(device, email);
        finish(device->sync());
        const QString mailbox = QString::number(*device->mailboxes[0].id());
        const QDateTime later = QDateTime::currentDateTimeUtc().addDays(1);
        // No saved draft yet: sending makes one with a new id.
        const auto failure = finish(device->send(mailbox, email, u"Tomorrow"_s, u"Later"_s, {}, QString(), QString(),
                                                 QString(), std::nullopt, std::nullopt, later));
        QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
        // A scheduled mail has not left yet, so its draft stays in the list, now with the time in
        // send_at. It is not marked local, because the service holds it too.
        QCOMPARE(device->drafts.size(), 1);
        QCOMPARE(device->drafts[0].text(u"subject"), u"Tomorrow"_s);
        QVERIFY(device->drafts[0].has(u"send_at"));
        QVERIFY(!device->drafts[0].isTrue(u"local"));
    }

    void sendFailures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QString>("result");
        const QString send = u"/api/native/send/"_s;
        const QString drafts = u"/api/native/drafts/"_s;
        // The rows follow one rule. No answer, a late one or one that cannot be read leaves the
        // outcome open and gives the connection message. A clear refusal gives the service's own
        // reason, or a fixed text that depends on whether the draft or the send was refused.
        QTest::newRow("cut off after the draft request") << send << QJsonObject{{u"drop"_s, true}, {u"count"_s, 3}} << kConnectionLost;
        QTest::newRow("send outlasts its limit") << send << QJsonObject{{u"stall"_s, 4.0}} << kConnectionLost;
        QTest::newRow("draft request cut off") << drafts << QJsonObject{{u"drop"_s, true}, {u"count"_s, 3}} << kConnectionLost;
        QTest::newRow("send refused with a reason") << send << QJsonObject{{u"status"_s, 400}} << u"Injected failure."_s;
        QTest::newRow("send refused without one") << send << QJsonObject{{u"status"_s, 502}, {u"body"_s, u"{}"_s}} << u"Could not send"_s;
        QTest::newRow("draft refused without a reason") << drafts << QJsonObject{{u"status"_s, 500}, {u"body"_s, u"{}"_s}} << u"Could not save draft"_s;
        // Status 200 alone is not taken as success. Without a readable answer the result counts as
        // unknown, just like a lost connection.
        QTest::newRow("send answer not JSON") << send << QJsonObject{{u"status"_s, 200}, {u"body"_s, u"<html>"_s}} << kConnectionLost;
    }

    void sendFailures()
    {
        QFETCH(QString, path);
        QFETCH(QJsonObject, fault);
        QFETCH(QString, result);
        Device device(fixture.service.origin());
        const QString email = fixture.newAccount();
        fixture.signIn(device, email);
        // Puts one received message on the device, so that there is saved mail a failed send could
        // wrongly remove.
        fixture.deliver(email, u"Saved"_s);
        finish(device->sync());
        const QList<qint64> saved = idsOf(device->messages);
        const QString mailbox = QString::number(*device->mailboxes[0].id());
        device->offline = true; // the draft stays unsynced until the send
        const Record draft = finish(saveDraft(*device, u"Unsent"_s, std::nullopt, true, mailbox));
        device->offline = false;

        fault.insert(u"path"_s, path);
        fixture.service.fault(fault);
        const auto failure = finish(device->send(mailbox, email, u"Unsent"_s, u"Body"_s, {}, QString(), QString(),
                                                 QString(), draft, std::nullopt, std::nullopt));
        QCOMPARE(failure.value_or(u"(sent)"_s), result);
        QCOMPARE(idsOf(device->messages), saved);
        // The same single draft under the same id, still marked local with its text unchanged:
        // after any failure the user can try again, and a later upload still knows that it has to
        // be sent.
        QCOMPARE(textIdsOf(device->drafts), QStringList({draft.idText()}));
        QVERIFY(device->drafts[0].isTrue(u"local"));
        QCOMPARE(device->drafts[0].text(u"subject"), u"Unsent"_s);
    }
};

QTEST_GUILESS_MAIN(TestDrafts)
#include "tst_drafts.moc"

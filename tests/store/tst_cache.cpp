// The sealed cache: file format, failed opens, coalesced writes, crash safety.
#include "cachecipher.h"
#include "errors.h"
#include "jsonwriter.h"
#include "syncfixture.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

#include <openssl/evp.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The status loadCache leaves after any refused open, whatever the cause. The tests compare it
// whole, so a change of wording in the store has to be made here too.
const QString kUnreadable = QStringLiteral("Saved mail on this device could not be opened.");

// Builds a record from a JSON literal. Text that does not parse gives an empty object and no
// error, so a typo in a literal shows up as a record without fields.
Record object(const char *json)
{
    return Record(QJsonDocument::fromJson(json).object());
}

// Replaces the three lists with one mailbox, the messages 7 and 5 in that order, and one draft
// that was never uploaded. Many tests below compare against exactly these ids, so adding a message
// here changes their expected values.
void fillLists(MailStore &store)
{
    store.mailboxes = {object(R"({"id":1,"address":"a@pellmora.test","label":"A"})")};
    // Message 7 carries what the file treats in two ways: the html body, which must stay out of
    // it, and x_kept, a field that must survive a save and a load unchanged.
    store.messages = {object(R"({"id":7,"subject":"With body","has_html":true,"html":"<p>secret body</p>","x_kept":"yes"})"),
                      object(R"({"id":5,"subject":"Plain","folder":"sent"})")};
    store.drafts = {object(R"({"id":"d-1","version":0,"subject":"Unsynced","local":true})")};
}

// Opens the file the way any reader of the documented format would: no code of the app.
QByteArray decryptIndependently(const QByteArray &file, const QByteArray &key)
{
    // The layout is 12 bytes of nonce, 16 bytes of tag, then the ciphertext. GCM does not pad, so
    // 28 bytes are the smallest possible file and the plaintext is always the file's size less 28.
    if (file.size() < 28 || key.size() != 32)
        return {};
    QByteArray plain(file.size() - 28, Qt::Uninitialized);
    QByteArray tag = file.mid(12, 16);
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    int length = 0;
    int tail = 0;
    const auto *in = reinterpret_cast<const uchar *>(file.constData());
    // The order matters to OpenSSL: the cipher is chosen first, then the nonce length, then key
    // and nonce are set, and the tag must be in place before the final call, which is the step
    // that checks it. An empty plaintext skips the update, so length stays 0.
    bool ok = EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
              && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, 12, nullptr) == 1
              && EVP_DecryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const uchar *>(key.constData()), in) == 1
              && (plain.isEmpty()
                  || EVP_DecryptUpdate(ctx, reinterpret_cast<uchar *>(plain.data()), &length, in + 28, int(plain.size())) == 1)
              && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, tag.data()) == 1
              && EVP_DecryptFinal_ex(ctx, reinterpret_cast<uchar *>(plain.data()) + length, &tail) == 1;
    EVP_CIPHER_CTX_free(ctx);
    // A refused seal gives a word of its own, because an empty array is also the right plaintext
    // of a 28-byte file.
    return ok ? plain : QByteArray("FAILED");
}

// A file that cannot be opened reads as empty bytes, the same as an empty one. Tests that need to
// tell the two apart ask QFile::exists.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the whole file. The QFile closes when the helper returns, so the bytes are on disk
// before the next load. QVERIFY records a failure here but leaves only this helper, and the
// calling test runs on.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Reads the key straight from the vault, where each profile has its own entry and the 32 bytes are
// kept as base64 text. This works for either profile, whichever one the store is using at the
// moment.
QByteArray profileKey(const Device &device, bool production)
{
    return QByteArray::fromBase64(device.vault->value(production ? u"production_cache_key"_s : u"cache_key"_s).toLatin1());
}

// Message ids of a profile's cache file, or {-1} when it does not open.
QList<qint64> savedMessageIds(Device &device, bool production)
{
    // Opens the file without loadCache, so the store's lists and status stay as the test left
    // them. The -1 keeps a file that does not open distinct from one that holds no messages.
    const std::optional<QJsonObject> snapshot = openCache(readAll(device->cacheFile(production)), profileKey(device, production));
    if (!snapshot)
        return {-1};
    QList<qint64> ids;
    for (const QJsonValue &message : snapshot->value(u"messages").toArray())
        ids.append(message.toObject().value(u"id").toInteger());
    return ids;
}

// Takes the task over and runs it to its end. Only StateError counts as the expected refusal;
// another exception passes through and fails the test instead of being taken for a dropped write.
bool failsWithStateError(QCoro::Task<void> task)
{
    try {
        finish(std::move(task));
    } catch (const StateError &) {
        return true;
    }
    return false;
}

// A file as the writer before records kept their bytes made it: every
// record serialised from its object.
QByteArray oldWriterText(const RecordList &boxes, const RecordList &messages, const RecordList &drafts)
{
    // The result is compared byte for byte with what the store writes, so the order boxes, drafts,
    // messages and the absence of spaces are part of the expectation. Only the messages list names
    // a key to skip; a draft's html stays in the text.
    QByteArray out;
    const auto list = [&out](const RecordList &records, QStringView skip) {
        out += '[';
        for (qsizetype i = 0; i < records.size(); ++i) {
            if (i)
                out += ',';
            JsonWriter::appendObject(out, QJsonObject(records[i].json()), skip);
        }
        out += ']';
    };
    out += "{\"boxes\":";
    list(boxes, {});
    out += ",\"drafts\":";
    list(drafts, {});
    out += ",\"messages\":";
    list(messages, u"html");
    out += '}';
    return out;
}

} // namespace

// Every test makes its own Device, or its own directory and key, so nothing carries over from one
// test or data row to the next. The usual path is to fill the lists, save, look at the file or
// replace it, then reopen the store and load. A reopened store starts with empty lists, so
// whatever a load puts there came from the file.
class TestCache : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Checks one saved file from the outside: its size, its neighbours in the directory, and its
    // text as decrypted without the app's own reader.
    void fileIsSealedSnapshotWithoutBodies()
    {
        Device device;
        fillLists(*device);
        finish(device->saveCache());

        const QByteArray key = device.cacheKey();
        QCOMPARE(key.size(), 32);
        const QByteArray file = readAll(device->cacheFile());
        QVERIFY(file.size() > 28);
        QCOMPARE(QDir(device.dir.path()).entryList(QDir::Files), QStringList({u"mail-cache.v1"_s})); // no temporary left
        const QByteArray plain = decryptIndependently(file, key);
        QVERIFY(!plain.contains("\"html\""));
        QVERIFY(!plain.contains('\n')); // compact text
        // The object sorts its keys, so the comparison below shows which lists exist but not their
        // order in the text. That order is checked by unchangedStoreWritesItsBytesBack.
        const QJsonObject snapshot = QJsonDocument::fromJson(plain).object();
        QCOMPARE(snapshot.keys(), QStringList({u"boxes"_s, u"drafts"_s, u"messages"_s}));
        QCOMPARE(snapshot.value(u"messages").toArray().at(0).toObject().value(u"x_kept").toString(), QStringLiteral("yes"));
        QCOMPARE(snapshot.value(u"drafts").toArray().at(0).toObject().value(u"local").toBool(), true);
        // The body stays loaded in memory.
        QCOMPARE(device->messages[0].text(u"html"), QStringLiteral("<p>secret body</p>"));

        // A second write uses a fresh nonce.
        finish(device->saveCache());
        // The nonce is the first 12 bytes of the file. Every write uses the same key, and under
        // GCM two texts sealed with one key and one nonce give away their XOR, so a repeated nonce
        // would break the sealing.
        QVERIFY(readAll(device->cacheFile()).left(12) != file.left(12));
    }

    void writerRoundTrips_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("escapes") << QJsonValue(u"quote \" backslash \\ slash / tab \t newline \n nul \u0000 bell \u0007"_s);
        QTest::newRow("non-ASCII") << QJsonValue(u"Grüße · お知らせ · تحديث · 🍕 · \u2028"_s);
        // Half of a surrogate pair has no valid UTF-8 form, so such text cannot simply be encoded.
        // The writer has to choose a form from which the parser restores the same code units.
        QTest::newRow("lone surrogates") << QJsonValue(QString(QChar(0xD800)) + u"x"_s + QChar(0xDC00));
        // The edges of number handling: 9007199254740993 is 2^53 + 1, which a double cannot hold,
        // next comes the largest qint64, 1e20 lies beyond it, and 4.9e-324 is the smallest value
        // above zero.
        QTest::newRow("numbers") << QJsonValue(QJsonArray{0, -1, 0.1, -2.5e-7, 1e300, 4.9e-324, 9007199254740993LL,
                                                          qint64(9223372036854775807LL), 1e20, 3.0});
        // Empty containers, a null inside an array, an empty key and a key that needs escaping
        // itself.
        QTest::newRow("nested") << QJsonValue(QJsonObject{{u"a"_s, QJsonArray{QJsonObject{}, QJsonArray{}, QJsonValue()}},
                                                          {u""_s, true}, {u"k\"ey"_s, false}});
    }

    void writerRoundTrips()
    {
        QFETCH(QJsonValue, value);
        QByteArray text;
        // The value is wrapped in an array because QJsonDocument takes only an object or an array
        // at the top level. The check below unwraps it again with at(0).
        JsonWriter::append(text, QJsonArray{value});
        QJsonParseError error{};
        const QJsonDocument back = QJsonDocument::fromJson(text, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(back.array().at(0), value);
    }

    void restartOpensSavedMail()
    {
        Device device;
        fillLists(*device);
        finish(device->saveCache());
        // A new store over the same directory and vault stands for a restart: what the lists hold
        // after the load can only come from the file.
        device.reopen();
        finish(device->loadCache());
        QCOMPARE(device->status, QString());
        // Loading saved mail marks the store as offline. Tests that go on to use the service after
        // a load have to clear the flag first.
        QVERIFY(device->offline);
        QCOMPARE(textIdsOf(device->messages), QStringList({u"7"_s, u"5"_s}));
        // The body was in memory when the file was written and is gone after the restart, while
        // the unknown field x_kept came back.
        QVERIFY(!device->messages[0].has(u"html"));
        QCOMPARE(device->messages[0].text(u"x_kept"), QStringLiteral("yes"));
        QCOMPARE(device->mailboxes[0].text(u"label"), QStringLiteral("A"));
        QVERIFY(device->drafts[0].isTrue(u"local"));
    }

    // An unchanged store writes back exactly the bytes it read, whether the
    // old writer or this one made them, and the reader that knows only the
    // documented format reads what it writes.
    void unchangedStoreWritesItsBytesBack()
    {
        Device device;
        fillLists(*device);
        // A record that is hard to reproduce: text beyond ASCII, escaped quotes and backslashes, a
        // fraction, a negative number, an exponent and nested containers. A difference in how any
        // of these is written shows up in the byte comparison.
        device->messages.append(object("{\"id\":4,\"subject\":\"Grüße \\\"quoted\\\" \\\\ 🍕\",\"n\":[1.5,-2,1e300],"
                                       "\"nested\":{\"a\":[{}]},\"is_read\":false,\"received_at\":\"2026-03-01T10:00:00Z\"}"));
        const QByteArray old = oldWriterText(device->mailboxes, device->messages, device->drafts);
        finish(device->saveCache()); // makes the key
        const QByteArray key = device.cacheKey();
        // Replaces the store's own file by one sealed around the old writer's text, under the key
        // the save above has put in the vault. The load that follows therefore reads bytes this
        // store did not write.
        writeAll(device->cacheFile(), sealCacheBytes(key, old));

        device.reopen();
        finish(device->loadCache());
        QCOMPARE(device->status, QString());
        QCOMPARE(device->messages.size(), 3);
        // Loading leaves a record as its bytes until a field needs it. This is what lets an
        // untouched record go back to the file exactly as it was read.
        QVERIFY(!device->messages[0].isBuilt()); // read on demand
        finish(device->saveCache());
        const QByteArray written = decryptIndependently(readAll(device->cacheFile()), key);
        QCOMPARE(written, old);

        // Written again after a record was read whole and another edited.
        QCOMPARE(device->messages[2].json().value(u"nested").toObject().value(u"a").toArray().size(), 1);
        // The record with id 5 had no is_read field, so this adds one and its saved bytes no
        // longer apply. It has to be written from its fields, between neighbours that did not
        // change.
        device->messages[1].set(QStringLiteral("is_read"), true);
        finish(device->saveCache());
        const QByteArray edited = decryptIndependently(readAll(device->cacheFile()), key);
        QCOMPARE(edited, oldWriterText(device->mailboxes, device->messages, device->drafts));
        // What the code before this store reads: the whole text, each list's objects.
        const QJsonObject parsed = QJsonDocument::fromJson(edited).object();
        const RecordList messages = rows(parsed.value(u"messages"));
        QCOMPARE(messages.size(), 3);
        for (qsizetype i = 0; i < messages.size(); ++i) {
            QJsonObject expected = device->messages[i].json();
            expected.remove(u"html");
            QCOMPARE(messages[i].json(), expected);
        }
        QVERIFY(messages[1].isTrue(u"is_read"));
        QCOMPARE(rows(parsed.value(u"drafts")).first().json(), device->drafts.first().json());
    }

    void largeListKeepsOrderWithoutBodies()
    {
        // Thousands of messages, some with loaded bodies: order kept, bodies left out.
        Device device;
        // Ids run down from 2500 to 1, so the position in the list and the id differ and a list
        // that came back reversed or sorted would be noticed. Every third message has a body, 833
        // in all.
        for (int id = 2500; id > 0; --id) {
            QJsonObject message{{u"id"_s, id}, {u"subject"_s, u"Message %1"_s.arg(id)}};
            if (id % 3 == 0)
                message.insert(u"html"_s, u"<p>loaded</p>"_s);
            device->messages.append(Record(message));
        }
        const QList<qint64> ids = idsOf(device->messages);
        finish(device->saveCache());
        QVERIFY(!decryptIndependently(readAll(device->cacheFile()), device.cacheKey()).contains("\"html\""));
        device.reopen();
        finish(device->loadCache());
        QCOMPARE(idsOf(device->messages), ids);
        // Position 1249 holds id 2500 - 1249 = 1251, so a record from the middle is matched with
        // its own text and not only with its id.
        QCOMPARE(device->messages[1249].text(u"subject"), u"Message 1251"_s);
    }

    // A file of many pieces is read and decrypted while its records are
    // read: it opens as a whole, and damage in any piece, or a missing end,
    // opens nothing.
    void largeFileOpensPieceByPiece_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("whole") << "";
        QTest::newRow("byte changed in the first piece") << "first";
        QTest::newRow("byte changed in a middle piece") << "middle";
        QTest::newRow("last bytes missing") << "truncated";
        // Read to its end, then refused while the tag is still being checked.
        QTest::newRow("boxes not a list") << "boxes";
    }

    void largeFileOpensPieceByPiece()
    {
        QFETCH(QString, damage);
        Device device;
        // The sentence has 55 characters, so a body has 660, and 6000 messages come to almost 4
        // million bytes. The size check below, at 3 MiB, guards this: with a shorter body the file
        // might no longer span several pieces.
        const QString body = u"A longer body that makes the file span several pieces. "_s.repeated(12);
        for (int id = 6000; id > 0; --id)
            device->messages.append(Record(QJsonObject{{u"id"_s, id}, {u"subject"_s, u"Message %1"_s.arg(id)},
                                                       {u"body"_s, body}, {u"is_read"_s, id % 3 == 0}}));
        // One record longer than the writer's buffer.
        const QString huge = u"0123456789abcdef"_s.repeated(40 * 1024);
        // The text of 16 × 40 × 1024 = 655,360 characters sits in the middle of the list, so
        // ordinary records are written both before and after the one that does not fit the buffer.
        device->messages[2000].set(u"body"_s, huge);
        const QList<qint64> ids = idsOf(device->messages);
        finish(device->saveCache());
        QByteArray file = readAll(device->cacheFile());
        QVERIFY(file.size() > 3 * 1024 * 1024);
        QCOMPARE(decryptIndependently(file, device.cacheKey()),
                 oldWriterText(device->mailboxes, device->messages, device->drafts));
        // Byte 100 lies beyond the 28 bytes of nonce and tag, so the first two kinds of damage hit
        // ciphertext, and the tag no longer matches. For boxes, the closing brace is cut off and a
        // second boxes entry with the value 7 is appended before sealing again: the seal is right,
        // and only the last value in the text is wrong.
        if (damage == u"first")
            file[100] = char(file[100] ^ 0x20);
        else if (damage == u"middle")
            file[file.size() / 2] = char(file[file.size() / 2] ^ 0x01);
        else if (damage == u"truncated")
            file.chop(100);
        else if (damage == u"boxes")
            file = sealCacheBytes(device.cacheKey(), decryptIndependently(file, device.cacheKey()).chopped(1) + ",\"boxes\":7}");
        writeAll(device->cacheFile(), file);
        device.reopen();
        finish(device->loadCache());
        // Records read from the good pieces before the damage was found must not reach the list,
        // so it has to be empty and not merely shorter.
        if (!damage.isEmpty()) {
            QCOMPARE(device->status, kUnreadable);
            QVERIFY(device->messages.isEmpty());
            return;
        }
        QCOMPARE(device->status, QString());
        QCOMPARE(idsOf(device->messages), ids);
        QCOMPARE(device->messages[3000].text(u"body"), body);
        QCOMPARE(device->messages[2000].text(u"body"), huge);
        // Id 6000 is divisible by 3 and so is read, while 5999 leaves a remainder of 2 and is not.
        // The two values lie next to each other, so a shift by one record would swap them.
        QVERIFY(device->messages[0].isTrue(u"is_read") && device->messages[1].isFalse(u"is_read"));
        QCOMPARE(device->visible().size(), 6000);
    }

    void productionProfileHasItsOwnKeyAndFile()
    {
        Device device;
        // The flag has to be set before the save, because it decides which vault entry and which
        // file name the store uses.
        device->productionProfile = true;
        fillLists(*device);
        finish(device->saveCache());
        QVERIFY(device.vault->contains(QStringLiteral("production_cache_key")));
        QVERIFY(!device.vault->contains(QStringLiteral("cache_key")));
        QVERIFY(device->cacheFile().endsWith(QStringLiteral("/mail-cache.production.v1")));
        QVERIFY(QFile::exists(device->cacheFile()));
        QVERIFY(!QFile::exists(device->cacheFile(false)));
    }

    void unreadableFileKeepsLists_data()
    {
        // The rows fall into three groups: files whose seal does not open, the one that is too
        // short to have a seal, and files sealed correctly around a text that is not a valid
        // snapshot.
        QTest::addColumn<QString>("damage");
        QTest::newRow("tag byte changed") << "tag";
        QTest::newRow("ciphertext byte changed") << "ciphertext";
        QTest::newRow("27 bytes") << "short";
        QTest::newRow("28 bytes, empty plaintext") << "empty";
        QTest::newRow("sealed under another key") << "wrong key";
        QTest::newRow("key entry deleted") << "no key";
        QTest::newRow("plaintext not an object") << "array";
        QTest::newRow("boxes not a list") << "boxes";
        QTest::newRow("plaintext not JSON") << "garbage";
        QTest::newRow("one broken record") << "broken record";
        QTest::newRow("a message that is no object") << "not an object";
    }

    // Loads a damaged file over a store that already shows something, and checks that the refusal
    // changes nothing but the status.
    void unreadableFileKeepsLists()
    {
        QFETCH(QString, damage);
        Device device;
        fillLists(*device);
        finish(device->saveCache());
        const QString path = device->cacheFile();
        const QByteArray key = device.cacheKey();
        QByteArray file = readAll(path);

        // Byte 20 lies in the tag, which covers bytes 12 to 27, and the third byte from the end
        // lies in the ciphertext. From array on, the files are sealed under the right key, so only
        // the check of the text can refuse them. In the broken record the missing quote makes the
        // string run on to the quote before id, and the bare word after it is not JSON.
        if (damage == u"tag")
            file[20] = char(file[20] ^ 0x01);
        else if (damage == u"ciphertext")
            file[file.size() - 3] = char(file[file.size() - 3] ^ 0x80);
        else if (damage == u"short")
            file.truncate(27);
        else if (damage == u"empty")
            file = sealCacheBytes(key, QByteArray());
        else if (damage == u"wrong key")
            file = sealCacheBytes(secureRandom(32), CacheSnapshot::of({}, device->messages, {}).toJson());
        else if (damage == u"array")
            file = sealCacheBytes(key, "[]");
        else if (damage == u"boxes")
            file = sealCacheBytes(key, R"({"boxes":{"id":1},"messages":[],"drafts":[]})");
        else if (damage == u"garbage")
            file = sealCacheBytes(key, "\xff\xfe not json");
        else if (damage == u"broken record")
            file = sealCacheBytes(key, "{\"boxes\":[],\"drafts\":[],\"messages\":[{\"id\":1},{\"id\":2,\"subject\":\"cut},{\"id\":3}]}");
        else if (damage == u"not an object")
            file = sealCacheBytes(key, "{\"boxes\":[],\"drafts\":[],\"messages\":[{\"id\":1},7]}");
        writeAll(path, file);
        // The short file loses its key as well, so that the check further down can tell whether
        // loading had got as far as the vault.
        if (damage == u"no key" || damage == u"short")
            device.vault->remove(QStringLiteral("cache_key"));

        device.reopen();
        // Set after reopening and before loading: this is the content that must survive the failed
        // load. Message 1, which reads well in the last two damaged texts, must not appear beside
        // it.
        device->messages = {object(R"({"id":99,"subject":"in memory"})")};
        finish(device->loadCache());
        QCOMPARE(device->status, kUnreadable);
        QVERIFY(!device->offline);
        QCOMPARE(textIdsOf(device->messages), QStringList({u"99"_s}));
        // No list is taken over on its own. Either the whole snapshot is good and replaces all of
        // them, or none changes.
        QVERIFY(device->mailboxes.isEmpty());

        // A load that reaches the vault and finds no key stores a new one, as the no key row
        // shows. The entry is still absent here, so the size was checked before that.
        if (damage == u"short") // rejected before the key is read
            QVERIFY(!device.vault->contains(QStringLiteral("cache_key")));
        if (damage == u"no key") {
            // A new key was stored; the next write replaces the file under it.
            QCOMPARE(device.cacheKey().size(), 32);
            QVERIFY(device.cacheKey() != key);
            finish(device->saveCache());
            device.reopen();
            finish(device->loadCache());
            QCOMPARE(device->status, QString());
            QCOMPARE(textIdsOf(device->messages), QStringList({u"99"_s}));
        }
    }

    // Four requests are made without returning to the event loop, so the last three all arrive
    // while the first write is under way.
    void savesDuringOneWriteCostOneMoreWrite()
    {
        Device device;
        fillLists(*device);
        // The signal is counted once for each write, not for each request, which is what tells
        // shared writes from separate ones.
        QSignalSpy writes(device.store.get(), &MailStore::cacheFlushed);
        auto first = device->saveCache(); // running now, on the worker
        auto second = device->saveCache();
        auto third = device->saveCache();
        auto fourth = device->saveCache();
        // Changed after the requests, before the next write starts: that write holds it.
        device->messages.prepend(object(R"({"id":8,"subject":"late"})"));
        finish(std::move(first));
        finish(std::move(second));
        finish(std::move(third));
        finish(std::move(fourth));
        // One write for the first request and one shared by the three behind it. Every caller
        // still waits for a write that began after its own request, so each can rely on its
        // changes being in the file.
        QCOMPARE(writes.count(), 2);
        const QByteArray plain = decryptIndependently(readAll(device->cacheFile()), device.cacheKey());
        QVERIFY(plain.contains("\"late\""));
    }

    void failedWriteLeavesOldFile()
    {
        Device device;
        fillLists(*device);
        finish(device->saveCache());
        const QByteArray before = readAll(device->cacheFile());
        // The lists now differ from the file, so a write that replaced it in spite of the error
        // would be noticed.
        device->messages.clear();
        bool failed = false;
        {
            // The shortage lasts as long as this object. The inner braces end it before the
            // checks, and so before the save that is expected to work again.
            DiskFull full;
            try {
                finish(device->saveCache());
            } catch (const Failure &) {
                failed = true;
            }
        }
        QVERIFY(failed);
        QCOMPARE(readAll(device->cacheFile()), before);
        // The unfinished write must leave no temporary file behind either, as each failed attempt
        // would otherwise take up more of the disk.
        QCOMPARE(QDir(device.dir.path()).entryList(QDir::Files), QStringList({u"mail-cache.v1"_s}));

        // Writes go on once there is room again.
        finish(device->saveCache());
        // The fresh nonce alone makes a new file differ, so this shows that a write really took
        // place and that the earlier failure did not block later ones.
        QVERIFY(readAll(device->cacheFile()) != before);
    }

    void profileChangeDuringWrite_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("removes"); // the profile's saved mail and key are deleted
        QTest::newRow("switch to production") << u"switch"_s << false;
        QTest::newRow("return to legacy") << u"return"_s << false;
        QTest::newRow("remove saved mail") << u"remove"_s << true;
        QTest::newRow("sign out") << u"sign out"_s << true;
    }

    // Starts a profile change while one write is running and another waits, then checks what
    // became of both writes, of the two profiles' files and of a draft saved in between.
    void profileChangeDuringWrite()
    {
        QFETCH(QString, change);
        QFETCH(bool, removes);
        Device device;
        // The profile in use when the change begins. Only the return row starts in production; the
        // other three start in the legacy profile. Below, production names the profile left or
        // removed, and !production the other one.
        const bool production = change == u"return";
        device->server = device->origins().legacy;
        device->savedLegacyProfile = true;
        // The other profile's saved mail, which nothing here may touch.
        device->productionProfile = !production;
        device->messages = {object(R"({"id":50,"subject":"Other profile"})")};
        finish(device->saveCache());
        // The exact bytes are kept for the comparison at the end. Since each write uses a fresh
        // nonce, even a rewrite with the same content would be noticed.
        const QByteArray otherFile = readAll(device->cacheFile(!production));
        device->productionProfile = production;
        fillLists(*device);
        finish(device->saveCache());

        // A write is out when the change begins, its key read slow; a second request waits behind it.
        static_cast<MemoryVault &>(device->vault()).setReadDelay(300ms, u"cache_key"_s);
        device->messages.prepend(object(R"({"id":8,"subject":"Covered by the running write"})"));
        auto running = device->saveCache();
        // Message 8 was added before the running write took its lists and message 9 after it, so
        // the ids found in the file tell which of the two writes got through.
        device->messages.prepend(object(R"({"id":9,"subject":"Requested before the change"})"));
        auto following = device->saveCache();
        // The change starts as soon as its task is made and is finished only further down, so the
        // draft in between is saved while the change is under way.
        QCoro::Task<void> changing = change == u"switch"   ? device->switchToProduction()
                                     : change == u"return" ? device->returnToSavedLegacyProfile()
                                     : change == u"remove" ? device->forgetDevice()
                                                           : device->logout(true);
        // The lists are about to go: a draft saved now is refused, never reported saved.
        bool refused = false;
        try {
            // The last argument asks for no upload, so the refusal comes from the change in
            // progress and has nothing to do with the service.
            finish(device->saveLocalDraft(std::nullopt, u"to@pellmora.test"_s, {}, {}, u"Lost?"_s, u"Body"_s, {},
                                          std::nullopt, std::nullopt, false));
        } catch (const StateError &) {
            refused = true;
        }
        QVERIFY(refused);
        finish(std::move(changing));

        // Both tasks are finished whatever their outcome, and the results are checked at the end,
        // once the files have been looked at.
        const bool followingDropped = failsWithStateError(std::move(following));
        const bool runningDropped = failsWithStateError(std::move(running));
        QCOMPARE(readAll(device->cacheFile(!production)), otherFile);
        if (removes) {
            // Nothing comes back after the removal: no key, no file.
            QVERIFY(!QFile::exists(device->cacheFile(production)));
            QVERIFY(profileKey(device, production).isEmpty());
            QVERIFY(device->drafts.isEmpty());
        } else {
            // The switched-away profile keeps what was written before the switch, not the new lists.
            QCOMPARE(savedMessageIds(device, production), QList<qint64>({8, 7, 5}));
            QCOMPARE(idsOf(device->messages), QList<qint64>({50}));
            QCOMPARE(device->status, QString());
        }
        // A dropped write's callers learn that it did not happen.
        QVERIFY(followingDropped);
        // The running write counts as done after a switch, because its profile and key still
        // exist. After a removal it has to fail, since finishing it would bring deleted mail back.
        QCOMPARE(runningDropped, removes);
    }

    void unreadableFileIsKeptAside()
    {
        Device device;
        const QString path = device->cacheFile();
        const QString aside = path + u".unreadable"_s;
        // Both texts are longer than 28 bytes, so they get past the size check and fail at the
        // seal. The second round damages the good file left by the first, at a time when a copy is
        // already set aside.
        for (const QByteArray &garbage : {QByteArray(200, 'x'), QByteArray("newer damage, also long enough to pass the header")}) {
            writeAll(path, garbage);
            device.reopen();
            finish(device->loadCache());
            QCOMPARE(device->status, kUnreadable);
            fillLists(*device);
            finish(device->saveCache());
            // The damaged file is kept, one copy only: the newer replaces the older.
            QCOMPARE(readAll(aside), garbage);
            QCOMPARE(savedMessageIds(device, false), QList<qint64>({7, 5}));
            // Later writes leave the copy alone.
            device->messages.removeFirst();
            finish(device->saveCache());
            QCOMPARE(readAll(aside), garbage);
            // The first message, 7, was removed, so the file holds only 5. That shows the later
            // write did happen while the copy stayed as it was.
            QCOMPARE(savedMessageIds(device, false), QList<qint64>({5}));
        }
        QCOMPARE(QDir(device.dir.path()).entryList(QDir::Files),
                 QStringList({u"mail-cache.v1"_s, u"mail-cache.v1.unreadable"_s}));
        // Removing saved mail removes the copy too.
        finish(device->forgetDevice());
        QVERIFY(QDir(device.dir.path()).entryList(QDir::Files).isEmpty());
    }

    void storeClosedDuringWrite()
    {
        Device device;
        fillLists(*device);
        auto pending = device->saveCache(); // on the worker now
        // Destroys the store while its write may still be on the worker. What comes back from the
        // worker must then not touch the store that is gone.
        device.store.reset();
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
        // Anything the finished worker could still wake runs in this event loop.
        device.reopen();
        fillLists(*device);
        finish(device->saveCache());
        finish(device->loadCache());
        QCOMPARE(device->status, QString());
    }

    void messageWindowStoreNeverWrites()
    {
        Device device;
        // With the cache switched off a save still finishes without an error, so callers need no
        // case of their own, but it leaves neither a file nor a key.
        device->cacheEnabled = false;
        fillLists(*device);
        finish(device->saveCache());
        QVERIFY(!QFile::exists(device->cacheFile()));
        QVERIFY(!device.vault->contains(QStringLiteral("cache_key")));
    }

    void killedWriterLeavesWholeSnapshot_data()
    {
        QTest::addColumn<int>("writers");
        QTest::newRow("one copy of the app") << 1;
        QTest::newRow("two copies writing at once") << 2;
    }

    // Starts real writer processes on one file, kills them at random moments and checks after each
    // round that the file opens and comes from a single write.
    void killedWriterLeavesWholeSnapshot()
    {
        QFETCH(int, writers);
        QTemporaryDir dir;
        // The test makes the key and hands it to the writers on their command line, so it can open
        // the file itself without sharing a vault with them.
        const QByteArray key = secureRandom(32);
        const QString path = dir.path() + QStringLiteral("/mail-cache.v1");
        const int kills = 50;
        int lastGeneration = 0;
        for (int i = 0; i < kills; ++i) {
            std::vector<std::unique_ptr<QProcess>> running;
            for (int w = 0; w < writers; ++w) {
                auto &writer = running.emplace_back(std::make_unique<QProcess>());
                writer->start(QStringLiteral(CACHEWRITER_BINARY), {dir.path(), QString::fromLatin1(key.toBase64())});
                QVERIFY(writer->waitForStarted(10000));
            }
            // A writer prints a line for each finished write. Waiting for the first line makes
            // sure there is a complete file before anything is killed.
            for (auto &writer : running) {
                QTRY_VERIFY_WITH_TIMEOUT(writer->canReadLine(), 10000);
                // Every other kill waits for a second finished write: how many
                // writes fit into the random wait depends on the machine's speed.
                if (i % 2) {
                    writer->readLine();
                    QTRY_VERIFY_WITH_TIMEOUT(writer->canReadLine(), 10000);
                }
            }
            // A random moment within the next few writes.
            QTest::qWait(int(QRandomGenerator::global()->bounded(60)));
            for (auto &writer : running) {
                // A writer that found its file taken from under it has stopped by itself.
                QCOMPARE(writer->state(), QProcess::Running);
                // On Unix this is SIGKILL, so the writer gets no chance to clean up or finish.
                // Waiting for its end keeps a dying writer from changing the file while it is read
                // below.
                writer->kill();
                QVERIFY(writer->waitForFinished(10000));
            }

            const std::optional<QJsonObject> snapshot = openCache(readAll(path), key);
            QVERIFY2(snapshot, qPrintable(QStringLiteral("kill %1 left an unreadable file").arg(i)));
            const QJsonArray messages = snapshot->value(u"messages").toArray();
            QCOMPARE(messages.size(), 2000);
            // Each write puts one number into all three lists. Equal numbers in the box, the first
            // and last message and the draft show that the file is not put together from two
            // writes.
            const int generation = snapshot->value(u"boxes").toArray().at(0).toObject().value(u"generation").toInt();
            QVERIFY(generation >= 1);
            QCOMPARE(messages.first().toObject().value(u"generation").toInt(), generation);
            QCOMPARE(messages.last().toObject().value(u"generation").toInt(), generation);
            QCOMPARE(snapshot->value(u"drafts").toArray().at(0).toObject().value(u"generation").toInt(), generation);
            lastGeneration = qMax(lastGeneration, generation);
        }
        // Without this the test could pass with every writer killed after its first write, and no
        // kill would ever have met the replacement of an existing file.
        QVERIFY(lastGeneration > 1);
    }
};

// Runs with a QCoreApplication: the tasks and child processes need an event loop, but no display.
QTEST_GUILESS_MAIN(TestCache)
#include "tst_cache.moc"

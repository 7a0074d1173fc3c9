#pragma once

// A store whose service is the fuzzer's input. The input is a list of answers
// separated by the byte 0xFF; each starts with one byte that picks the status
// and the content type, the rest is the body. Requests past the last answer
// get no answer (as when the network is gone). Every store operation runs to
// its end before the next starts; one that never ends is reported as a hang.
#include "mailstore.h"
#include "memoryvault.h"
#include "serviceclient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace fuzzstore {

inline HttpAnswer answerOf(const QByteArray &chunk)
{
    static const int statuses[] = {200, 200, 200, 200, 200, 409, 401, 500, 200, 200, 404, 400, 200, 502, 429, 503};
    static const char *const types[] = {"application/json", "application/json; charset=latin1", "text/html",
                                        "application/json; charset=us-ascii"};
    HttpAnswer answer;
    const uchar head = chunk.isEmpty() ? 0 : uchar(chunk[0]);
    answer.status = statuses[head & 15];
    answer.contentType = types[(head >> 4) & 3];
    answer.body = chunk.mid(1);
    return answer;
}

// What the store asked for, in order.
struct Asked
{
    QByteArray method;
    QString path;
    QJsonObject body;
    int status = 0; // of the answer given; 0 for none
};

class Script
{
public:
    // No data: no request gets an answer.
    explicit Script(const uint8_t *data, size_t size)
    {
        if (data)
            m_chunks = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\xff');
        setAnswerSourceForFuzzing([this](const QByteArray &method, const QUrl &url, const QByteArray &body) {
            Asked asked{method, url.path(), QJsonDocument::fromJson(body).object(), 0};
            std::optional<HttpAnswer> answer;
            if (m_next < m_chunks.size()) {
                answer = answerOf(m_chunks[m_next++]);
                asked.status = answer->status;
            }
            m_asked.append(asked);
            return answer;
        });
    }
    ~Script() { setAnswerSourceForFuzzing({}); }
    Script(const Script &) = delete;
    Script &operator=(const Script &) = delete;

    const QList<Asked> &asked() const { return m_asked; }
    bool exhausted() const { return m_next >= m_chunks.size(); }

private:
    QList<QByteArray> m_chunks;
    qsizetype m_next = 0;
    QList<Asked> m_asked;
};

// Runs a store operation to its end, whatever it throws.
template<typename T>
void run(QCoro::Task<T> task)
{
    bool done = false;
    auto runner = [&done](QCoro::Task<T> inner) -> QCoro::Task<void> {
        try {
            co_await std::move(inner);
        } catch (...) {
        }
        done = true;
    };
    auto running = runner(std::move(task));
    QElapsedTimer clock;
    clock.start();
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Nothing here waits for time: an operation still running is stuck.
        if (clock.elapsed() > 20000)
            __builtin_trap();
    }
}

inline Record object(const char *json)
{
    return Record(QJsonDocument::fromJson(QByteArray(json)).object());
}

// A signed-in store with two mailboxes, a few messages and drafts. It writes
// no cache and posts no notifications.
inline std::unique_ptr<MailStore> signedInStore()
{
    StoreOptions options;
    options.origins.development = QStringLiteral("http://127.0.0.1:1");
    options.dataDirectory = QStringLiteral("/nonexistent-pellmora-fuzz");
    auto store = std::make_unique<MailStore>(std::make_unique<MemoryVault>(), options);
    store->server = options.origins.development;
    store->token = QStringLiteral("token");
    store->email = QStringLiteral("me@pellmora.test");
    store->cacheEnabled = false;
    store->announcesNewMail = false;
    store->mailboxes = {
        object(R"({"id":1,"address":"me@pellmora.test","provider":"pellmora","label":"Pellmora","can_modify":true})"),
        object(R"({"id":2,"address":"me@gmail.test","provider":"gmail","label":"Gmail","can_modify":false})"),
    };
    store->messages = {
        object(R"({"id":14,"mailbox_id":1,"address":"me@pellmora.test","folder":"inbox","sender":"Ann <ann@x.test>","subject":"Four","body":"b","is_read":false,"has_html":true,"has_attachments":true,"received_at":"2026-01-04T10:00:00Z"})"),
        object(R"({"id":13,"mailbox_id":2,"address":"me@gmail.test","folder":"inbox","sender":"bob@x.test","subject":"Three","is_read":true,"flagged":true,"received_at":"2026-01-03T10:00:00Z","snoozed_until":"2030-01-01T00:00:00Z"})"),
        object(R"({"id":12,"mailbox_id":1,"address":"me@pellmora.test","folder":"sent","sender":"me@pellmora.test","recipients":"ann@x.test","subject":"Two","received_at":"2026-01-02T10:00:00Z"})"),
        object(R"({"id":11,"mailbox_id":1,"address":"me@pellmora.test","folder":"inbox","sender":"Cy <cy@x.test>","subject":"One","is_read":false,"received_at":"2026-01-01T10:00:00Z"})"),
    };
    store->drafts = {
        object(R"({"id":"d-local","version":2,"mailbox_id":1,"recipient":"ann@x.test","subject":"Local","body":"typed here","html":"","local":true,"updated_at":"2026-01-05T10:00:00Z"})"),
        object(R"({"id":"d-new","version":0,"mailbox_id":null,"recipient":"","subject":"","body":"new one","local":true,"updated_at":"2026-01-05T09:00:00Z"})"),
        object(R"({"id":"d-synced","version":5,"mailbox_id":2,"recipient":"bob@x.test","subject":"Synced","body":"on the service","updated_at":"2026-01-04T10:00:00Z"})"),
    };
    return store;
}

// No two records of a list share the id the list matches them by (its JSON
// value: a number for messages, a text for drafts); a record without one
// can be neither matched nor acted on, so it is not counted.
inline bool uniqueIds(const RecordList &list)
{
    QSet<QString> seen;
    for (const Record &record : list) {
        const QJsonValue id = record.value(u"id");
        QString key;
        if (const std::optional<qint64> number = record.id())
            key = u'n' + QString::number(*number);
        else if (id.isString())
            key = u't' + id.toString();
        else
            continue;
        if (seen.contains(key))
            return false;
        seen.insert(key);
    }
    return true;
}

} // namespace fuzzstore

// Each target is one file that includes this header once.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: Qt tears down badly after libFuzzer's exit.
    new QCoreApplication(*argc, *argv);
    return 0;
}

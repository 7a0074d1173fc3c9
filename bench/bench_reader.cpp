// The reader's cost on one announcement of the store over 50,000 messages,
// as a ratio to a plain reference pass measured in the same run:
//   an announcement that leaves the selected message as it was (the reader
//   rebuilds: toolbar, header, conversation, body inputs) vs one pass
//   reading "thread" of every message: target <= 0.2x;
//   a conversation lookup after the list changed (new records) vs that pass:
//   target <= 3x.
#include "mailstore.h"
#include "reading/bodyengine.h"
#include "reading/reader.h"
#include "vault.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kMessages = 50'000;

class NoVault : public Vault
{
public:
    QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<void> write(QString, QString) override { co_return; }
    QCoro::Task<void> remove(QString) override { co_return; }
};

RecordList makeMessages()
{
    RecordList list;
    list.reserve(kMessages);
    const QDateTime start = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < kMessages; ++i) {
        QJsonObject o;
        o.insert(QStringLiteral("id"), kMessages - i);
        o.insert(QStringLiteral("mailbox_id"), 1 + i % 3);
        o.insert(QStringLiteral("folder"), QStringLiteral("inbox"));
        o.insert(QStringLiteral("thread"), QStringLiteral("thread-%1").arg(i / 4));
        o.insert(QStringLiteral("sender"), QStringLiteral("Person %1 <p%1@example.com>").arg(i % 997));
        o.insert(QStringLiteral("recipients"), QStringLiteral("me@example.com"));
        o.insert(QStringLiteral("subject"), QStringLiteral("Subject %1").arg(i));
        o.insert(QStringLiteral("preview"), QStringLiteral("A short preview of message %1").arg(i));
        o.insert(QStringLiteral("body"), QStringLiteral("A short preview of message %1").arg(i));
        o.insert(QStringLiteral("received_at"), start.addSecs(-60 * i).toString(Qt::ISODate));
        o.insert(QStringLiteral("is_read"), i % 5 != 0);
        list.append(Record(o));
    }
    return list;
}

double median(int runs, const std::function<void()> &prepare, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void report(const char *what, double ms, double reference, double target)
{
    const double ratio = ms / reference;
    std::printf("%-58s %8.3f ms  %5.2fx  (target <= %.1fx) %s\n", what, ms, ratio, target,
                ratio <= target ? "ok" : "OVER");
}

} // namespace

int main(int argc, char **argv)
{
    registerBodyScheme();
    QApplication app(argc, argv);
    MailStore store(std::make_unique<NoVault>());
    store.messages = makeMessages();
    store.selectedId = kMessages - 40;

    Reader reader(&store, {}, false);
    reader.resize(1000, 800);
    reader.show();
    QApplication::processEvents();

    int seen = 0;
    const double reference = median(
        9, [] {},
        [&] {
            for (const Record &m : std::as_const(store.messages))
                seen += m.value(u"thread").toString().size() & 1;
        });
    std::printf("%-58s %8.3f ms\n", "reference: reading \"thread\" of 50,000 messages", reference);

    const double announce = median(9, [] {}, [&] { store.announce(); });
    report("announcement, selected message unchanged", announce, reference, 0.2);

    const Record selected = *store.selected();
    RecordList fresh;
    const double lookup = median(
        9,
        [&] {
            // A sync brings new records for every message.
            fresh.clear();
            for (const Record &m : std::as_const(store.messages))
                fresh.append(m.copy());
            store.messages = fresh;
        },
        [&] { seen += int(store.conversation(selected).size()); });
    report("conversation lookup after a sync", lookup, reference, 3.0);
    return seen < 0;
}

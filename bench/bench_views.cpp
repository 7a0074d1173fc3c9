// Search and list-update costs over 50,000 messages, each as a ratio to a
// plain reference pass measured in the same run.
//   search keystroke (parse, filter, order) vs a substring scan over prebuilt
//   normalised haystacks: target <= 1.5x warm, <= 5x right after a sync;
//   one announcement in "All inboxes" (visible, rows, model) vs one pass
//   copying the 50,000 records: target <= 3x.
#include "benchdata.h"
#include "mailstore.h"
#include "views/messagelistmodel.h"
#include "views/messagelistpane.h"
#include "search.h"
#include "vault.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Fills a store in memory with generated mail and times searches and announcements against
// reference passes over the same data. The sections run in a fixed order and build on each other:
// the search part fills the caches it later discards, and the announcement part changes and adds
// records that later measurements still see. The counters keystroke and flip run on across
// measurements, so successive runs use different input. main returns 0 whatever the ratios are.
constexpr int kMessages = 50'000;

// Reads find nothing and writes are dropped, so the store gets no saved secrets and leaves none
// behind.
class NoVault : public Vault
{
public:
    QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<void> write(QString, QString) override { co_return; }
    QCoro::Task<void> remove(QString) override { co_return; }
};

const char *const kWords[] = {
    "meeting", "project", "update", "report", "quarterly", "budget", "review", "travel", "invoice", "receipt",
    "schedule", "design", "feedback", "weekend", "dinner", "flight", "hotel", "delivery", "order", "shipping",
    "account", "security", "password", "team", "launch", "release", "notes", "agenda", "photos", "family",
    "contract", "proposal", "draft", "final", "version", "office", "holiday", "school", "payment", "question"};

// Takes exactly one number from rng per word, so a different count shifts the random values of
// everything generated after it. A count of 0 gives an empty string.
QString words(QRandomGenerator &rng, int count)
{
    QString out;
    for (int i = 0; i < count; ++i) {
        if (i)
            out += QLatin1Char(' ');
        out += QString::fromLatin1(kWords[rng.bounded(int(std::size(kWords)))]);
    }
    return out;
}

// The fixed seed gives the same words, folders and flags on every run; only the dates move, as
// they count back from the current time. Ids fall from 50,000 to 1 while each message is 97
// seconds older than the one before, so the list is newest first and spans about 56 days.
RecordList makeMessages()
{
    QRandomGenerator rng(42);
    RecordList list;
    list.reserve(kMessages);
    const QDateTime start = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < kMessages; ++i) {
        // One draw from 0 to 99 picks the folder: 0 to 89 is inbox, 90 to 94 sent and 95 to 99
        // archive, so about 90, 5 and 5 percent.
        const int kind = rng.bounded(100);
        QJsonObject o;
        o.insert(QStringLiteral("id"), kMessages - i);
        // The mailbox id and the address both follow i % 3 and must stay in step: i = 4 gives
        // mailbox 2 and user1.
        o.insert(QStringLiteral("mailbox_id"), 1 + i % 3);
        o.insert(QStringLiteral("address"), QStringLiteral("user%1@example.com").arg(i % 3));
        o.insert(QStringLiteral("folder"), kind < 90 ? QStringLiteral("inbox") : kind < 95 ? QStringLiteral("sent")
                                                                                           : QStringLiteral("archive"));
        o.insert(QStringLiteral("sender"), QStringLiteral("Sender %1 <sender%1@mail%2.example>").arg(i % 997).arg(i % 13));
        o.insert(QStringLiteral("recipients"), QStringLiteral("Me <user%1@example.com>").arg(i % 3));
        o.insert(QStringLiteral("cc"), i % 7 == 0 ? QStringLiteral("Team <team@example.com>") : QString());
        o.insert(QStringLiteral("subject"), words(rng, 4 + rng.bounded(5)));
        o.insert(QStringLiteral("preview"), words(rng, 20));
        o.insert(QStringLiteral("body"), words(rng, 40 + rng.bounded(120)));
        o.insert(QStringLiteral("received_at"), start.addSecs(-97LL * i).toString(Qt::ISODateWithMs));
        o.insert(QStringLiteral("is_read"), rng.bounded(10) > 1);
        o.insert(QStringLiteral("flagged"), rng.bounded(20) == 0);
        o.insert(QStringLiteral("has_attachments"), rng.bounded(8) == 0);
        o.insert(QStringLiteral("has_html"), true);
        list.append(Record(o));
    }
    return list;
}


} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MailStore store(std::make_unique<NoVault>());
    store.messages = makeMessages();
    std::printf("%d messages, %.0f characters of body on average\n", kMessages, [&] {
        double total = 0;
        for (const Record &m : std::as_const(store.messages))
            total += m.text(u"body").size();
        return total / kMessages;
    }());

    // --- search -----------------------------------------------------------
    // Warm the haystacks, then take copies for the reference scan.
    store.searchText = QStringLiteral("x");
    store.visible();
    std::vector<QString> haystacks;
    haystacks.reserve(kMessages);
    for (const Record &m : std::as_const(store.messages))
        haystacks.push_back(haystackOf(m).all());
    const QStringList typed = {QStringLiteral("inv"), QStringLiteral("invo"), QStringLiteral("invoi"),
                               QStringLiteral("invoic"), QStringLiteral("invoice")};
    int keystroke = 0;
    // Being volatile, it forces each result to be stored, so the compiler can't drop the work
    // being timed.
    volatile qsizetype sink = 0;
    const double scan = medianMs(
        15, [] {},
        [&] {
            // Normalising the needle is part of the reference time, since the haystacks are
            // already normalised and a real search has to do it too.
            const QString needle = normalizeSearch(typed[keystroke++ % typed.size()]);
            qsizetype hits = 0;
            for (const QString &h : haystacks)
                hits += h.contains(needle);
            sink = hits;
        });
    std::printf("%-58s %8.2f ms\n", "reference: substring scan of 50,000 haystacks", scan);

    const double warm = medianMs(
        15, [&] { store.searchText = typed[keystroke++ % typed.size()]; }, [&] { sink = store.visible().size(); });
    reportRatio("search keystroke, warm (parse, filter, order)", warm, scan, 1.5);

    // Three terms are still held against the single-term scan, so the extra conditions must fit
    // into the same 1.5 budget.
    const double multi = medianMs(
        15, [&] { store.searchText = typed[keystroke++ % typed.size()] + QStringLiteral(" from:sender subject:e"); },
        [&] { sink = store.visible().size(); });
    reportRatio("search keystroke, warm, three terms", multi, scan, 1.5);

    // Right after a sync every record is a new object. The sync's own
    // announcement has listed them (so their view facts exist), but none has
    // been searched yet.
    const double cold = medianMs(
        7,
        [&] {
            for (Record &m : store.messages)
                m = m.copy();
            store.searchText.clear();
            sink = store.visible().size();
            store.searchText = typed[keystroke++ % typed.size()];
        },
        [&] { sink = store.visible().size(); });
    reportRatio("search keystroke, cold haystacks (first after a sync)", cold, scan, 5.0);
    // Unlike the measurement before it, this one doesn't list the new copies first, so the timed
    // call also pays for whatever visible() works out on first sight of a record. It is printed
    // for information, without a target.
    const double colder = medianMs(
        5,
        [&] {
            for (Record &m : store.messages)
                m = m.copy();
            store.searchText = typed[keystroke++ % typed.size()];
        },
        [&] { sink = store.visible().size(); });
    std::printf("%-58s %8.2f ms  %5.2fx  (records never listed before)\n",
                "search keystroke, nothing cached at all", colder, colder / scan);

    // --- announcement -----------------------------------------------------
    store.searchText.clear();
    store.view = QStringLiteral("All inboxes");
    RecordList copied;
    // The previous copy is released in the preparation step, which keeps freeing 50,000 records
    // out of the measured pass. This deep copy is the reference for all the announcement figures
    // below; the handle copy is only printed.
    const double deepCopy = medianMs(
        15, [&] { copied = RecordList(); },
        [&] {
            copied.reserve(store.messages.size());
            for (const Record &m : std::as_const(store.messages))
                copied.append(m.copy());
        });
    const double handleCopy = medianMs(
        15, [&] { copied = RecordList(); },
        [&] {
            copied.reserve(store.messages.size());
            for (const Record &m : std::as_const(store.messages))
                copied.append(m);
        });
    copied = RecordList();
    std::printf("%-58s %8.2f ms\n", "reference: copying the 50,000 records (Record::copy)", deepCopy);
    std::printf("%-58s %8.2f ms\n", "           copying the 50,000 handles", handleCopy);

    MessageListModel model(&store);
    int flip = 0;
    // The index is evaluated before the argument, so flip has already moved on when the value is
    // chosen: flip 0 marks record 0 unread, flip 1 marks record 1 read. Each announcement thus
    // follows an edit to a single record near the top.
    const double announce = medianMs(
        15, [&] { store.messages[flip++ % 100].set(QStringLiteral("is_read"), flip % 2 == 0); },
        [&] { store.announce(); });
    reportRatio("announcement, model only (visible, rows, model update)", announce, deepCopy, 3.0);

    const double arrival = medianMs(
        7,
        [&] {
            // Works on a copy so that setting the id leaves the current top record alone.
            // Generated ids end at 50,000 and flip only grows, so 50,001 + flip is unique: flip 15
            // gives 50,016. The added messages stay in the store for the measurements that follow.
            Record fresh = store.messages.first().copy();
            fresh.set(QStringLiteral("id"), kMessages + 1 + flip++);
            store.messages.prepend(fresh);
        },
        [&] { store.announce(); });
    reportRatio("announcement, one new message on top", arrival, deepCopy, 3.0);

    const double cold2 = medianMs(
        5, [&] {
            for (Record &m : store.messages)
                m = m.copy();
        },
        [&] { store.announce(); });
    std::printf("%-58s %8.2f ms  %5.2fx  (every record read afresh from its JSON)\n",
                "announcement after a sync (every record new)", cold2, cold2 / deepCopy);

    {
        MessageListPane pane(&store);
        pane.resize(380, 900);
        pane.show();
        // Handles the events from the first show now, so that they don't count towards the first
        // measured run.
        QCoreApplication::processEvents();
        // The earlier model is still alive and listening, so this figure covers its update as well
        // as the pane's. The events are processed inside the timed step because Qt puts off layout
        // and painting until the event loop runs.
        const double withView = medianMs(
            9, [&] { store.messages[flip++ % 100].set(QStringLiteral("flagged"), flip % 2 == 0); },
            [&] {
                store.announce();
                QCoreApplication::processEvents(); // layout and paint of the list
            });
        std::printf("%-58s %8.2f ms  %5.2fx  (two models listening, incl. paint)\n",
                    "announcement with the pane on screen", withView, withView / deepCopy);
    }
    Q_UNUSED(sink);
    return 0;
}

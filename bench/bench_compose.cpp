// Compose costs, each as a ratio to a plain reference measured in the same
// run, in paired rounds (reference, then subject), medians compared:
//   contact index from 50,000 messages vs one pass reading each message's
//   sender, recipients and cc texts: target <= 3x;
//   suggestions per keystroke over that index vs a plain prefix scan of the
//   same contacts: target <= 1.5x;
//   HTML export of a 5,000-word formatted document vs
//   QTextDocument::toPlainText: target <= 5x.
// The first round (cold: nothing cached, memory untouched) is printed beside.
#include "compose/composebody.h"
#include "compose/contacts.h"
#include "mailstore.h"
#include "vault.h"

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kMessages = 50'000;

// Stores nothing and finds nothing, which is enough for a store whose messages are set by hand.
class NoVault : public Vault
{
public:
    QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<void> write(QString, QString) override { co_return; }
    QCoro::Task<void> remove(QString) override { co_return; }
};

const char *const kFirst[] = {"Lina", "Jonas", "Priya", "Omar", "Sofia", "Wei", "Amara", "Lukas", "Noor", "Mateo",
                              "Yuki", "Fatima", "Elena", "Kofi", "Ines", "Ravi", "Hana", "Pavel", "Zara", "Tomas"};
const char *const kLast[] = {"Haddad", "Becker", "Raman", "Farouk", "Rossi", "Zhang", "Okafor", "Schmidt", "Aziz",
                             "Garcia", "Tanaka", "Khan", "Petrova", "Mensah", "Silva", "Iyer", "Kim", "Novak"};

// About 6,000 distinct people: names, companies and a few automatic senders.
QString person(QRandomGenerator &rng)
{
    const int id = rng.bounded(6000);
    // Multiples of 50 become automatic senders. Modulo 40 they leave only 0, 10, 20 and 30, so
    // these 120 ids share four addresses that turn up far more often than a person's.
    if (id % 50 == 0)
        return QStringLiteral("Service <no-reply@service%1.example>").arg(id % 40);
    const QString first = QString::fromLatin1(kFirst[id % std::size(kFirst)]);
    const QString last = QString::fromLatin1(kLast[(id / 20) % std::size(kLast)]);
    return QStringLiteral("%1 %2 <%3.%4%5@company%6.example>")
            .arg(first, last, first.toLower(), last.toLower())
            .arg(id)
            .arg(id % 300);
}

RecordList makeMessages()
{
    // A fixed seed, so the people are the same in each run and results can be compared; only the
    // dates move with the clock.
    QRandomGenerator rng(42);
    RecordList list;
    list.reserve(kMessages);
    const QDateTime start = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < kMessages; ++i) {
        // About one message in ten is sent mail with two recipients, the rest are incoming with
        // one. Both kinds of field thus hold addresses the index has to parse, including lists.
        const bool sent = rng.bounded(10) == 0;
        QJsonObject o;
        o.insert(QStringLiteral("id"), kMessages - i);
        o.insert(QStringLiteral("folder"), sent ? QStringLiteral("sent") : QStringLiteral("inbox"));
        o.insert(QStringLiteral("sender"), sent ? QStringLiteral("Me <me@pellmora.test>") : person(rng));
        o.insert(QStringLiteral("recipients"),
                 sent ? person(rng) + QStringLiteral(", ") + person(rng) : QStringLiteral("Me <me@pellmora.test>"));
        o.insert(QStringLiteral("cc"), i % 7 == 0 ? person(rng) : QString());
        o.insert(QStringLiteral("received_at"), start.addSecs(-317LL * i).toString(Qt::ISODateWithMs));
        list.append(Record(o));
    }
    return list;
}

// Times in ms, where the same position in both vectors is the same round and position 0 is the
// cold one.
struct Pair
{
    std::vector<double> reference;
    std::vector<double> subject;
};

double timed(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

// Sorts its own copy. With an even count this is the upper of the two middle values: eight warm
// rounds give the fifth smallest. The vector must not be empty.
double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Rounds of reference then subject; the first round is the cold one.
Pair paired(int rounds, const std::function<void()> &reference, const std::function<void()> &subject)
{
    // Taking turns lets a slow phase of the machine hit both sides, which keeps the ratio steadier
    // than two separate blocks would.
    Pair p;
    for (int i = 0; i < rounds; ++i) {
        p.reference.push_back(timed(reference));
        p.subject.push_back(timed(subject));
    }
    return p;
}

void report(const char *what, const char *referenceName, const Pair &p, double target)
{
    // The cold round is left out of the medians, so a pair needs at least two rounds; nine leave
    // eight.
    const std::vector<double> warmRef(p.reference.begin() + 1, p.reference.end());
    const std::vector<double> warm(p.subject.begin() + 1, p.subject.end());
    const double ref = medianOf(warmRef), ms = medianOf(warm);
    std::printf("%-44s %8.3f ms   reference (%s) %8.3f ms   %5.2fx (target <= %.1fx) %s\n", what, ms,
                referenceName, ref, ms / ref, target, ms / ref <= target ? "ok" : "OVER");
    std::printf("%-44s %8.3f ms   reference cold %8.3f ms   %5.2fx\n", "  first round (cold)", p.subject[0],
                p.reference[0], p.subject[0] / p.reference[0]);
}

void formattedDocument(QTextDocument &document, int words)
{
    QRandomGenerator rng(7);
    QTextCursor cursor(&document);
    static const char *const vocabulary[] = {"meeting", "project", "update", "budget", "review", "travel", "invoice",
                                             "schedule", "design", "feedback", "<draft>", "a&b", "quarter", "plans"};
    for (int w = 0; w < words; ++w) {
        // A new block every 60 words, never before the first: 5,000 words give 83 breaks and so 84
        // blocks.
        if (w && w % 60 == 0) {
            cursor.insertBlock();
            // Every fifth break starts a list, bulleted and numbered in turn: word 300 leaves 60
            // modulo 120 and gets bullets, word 600 leaves 0 and gets numbers.
            if ((w / 60) % 5 == 0)
                cursor.createList(w % 120 ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal);
        }
        QTextCharFormat format;
        // Values 0 to 4 give bold, italic, underline, strike-out and a link, each for about one
        // word in twelve. The other seven leave the word plain.
        const int kind = rng.bounded(12);
        format.setFontWeight(kind == 0 ? QFont::Bold : QFont::Normal);
        format.setFontItalic(kind == 1);
        format.setFontUnderline(kind == 2);
        format.setFontStrikeOut(kind == 3);
        if (kind == 4) {
            format.setAnchor(true);
            format.setAnchorHref(QStringLiteral("https://example.com/doc?id=%1&x=1").arg(w));
        }
        cursor.insertText(QString::fromLatin1(vocabulary[rng.bounded(int(std::size(vocabulary)))]), format);
        // The plain space keeps two neighbouring words of the same format from merging into one
        // run, so the export has to open and close the format for each.
        cursor.insertText(QStringLiteral(" "), QTextCharFormat());
    }
}

long maxResidentKb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    MailStore store(std::make_unique<NoVault>());
    store.mailboxes = {Record(QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("address"), QStringLiteral("me@pellmora.test")}})};
    store.messages = makeMessages();
    // Results are written here so that the compiler cannot drop work whose outcome nobody uses.
    volatile qsizetype sink = 0;

    // --- contact index --------------------------------------------------
    QList<Contact> ranked;
    const Pair index = paired(
            9,
            [&] {
                qsizetype total = 0;
                for (const Record &m : std::as_const(store.messages))
                    total += m.text(u"sender").size() + m.text(u"recipients").size() + m.text(u"cc").size();
                sink = total;
            },
            [&] {
                // Builds the index anew in each round instead of asking for the store's cached
                // one. The last round's list stays in `ranked` and is the input of the suggestions
                // below.
                ranked = Contacts::buildContacts(store);
                sink = ranked.size();
            });
    std::printf("%d messages, %lld contacts\n", kMessages, qlonglong(ranked.size()));
    report("contact index", "reading the texts", index, 3.0);

    // --- suggestions per keystroke -----------------------------------------
    const QStringList typed = {QStringLiteral("pr"),   QStringLiteral("pri"),    QStringLiteral("priy"),
                               QStringLiteral("priya"), QStringLiteral("priya."), QStringLiteral("priya.k"),
                               QStringLiteral("com"),  QStringLiteral("company2"), QStringLiteral("qx")};
    // Each round types every query twenty times; both sides return the contacts they took.
    const Pair suggest = paired(
            41,
            [&] {
                for (int r = 0; r < 20; ++r)
                    for (const QString &query : typed) {
                        const QString q = query.toLower();
                        QList<Contact> taken;
                        for (const Contact &c : std::as_const(ranked))
                            if (c.address.startsWith(q)) {
                                taken.append(c);
                                // The scan stops at six matches, so common prefixes end early,
                                // while a query such as "qx" that starts no address walks the
                                // whole list.
                                if (taken.size() >= 6)
                                    break;
                            }
                        sink = taken.size();
                    }
            },
            [&] {
                for (int r = 0; r < 20; ++r)
                    for (const QString &query : typed)
                        sink = Contacts::suggestFrom(ranked, query).size();
            });
    report("suggestions, 180 keystrokes", "prefix scan", suggest, 1.5);
    int key = 0;
    // Each round asks for one query only, cycling through the nine. The reference is the fetch of
    // the index alone, so the difference between the two medians is the matching. The medians
    // printed here include the first round, unlike those of report().
    const Pair cached = paired(
            50, [&] { sink = Contacts::contacts(store).size(); },
            [&] { sink = Contacts::suggestContacts(store, typed[key++ % typed.size()]).size(); });
    std::printf("%-44s %8.3f ms (cached index fetch alone %.3f ms)\n", "  through the store's cached index",
                medianOf(cached.subject), medianOf(cached.reference));

    // --- HTML export ---------------------------------------------------------
    QTextDocument document;
    formattedDocument(document, 5000);
    // Both sides walk the same unchanged document, so the ratio shows what formatting and escaping
    // add to plain text.
    const Pair exportHtml = paired(
            21, [&] { sink = document.toPlainText().size(); }, [&] { sink = htmlBody(document).size(); });
    std::printf("document of 5,000 words, %d characters, %d blocks\n", document.characterCount(), document.blockCount());
    report("HTML export", "toPlainText", exportHtml, 5.0);

    std::printf("max resident memory %ld KB\n", maxResidentKb());
    return 0;
}

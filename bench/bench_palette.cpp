// The command palette over 10,000 entries: 100 accounts with 99 provider
// folders each, besides the commands, views and contacts. A keystroke is
// the field's edit, the fuzzy filter and sort, the list's reset and the
// repaint of its visible rows, all on the interface thread.
//
// Figures: each keystroke's interface-thread CPU time as a ratio to one frame
// (16.7 ms; target <= 1x), and to a reference measured in the same run: one
// case-insensitive substring pass over the same 10,000 texts, the least any
// filter of them costs. The first keystroke of a fresh process (cold) is
// printed beside the fastest of repeated rounds (warm), and the resident
// memory before and after opening. Run with QT_QPA_PLATFORM=offscreen.
#include "benchdata.h"

#include "home/commandpalette.h"
#include "home/home.h"
#include "mailstore.h"
#include "processsetup.h"
#include "theme.h"
#include "vault.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>

#include <time.h>

#include <cstdio>

namespace {

constexpr int kAccounts = 100;
constexpr int kFoldersEach = 99;
constexpr double kFrameMs = 1000.0 / 60.0;

class BenchVault : public Vault
{
public:
    QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<void> write(QString, QString) override { co_return; }
    QCoro::Task<void> remove(QString) override { co_return; }
};

// Provider folder names of the kinds users keep, numbered apart.
QString folderName(int f)
{
    const int year = 2000 + f % 27;
    switch (f % 12) {
    case 0: return QStringLiteral("Archive/%1").arg(year);
    case 1: return QStringLiteral("Clients & Partners/Client %1").arg(f);
    case 2: return QStringLiteral("Travel/Tokyo %1").arg(year);
    case 3: return QStringLiteral("Receipts/%1").arg(year);
    case 4: return QStringLiteral("Newsletters/Tech %1").arg(f);
    case 5: return QStringLiteral("Projects/Pellmora/Design %1").arg(f);
    case 6: return QStringLiteral("Family/Photos %1").arg(year);
    case 7: return QStringLiteral("Invoices/Q%1 %2").arg(1 + f % 4).arg(year);
    case 8: return QStringLiteral("Входящие/%1").arg(f);
    case 9: return QStringLiteral("Work/Hiring/Round %1").arg(1 + f % 4);
    case 10: return QStringLiteral("Notifications/GitHub %1").arg(f);
    default: return QStringLiteral("Taxes/%1").arg(year);
    }
}

void fill(MailStore &store)
{
    for (int a = 0; a < kAccounts; ++a) {
        const qint64 id = a + 1;
        store.mailboxes.append(Record(QJsonObject{
                {QStringLiteral("id"), id},
                {QStringLiteral("address"), QStringLiteral("maya.%1@company%1.example").arg(a)},
                {QStringLiteral("label"), QStringLiteral("Company %1").arg(a)},
                {QStringLiteral("provider"), a % 3 == 0 ? QStringLiteral("google") : QStringLiteral("imap")}}));
        RecordList folders;
        for (int f = 0; f < kFoldersEach; ++f) {
            folders.append(Record(QJsonObject{{QStringLiteral("id"), QStringLiteral("f%1").arg(f)},
                                              {QStringLiteral("name"), folderName(f)}}));
        }
        store.folderLists.insert(id, folders);
    }
    store.messages = benchMessages(2000);
}

// One keystroke: the edit, the filter, and the visible rows painted.
double keystroke(CommandPalette *palette, Qt::Key key)
{
    const double start = threadCpuMs();
    QTest::keyClick(palette->field(), key);
    palette->list()->viewport()->repaint();
    return threadCpuMs() - start;
}

} // namespace

int main(int argc, char **argv)
{
    prepareProcess();
    QApplication app(argc, argv);
    pellmoraTheme(false);
    QTemporaryDir folder;
    StoreOptions options;
    options.dataDirectory = folder.path();
    MailStore store(std::make_unique<BenchVault>(), options);
    store.cacheEnabled = false;
    store.server = QStringLiteral("http://127.0.0.1:1");
    fill(store);

    MailHome home(&store);
    home.resize(1400, 860);
    home.show();
    QTest::qWaitForWindowExposed(&home);
    CommandPalette *palette = home.palette();

    const long before = long(residentMb());
    double open = threadCpuMs();
    home.openPalette();
    palette->list()->viewport()->repaint();
    open = threadCpuMs() - open;
    const int entries = palette->model()->rowCount();
    const long after = long(residentMb());

    // The texts the reference pass goes over: the same labels and details.
    QStringList texts;
    for (int row = 0; row < entries; ++row) {
        const PaletteEntry &entry = palette->model()->entryAt(row);
        texts.append(entry.label + QStringLiteral("  ") + entry.detail);
    }

    // "tokyo" typed, then taken back to nothing and typed again: the first
    // letter and each backspace search every entry, the others narrow.
    const QString word = QStringLiteral("tokyo");
    const auto keyOf = [](QChar c) { return Qt::Key(Qt::Key_A + (c.unicode() - u'a')); };
    const double cold = keystroke(palette, keyOf(word[0]));
    const int coldMatches = palette->model()->rowCount();
    for (qsizetype i = 1; i < word.size(); ++i)
        keystroke(palette, keyOf(word[i]));
    const int matches = palette->model()->rowCount();

    Timings first, narrowing, widening;
    for (int round = 0; round < 12; ++round) {
        for (qsizetype i = word.size(); i > 0; --i)
            widening.ms.push_back(keystroke(palette, Qt::Key_Backspace));
        first.ms.push_back(keystroke(palette, keyOf(word[0])));
        for (qsizetype i = 1; i < word.size(); ++i)
            narrowing.ms.push_back(keystroke(palette, keyOf(word[i])));
    }

    Timings reference;
    int referenceHits = 0;
    for (int round = 0; round < 12; ++round) {
        const double start = threadCpuMs();
        int hits = 0;
        for (const QString &text : std::as_const(texts))
            hits += text.contains(QStringLiteral("t"), Qt::CaseInsensitive) ? 1 : 0;
        reference.ms.push_back(threadCpuMs() - start);
        referenceHits = hits;
    }
    const double worst = std::max({first.fastest(), widening.fastest(), narrowing.fastest()});

    std::printf("bench_palette: %d entries (%d accounts x %d folders, commands, views, contacts); "
                "\"%s\" leaves %d, \"t\" %d\n",
                entries, kAccounts, kFoldersEach, qPrintable(word), matches, coldMatches);
    std::printf("  opening the palette: %.2f ms CPU (%.2fx a frame)\n", open, open / kFrameMs);
    std::printf("  reference, one substring pass over the texts: %.3f ms fastest, %.3f ms median (%d hits)\n",
                reference.fastest(), reference.median(), referenceHits);
    std::printf("  first letter, cold (fresh process): %.3f ms CPU\n", cold);
    std::printf("  first letter, warm:        %.3f ms fastest, %.3f ms median, %.2fx the reference\n",
                first.fastest(), first.median(), first.fastest() / reference.fastest());
    std::printf("  next letters (narrowing):  %.3f ms fastest, %.3f ms median, %.2fx the reference\n",
                narrowing.fastest(), narrowing.median(), narrowing.fastest() / reference.fastest());
    std::printf("  backspace (widening):      %.3f ms fastest, %.3f ms median, %.2fx the reference\n",
                widening.fastest(), widening.median(), widening.fastest() / reference.fastest());
    reportRatio("slowest kind of keystroke vs one frame (warm)", worst, kFrameMs, 1.0);
    reportRatio("first keystroke vs one frame (cold)", cold, kFrameMs, 1.0);
    std::printf("  resident memory: %ld MB before opening, %ld MB open\n", before, after);
    return worst <= kFrameMs ? 0 : 1;
}

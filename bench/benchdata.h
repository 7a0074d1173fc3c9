#pragma once

#include "records.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <QDir>
#include <QFile>
#include <QJsonObject>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

// Message records shaped like the service's list records. The default body is
// as short as the service's generated load-test mail; real mail has longer ones.
inline RecordList benchMessages(int count, int bodyLength = 0)
{
    static const char16_t *const senders[] = {u"Lina Haddad <lina.haddad@northwind.example>",
                                              u"Jonas Becker <jonas.becker@kaufhaus-mueller.example>",
                                              u"Priya Raman <priya@lumenlabs.example>",
                                              u"GitHub <notifications@github.example>"};
    // Message i is stamped i seconds after this, so the highest id gets the current time. The loop
    // counts down, which puts the newest message first.
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-count);
    RecordList list;
    list.reserve(count);
    for (int i = count; i > 0; --i) {
        QJsonObject m;
        QString body = QStringLiteral("Generated message %1 for load testing. Nothing to see here, just a realistic amount of text.").arg(i);
        // Whole sentences are added until the length is reached, so a body can overshoot
        // bodyLength by up to one sentence. Each carries the body's size so far, which keeps the
        // sentences distinct.
        while (body.size() < bodyLength)
            body += QStringLiteral(" Paragraph %1 of the message goes on about the plans for the quarter.").arg(body.size());
        m.insert(QStringLiteral("id"), i);
        m.insert(QStringLiteral("mailbox_id"), 1 + i % 3);
        m.insert(QStringLiteral("address"), QStringLiteral("me@pellmora.test"));
        m.insert(QStringLiteral("folder"), QStringLiteral("inbox"));
        m.insert(QStringLiteral("sender"), QString::fromUtf16(senders[i % 4]));
        m.insert(QStringLiteral("recipients"), QStringLiteral("me@pellmora.test"));
        m.insert(QStringLiteral("cc"), QString());
        m.insert(QStringLiteral("subject"), QStringLiteral("Weekly status update #%1").arg(i));
        m.insert(QStringLiteral("preview"), body.left(bodyLength ? 160 : 80));
        m.insert(QStringLiteral("body"), body);
        m.insert(QStringLiteral("has_html"), i % 7 == 0);
        m.insert(QStringLiteral("has_attachments"), i % 11 == 0);
        m.insert(QStringLiteral("is_read"), i % 5 != 0);
        m.insert(QStringLiteral("flagged"), false);
        m.insert(QStringLiteral("received_at"), start.addSecs(i).toString(Qt::ISODate));
        m.insert(QStringLiteral("snoozed_until"), QJsonValue(QJsonValue::Null));
        m.insert(QStringLiteral("thread"), QString());
        list.append(Record(m));
    }
    return list;
}

// Other work on a shared machine only ever adds time: the fastest round is the
// steadiest figure; the median is printed beside it.
struct Timings
{
    // Both methods below read an element without checking, so at least one round must be stored
    // first.
    std::vector<double> ms;
    double fastest() const { return *std::min_element(ms.begin(), ms.end()); }
    double median() const
    {
        // Sorting a copy leaves the rounds in recorded order. An even count takes the upper middle
        // value: 1, 2, 3, 4 gives 3.
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

// CPU time used so far by this process, all threads, in milliseconds. On a
// machine shared with other work this is steadier than the wall clock.
inline double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // User and system time are added: 2 s plus 500,000 µs comes to 2000 + 500 = 2500 ms.
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// CPU time used so far by the calling thread, in milliseconds.
inline double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// CPU time of another process (the local service), in milliseconds.
inline double processCpuMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The program name sits in parentheses and may itself hold spaces or a ')', so splitting
    // starts two characters after the last one. Index 0 is then the process state; 11 and 12 are
    // user and system time in clock ticks.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // At 100 ticks per second, 250 ticks become 2500 ms. A missing field reads as empty and counts
    // as 0.
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) * 1e3 / double(sysconf(_SC_CLK_TCK));
}

// The process whose command line names the folder (the service started for a benchmark).
inline qint64 processUsing(const QString &folder)
{
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        // Names such as "self" fail the number conversion and are skipped. The caller's own pid is
        // left out because its arguments may name the folder too. The folder may match anywhere in
        // the command line, and the first hit wins.
        if (ok && pid != getpid() && cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(folder.toUtf8()))
            return pid;
    }
    return 0;
}

// Median time in ms of `runs` runs; `prepare` runs untimed before each.
inline double medianMs(int runs, const std::function<void()> &prepare, const std::function<void()> &work)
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
    // Needs at least one run, as nothing checks the index; 5 runs give the third fastest.
    return times[times.size() / 2];
}

// This process's resident memory now, from /proc.
inline double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

inline void reportRatio(const char *what, double ms, double reference, double target)
{
    // The reference must not be zero. The verdict uses the unrounded ratio, so 2.004 against a
    // target of 2.0 prints as 2.00x and still OVER.
    const double ratio = ms / reference;
    std::printf("%-58s %8.3f ms  %5.2fx  (target <= %.1fx) %s\n", what, ms, ratio, target,
                ratio <= target ? "ok" : "OVER");
}

// A newsletter of nested fixed-width tables with inline styles and pictures
// (inline, so nothing reaches the network), about `size` characters.
inline QString newsletter(int issue, int size = 50'000)
{
    static const QString pixel = QStringLiteral(
        "data:image/gif;base64,R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==");
    QString html = QStringLiteral(
        "<style>.btn{display:inline-block;padding:10px 18px;border-radius:4px;background:#0b6e75;color:#fff}"
        ".muted{color:#7a8a93;font-size:12px}</style>"
        "<table width=\"100%\" cellpadding=\"0\" cellspacing=\"0\" style=\"background:#f2f4f5\"><tr><td align=\"center\">"
        "<table width=\"600\" cellpadding=\"0\" cellspacing=\"0\" style=\"background:#ffffff;border:1px solid #e1e6e8\">"
        "<tr><td id=\"header\" style=\"padding:24px;font:bold 22px Arial,sans-serif\">"
        "<img src=\"%1\" width=\"120\" height=\"40\" alt=\"Northwind\"> Weekly picks, issue %2</td></tr>")
                       .arg(pixel)
                       .arg(issue);
    // Length is checked before each item, so the result can exceed size by part of an item plus
    // the footer.
    for (int item = 0; html.size() < size; ++item) {
        // Each arg() fills the lowest-numbered marker left, wherever it occurs, so the calls must
        // keep this order. Prices run from 10.99 for item 0 to 99.99 for item 89, then start over.
        html += QStringLiteral(
                    "<tr><td style=\"padding:16px 24px;border-top:1px solid #eef1f2\">"
                    "<table width=\"100%\" cellpadding=\"0\" cellspacing=\"0\"><tr>"
                    "<td width=\"160\" valign=\"top\"><a href=\"https://shop.example/item/%1?utm_source=news&amp;utm_medium=email\">"
                    "<img src=\"%2\" width=\"150\" height=\"100\" alt=\"Item %1\" style=\"display:block;border:0\"></a></td>"
                    "<td valign=\"top\" style=\"padding-left:16px;font:14px/1.5 Arial,sans-serif;color:#1c2b33\">"
                    "<h3 style=\"margin:0 0 6px;font-size:16px\">Item %1: the thing you did not know you needed</h3>"
                    "<p style=\"margin:0 0 10px\">Hand-picked for issue %3. Sturdy, light and made to last, now with a "
                    "price that makes the decision easy. Free returns within thirty days.</p>"
                    "<a class=\"btn\" href=\"https://shop.example/cart/add/%1\">Add to cart</a> "
                    "<span class=\"muted\">&euro;%4.99</span></td></tr></table></td></tr>")
                    .arg(item)
                    .arg(pixel)
                    .arg(issue)
                    .arg(10 + item % 90);
    }
    return html + QStringLiteral("<tr><td class=\"muted\" style=\"padding:24px\">You receive this because you subscribed. "
                                 "<a href=\"https://shop.example/unsubscribe\">Unsubscribe</a></td></tr></table></td></tr></table>");
}


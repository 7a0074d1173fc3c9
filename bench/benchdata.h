#pragma once

#include "records.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonObject>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

// Message records shaped like the service's list records. The default body is
// as short as the service's generated load-test mail; real mail has longer ones.
inline RecordList benchMessages(int count, int bodyLength = 0)
{
    static const char16_t *const senders[] = {u"Lina Haddad <lina.haddad@northwind.example>",
                                              u"Jonas Becker <jonas.becker@kaufhaus-mueller.example>",
                                              u"Priya Raman <priya@lumenlabs.example>",
                                              u"GitHub <notifications@github.example>"};
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-count);
    RecordList list;
    list.reserve(count);
    for (int i = count; i > 0; --i) {
        QJsonObject m;
        QString body = QStringLiteral("Generated message %1 for load testing. Nothing to see here, just a realistic amount of text.").arg(i);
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
    std::vector<double> ms;
    double fastest() const { return *std::min_element(ms.begin(), ms.end()); }
    double median() const
    {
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
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// CPU time of another process (the local service), in milliseconds.
inline double processCpuMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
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
        if (ok && pid != getpid() && cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(folder.toUtf8()))
            return pid;
    }
    return 0;
}

// A full sync of 50,000 messages from a local pellmora-service against a
// reference that fetches the same pages one after another with a bare
// QNetworkAccessManager and only reads the bytes. Target: at most 1.3 times.
#include "benchdata.h"
#include "mailstore.h"
#include "serviceprocess.h"

#include "../tests/store/memoryvault.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTask>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kMessages = 50000;
constexpr int kRounds = 9;
// Path segments that referenceSync puts into /api/native/%1/, one list after the other.
const char *const kLists[] = {"messages", "drafts"};

// The URL and token are taken by value so that the coroutine frame owns them while it waits. The
// network manager is only pointed to and must outlive the call.
QCoro::Task<QByteArray> fetch(QNetworkAccessManager *network, QUrl url, QString token)
{
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    QNetworkReply *reply = co_await network->get(request);
    const QByteArray bytes = reply->readAll();
    // Deletion is deferred because the coroutine may be resumed from within one of the reply's own
    // signals.
    reply->deleteLater();
    co_return bytes;
}

// The cursor of the next page, found in the bytes without parsing the page.
QByteArray nextBefore(const QByteArray &page)
{
    // From "next_before":"abc" this returns abc. A null or absent cursor does not match the
    // marker, which includes the opening quote, and gives an empty result. The match needs JSON
    // without a space after the colon.
    const QByteArray marker = "\"next_before\":\"";
    const qsizetype at = page.indexOf(marker);
    if (at < 0)
        return {};
    const qsizetype start = at + marker.size();
    return page.mid(start, page.indexOf('"', start) - start);
}

// Adds up the body sizes of the bootstrap and of every page of both lists. Requests cannot
// overlap, since each page's cursor comes from the page before it.
QCoro::Task<qint64> referenceSync(QNetworkAccessManager *network, QString origin, QString token)
{
    qint64 bytes = (co_await fetch(network, QUrl(origin + QStringLiteral("/api/native/bootstrap/")), token)).size();
    for (const char *kind : kLists) {
        // An empty cursor means both "first page" and "no more pages", so the loop tests it at the
        // end and asks for each list at least once.
        QByteArray cursor;
        do {
            QUrl url(origin + QStringLiteral("/api/native/%1/").arg(QLatin1StringView(kind)));
            // Cursor characters with a meaning in a query must be escaped: a+b= is sent as
            // a%2Bb%3D.
            if (!cursor.isEmpty())
                url.setQuery(QStringLiteral("before=") + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(cursor))));
            const QByteArray page = co_await fetch(network, url, token);
            bytes += page.size();
            cursor = nextBefore(page);
        } while (!cursor.isEmpty());
    }
    co_return bytes;
}

QCoro::Task<int> run()
{
    ServiceProcess service;
    if (!service.start()) {
        std::printf("full sync: the service did not start: %s\n", qPrintable(service.errorString()));
        co_return 1;
    }
    const QString email = QStringLiteral("bench@pellmora.test");
    service.createAccount(email, QStringLiteral("bench password"));
    QJsonObject bulk;
    bulk.insert(QStringLiteral("to"), email);
    bulk.insert(QStringLiteral("count"), kMessages);
    service.control(QStringLiteral("/control/bulk/"), bulk);
    const QString token = service.login(email, QStringLiteral("bench password"));

    QNetworkAccessManager network;
    Timings store;
    Timings reference;
    Timings storeCpu;
    Timings referenceCpu;
    // The service's own speed drifts between rounds; each round's store run
    // is compared with the reference run just before it.
    Timings paired;
    Timings pairedCpu;
    const qint64 servicePid = processUsing(service.dataDir());
    // Adds the CPU time of client and service, so work moved from one to the other still counts.
    auto bothCpu = [servicePid]() { return processCpuMs() + processCpuMs(servicePid); };
    qint64 bytes = 0;
    co_await referenceSync(&network, service.origin(), token); // warms the service's database
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        double cpu = bothCpu();
        bytes = co_await referenceSync(&network, service.origin(), token);
        reference.ms.push_back(timer.nsecsElapsed() / 1e6);
        referenceCpu.ms.push_back(bothCpu() - cpu);

        // A new directory, vault and store each round make every sync start from nothing instead
        // of the previous round's cache.
        QTemporaryDir dir;
        StoreOptions options;
        options.origins.development = service.origin();
        options.dataDirectory = dir.path();
        MailStore device(std::make_unique<MemoryVault>(), options);
        device.server = service.origin();
        device.token = token;
        // Restarted after the store is set up, so only the sync itself is timed.
        timer.restart();
        cpu = bothCpu();
        co_await device.sync();
        store.ms.push_back(timer.nsecsElapsed() / 1e6);
        storeCpu.ms.push_back(bothCpu() - cpu);
        // Divides by the reference run of the same round: 650 ms after a reference of 500 ms gives
        // 1.30.
        paired.ms.push_back(store.ms.back() / reference.ms.back());
        pairedCpu.ms.push_back(storeCpu.ms.back() / referenceCpu.ms.back());
        // An incomplete sync would look fast, so a missing message or a non-empty status ends the
        // benchmark without a figure.
        if (device.messages.size() != kMessages || !device.status.isEmpty()) {
            std::printf("full sync: FAILED (%lld messages, status \"%s\")\n", qlonglong(device.messages.size()),
                        qPrintable(device.status));
            co_return 1;
        }
    }
    std::printf("full sync of %d messages (%.1f MB of answers): store %.0f ms, reference %.0f ms, ratio %.2f "
                "(medians %.0f / %.0f ms, ratio %.2f; median of paired rounds %.2f; CPU time of client and service %.0f / %.0f ms, ratio %.2f; "
                "target <= 1.3 for both)\n",
                kMessages, double(bytes) / 1e6, store.fastest(), reference.fastest(),
                store.fastest() / reference.fastest(), store.median(), reference.median(),
                store.median() / reference.median(), paired.median(), storeCpu.median(), referenceCpu.median(),
                storeCpu.median() / referenceCpu.median());
    // Both paired medians must meet the target: wall 1.25 with CPU 1.35 prints OVER. The exit code
    // is still 0, as 1 is kept for runs that could not be measured.
    std::printf("full sync, median of paired rounds: wall %.2f, CPU %.2f (target <= 1.3) %s\n", paired.median(),
                pairedCpu.median(), paired.median() <= 1.3 && pairedCpu.median() <= 1.3 ? "ok" : "OVER");
    co_return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Queued so that run() begins inside the event loop; QCoreApplication::exit has no effect
    // before exec has started.
    QTimer::singleShot(0, &app, []() {
        auto task = []() -> QCoro::Task<void> { QCoreApplication::exit(co_await run()); }();
        Q_UNUSED(task);
    });
    return app.exec();
}

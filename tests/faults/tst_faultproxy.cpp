// The fault proxy itself: its schedule comes from the seed alone, and each
// fault does to a request what it says, seen from a client and from the
// stand-in service's own records.
#include "faultproxy.h"
#include "serviceprocess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QSignalSpy>
#include <QUuid>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestFaultProxy : public QObject
{
    Q_OBJECT

    ServiceProcess service{{u"--wait-seconds"_s, u"2"_s}};
    QString token;

    // A request through the proxy on a connection of its own, written by
    // hand: QNetworkAccessManager silently sends a request again when its
    // connection closes before any answer, which would shift the schedule.
    struct Outcome
    {
        int status = 0;      // 0: no whole answer
        bool whole = false;
        QByteArray body;
    };
    Outcome through(FaultProxy &proxy, const QByteArray &method, const QString &path, const QJsonObject &body = {},
                    int timeoutMs = 4000)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, proxy.port());
        if (!socket.waitForConnected(3000))
            return {};
        const QByteArray payload = method == "GET" ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
        socket.write(method + ' ' + path.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer "
                     + token.toUtf8() + "\r\nContent-Type: application/json\r\nContent-Length: "
                     + QByteArray::number(payload.size()) + "\r\nConnection: close\r\n\r\n" + payload);
        // The proxy runs on this thread: wait with the event loop running.
        QByteArray answer;
        (void)QTest::qWaitFor(
                [&] {
                    answer += socket.readAll();
                    return socket.state() != QAbstractSocket::ConnectedState;
                },
                timeoutMs);
        answer += socket.readAll();
        Outcome out;
        const qsizetype headEnd = answer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return out;
        out.body = answer.mid(headEnd + 4);
        const QByteArray head = answer.left(headEnd).toLower();
        const qsizetype at = head.indexOf("content-length:");
        const qint64 length = at < 0 ? -1 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
        out.whole = length == out.body.size();
        if (out.whole)
            out.status = answer.mid(9, 3).toInt();
        return out;
    }

    bool onService(const QString &draftId)
    {
        const QJsonObject answer = service.call("GET", u"/api/native/drafts/"_s, token);
        for (const QJsonValue &draft : answer.value(u"body"_s).toObject().value(u"drafts"_s).toArray())
            if (draft.toObject().value(u"id"_s).toString() == draftId)
                return true;
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(service.start(), qPrintable(service.errorString()));
        QVERIFY(service.createAccount(u"proxy@pellmora.test"_s, u"pw"_s) > 0);
        token = service.login(u"proxy@pellmora.test"_s, u"pw"_s);
        QVERIFY(!token.isEmpty());
    }

    void scheduleComesFromTheSeedAlone()
    {
        FaultProxy a(42), b(42), c(43);
        a.setFaultRate(0.5);
        b.setFaultRate(0.5);
        c.setFaultRate(0.5);
        QList<int> seenA, seenB, seenC;
        QSet<int> kinds;
        for (const QString kind : {u"/api/native/drafts/"_s, u"/api/native/wait/"_s, u"/api/native/messages/#/action/"_s})
            for (quint64 k = 0; k < 2000; ++k) {
                seenA.append(a.faultFor(kind, k));
                seenB.append(b.faultFor(kind, k));
                seenC.append(c.faultFor(kind, k));
                kinds.insert(a.faultFor(kind, k));
            }
        QCOMPARE(seenA, seenB);
        QVERIFY(seenA != seenC);
        // Every fault comes up; none has the long polls' reordering but long polls.
        QCOMPARE(kinds.size(), int(FaultProxy::FaultKinds));
        for (quint64 k = 0; k < 2000; ++k)
            QVERIFY(a.faultFor(u"/api/native/drafts/"_s, k) != FaultProxy::ReorderWait);
        // About the rate asked for meets a fault.
        const auto faulted = std::count_if(seenA.begin(), seenA.begin() + 2000, [](int f) { return f != 0; });
        QVERIFY2(faulted > 900 && faulted < 1100, qPrintable(QString::number(faulted)));
        a.setFaultRate(0);
        QCOMPARE(a.faultFor(u"/api/native/drafts/"_s, 7), FaultProxy::None);
        QCOMPARE(FaultProxy::kindOf("/api/native/messages/123/action/?x=1"), u"/api/native/messages/#/action/"_s);
    }

    // Each fault seen by the client and by the service: was the work done?
    void eachFaultDoesWhatItSays()
    {
        // A seed whose schedule meets every fault but the long polls' soon.
        const QString kind = u"/api/native/drafts/"_s;
        constexpr int kFaults = FaultProxy::FaultKinds - 2;
        quint64 seed = 1;
        for (;; ++seed) {
            FaultProxy probe(seed);
            probe.setFaultRate(1.0);
            QSet<int> seen;
            for (quint64 k = 0; k < 30; ++k)
                seen.insert(probe.faultFor(kind, k));
            if (seen.size() == kFaults)
                break;
        }
        FaultProxy proxy(seed);
        proxy.setFaultRate(1.0);
        proxy.setUpstream(QUrl(service.origin()).port());
        QVERIFY(proxy.listen());
        QSet<int> met;
        for (quint64 k = 0; met.size() < kFaults; ++k) {
            const FaultProxy::Fault fault = proxy.faultFor(kind, k);
            met.insert(fault);
            const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            const Outcome out = through(proxy, "POST", kind, {{u"id"_s, id}, {u"version"_s, 0}, {u"body"_s, u"x"_s}},
                                        fault == FaultProxy::StallRequest || fault == FaultProxy::StallAnswer ? 1500 : 8000);
            const bool done = onService(id);
            const QString what = FaultProxy::faultName(fault) + u" status "_s + QString::number(out.status);
            switch (fault) {
            case FaultProxy::None:
            case FaultProxy::Delay:
                QVERIFY2(out.status == 200 && done, qPrintable(what));
                break;
            case FaultProxy::StallRequest:
            case FaultProxy::ResetBefore:
                QVERIFY2(out.status == 0 && !done, qPrintable(what));
                break;
            case FaultProxy::StallAnswer:
            case FaultProxy::ResetAfter:
                QVERIFY2(out.status == 0 && done, qPrintable(what));
                break;
            case FaultProxy::CutAnswer:
                // Cut in the head or in the body: never a whole answer.
                QVERIFY2(!out.whole && done, qPrintable(what));
                break;
            case FaultProxy::Status500:
            case FaultProxy::Status502:
            case FaultProxy::Status503:
            case FaultProxy::Status401: {
                const int expected[] = {500, 502, 503, 401};
                QVERIFY2(out.status == expected[fault - FaultProxy::Status500] && !done, qPrintable(what));
                break;
            }
            case FaultProxy::LostAnswer:
                QVERIFY2(out.status == 502 && done, qPrintable(what));
                break;
            default:
                QFAIL(qPrintable(what));
            }
        }
        QCOMPARE(proxy.counts()[FaultProxy::ReorderWait], 0);
        QVERIFY(proxy.countsText().contains(u"cut-answer"_s));
    }

    // A long-poll answer that meets the reordering arrives after answers to
    // requests made after it.
    void longPollAnswersComeLate()
    {
        FaultProxy proxy(11);
        proxy.setFaultRate(1.0);
        proxy.setUpstream(QUrl(service.origin()).port());
        QVERIFY(proxy.listen());
        const QString waitKind = u"/api/native/wait/"_s;
        quint64 k = 0;
        // The earlier long polls of the schedule are answered, faulted or not, quickly: after=0 always has news.
        while (proxy.faultFor(waitKind, k) != FaultProxy::ReorderWait) {
            QVERIFY(k < 100);
            through(proxy, "GET", waitKind + u"?after=0"_s, {}, 3000);
            ++k;
        }
        service.deliver(u"proxy@pellmora.test"_s, u"Tester <t@x.test>"_s, u"News"_s, u"Hello"_s);

        QNetworkAccessManager network;
        network.setProxy(QNetworkProxy::NoProxy);
        QNetworkRequest request(QUrl(proxy.origin() + waitKind + u"?after=0"_s));
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        std::unique_ptr<QNetworkReply> wait(network.get(request));
        // The service answers at once; the proxy holds it back.
        QTest::qWait(300);
        QVERIFY(!wait->isFinished());
        int later = 0;
        while (!wait->isFinished() && later < 4) {
            const Outcome out = through(proxy, "GET", u"/api/native/bootstrap/"_s);
            Q_UNUSED(out);
            ++later;
            QTest::qWait(50);
        }
        QTRY_VERIFY_WITH_TIMEOUT(wait->isFinished(), 10000);
        QVERIFY2(later >= 1, "the long poll's answer came before any later answer");
        QCOMPARE(wait->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QCOMPARE(QJsonDocument::fromJson(wait->readAll()).object().value(u"new"_s), QJsonValue(true));
        QCOMPARE(proxy.counts()[FaultProxy::ReorderWait], 1);
    }

    // With no faults the relay is transparent, keep-alive and all.
    void relaysUnchanged()
    {
        FaultProxy proxy(1);
        proxy.setFaultRate(0);
        proxy.setUpstream(QUrl(service.origin()).port());
        QVERIFY(proxy.listen());
        QNetworkAccessManager network;
        network.setProxy(QNetworkProxy::NoProxy);
        for (int i = 0; i < 20; ++i) {
            QNetworkRequest request(QUrl(proxy.origin() + u"/api/native/bootstrap/"_s));
            request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
            std::unique_ptr<QNetworkReply> reply(network.get(request));
            QSignalSpy finished(reply.get(), &QNetworkReply::finished);
            QVERIFY(finished.wait(5000));
            QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
            QVERIFY(QJsonDocument::fromJson(reply->readAll()).object().value(u"mailboxes"_s).isArray());
        }
        QCOMPARE(proxy.requests(), 20);
    }
};

QTEST_GUILESS_MAIN(TestFaultProxy)
#include "tst_faultproxy.moc"

// Query values reach the real service exactly as the client meant them.
#include "serviceclient.h"
#include "syncfixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

class TestQueryEncoding : public QObject
{
    Q_OBJECT

    ServiceFixture fixture;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(fixture.start(), qPrintable(fixture.service.errorString())); }

    void valuesArriveUnchanged_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // A + left as it is in a query can be read back as a space, which would spoil the cursor,
        // so it has to be sent as %2B.
        QTest::newRow("cursor with an offset") << u"before"_s << u"2026-12-13T16:17:02+00:00|585"_s;
        QTest::newRow("plus and space") << u"q"_s << u"a+b c"_s;
        QTest::newRow("ampersand and equals") << u"q"_s << u"from:x&y=z"_s;
        // These are literal characters: %41 must arrive as three characters and not as A, and the
        // broken %zz% must come through too.
        QTest::newRow("percent escapes are text") << u"before"_s << u"%41%2B%zz%"_s;
        QTest::newRow("folder id with slashes") << u"folder"_s << u"INBOX/Projekte/Ärger"_s;
        QTest::newRow("non-ASCII") << u"q"_s << u"Zürich مساء 😀"_s;
        QTest::newRow("message reference") << u"ref"_s << u"<a#b?c@d>;[x]"_s;
        // An empty value must not make its pair disappear.
        QTest::newRow("empty") << u"q"_s << QString();
    }

    void valuesArriveUnchanged()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        ServiceClient client;
        const QUrl url = serviceUrl(fixture.service.origin(), u"/control/echo/"_s, {{key, value}, {u"page"_s, u"2"_s}});
        const HttpAnswer answer = finish(client.request("POST", url, {}, QJsonObject(), 10s));
        QCOMPARE(answer.status, 200);
        const QJsonArray echoed = QJsonDocument::fromJson(answer.body).object().value(u"query"_s).toArray();
        // Compares the pairs in order. An unescaped from:x&y=z would come back as two pairs, and
        // the count would no longer fit.
        QCOMPARE(echoed, (QJsonArray{QJsonArray{key, value}, QJsonArray{u"page"_s, u"2"_s}}));
    }

    // The service's cursors look like "2026-12-13T16:17:02+00:00|585"; a full sync
    // pages through them (500 messages a page).
    void fullSyncPagesWithOpaqueCursors()
    {
        Device device(fixture.service.origin());
        const QString email = fixture.newAccount();
        fixture.signIn(device, email);
        // 1201 messages at 500 a page take three pages of 500, 500 and 201, so a cursor from the
        // service is sent back twice.
        const QJsonObject bulk = fixture.service.control(u"/control/bulk/"_s, {{u"to"_s, email}, {u"count"_s, 1201}});
        QVERIFY(bulk.contains(u"last_id"_s));
        finish(device->sync());
        QCOMPARE(device->status, QString());
        QVERIFY(!device->offline);
        QCOMPARE(device->messages.size(), 1201);
        const QList<qint64> ids = idsOf(device->messages);
        // The size alone could hide one message fetched twice and another one missed; 1201
        // different ids rule that out.
        QCOMPARE(QSet<qint64>(ids.cbegin(), ids.cend()).size(), 1201);
    }
};

QTEST_GUILESS_MAIN(TestQueryEncoding)
#include "tst_queryencoding.moc"

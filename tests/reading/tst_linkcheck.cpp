// Which link clicks ask first: text naming another host than the target, and
// hosts that mix scripts. No web engine here; tst_bodyview clicks them.
#include "reading/linkbubble.h"
#include "reading/linkcheck.h"
#include "reading/readerparts.h"

#include <QApplication>
#include <QTest>

using namespace Qt::StringLiterals;

// Runs tables of links through three things: linkWarning(), which weighs a link's target against
// its visible text; namedHosts(), which picks host names out of text; and LinkBubble, which
// displays an address over a parent widget. Qt Test calls each slot once per row of its _data
// partner, and QFETCH finds columns by name and type, so both must agree. The rows share no state:
// the bubble tests build a new parent and bubble each time.
class LinkCheckTest : public QObject
{
    Q_OBJECT

private slots:
    void warnings_data();
    void warnings();
    void namedHosts_data();
    void namedHosts();
    void bubbleShowsTheRealHost_data();
    void bubbleShowsTheRealHost();
    void bubbleKeepsTheHostInSight_data();
    void bubbleKeepsTheHostInSight();
};

// An expected host is written in its ACE form, while shownHost keeps readable letters. When host
// is empty, shownHost is not looked at.
void LinkCheckTest::warnings_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("host");      // empty: opens at once
    QTest::addColumn<QString>("shownHost");
    QTest::newRow("same host") << u"https://www.example.com/a"_s << u"https://www.example.com/b"_s << QString() << QString();
    QTest::newRow("same host, other case and scheme") << u"https://Shop.Example.com/x"_s << u"http://shop.example.COM"_s
                                                      << QString() << QString();
    // This row and the next cover both directions: a target below the shown name and a target
    // above it each count as the same place.
    QTest::newRow("subdomain of the shown host") << u"https://mail.example.com/"_s << u"example.com"_s << QString()
                                                 << QString();
    QTest::newRow("parent of the shown host") << u"https://example.com/"_s << u"Visit www.example.com."_s << QString()
                                              << QString();
    QTest::newRow("other host") << u"https://evil.example/login"_s << u"www.paypal.com"_s << u"evil.example"_s
                                << u"www.paypal.com"_s;
    QTest::newRow("other host behind a shown address")
            << u"https://click.mailer.example/?u=9"_s << u"Track at https://parcels.example.org/track/123"_s
            << u"click.mailer.example"_s << u"parcels.example.org"_s;
    // The target begins with the shown name, so a prefix or substring comparison would let it
    // through. Domains have to be compared from the right.
    QTest::newRow("lookalike suffix") << u"https://paypal.com.evil.example/"_s << u"paypal.com"_s
                                      << u"paypal.com.evil.example"_s << u"paypal.com"_s;
    // QUrl takes what stands before the @ as user info, which leaves evil.example as the host.
    QTest::newRow("user part is not the host") << u"https://paypal.com@evil.example/"_s << u"paypal.com"_s
                                               << u"evil.example"_s << u"paypal.com"_s;
    QTest::newRow("IDN, same host") << u"https://xn--bcher-kva.de/katalog"_s << u"bücher.de"_s << QString() << QString();
    // Target and text are in different forms and cases here, so both need bringing to one form
    // before they are compared.
    QTest::newRow("IDN, written as ACE") << u"https://bücher.de/"_s << u"https://XN--BCHER-KVA.DE"_s << QString()
                                        << QString();
    // The ideographic full stop separates labels in IDNA just as the ASCII dot does.
    QTest::newRow("IDN dots") << u"https://example.com/"_s << u"example。com"_s << QString() << QString();
    // The text names no host, so the target alone raises this warning, and shownHost carries the
    // target's own Unicode form.
    QTest::newRow("mixed scripts (Cyrillic а in Latin)") << u"https://xn--pypal-4ve.com/"_s << u"Sign in"_s
                                                        << u"xn--pypal-4ve.com"_s << u"pаypal.com"_s;
    QTest::newRow("mixed scripts even when the text agrees") << u"https://pаypal.com/"_s << u"pаypal.com"_s
                                                            << u"xn--pypal-4ve.com"_s << u"pаypal.com"_s;
    QTest::newRow("one script is fine") << u"https://пример.рф/"_s << u"пример.рф"_s << QString() << QString();
    // All the letters of the name are Cyrillic, so a test for mixed scripts would miss it. The
    // next row has Cyrillic under .com as well and must stay quiet: script and ending together are
    // not enough to warn.
    QTest::newRow("all-Cyrillic lookalike under .com") << u"https://аррӏе.com/"_s << u"Sign in"_s
                                                       << u"xn--80ak6aa92e.com"_s << u"аррӏе.com"_s;
    QTest::newRow("Cyrillic word under .com that reads as none") << u"https://почта.com/"_s << u"Sign in"_s
                                                                 << QString() << QString();
    QTest::newRow("Japanese mixes kana, kanji and Latin") << u"https://ニュース東京abc.jp/"_s << u"Read"_s << QString()
                                                          << QString();
    QTest::newRow("text that is not an address") << u"https://evil.example/"_s << u"Read more"_s << QString() << QString();
    // A name with a dot has the shape of a host, but "pdf" must not pass as a domain ending.
    QTest::newRow("file name, not a host") << u"https://files.example/r"_s << u"report.pdf"_s << QString() << QString();
    QTest::newRow("version number") << u"https://files.example/r"_s << u"Version 2.0 is out"_s << QString() << QString();
    QTest::newRow("e-mail address in the text") << u"https://evil.example/"_s << u"support@bank.com"_s << QString()
                                                << QString();
    QTest::newRow("mailto") << u"mailto:help@evil.example"_s << u"www.bank.com"_s << QString() << QString();
    // One matching name is enough, even though the first host in the text differs from the target.
    QTest::newRow("one of two shown hosts") << u"https://b.example.org/"_s << u"a.example.org or b.example.org"_s
                                            << QString() << QString();
}

void LinkCheckTest::warnings()
{
    QFETCH(QString, target);
    QFETCH(QString, text);
    QFETCH(QString, host);
    QFETCH(QString, shownHost);
    const std::optional<LinkWarning> warning = linkWarning(QUrl(target), text);
    if (host.isEmpty()) {
        // The conditional keeps the message from dereferencing an empty optional if it is built
        // while the check holds.
        QVERIFY2(!warning, qPrintable(warning ? warning->host + u" / "_s + warning->shownHost : QString()));
        return;
    }
    // QVERIFY returns from the slot on failure, so the comparisons below only run with a warning
    // present.
    QVERIFY(warning);
    QCOMPARE(warning->host, host);
    QCOMPARE(warning->shownHost, shownHost);
}

void LinkCheckTest::namedHosts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("hosts");
    // Port, path, query and fragment fall away, and the host comes back in lower case.
    QTest::newRow("address with path") << u"(see https://Docs.Example.io:8443/a?b#c)"_s << QStringList{u"docs.example.io"_s};
    // Hosts are expected in the order of the text.
    QTest::newRow("bare names under known endings") << u"shop.example, ACME.CO.UK and main.cpp"_s
                                                    << QStringList{u"shop.example"_s, u"acme.co.uk"_s};
    QTest::newRow("www is always a host") << u"www.anything.zzz"_s << QStringList{u"www.anything.zzz"_s};
    QTest::newRow("ftp is not a web address") << u"ftp://files.example.com"_s << QStringList();
    QTest::newRow("no dot") << u"localhost http://intranet"_s << QStringList();
}

void LinkCheckTest::namedHosts()
{
    QFETCH(QString, text);
    QFETCH(QStringList, hosts);
    // The leading :: is needed because the slot of the same name hides the free function inside
    // this class.
    QCOMPARE(::namedHosts(text), hosts);
}

void LinkCheckTest::bubbleShowsTheRealHost_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << u"https://harvest.example/recipes?id=4"_s << u"harvest.example"_s
                           << u"https://harvest.example/recipes?id=4"_s;
    QTest::newRow("user part in front") << u"https://paypal.com@evil.example/x"_s << u"evil.example"_s
                                        << u"https://paypal.com@evil.example/x"_s;
    QTest::newRow("lookalike shows its ACE form") << u"https://xn--pypal-4ve.com/"_s << u"xn--pypal-4ve.com"_s
                                                 << u"https://xn--pypal-4ve.com/"_s;
    QTest::newRow("markup is text") << u"https://a.example/<b>x</b>"_s << u"a.example"_s
                                    << u"https://a.example/%3Cb%3Ex%3C/b%3E"_s;
    // %E2%80%AE is the right-to-left override. Left percent-encoded, it cannot turn the file name
    // around on screen.
    QTest::newRow("direction marks cannot reorder it") << u"https://a.example/%E2%80%AEgpj.exe"_s << u"a.example"_s
                                                       << u"https://a.example/%E2%80%AEgpj.exe"_s;
    QTest::newRow("mailto") << u"mailto:ann@example.com"_s << QString() << u"mailto:ann@example.com"_s;
    QTest::newRow("all-Cyrillic lookalike") << u"https://аррӏе.com/"_s << u"xn--80ak6aa92e.com"_s
                                            << u"https://xn--80ak6aa92e.com/"_s;
}

void LinkCheckTest::bubbleShowsTheRealHost()
{
    QFETCH(QString, url);
    QFETCH(QString, host);
    QFETCH(QString, text);
    QWidget parent;
    // With a height of 400 the bubble's bottom must be 399, since QRect::bottom() is top plus
    // height less one.
    parent.resize(800, 400);
    LinkBubble bubble(&parent);
    bubble.showAddress(QUrl(url));
    // The parent is never shown, so isVisible() would be false here; isVisibleTo() asks only about
    // the bubble's own state.
    QVERIFY(bubble.isVisibleTo(&parent));
    QCOMPARE(bubble.host(), host);
    QCOMPARE(bubble.text(), text);
    // At the bottom of the body.
    QCOMPARE(bubble.geometry().bottom(), parent.height() - 1);
    // An empty URL hides the bubble again.
    bubble.showAddress(QUrl());
    QVERIFY(!bubble.isVisibleTo(&parent));
}

// However long the user part, the host or the path, the end of the host
// (the name that owns it) shows in the bubble.
void LinkCheckTest::bubbleKeepsTheHostInSight_data()
{
    // Unlike in the table above, host is only the ending that must stay readable, not the whole
    // host.
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("host");
    QTest::newRow("long host") << u"https://www.paypal.com.secure-login.account-verification.customer-service"
                                  ".example-one.example-two.example-three.evil.example/signin"_s
                               << u"evil.example"_s;
    QTest::newRow("long user part") << (u"https://www.paypal.com"_s + QString(300, u'-') + u"@evil.example/"_s)
                                    << u"evil.example"_s;
    QTest::newRow("long path") << (u"https://shop.example/"_s + QString(3000, u'a')) << u"shop.example"_s;
}

void LinkCheckTest::bubbleKeepsTheHostInSight()
{
    QFETCH(QString, url);
    QFETCH(QString, host);
    QWidget parent;
    parent.resize(600, 400);
    LinkBubble bubble(&parent);
    bubble.showAddress(QUrl(url));
    QVERIFY(bubble.isVisibleTo(&parent));
    QVERIFY(bubble.width() <= parent.width());
    const QStringList parts = bubble.shownParts();
    QCOMPARE(parts.size(), 3);
    // The middle part holds the host. It may be cut at the front, but its end has to survive.
    QVERIFY2(parts[1].endsWith(host), qPrintable(parts.join(u'|')));
    const QFontMetrics normal(readingFont(12, QFont::Normal));
    const QFontMetrics bold(readingFont(12, QFont::Bold));
    // The host is measured in bold and its neighbours in normal weight; the sum must fit, or the
    // text would be clipped despite correct parts.
    QVERIFY(normal.horizontalAdvance(parts[0]) + bold.horizontalAdvance(parts[1]) + normal.horizontalAdvance(parts[2])
            <= bubble.width());
}

// Widgets need an application object, which QTEST_MAIN creates before running the slots.
QTEST_MAIN(LinkCheckTest)
#include "tst_linkcheck.moc"

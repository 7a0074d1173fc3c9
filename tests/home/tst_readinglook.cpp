// The main window while reading: a thread with attachments and its
// conversation, and a picture newsletter from a mailbox the app may not
// change (the banner), light and dark at two widths. The checks always run;
// with PELLMORA_SCREENSHOTS=dir the whole window is saved there as PNG.
#include "homefixture.h"
#include "reading/attachmentbar.h"
#include "reading/bodyengine.h"
#include "reading/conversationview.h"
#include "reading/darkcolours.h"
#include "reading/messagebody.h"
#include "reading/reader.h"
#include "serviceprocess.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Builds the letter as nested tables of fixed width. The masthead colour #1f3b4d and the 600x240
// picture directly below it are what the pixel checks look for, so changing either here means
// changing bodyPixels() calls or pictureDrawn() too.
QString newsletter(const QString &images)
{
    QString html = uR"(<table width="100%" cellpadding="0" cellspacing="0" style="background:#eef2f3"><tr><td align="center">
<table width="600" cellpadding="0" cellspacing="0" style="background:#fff;font-family:Georgia,serif">
<tr><td style="background:#1f3b4d;color:#fff;padding:28px 32px"><h1 style="margin:0;font-size:26px">The Harvest Letter</h1>
<p style="margin:6px 0 0;color:#cfe3ee">Seasonal notes from the valley · Issue 42</p></td></tr>
<tr><td><img src="%1harvest-box.svg" width="600" height="240" alt="This week's box" style="display:block"></td></tr>
<tr><td style="padding:24px 32px;color:#333;line-height:1.6"><h2 style="font-size:20px">Apples are back</h2>
<p>The first Gravensteins came in this week, crisp and a little tart. We pressed the windfalls into cider and set aside
three crates for the market on Saturday.</p><p><a href="https://harvest.example/market">See the market stalls</a></p>
<img src="%1orchard-walk.svg" width="260" height="104" alt="Orchard walk" style="float:right;margin-left:12px">
<p>Join the orchard walk on Sunday morning: we meet at the gate at nine and finish with coffee in the barn.</p>
</td></tr></table></td></tr></table>)"_s;
    // One arg() call fills both places marked %1. The file names follow directly, so the prefix
    // has to end with a slash; the percent sign in the table width is not a place marker and
    // stays.
    return html.arg(images);
}

// Makes one more message of the conversation. Fields not set here keep the values of the source
// record, among them the thread key that ties the messages together. An age of 300 minutes, for
// instance, dates the message five hours back.
Record threadMessage(const Record &from, qint64 id, const QString &sender, const QString &preview, int minutesAgo)
{
    Record m = from.copy();
    m.set(u"id"_s, id);
    m.set(u"sender"_s, sender);
    m.set(u"subject"_s, u"Re: Q3 roadmap review"_s);
    m.set(u"preview"_s, preview);
    m.set(u"body"_s, preview);
    m.set(u"has_attachments"_s, false);
    m.set(u"flagged"_s, false);
    m.set(u"received_at"_s, Demo::iso(QDateTime::currentDateTime().addSecs(-60 * minutesAgo)));
    return m;
}

// The demo mail, with a thread around the first message (which carries three
// attachments) and an HTML newsletter in the Gmail box, which may not be changed.
void dress(MailStore &store, const QString &images)
{
    // The same id is opened by window(), so the two have to change together.
    const qint64 threadId = 9000;
    const qsizetype first = indexOfId(store.messages, QJsonValue(threadId));
    // A missing message gives a negative index, and QVERIFY returns before it is used.
    QVERIFY(first >= 0);
    Record &head = store.messages[first];
    head.set(u"thread"_s, u"q3"_s);
    head.set(u"cc"_s, u"Priya Raman <priya.raman@northwind.io>, \"Fischer, Lena\" <lena@northwind.io>"_s);
    head.set(u"body"_s, u"Thanks Maya,\n\nI folded your comments into the deck. The only open point is the launch date "
                        "for the EU region.\n\nSee https://northwind.io/deck for the latest.\n\n— Jonas"_s);
    // Taken after the thread key is set, so the replies inherit it, and held as a separate record
    // because the appends below may move the list's storage and leave the reference behind.
    const Record base = head;
    store.messages.append(threadMessage(base, 8001, u"Priya Raman <priya.raman@northwind.io>"_s,
                                        u"Adding the design milestones from our review yesterday."_s, 300));
    store.messages.append(threadMessage(base, 8002, u"Lena Fischer <lena@northwind.io>"_s,
                                        u"Finance numbers are in the appendix."_s, 1500));
    store.messages.append(threadMessage(base, 8003, u"Jonas Berg <jonas.berg@northwind.io>"_s,
                                        u"Here is the first draft of the deck for Thursday."_s, 3000));

    // The attachment list is put into the store as already loaded, so the reader has chips to show
    // for a message whose files exist nowhere.
    MailStore::AttachmentEntry files{MailStore::AttachmentEntry::Loaded, {}};
    // The three names cover a long dash and spaces, an empty type, and a picture.
    for (const auto &[name, type, size] : {std::tuple{u"Q3 roadmap — final.pdf"_s, u"application/pdf"_s, 2411724},
                                           std::tuple{u"pricing.xlsx"_s, u""_s, 48213},
                                           std::tuple{u"team-photo.jpg"_s, u"image/jpeg"_s, 912345}})
        files.list.append(Record(QJsonObject{{u"name"_s, name}, {u"type"_s, type}, {u"size"_s, size},
                                             {u"url"_s, u"https://files.example/x"_s}}));
    store.attachmentLists.insert(threadId, files);
    store.attachmentLoadTimes.insert(threadId, QDateTime::currentDateTime());

    // This is the mailbox whose address window() expects to read in the banner.
    store.mailboxes[1].set(u"can_modify"_s, false);
    // Iterates by reference, since the newsletter is made by rewriting an existing message inside
    // the store. Its html field is also how window() finds it again.
    for (Record &m : store.messages) {
        if (m.text(u"subject"_s) == u"Fotos vom Wochenende"_s) {
            m.set(u"subject"_s, u"The Harvest Letter — apples are back 🍎"_s);
            m.set(u"sender"_s, u"The Harvest Letter <letters@harvest.example>"_s);
            m.set(u"has_html"_s, true);
            m.set(u"has_attachments"_s, false);
            m.set(u"html"_s, newsletter(images));
        }
    }
    // Announced once, after all the changes, so listeners never see a half-dressed store.
    store.announce();
}

// How many sampled pixels of the body's picture have exactly `colour`
// (or, without one, any colour other than the first pixel's).
int bodyPixels(const Reader *reader, std::optional<QRgb> colour = std::nullopt)
{
    // Converting to a format without transparency makes each pixel opaque, so it can be compared
    // directly with a qRgb() value.
    const QImage image = reader->body()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Without a colour the top left pixel stands for the background, and what differs from it
    // counts as drawn content.
    const QRgb wanted = colour.value_or(image.pixel(0, 0));
    int count = 0;
    // Every second pixel in both directions is read, a quarter of the picture. A solid area of 600
    // by 100 pixels therefore counts as about 15,000, which the thresholds in window() have to be
    // measured against.
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            count += colour ? image.pixel(x, y) == wanted : image.pixel(x, y) != wanted;
    return count;
}

// The masthead's band: its own colour, or in the dark theme the colour the
// body turns it into.
QRgb bandColour()
{
    const QColor band(0x1f, 0x3b, 0x4d);
    return (isDark() ? darkmail::mapColour(band, darkmail::Role::Background) : band).rgb();
}

// The masthead's band is 600 px of one colour; right below it the picture
// (600x240) holds many colours along one line.
bool pictureDrawn(const Reader *reader)
{
    const QImage image = reader->body()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb band = bandColour();
    int bottom = -1, left = -1;
    for (int y = 0; y < image.height() && bottom < 0; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == band) {
                left = x;
                break;
            }
        }
        if (left >= 0) {
            int end = y;
            while (end + 1 < image.height() && image.pixel(left, end + 1) == band)
                ++end;
            bottom = end;
        }
    }
    const int y = bottom + 60;
    if (bottom < 0 || y >= image.height())
        return false;
    QList<QRgb> seen;
    for (int x = left; x < std::min(image.width(), left + 600); x += 10)
        if (!seen.contains(image.pixel(x, y)))
            seen.append(image.pixel(x, y));
    return seen.size() > 10;
}

} // namespace

class TestReadingLook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The newsletter's pictures come from this service, and its origin goes into their
        // addresses, so it has to run before the first row.
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    }

    void window_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        QTest::newRow("1000 light") << 1000 << false;
        QTest::newRow("1000 dark") << 1000 << true;
        QTest::newRow("1400 light") << 1400 << false;
        QTest::newRow("1400 dark") << 1400 << true;
    }

    void window()
    {
        QFETCH(int, width);
        QFETCH(bool, dark);
        HomeFixture f(width, 900, dark);
        // The preferences as the service keeps them at first: pictures load.
        f.store->preferencesRead = true;
        dress(*f.store, m_service.origin() + u"/demo-images/"_s);
        Reader *reader = f.home->reader();
        const QString folder = qEnvironmentVariable("PELLMORA_SCREENSHOTS");
        if (!folder.isEmpty())
            QVERIFY(QDir().mkpath(folder));
        const QString name = u"%1-%2"_s.arg(width).arg(dark ? u"dark"_s : u"light"_s);

        // The thread: attachment chips, the conversation, no banner.
        f.store->choose(9000);
        // The whole letter is drawn (not only its first word), and the picture holds still.
        QTRY_VERIFY_WITH_TIMEOUT(bodyPixels(reader) > 800, 15000);
        QImage last;
        QTRY_VERIFY_WITH_TIMEOUT(std::exchange(last, reader->body()->grab().toImage()) == last, 15000);
        QVERIFY(reader->attachmentBar()->isVisible());
        QVERIFY(reader->conversation()->isVisible());
        QVERIFY(!reader->banner()->isVisible());
        checkToolbar(reader);
        if (!folder.isEmpty())
            QVERIFY(f.home->grab().save(QDir(folder).filePath(u"reading-thread-%1.png"_s.arg(name))));

        // The newsletter: its pictures arrive, and the banner names the mailbox.
        const qint64 letter = *std::find_if(f.store->messages.cbegin(), f.store->messages.cend(), [](const Record &m) {
                                   return m.has(u"html"_s);
                               })->id();
        QSignalSpy loaded(reader->body(), &MessageBody::loadFinished);
        f.store->choose(letter);
        QVERIFY(loaded.wait(15000));
        // The letter's masthead is on screen, then its first picture (the
        // service draws it with a white circle at 15% over the gradient).
        QTRY_VERIFY_WITH_TIMEOUT(bodyPixels(reader, bandColour()) > 1000, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(pictureDrawn(reader), 15000);
        QVERIFY(reader->banner()->isVisible());
        QVERIFY(reader->findChild<QLabel *>(u"readerBannerText"_s)->text().contains(u"maya.lindqvist@gmail.com"_s));
        checkToolbar(reader);
        if (!folder.isEmpty())
            QVERIFY(f.home->grab().save(QDir(folder).filePath(u"reading-newsletter-%1.png"_s.arg(name))));
    }

private:
    // Every visible toolbar button stands inside the pane.
    static void checkToolbar(const Reader *reader)
    {
        // The button's right edge is translated into the reader's coordinates. A button 40 wide at
        // x 960 ends at 1000, which still fits a reader 1000 wide. Hidden buttons and those
        // without the "tool:" prefix are skipped.
        for (const QToolButton *button : reader->findChildren<QToolButton *>()) {
            if (button->isVisible() && button->objectName().startsWith(u"tool:"_s))
                QVERIFY2(button->mapTo(reader, QPoint(button->width(), 0)).x() <= reader->width(),
                         qPrintable(button->objectName()));
        }
    }

    ServiceProcess m_service;
};

// Written out instead of QTEST_MAIN, which would create the application itself and leave no place
// for the scheme registration that comes before it here.
int main(int argc, char **argv)
{
    registerBodyScheme();
    QApplication app(argc, argv);
    TestReadingLook test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_readinglook.moc"

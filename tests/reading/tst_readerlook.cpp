// How the reader looks: light and dark pictures of realistic mail at two
// window widths, saved to /tmp for a person to look at.
#include "../views/viewsfixture.h"
#include "confirmdialog.h"
#include "reading/bodyengine.h"
#include "reading/linkbubble.h"
#include "reading/messagebody.h"
#include "reading/organize.h"
#include "reading/reader.h"
#include "theme.h"
#include "views/accountcolors.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kNewsletter = uR"(<table width="600" align="center" cellpadding="0" cellspacing="0" style="font-family:Georgia,serif">
<tr><td style="background:#1f3b4d;color:#fff;padding:28px 32px"><h1 style="margin:0;font-size:26px">The Harvest Letter</h1>
<p style="margin:6px 0 0;color:#cfe3ee">Seasonal notes from the valley · Issue 42</p></td></tr>
<tr><td style="padding:24px 32px;color:#333;line-height:1.6"><h2 style="font-size:20px">Apples are back</h2>
<p>The first Gravensteins came in this week, crisp and a little tart. We pressed the windfalls into cider and set aside
three crates for the market on Saturday.</p><p><a href="https://harvest.example/market">See the market stalls</a></p>
<p><a id="tracked" href="https://click.mailer.example/t/9f2?u=1">www.harvest.example/orchard</a></p>
<blockquote>“Eat the fruit of the season.”</blockquote></td></tr></table>)"_s;

struct Scene
{
    // Declared before the window, so it is destroyed after it. The window deletes the reader,
    // which still points at the store until then.
    std::unique_ptr<MailStore> store = makeStore();
    QWidget window;
    // Owned by the window as its child, so it must not be deleted here.
    Reader *reader = nullptr;

    // The banner comes from the first mailbox not allowing changes, and message 10, open at the
    // start, belongs to that mailbox.
    Scene(int width, bool withBanner)
    {
        store->email = u"maya@pellmora.com"_s;
        store->mailboxes = {Record(QJsonObject{{u"id"_s, 1}, {u"address"_s, u"maya@pellmora.com"_s}, {u"can_modify"_s, !withBanner}}),
                            Record(QJsonObject{{u"id"_s, 2}, {u"address"_s, u"maya.lindqvist@gmail.com"_s}, {u"can_modify"_s, true}})};
        registerAccounts(store->mailboxes);
        // Folder, recipients and read state are filled in when the caller left them out. The other
        // fields set here replace anything passed in. The address follows the mailbox id, so the
        // two can't disagree.
        auto mail = [](qint64 id, qint64 box, const QString &sender, const QString &subject, int minutesAgo,
                       QJsonObject more = {}) {
            more.insert(u"mailbox_id"_s, box);
            more.insert(u"address"_s, box == 1 ? u"maya@pellmora.com"_s : u"maya.lindqvist@gmail.com"_s);
            if (!more.contains(u"folder"_s))
                more.insert(u"folder"_s, u"inbox"_s);
            more.insert(u"sender"_s, sender);
            more.insert(u"subject"_s, subject);
            if (!more.contains(u"recipients"_s))
                more.insert(u"recipients"_s, u"Maya Lindqvist <maya@pellmora.com>"_s);
            // The helper counts in seconds: 4 minutes ago becomes -240.
            more.insert(u"received_at"_s, localIso(-60 * minutesAgo));
            if (!more.contains(u"is_read"_s))
                more.insert(u"is_read"_s, true);
            return message(id, more);
        };
        // Messages 10 to 14 share a thread, so opening 10 shows a full conversation, with one
        // message from the sent folder, one unread, and one whose preview has extra spaces and a
        // line break. Message 20 stands alone and carries the HTML.
        store->messages = {
            mail(10, 1, u"Jonas Berg <jonas.berg@northwind.io>"_s, u"Re: Q3 roadmap review — final slides"_s, 4,
                 {{u"thread"_s, u"q3"_s}, {u"has_attachments"_s, true}, {u"flagged"_s, true},
                  {u"cc"_s, u"Priya Raman <priya.raman@northwind.io>, \"Fischer, Lena\" <lena@northwind.io>"_s},
                  {u"body"_s, u"Thanks Maya,\n\nI folded your comments into the deck. The only open point is the launch date for the EU region.\n\nSee https://northwind.io/deck for the latest.\n\n— Jonas"_s}}),
            mail(11, 1, u"Maya Lindqvist <maya@pellmora.com>"_s, u"Re: Q3 roadmap review"_s, 60,
                 {{u"thread"_s, u"q3"_s}, {u"folder"_s, u"sent"_s}, {u"recipients"_s, u"Jonas Berg <jonas.berg@northwind.io>"_s},
                  {u"preview"_s, u"Looks good overall — two comments on the pricing slide and the timeline."_s}}),
            mail(12, 1, u"Priya Raman <priya.raman@northwind.io>"_s, u"Re: Q3 roadmap review"_s, 300,
                 {{u"thread"_s, u"q3"_s}, {u"is_read"_s, false},
                  {u"preview"_s, u"Adding the design milestones   \n  from our review yesterday."_s}}),
            mail(13, 1, u"Lena Fischer <lena@northwind.io>"_s, u"Re: Q3 roadmap review"_s, 1500,
                 {{u"thread"_s, u"q3"_s}, {u"preview"_s, u"Finance numbers are in the appendix."_s}}),
            mail(14, 1, u"Jonas Berg <jonas.berg@northwind.io>"_s, u"Q3 roadmap review"_s, 3000,
                 {{u"thread"_s, u"q3"_s}, {u"preview"_s, u"Here is the first draft of the deck for Thursday."_s}}),
            mail(20, 2, u"The Harvest Letter <letters@harvest.example>"_s, u"Apples are back 🍎"_s, 200,
                 {{u"html"_s, kNewsletter}, {u"body"_s, u"Apples are back"_s}}),
        };
        // Entered as already loaded, so the files are in the first picture. The spreadsheet has no
        // type, which leaves its name as the one hint to what it is.
        MailStore::AttachmentEntry files{MailStore::AttachmentEntry::Loaded, {}};
        for (const auto &[name, type, size] : {std::tuple{u"Q3 roadmap — final.pdf"_s, u"application/pdf"_s, 2411724},
                                               std::tuple{u"pricing.xlsx"_s, u""_s, 48213},
                                               std::tuple{u"team-photo.jpg"_s, u"image/jpeg"_s, 912345}})
            files.list.append(Record(QJsonObject{{u"name"_s, name}, {u"type"_s, type}, {u"size"_s, size},
                                                 {u"url"_s, u"https://files.example/x"_s}}));
        store->attachmentLists.insert(10, files);
        // The list and its load time are kept apart under the same message id, so both are set,
        // here as if just loaded.
        store->attachmentLoadTimes.insert(10, QDateTime::currentDateTime());
        // Selected before the reader is made, so it opens on this message without an announcement.
        store->selectedId = 10;

        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        Reader::Handlers handlers;
        handlers.action = [](const QString &) {};
        handlers.findMail = [](const QString &) {};
        reader = new Reader(store.get(), handlers, false, &window);
        layout->addWidget(reader);
        window.resize(width, 820);
        window.show();
    }

    // The page has reached the screen once its picture holds more than one colour.
    bool bodyPainted() const
    {
        // Looks at every fourth pixel in both directions and stops at the first that differs from
        // the top left corner. A picture of the previous page passes as well, so after a change of
        // message wait for loadFinished first.
        const QImage image = reader->body()->grab().toImage();
        const QRgb first = image.pixel(0, 0);
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4)
                if (image.pixel(x, y) != first)
                    return true;
        return false;
    }
};

} // namespace

class TestReaderLook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Widths on both sides of 1280, where buttons gain their labels, and one narrow enough to
    // crowd the toolbar.
    void screenshots_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        QTest::newRow("1000 light") << 1000 << false;
        QTest::newRow("1000 dark") << 1000 << true;
        QTest::newRow("1400 light") << 1400 << false;
        QTest::newRow("1400 dark") << 1400 << true;
        QTest::newRow("650 light") << 650 << false;
    }

    void screenshots()
    {
        QFETCH(int, width);
        QFETCH(bool, dark);
        pellmoraTheme(dark);
        // The rows at 1000 also show the banner, so the pictures cover the pane with and without
        // it.
        Scene scene(width, width == 1000);
        QVERIFY(QTest::qWaitForWindowExposed(&scene.window));
        // The long limit leaves time for the web engine to start, which is slow on the first page.
        QTRY_VERIFY_WITH_TIMEOUT(scene.bodyPainted(), 15000);
        // Every toolbar button stands inside the pane.
        for (const QToolButton *button : scene.reader->findChildren<QToolButton *>()) {
            // The button's right edge, in the reader's coordinates, may not pass the reader's
            // width. Hidden buttons are skipped because their position says nothing about what is
            // seen.
            if (button->isVisible() && button->objectName().startsWith(u"tool:"_s))
                QVERIFY2(button->mapTo(scene.reader, QPoint(button->width(), 0)).x() <= scene.reader->width(),
                         qPrintable(button->objectName()));
        }
        const QString name = u"%1-%2"_s.arg(width).arg(dark ? u"dark"_s : u"light"_s);
        QVERIFY(scene.window.grab().save(u"/tmp/reading-thread-%1.png"_s.arg(name)));

        // The same web view takes the next message's document.
        QSignalSpy loaded(scene.reader->body(), &MessageBody::loadFinished);
        // The spy above is set up before the selection changes, so a load that finishes quickly
        // isn't missed.
        scene.store->selectedId = 20;
        scene.store->announce();
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(scene.bodyPainted(), 15000);
        QTest::qWait(300); // the engine's frame reaches the widget after the load
        QVERIFY(scene.window.grab().save(u"/tmp/reading-newsletter-%1.png"_s.arg(name)));
    }

    // The bubble over a link, the question before a link whose text names
    // another place, and (dark) the newsletter in its original colours.
    void linksAndColours_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void linksAndColours()
    {
        QFETCH(bool, dark);
        pellmoraTheme(dark);
        // Wide enough for the newsletter's 600 pixel table, and without the banner.
        Scene scene(1100, false);
        QVERIFY(QTest::qWaitForWindowExposed(&scene.window));
        QSignalSpy loaded(scene.reader->body(), &MessageBody::loadFinished);
        scene.store->selectedId = 20;
        scene.store->announce();
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(scene.bodyPainted(), 15000);
        MessageBody *body = scene.reader->body();
        // The newsletter is HTML, so it is shown dark exactly when the theme is.
        QCOMPARE(body->report().dark, dark);
        const QString name = dark ? u"dark"_s : u"light"_s;

        // Filled by the script's callback, which comes later through the event loop. Empty means
        // no answer yet, so the wait below can tell that apart from an empty result.
        std::optional<QString> answer;
        // Gives the link's centre as [x, y], measured from the top left of the visible page. It
        // runs in a world of its own, apart from any script of the page.
        body->page()->runJavaScript(u"JSON.stringify((r => [r.left + r.width / 2, r.top + r.height / 2])"
                                    "(document.getElementById('tracked').getBoundingClientRect()))"_s,
                                    QWebEngineScript::ApplicationWorld, [&](const QVariant &v) { answer = v.toString(); });
        QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 10000);
        const QJsonArray centre = QJsonDocument::fromJson(answer->toUtf8()).array();
        const QPoint at(int(centre.at(0).toDouble()), int(centre.at(1).toDouble()));
        // The web view passes input on to an inner widget, its focus proxy. Mouse events sent to
        // the view itself don't reach the page.
        QWidget *page = body->webView()->focusProxy();
        QVERIFY(page);
        LinkBubble *bubble = body->linkBubble();
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // Evaluated again at every poll, so the move is repeated until the page has taken
                // notice and the bubble is up. One move could come before the page is ready for
                // it.
                QTest::mouseMove(page, at + QPoint(int(bubble->isVisible()), 0));
                return bubble->isVisible();
            }(),
            15000);
        // The bubble names where the link really goes, not the address its text shows.
        QCOMPARE(bubble->host(), u"click.mailer.example"_s);
        QTest::qWait(200); // the bubble's paint reaches the window's picture
        QVERIFY(scene.window.grab().save(u"/tmp/reading-link-bubble-%1.png"_s.arg(name)));

        // Searches anew at each call and gives null while there is no dialog, so it serves both as
        // the loop's condition and to fetch the dialog.
        const auto warning = [&] { return body->findChild<ConfirmDialog *>(u"linkWarning"_s); };
        // One click at a time: clicks close together read as a double click.
        for (int attempt = 0; attempt < 50 && !warning(); ++attempt) {
            // Up to 50 tries of 300 ms, about 15 seconds in all. The loop ends as soon as the
            // dialog exists, so no further click is sent once the question is up.
            QTest::mouseClick(page, Qt::LeftButton, {}, at);
            QTest::qWaitFor([&] { return warning() != nullptr; }, 300);
        }
        ConfirmDialog *dialog = warning();
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QCOMPARE(dialog->windowTitle(), u"This link goes to click.mailer.example, not www.harvest.example."_s);
        QVERIFY(dialog->grab().save(u"/tmp/reading-link-warning-%1.png"_s.arg(name)));
        QTest::keyClick(dialog, Qt::Key_Escape);
        // Waits until the dialog is no longer a child of the body. Being hidden isn't enough.
        QTRY_VERIFY(!body->findChild<ConfirmDialog *>(u"linkWarning"_s));

        if (dark) {
            // Drops the load counted earlier, otherwise the wait below would pass at once and the
            // picture could show the old colours.
            loaded.clear();
            Organizing::showOriginalColours(scene.store.get(), *scene.store->message(20), true);
            QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 15000);
            QVERIFY(!body->report().dark);
            // Gives the engine's new frame time to reach the widget, as in the screenshots test.
            // bodyPainted() can't help, since the dark page already passes it.
            QTest::qWait(300);
            QVERIFY(scene.window.grab().save(u"/tmp/reading-original-colours-dark.png"_s));
        }
    }
};

int main(int argc, char **argv)
{
    // Has to come before the application object, as Qt WebEngine takes no custom URL schemes after
    // that.
    registerBodyScheme();
    QApplication app(argc, argv);
    TestReaderLook test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_readerlook.moc"

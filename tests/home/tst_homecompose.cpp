// The home screen opens the compose screen: New mail, the reply keys, a
// mailto link from the reader, and a draft row; screenshots of each.
#include "homefixture.h"

#include "compose/compose.h"
#include "compose/composeeditor.h"
#include "reading/reader.h"
#include "views/messagelistmodel.h"
#include "views/messagelistpane.h"
#include "views/messagelistview.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Waits in two stages, first until the window has a Compose child and then until that child is
// exposed, each for up to five seconds by default. A null result means one of the two never came,
// so callers verify the pointer before they use it.
Compose *openCompose(const HomeFixture &f)
{
    Compose *compose = nullptr;
    // The assignment inside the condition leaves the last child found in compose, so no second
    // lookup is needed after the wait.
    if (!QTest::qWaitFor([&] { return (compose = f.home->window()->findChild<Compose *>()) != nullptr; }, 5000))
        return nullptr;
    if (!QTest::qWaitForWindowExposed(compose))
        return nullptr;
    return compose;
}

// Closes an unchanged screen; nothing is saved.
bool closeUnchanged(Compose *compose)
{
    // The guard turns null when the object is destroyed, so success means the screen is deleted
    // and not just hidden. The caller's pointer dangles from then on.
    QPointer<Compose> guard(compose);
    compose->closeScreen();
    return QTest::qWaitFor([&] { return guard.isNull(); }, 5000);
}

// The window with the screen and its shade, as the user sees them.
void shoot(const HomeFixture &f, Compose *compose, const QString &name)
{
    // Runs the event loop for a moment so that pending layout and painting are done before the
    // grab.
    QTest::qWait(100);
    QPixmap shot = f.home->window()->grab();
    QPainter painter(&shot);
    // The compose screen is grabbed separately and painted in at its place relative to the window.
    // With the window's corner at (200, 100) on the desktop and the screen at (500, 250), it lands
    // at (300, 150).
    painter.drawPixmap(compose->pos() - f.home->window()->mapToGlobal(QPoint(0, 0)), compose->grab());
    painter.end();
    const QString folder = QDir::temp().filePath(u"pellmora-shots"_s);
    QDir().mkpath(folder);
    shot.save(folder + u"/compose-"_s + name + u".png"_s);
}

QString fieldText(Compose *compose, const QString &name)
{
    // The name must belong to an existing line edit, as the pointer is used unchecked.
    return compose->findChild<QLineEdit *>(name)->text();
}

} // namespace

// Every test builds its own HomeFixture, so the messages, selection and drafts of one do not reach
// the next. The palette is put back by the tests that change it.
class TestHomeCompose : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keysOpenTheScreen_data()
    {
        QTest::addColumn<int>("key");
        // Keys and modifiers travel as int because QTest wants the streamed type to match the
        // column's type exactly; the test casts them back.
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("toSender");
        QTest::addColumn<QString>("subjectPrefix");
        // An empty subjectPrefix stands for a blank message: the test then expects an empty
        // subject and skips the checks of mailbox and quote.
        QTest::newRow("Ctrl+N") << int(Qt::Key_N) << int(Qt::ControlModifier) << u"New message"_s << false << QString();
        QTest::newRow("Ctrl+R") << int(Qt::Key_R) << int(Qt::ControlModifier) << u"Reply"_s << true << u"Re: "_s;
        QTest::newRow("Ctrl+Shift+R") << int(Qt::Key_R) << int(Qt::ControlModifier | Qt::ShiftModifier) << u"Reply all"_s
                                      << true << u"Re: "_s;
        QTest::newRow("Ctrl+J") << int(Qt::Key_J) << int(Qt::ControlModifier) << u"Forward"_s << false << u"Fw: "_s;
    }

    void keysOpenTheScreen()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, title);
        QFETCH(bool, toSender);
        QFETCH(QString, subjectPrefix);
        HomeFixture f(1400);
        const Record message = f.store->visible().first();
        // The reply and forward keys need a selected message to answer, so one is chosen before
        // the key is sent.
        f.store->choose(*message.id());
        f.home->setFocus();
        QTest::keyClick(f.home.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        Compose *compose = openCompose(f);
        QVERIFY(compose);
        QCOMPARE(compose->title(), title);
        QVERIFY(f.home->window()->findChild<QWidget *>(u"composeDimmer"_s)->isVisible());
        const QString to = fieldText(compose, u"toField"_s);
        QCOMPARE(to.contains(message.text(u"sender").section(u'<', 1).chopped(1)), toSender);
        if (subjectPrefix.isEmpty()) {
            QCOMPARE(fieldText(compose, u"subjectField"_s), QString());
        } else {
            // Takes the part after the last ": ", so a subject "Re: Launch plan" is expected back
            // as "Re: Launch plan" and not with the prefix doubled. The message's own subject must
            // not hold another ": ".
            QCOMPARE(fieldText(compose, u"subjectField"_s), subjectPrefix + message.text(u"subject").section(u": "_s, -1));
            // Sent from the mailbox that received it, the quote below the signature's place.
            QCOMPARE(*compose->fromMailbox(), message.value(u"mailbox_id").toVariant().toString());
            QVERIFY(compose->plainBody().contains(u"From: "_s + message.text(u"sender")));
        }
        QVERIFY(closeUnchanged(compose));
        // Checked without a wait: the shade has to be gone by the time the compose screen is
        // deleted.
        QVERIFY(!f.home->window()->findChild<QWidget *>(u"composeDimmer"_s));
    }

    void newMailButtonsOpenTheScreen_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("button");
        // The width picks the layout: at 1400 the sidebar's button is on screen, at 600 the
        // floating one.
        QTest::newRow("sidebar") << 1400 << u"newMailButton"_s;
        QTest::newRow("narrow layout") << 600 << u"newMailFab"_s;
    }

    void newMailButtonsOpenTheScreen()
    {
        QFETCH(int, width);
        QFETCH(QString, button);
        HomeFixture f(width, 800);
        auto *push = f.find<QPushButton>(button);
        QVERIFY(push && push->isVisible());
        QTest::mouseClick(push, Qt::LeftButton);
        Compose *compose = openCompose(f);
        QVERIFY(compose);
        QCOMPARE(compose->title(), u"New message"_s);
        // The size is derived from the window, so both widths are held to the same rule instead of
        // fixed numbers.
        QCOMPARE(compose->size(), Compose::sizeFor(f.home->window()->size()));
        QVERIFY(closeUnchanged(compose));
    }

    // The window behind a modal screen is shaded black at 26 % in both
    // palettes: over white that leaves 189 of 255 in every channel.
    void modalScreensShadeTheWindow_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void modalScreensShadeTheWindow()
    {
        QFETCH(bool, dark);
        HomeFixture f(1400, 860, dark);
        // Renders the shade alone over a white pixmap and reads one pixel. Black at 26 % leaves
        // 255 × 0.74 = 188.7, hence 189, and the tolerance of 1 absorbs rounding. Red is enough,
        // since black dims the three channels equally.
        const auto shadeOverWhite = [](QWidget *shade) {
            QPixmap white(shade->size());
            white.fill(Qt::white);
            // DrawChildren without DrawWindowBackground keeps the palette's background off the
            // pixmap; it would cover the white that the shade is measured against.
            shade->render(&white, QPoint(), QRegion(), QWidget::DrawChildren);
            return white.toImage().pixelColor(5, 5).red();
        };
        f.home->compose();
        Compose *compose = openCompose(f);
        QVERIFY(compose);
        auto *dimmer = f.home->window()->findChild<QWidget *>(u"composeDimmer"_s);
        QVERIFY(dimmer);
        QVERIFY(qAbs(shadeOverWhite(dimmer) - 189) <= 1);
        QVERIFY(closeUnchanged(compose));

        // Connecting another account shades the window while its dialog is open.
        QTest::mouseClick(f.find<QAbstractButton>(u"addAccountButton"_s), Qt::LeftButton);
        QDialog *add = nullptr;
        // Retried until the dialog both exists and is visible; the assignment keeps it for the
        // reject() below.
        QTRY_VERIFY((add = f.home->findChild<QDialog *>(u"addAccount"_s)) && add->isVisible());
        QWidget *shade = f.home->window()->findChild<QWidget *>(u"windowShade"_s);
        QVERIFY(shade && shade->isVisible());
        // A child's geometry is relative to its parent, so equality with the window's rect means
        // that the shade covers it from corner to corner.
        QCOMPARE(shade->geometry(), f.home->window()->rect());
        QVERIFY(qAbs(shadeOverWhite(shade) - 189) <= 1);
        add->reject();
        QTRY_VERIFY(!f.home->window()->findChild<QWidget *>(u"windowShade"_s));
        // Puts the light palette back so that the dark row does not colour the tests after it.
        pellmoraTheme(false);
    }

    void mailtoFromTheReader()
    {
        HomeFixture f(1400);
        const Record message = f.store->visible().first();
        f.store->choose(*message.id());
        f.store->announce();
        // Calls the reader's handler directly in place of a click on a mailto link, so the test
        // does not depend on a rendered page.
        f.home->reader()->onRespondTo(u"ann@example.org"_s);
        Compose *compose = openCompose(f);
        QVERIFY(compose);
        QCOMPARE(compose->title(), u"New message"_s);
        QCOMPARE(fieldText(compose, u"toField"_s), u"ann@example.org"_s);
        QCOMPARE(fieldText(compose, u"subjectField"_s), QString());
        // The selected message still decides the sending mailbox, although title and subject are
        // those of a new message. Its id goes through QVariant because fromMailbox() yields text:
        // a JSON number 2 becomes "2".
        QCOMPARE(*compose->fromMailbox(), message.value(u"mailbox_id").toVariant().toString());
        QVERIFY(closeUnchanged(compose));
    }

    void draftRowOpensTheDraft()
    {
        HomeFixture f(1400);
        // A day ahead, so the sending time still lies in the future while the test runs. It is
        // stored as UTC: 10:00 at two hours east of UTC is written as 08:00 with a Z.
        const QDateTime at = QDateTime::currentDateTime().addDays(1);
        // Replaces the whole list, so row 0 below can be no other draft. The plain body and the
        // HTML say the same, but only the HTML has the bold "14th", which tells later which one
        // was loaded.
        f.store->drafts = {Record(QJsonObject{{u"id"_s, u"draft-1"_s},
                                              {u"version"_s, 2},
                                              {u"mailbox_id"_s, 2},
                                              {u"recipient"_s, u"Jonas Berg <jonas.berg@northwind.io>"_s},
                                              {u"subject"_s, u"Launch date for the EU region"_s},
                                              {u"body"_s, u"Hi Jonas,\n\nLet's go with the 14th."_s},
                                              {u"html"_s, u"<p>Hi Jonas,</p><p></p><p>Let's go with the <strong>14th</strong>.</p>"_s},
                                              {u"send_at"_s, at.toUTC().toString(Qt::ISODate)}})};
        f.store->chooseFolder(u"Drafts"_s);
        f.store->announce();
        MessageListView *list = f.home->messageList()->listView();
        QTRY_VERIFY(list->model()->rowCount() > 0);
        // An item view takes its mouse events on the viewport, and visualRect() uses the
        // viewport's coordinates.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        Compose *compose = openCompose(f);
        QVERIFY(compose);
        QCOMPARE(compose->title(), u"Draft"_s);
        QCOMPARE(compose->statusText(), u"Draft"_s);
        // The same id shows that the stored draft was opened and not copied into a new one.
        QCOMPARE(compose->currentDraft()->idText(), u"draft-1"_s);
        QVERIFY(compose->findChild<QWidget *>(u"scheduleNotice"_s)->isVisible());
        QVERIFY(compose->htmlBody().contains(u"<strong>14th</strong>"_s));
        shoot(f, compose, u"scheduled-draft"_s);
        QVERIFY(closeUnchanged(compose));
    }

    void screenshots_data()
    {
        // An empty action opens a new message; other values are handed to respond() as they stand.
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        QTest::newRow("new") << QString() << false << 1400;
        QTest::newRow("reply") << u"reply"_s << false << 1400;
        QTest::newRow("reply_all-dark") << u"reply_all"_s << true << 1400;
        QTest::newRow("forward") << u"forward"_s << false << 1000;
        // Row names become file names, here compose-new-narrow.png, so they must stay unique and
        // valid in a path.
        QTest::newRow("new-narrow") << QString() << false << 640;
    }

    void screenshots()
    {
        QFETCH(QString, action);
        QFETCH(bool, dark);
        QFETCH(int, width);
        HomeFixture f(width, 860, dark);
        // Has to be set before the screen opens, because the body is looked at as it was first
        // filled.
        f.store->mailboxes[0].set(u"signature"_s, u"Maya Lindqvist\nPellmora · Design"_s);
        const Record message = f.store->visible().first();
        f.store->choose(*message.id());
        f.store->announce();
        if (action.isEmpty())
            f.home->compose();
        else
            f.home->respond(action);
        Compose *compose = openCompose(f);
        QVERIFY(compose);
        if (action.isEmpty()) {
            QTest::keyClicks(compose->findChild<QLineEdit *>(u"subjectField"_s), u"Lunch on Friday?"_s);
            // Typing starts at the top, ahead of whatever the body already holds.
            compose->editor()->moveCursor(QTextCursor::Start);
            QTest::keyClicks(compose->editor(), u"Hi team, shall we try the new place by the river?"_s);
        }
        if (action == u"reply") {
            // The signature stands above the quote.
            const QString body = compose->plainBody();
            QVERIFY(body.indexOf(u"-- \nMaya Lindqvist"_s) < body.indexOf(u"____"_s));
        }
        shoot(f, compose, QString::fromUtf8(QTest::currentDataTag()));
        // The new message has been typed into by now, so closeUnchanged() does not fit here; the
        // wait below is for the screen to leave the window.
        compose->closeScreen();
        QTRY_VERIFY(!f.home->window()->findChild<Compose *>());
        pellmoraTheme(false);
    }
};

QTEST_MAIN(TestHomeCompose)
#include "tst_homecompose.moc"

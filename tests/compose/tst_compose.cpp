// The compose screen on its own: opening, change tracking and saving on the
// device, closing, the size rules, the toolbar, links, pasting and attaching.
// Saves stay on the device (the store is offline); the service side is in
// tst_composeservice.
#include "compose/addressinput.h"
#include "compose/attaching.h"
#include "compose/compose.h"
#include "compose/composeeditor.h"
#include "compose/composetoolbar.h"
#include "compose/linkaddress.h"
#include "compose/replies.h"
#include "notice.h"
#include "syncfixture.h"
#include "theme.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// No newline at either end, so mailbox 1 needs no trimming; mailbox 3 in Screen covers a signature
// that does.
const QString kSignature = u"Maya Lind\nPellmora"_s;
// What the body holds for kSignature: a line of two dashes and a space, then the signature. It has
// no newline before or after it, so each expected body spells out the blank lines around it.
const QString kBlock = u"-- \nMaya Lind\nPellmora"_s;

// A mailbox with the three fields these tests need. The id goes in as a number, while the screen
// hands it back as text, so tests compare with "1" rather than 1. Without a signature the body
// gets no block.
Record box(qint64 id, const QString &address, const QString &signature = {})
{
    return Record(QJsonObject{{u"id"_s, id}, {u"address"_s, address}, {u"signature"_s, signature}});
}

// A window with the compose screen over it; saves stay on the device.
struct Screen
{
    // Members are destroyed in reverse order, so the device and its store must stay first: they
    // then outlive the window and the compose screen that use them.
    Device device;
    QWidget window;
    // Becomes null by itself once the screen is deleted. Tests wait for a close with
    // QTRY_VERIFY(!s.compose), and the destructor relies on it not to delete twice.
    QPointer<Compose> compose;

    explicit Screen(QSize size = QSize(1200, 800))
    {
        device->offline = true;
        // Send goes at once, as with "Undo send" off, unless a test turns the delay on.
        device->preferences.insert(u"undo_send_seconds"_s, 0);
        device->preferencesRead = true;
        // Each mailbox stands for one case: 1 has a signature and is the one chosen when nothing
        // names a mailbox, 2 has none so that a body holds just what was typed, and 3 has one
        // wrapped in blanks and newlines.
        device->mailboxes = {box(1, u"maya@pellmora.com"_s, kSignature), box(2, u"maya@work.example"_s),
                             box(3, u"maya@fastmail.com"_s, u"  \n Maya\nWork \n"_s)};
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    // A test may end, or fail, with the compose screen still open. It goes first here, while the
    // window and the store are both still alive.
    ~Screen()
    {
        if (compose)
            delete compose.data();
    }

    // Pass a draft to reopen a saved message, or a preset to fill in a new one; with neither, the
    // screen opens as an empty new message. A missed exposure only warns, because QVERIFY returns
    // without a value and cannot stand in a function that returns a pointer.
    Compose *open(std::optional<Record> draft = std::nullopt, QJsonObject preset = {})
    {
        compose = Compose::open(&window, device.store.get(), std::move(draft), std::move(preset));
        if (!QTest::qWaitForWindowExposed(compose))
            qWarning("compose screen not exposed");
        return compose;
    }
    // Looks below the compose screen only and gives null when no child has both this name and this
    // type. The dimmer and the notices belong to the window, so tests look those up from there.
    template <typename T>
    T *find(const QString &name) const
    {
        return compose->findChild<T *>(name);
    }
    QString body() const { return compose->editor()->toPlainText(); }
    // Simulates a real click and so checks first that the button exists and is enabled: a disabled
    // button would ignore the click, and the test would fail later at a less telling place.
    // QAbstractButton covers both the push buttons and the tool buttons.
    void click(const QString &name) const
    {
        auto *button = find<QAbstractButton>(name);
        QVERIFY2(button, qPrintable(name));
        QVERIFY2(button->isEnabled(), qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Selects the first occurrence of a text in the body.
    void select(const QString &text) const
    {
        // The cursor that find returns already has the match selected, so handing it to the editor
        // makes it the user's selection. A text that is not there gives a null cursor.
        QTextCursor found = compose->editor()->document()->find(text);
        QVERIFY2(!found.isNull(), qPrintable(text));
        compose->editor()->setTextCursor(found);
    }
};

// Makes a file of an exact size by resizing it, without writing the bytes, so a 15 MB file costs
// little. The content is all zeros; tests may rely on name and size only. On failure the path
// comes back empty.
QString filled(const QString &folder, const QString &name, qint64 size)
{
    QFile file(folder + u'/' + name);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
        return {};
    return file.fileName();
}

} // namespace

// Slots ending in _data supply the rows for the slot of the same name, which runs once for each
// row. Screens are built inside the slots, so no drafts or mailboxes carry over. The file picker
// is the exception: it is set on the Compose class, so a test that clicks the attach button has to
// set its own.
class TestCompose : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once ahead of the other slots, so the theme is in place before a screen is
    // built and measured.
    void initTestCase() { pellmoraTheme(false); }

    void opening_data()
    {
        // Decides how start is used: true wraps it in a Record and opens it as a saved draft,
        // false passes it as the preset of a new message.
        QTest::addColumn<bool>("isDraft");
        QTest::addColumn<QJsonObject>("start");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("ccShown");
        // The focus follows from the recipient: rows without one expect the To field, rows with
        // one expect the editor, ready for typing.
        QTest::addColumn<QString>("focus");

        // Starts with two newlines of its own, so that it can follow directly on the signature or
        // on an empty body.
        const QString quote = u"\n\n________________________________\nFrom: Ann <ann@x.org>\nSubject: Hi\n\nHello"_s;
        // With no mailbox named, the first one is taken. Two newlines before the block leave the
        // user room to type above the signature.
        QTest::newRow("new message") << false << QJsonObject() << u"New message"_s << QString() << u"1"_s
                                     << u"\n\n"_s + kBlock << false << u"toField"_s;
        // The signature goes between the typing room and the quote, giving two newlines, the
        // block, then the quote with its own two newlines.
        QTest::newRow("reply, signature above the quote")
                << false
                << QJsonObject{{u"title"_s, u"Reply"_s}, {u"mailbox_id"_s, 1}, {u"recipient"_s, u"Ann <ann@x.org>"_s},
                               {u"reply_to_id"_s, 42}, {u"subject"_s, u"Re: Hi"_s}, {u"body"_s, quote}}
                << u"Reply"_s << QString() << u"1"_s << u"\n\n"_s + kBlock + quote << false << u"composeEditor"_s;
        // The mailbox id is text here and a number in the row above; both must be understood. With
        // no signature nothing is added, and the body is exactly the quote.
        QTest::newRow("forward from a mailbox without signature")
                << false
                << QJsonObject{{u"title"_s, u"Forward"_s}, {u"mailbox_id"_s, u"2"_s}, {u"subject"_s, u"Fw: Hi"_s},
                               {u"body"_s, quote}}
                << u"Forward"_s << QString() << u"2"_s << quote << false << u"toField"_s;
        // There is no mailbox 99, so the screen falls back to mailbox 1 and its signature instead
        // of opening without a sender.
        QTest::newRow("mailbox no longer connected")
                << false << QJsonObject{{u"mailbox_id"_s, 99}, {u"recipient"_s, u"a@x.org"_s}} << u"New message"_s
                << QString() << u"1"_s << u"\n\n"_s + kBlock << false << u"composeEditor"_s;
        // Mailbox 3 has a signature, yet the body stays as saved: a draft already holds whatever
        // signature it was given. The filled Cc makes its row visible at once.
        QTest::newRow("draft with HTML")
                << true
                << QJsonObject{{u"id"_s, u"d1"_s}, {u"version"_s, 3}, {u"mailbox_id"_s, 3},
                               {u"recipient"_s, u"a@x.org"_s}, {u"cc"_s, u"c@x.org"_s}, {u"body"_s, u"Bold text"_s},
                               {u"html"_s, u"<p><strong>Bold</strong> text</p>"_s}}
                << u"Draft"_s << u"Draft"_s << u"3"_s << u"Bold text"_s << true << u"composeEditor"_s;
        // Nesting 400 elements deep is more than the screen takes, so it shows the draft's plain
        // body and the word inside the HTML does not appear.
        QTest::newRow("draft whose HTML cannot be read")
                << true
                << QJsonObject{{u"id"_s, u"d2"_s}, {u"mailbox_id"_s, 1}, {u"body"_s, u"Plain fallback"_s},
                               {u"html"_s, u"<div>"_s.repeated(400) + u"Lost"_s}}
                << u"Draft"_s << u"Draft"_s << u"1"_s << u"Plain fallback"_s << false << u"toField"_s;
    }

    void opening()
    {
        QFETCH(bool, isDraft);
        QFETCH(QJsonObject, start);
        QFETCH(QString, title);
        QFETCH(QString, status);
        QFETCH(QString, from);
        QFETCH(QString, body);
        QFETCH(bool, ccShown);
        QFETCH(QString, focus);
        Screen s;
        Compose *c = isDraft ? s.open(Record(start)) : s.open(std::nullopt, start);
        QCOMPARE(c->title(), title);
        QCOMPARE(s.find<QLabel>(u"composeTitle"_s)->text(), title);
        QCOMPARE(c->statusText(), status);
        // The accessor and the chooser's current entry must agree, and both give the id as text
        // even where the record held a number.
        QCOMPARE(c->fromMailbox(), std::optional<QString>(from));
        QCOMPARE(s.find<QComboBox>(u"fromChooser"_s)->currentData().toString(), from);
        QCOMPARE(s.body(), body);
        QCOMPARE(s.find<QLineEdit>(u"ccField"_s)->isVisible(), ccShown);
        QCOMPARE(s.find<QPushButton>(u"showCcButton"_s)->isVisible(), !ccShown);
        // Asks the screen for its own focus widget, which works without the window being active.
        // The focus may arrive a moment after the window shows, hence the retry.
        QTRY_COMPARE(c->focusWidget() ? c->focusWidget()->objectName() : QString(), focus);
        // What the opening filled in, signature and quote included, is the starting point and not
        // a change. Otherwise merely opening a reply would save a draft.
        QVERIFY(!c->hasUnsavedChanges());
        QVERIFY(!s.find<QWidget>(u"scheduleNotice"_s)->isVisible());
        // Filling in the body must leave no undo step, or the first undo would take away the
        // signature and the quote.
        QVERIFY(!s.find<QToolButton>(u"undoButton"_s)->isEnabled());
    }

    void outsideTextIsPlain_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subject");
        QTest::newRow("markup") << u"<b>Reply</b>"_s << u"<h1>Locked</h1>"_s;
        // A line field holds at most 32,767 characters.
        QTest::newRow("50,000 hostile characters")
                << u"<table><tr><td>x"_s.repeated(3125) << u"<a href=x>&amp;"_s.repeated(2000);
    }
    void outsideTextIsPlain()
    {
        QFETCH(QString, title);
        QFETCH(QString, subject);
        Screen s;
        s.open(std::nullopt, QJsonObject{{u"title"_s, title}, {u"subject"_s, subject}});
        auto *label = s.find<QLabel>(u"composeTitle"_s);
        // The format is the real check. Left to itself, a QLabel guesses from the text and would
        // render markup, while text() returns the same source string either way.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->text(), title);
        QCOMPARE(s.find<QLineEdit>(u"subjectField"_s)->text(), subject);
    }

    void scheduledDraftShowsItsNotice()
    {
        Screen s;
        // Kept in local time for the check at the end, while the draft stores the same moment in
        // UTC. The notice has to convert it back for the hour and minute to match.
        const QDateTime at = QDateTime::currentDateTime().addDays(2);
        s.open(Record(QJsonObject{{u"id"_s, u"d3"_s}, {u"mailbox_id"_s, 2}, {u"recipient"_s, u"a@x.org"_s},
                                  {u"body"_s, u"Later"_s}, {u"send_at"_s, at.toUTC().toString(Qt::ISODate)}}));
        QVERIFY(s.find<QWidget>(u"scheduleNotice"_s)->isVisible());
        const QString text = s.find<QLabel>(u"scheduleText"_s)->text();
        QVERIFY2(text.startsWith(u"Scheduled for "_s), qPrintable(text));
        QVERIFY(text.endsWith(u". Changing it cancels the schedule; send or schedule again when done."_s));
        QVERIFY(text.contains(at.toString(u"HH:mm"_s)));
    }

    void withoutMailboxNothingSends()
    {
        Screen s;
        // Has to happen before the screen opens, since the opening reads the mailboxes to fill the
        // From chooser.
        s.device->mailboxes.clear();
        Compose *c = s.open();
        QCOMPARE(c->fromMailbox(), std::nullopt);
        QVERIFY(!s.find<QPushButton>(u"sendButton"_s)->isEnabled());
        QVERIFY(!s.find<QToolButton>(u"sendLaterButton"_s)->isEnabled());
        QVERIFY(!s.find<QComboBox>(u"fromChooser"_s)->isEnabled());
        QTest::keyClicks(s.find<QLineEdit>(u"toField"_s), u"a@x.org"_s);
        // The shortcut does not pass through the disabled button, so it needs a check of its own.
        // The body is empty as well, yet no complaint about a missing message appears.
        QTest::keyClick(c, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(!c->isSending());
        QCOMPARE(c->errorText(), QString());
    }

    void sendNeedsRecipientAndText_data()
    {
        QTest::addColumn<QString>("mailbox");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("text");
        // Spaces alone count as no recipient.
        QTest::newRow("no recipient") << u"1"_s << u"  "_s << u"Hello"_s;
        // Uses mailbox 2 so that no signature gets into the body and the typed spaces are all it
        // holds.
        QTest::newRow("no text") << u"2"_s << u"a@x.org"_s << u"  "_s;
    }

    void sendNeedsRecipientAndText()
    {
        QFETCH(QString, mailbox);
        QFETCH(QString, to);
        QFETCH(QString, text);
        Screen s;
        Compose *c = s.open(std::nullopt, QJsonObject{{u"mailbox_id"_s, mailbox}});
        QTest::keyClicks(s.find<QLineEdit>(u"toField"_s), to);
        QTest::keyClicks(c->editor(), text);
        s.click(u"sendButton"_s);
        QCOMPARE(c->errorText(), u"Add a recipient and a message."_s);
        QVERIFY(s.find<QLabel>(u"composeError"_s)->isVisible());
        QVERIFY(!c->isSending());
        // A refused send leaves no draft behind; this is read right after the click, without
        // waiting for the auto save.
        QVERIFY(s.device->drafts.isEmpty());
    }

    // A recipient that is not an address stops the send, named in the error
    // line; nothing is saved or sent. What a reply fills in always goes.
    void sendRefusesWhatIsNotAnAddress_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("cc");
        QTest::addColumn<QString>("bcc");
        QTest::addColumn<QString>("error");
        QTest::newRow("a word") << u"test"_s << QString() << QString() << u"“test” is not an email address."_s;
        // The entries are judged one by one, and the error quotes only the one that fails, not the
        // whole field.
        QTest::newRow("second of two") << u"ann@x.org, bob"_s << QString() << QString()
                                       << u"“bob” is not an email address."_s;
        // An entry with a name is quoted whole, name and brackets included. Its domain has no dot,
        // which is not enough for an address.
        QTest::newRow("in Cc") << u"ann@x.org"_s << u"Carl <carl@x>"_s << QString()
                               << u"“Carl <carl@x>” is not an email address."_s;
        QTest::newRow("in Bcc, after a good Cc") << u"ann@x.org"_s << u"c@x.org"_s << u"d@"_s
                                                 << u"“d@” is not an email address."_s;
        // Both fields are wrong and one error shows: the fields are checked in the order To, Cc,
        // Bcc, and the first wrong entry ends the check.
        QTest::newRow("To comes first") << u"x"_s << u"y"_s << QString() << u"“x” is not an email address."_s;
        // The error line quotes the first 60 characters and an ellipsis, so a huge paste cannot
        // blow up the screen.
        QTest::newRow("50,000 characters") << QString(50000, u'a') << QString() << QString()
                                           << u"“"_s + QString(60, u'a') + u"…” is not an email address."_s;
        // The quoted names contain a comma, a semicolon and a colon, characters that could be
        // taken for separators between addresses. Splitting there would leave pieces such as "Doe
        // that are no address, and the reply could not be sent.
        const ReplyRecipients reply = replyRecipients(
                Record(QJsonObject{{u"sender"_s, u"\"Doe, John\" <j@x.org>"_s},
                                   {u"recipients"_s, u"maya@pellmora.com, \"Lee; Ann: Sales\" <ann@x.org>"_s}}),
                {u"maya@pellmora.com"_s}, true);
        // An empty error means that the message must go out.
        QTest::newRow("reply all to names with separators") << reply.to << reply.cc << QString() << QString();
    }

    void sendRefusesWhatIsNotAnAddress()
    {
        QFETCH(QString, to);
        QFETCH(QString, cc);
        QFETCH(QString, bcc);
        QFETCH(QString, error);
        // Send later has to refuse the same entries as Send, so each wrong row runs twice, on a
        // fresh screen each time.
        for (const bool later : {false, true}) {
            Screen s;
            Compose *c = s.open(std::nullopt, QJsonObject{{u"mailbox_id"_s, u"1"_s}, {u"recipient"_s, to},
                                                          {u"cc"_s, cc}, {u"bcc"_s, bcc}});
            // Gives the message a text, so that only the recipients can stop it.
            QTest::keyClicks(c->editor(), u"Hello"_s);
            if (error.isEmpty()) {
                // Rows that are accepted run with the plain Send only.
                if (later)
                    break;
                QCOMPARE(s.find<QLineEdit>(u"toField"_s)->text(), to);
                // The field itself marks entries it cannot read as addresses; what the reply
                // filled in must have no such mark even before the send.
                QVERIFY(s.find<AddressInput>(u"toField"_s)->markedEntries().isEmpty());
                QVERIFY(s.find<AddressInput>(u"ccField"_s)->markedEntries().isEmpty());
                s.click(u"sendButton"_s);
                QCOMPARE(c->errorText(), QString());
                // The sending state is set within the click itself, while the end comes later
                // through the event loop, hence the retry on the next line.
                QVERIFY(c->isSending());
                QTRY_VERIFY(!c->isSending());
                continue;
            }
            s.click(later ? u"sendLaterButton"_s : u"sendButton"_s);
            QCOMPARE(c->errorText(), error);
            QVERIFY(s.find<QLabel>(u"composeError"_s)->isVisible());
            QVERIFY(!c->isSending());
            QVERIFY(s.device->drafts.isEmpty());
        }
    }

    // Tab runs To, Cc and Bcc when shown, Subject, then the body; the Cc and
    // Bcc buttons come after the body, so text typed after a Tab lands in the subject.
    void tabRunsFieldToField()
    {
        Screen s;
        Compose *c = s.open(std::nullopt, QJsonObject{{u"mailbox_id"_s, u"1"_s}});
        // QApplication::focusWidget() is null unless one of the application's windows is active,
        // so the whole test depends on this wait.
        c->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(c));
        auto *to = s.find<QLineEdit>(u"toField"_s);
        auto *subject = s.find<QLineEdit>(u"subjectField"_s);
        to->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), to);
        QTest::keyClicks(to, u"ann@x.org"_s);
        // Keys go to whatever has the focus at that moment, as they would for a user. Sending them
        // to a fixed widget would hide a wrong tab order.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), subject);
        QTest::keyClicks(QApplication::focusWidget(), u"Lunch plans"_s);
        QCOMPARE(subject->text(), u"Lunch plans"_s);
        // The hidden Cc and Bcc rows were skipped, which is why one Tab led from To to Subject.
        QVERIFY(!s.find<QLineEdit>(u"ccField"_s)->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), c->editor());
        // Out of the body, the buttons that show the rows.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), u"showCcButton"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), u"showBccButton"_s);

        // Showing the rows may move the focus, so the second round starts again from To.
        s.click(u"showCcButton"_s);
        s.click(u"showBccButton"_s);
        to->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), to);
        QStringList order;
        // Four steps: the two new rows, then the subject and the body.
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order.append(QApplication::focusWidget()->objectName());
        }
        QCOMPARE(order, (QStringList{u"ccField"_s, u"bccField"_s, u"subjectField"_s, u"composeEditor"_s}));
        // Shift and Tab leads back out of the editor to the subject, the way it came.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), subject);
    }

    // With "Undo send" off the screen waits for the send; with the delay it
    // closes at once, and a send that fails brings it back with the failure.
    void ctrlEnterSends_data()
    {
        QTest::addColumn<bool>("undo");
        QTest::newRow("undo send off") << false;
        QTest::newRow("with the undo delay") << true;
    }
    void ctrlEnterSends()
    {
        QFETCH(bool, undo);
        Screen s;
        // Screen set the delay to 0; without the entry the preference falls back to its default,
        // which has a delay.
        if (undo)
            s.device->preferences.remove(u"undo_send_seconds"_s);
        Compose *c = s.open(std::nullopt, QJsonObject{{u"mailbox_id"_s, 2}, {u"title"_s, u"Reply"_s}});
        c->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(c));
        QTest::keyClicks(s.find<QLineEdit>(u"toField"_s), u"ann@x.org"_s);
        // The preset leaves the cursor place to the screen, so the test puts it at the top itself.
        c->editor()->moveCursor(QTextCursor::Start);
        QTest::keyClicks(c->editor(), u"Hello"_s);
        // Sent to the editor, where a plain Return would break the line. The body compared at the
        // end is just Hello, so the shortcut must not add one.
        QTest::keyClick(c->editor(), Qt::Key_Return, Qt::ControlModifier);
        if (undo) {
            // The notice sits on the main window because the compose screen is about to disappear.
            QWidget *notice = currentNotice(&s.window);
            QVERIFY(notice);
            QCOMPARE(notice->findChild<QLabel *>(u"noticeText"_s)->text(), u"Sending…"_s);
            QCOMPARE(notice->findChild<QPushButton *>(u"noticeAction"_s)->text(), u"Undo"_s);
            // Hidden at once, deleted a little later; the two states are checked separately.
            QVERIFY(!c->isVisible());
            QTRY_VERIFY(!s.compose);
            // Offline: the schedule finds no service, and the screen comes back with what was typed.
            QTRY_VERIFY(s.window.findChild<Compose *>());
            // This is a new object, not the one that closed. Storing it in s.compose as well
            // points find() and the destructor at it.
            c = s.compose = s.window.findChild<Compose *>();
            QVERIFY(QTest::qWaitForWindowExposed(c));
            QCOMPARE(c->title(), u"Reply"_s);
            QCOMPARE(s.find<QLineEdit>(u"toField"_s)->text(), u"ann@x.org"_s);
        } else {
            QVERIFY(c->isSending());
            QCOMPARE(c->statusText(), u"Sending…"_s);
            QTRY_VERIFY(!c->isSending());
        }
        // Both ways end alike: the text is still there, the error says that the outcome is
        // uncertain, and one draft is kept on the device.
        QCOMPARE(c->plainBody(), u"Hello"_s);
        QCOMPARE(c->errorText(), u"Connection lost. Check Sent before retrying."_s);
        QCOMPARE(s.device->drafts.size(), 1);
    }

    void closingWithoutTypingSavesNothing()
    {
        Screen s;
        s.open();
        // Attached after the opening, so that it counts only what the closing announces.
        QSignalSpy announced(s.device.store.get(), &MailStore::changed);
        s.click(u"closeButton"_s);
        // The screen is deleted through the event loop, not inside the click, so the test has to
        // wait for the pointer to clear.
        QTRY_VERIFY(!s.compose);
        QVERIFY(s.device->drafts.isEmpty());
        QCOMPARE(announced.count(), 0);
        // The dimmer belongs to the window and would otherwise stay behind and cover it.
        QVERIFY(!s.window.findChild<QWidget *>(u"composeDimmer"_s));
    }

    // Typing and closing within 800 ms saves once: the close's save.
    void typingThenClosingSavesOnce_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("close button") << false;
        QTest::newRow("escape key") << true;
    }

    void typingThenClosingSavesOnce()
    {
        QFETCH(bool, escape);
        Screen s;
        Compose *c = s.open(std::nullopt, QJsonObject{{u"mailbox_id"_s, 2}});
        QSignalSpy announced(s.device.store.get(), &MailStore::changed);
        QTest::keyClicks(s.find<QLineEdit>(u"toField"_s), u"ann@x.org"_s);
        QTest::keyClicks(c->editor(), u"See you"_s);
        // Proves that an auto save is really pending when the screen closes; without it, the
        // single save counted below would show nothing.
        QVERIFY(c->isSaveTimerActive());
        if (escape)
            QTest::keyClick(c, Qt::Key_Escape);
        else
            s.click(u"closeButton"_s);
        QTRY_VERIFY(!s.compose);
        QCOMPARE(s.device->drafts.size(), 1);
        QCOMPARE(s.device->drafts[0].text(u"body"), u"See you"_s);
        QCOMPARE(s.device->drafts[0].text(u"recipient"), u"ann@x.org"_s);
        QCOMPARE(s.device->drafts[0].integer(u"mailbox_id"), 2);
        // Waits 200 ms past the auto save delay, so a timer that outlived the closing would have
        // fired by now and raised the count to two.
        QTest::qWait(AutoSave::kDelayMs + 200);
        QCOMPARE(announced.count(), 1);
    }

    // Follows one draft through three steps: a first save, typing that is taken back, and a second
    // save that must update the same draft.
    void autoSaveAgainstTheOpeningSnapshot()
    {
        Screen s;
        Compose *c = s.open(std::nullopt, QJsonObject{{u"mailbox_id"_s, 2}, {u"subject"_s, u"Plans"_s}});
        auto *subject = s.find<QLineEdit>(u"subjectField"_s);
        QTest::keyClicks(subject, u" for May"_s);
        QVERIFY(c->hasUnsavedChanges());
        QVERIFY(c->isSaveTimerActive());
        // The list has the draft before its save ends; the status follows the end.
        QTRY_VERIFY_WITH_TIMEOUT(c->statusText().startsWith(u"Draft saved at "_s), 5000);
        QCOMPARE(s.device->drafts.size(), 1);
        QCOMPARE(s.device->drafts[0].text(u"subject"), u"Plans for May"_s);
        // Compares only the length, so the test pins the time to five characters without depending
        // on the clock.
        QCOMPARE(c->statusText().size(), u"Draft saved at 00:00"_s.size());
        QVERIFY(!c->hasUnsavedChanges());
        const QString id = c->currentDraft()->idText();

        // Back to exactly the opening content: nothing is pending.
        QTest::keyClick(subject, Qt::Key_A);
        QVERIFY(c->isSaveTimerActive());
        // Nine are needed: eight for " for May" and one for the letter just typed, which leaves
        // "Plans".
        for (int i = 0; i < 9; ++i)
            QTest::keyClick(subject, Qt::Key_Backspace);
        QCOMPARE(subject->text(), u"Plans"_s);
        // Returning to the opening content stops the timer that the extra letter started, rather
        // than letting it run out and save.
        QVERIFY(!c->isSaveTimerActive());
        QVERIFY(!c->hasUnsavedChanges());

        // The next save continues the same draft.
        QTest::keyClicks(c->editor(), u"Agenda"_s);
        QTRY_COMPARE_WITH_TIMEOUT(s.device->drafts[0].text(u"body"), u"Agenda"_s, 3000);
        QCOMPARE(s.device->drafts.size(), 1);
        // The screen must keep the id from its first save; a second save without it would add
        // another draft.
        QCOMPARE(s.device->drafts[0].idText(), id);
    }

    void leavingTheForegroundSavesOnTheDevice()
    {
        Screen s;
        Compose *c = s.open();
        QTest::keyClicks(c->editor(), u"Half a thought"_s);
        // Calls the handler directly, because a test cannot reliably send its own application to
        // the background.
        c->applicationStateChanged(Qt::ApplicationInactive);
        QTRY_COMPARE(s.device->drafts.size(), 1);
        // Only the start is compared: the new message uses mailbox 1, so its signature follows the
        // typed text.
        QVERIFY(s.device->drafts[0].text(u"body").startsWith(u"Half a thought"_s));
        QTRY_VERIFY(!c->hasUnsavedChanges());
        QVERIFY(!c->isSaveTimerActive());
    }

    void failedSaveKeepsTheScreenOpen()
    {
        Screen s;
        Compose *c = s.open();
        QTest::keyClicks(c->editor(), u"Important"_s);
        {
            // The disk counts as full for as long as this object lives, so the braces decide which
            // saves fail. The error must be awaited inside them, since the save ends after the
            // click.
            DiskFull full;
            s.click(u"closeButton"_s);
            QTRY_COMPARE(c->errorText(), u"Could not save this draft on this device. Try again."_s);
        }
        // The failed save has to cancel the closing, or the typed text would be lost with the
        // screen.
        QVERIFY(s.compose);
        QVERIFY(c->isVisible());
        QVERIFY(s.body().startsWith(u"Important"_s));
        QVERIFY(s.find<QLabel>(u"composeError"_s)->isVisible());
        // With room on the disk again, closing saves and closes.
        s.click(u"saveCloseButton"_s);
        QTRY_VERIFY(!s.compose);
        QCOMPARE(s.device->drafts.size(), 1);
        QVERIFY(s.device->drafts[0].text(u"body").startsWith(u"Important"_s));
    }

    void sizeFor_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QSize>("screen");
        // With margins of 32 on each side this window would allow 1336 by 836, so the upper limit
        // of 820 by 640 applies.
        QTest::newRow("large") << QSize(1400, 900) << QSize(820, 640);
        // Below the limit the margins decide: 800 less 64 is 736, and 600 less 64 is 536.
        QTest::newRow("margins bind") << QSize(800, 600) << QSize(736, 536);
        // The narrowest window that still has margins: 720 less 64 is 656, and 700 less 64 is 636,
        // just under the 640 limit.
        QTest::newRow("720 wide keeps margins") << QSize(720, 700) << QSize(656, 636);
        // One pixel narrower and the screen fills the whole window. The width alone decides, and
        // the height loses its margins with it.
        QTest::newRow("719 wide has none") << QSize(719, 500) << QSize(719, 500);
        QTest::newRow("small") << QSize(400, 300) << QSize(400, 300);
    }

    void sizeFor()
    {
        QFETCH(QSize, window);
        QFETCH(QSize, screen);
        // The rule is tested alone first, then on a real screen, so a failure shows whether the
        // arithmetic or the placing is at fault.
        QCOMPARE(Compose::sizeFor(window), screen);
        Screen s(window);
        Compose *c = s.open();
        QCOMPARE(c->size(), screen);
        const QPoint centre = s.window.mapToGlobal(s.window.rect().center());
        // The screen is a window of its own, so its geometry is in global coordinates and the
        // window's centre is mapped to match. One pixel is allowed for the rounding of the centre.
        QVERIFY(qAbs(c->geometry().center().x() - centre.x()) <= 1);
        QVERIFY(qAbs(c->geometry().center().y() - centre.y()) <= 1);
        auto *dimmer = s.window.findChild<QWidget *>(u"composeDimmer"_s);
        QVERIFY(dimmer && dimmer->isVisible());
        QCOMPARE(dimmer->geometry(), s.window.rect());
        // The screen follows the window.
        s.window.resize(1400, 900);
        // The row for the large window already has this size; the other rows must grow to it.
        QTRY_COMPARE(c->size(), QSize(820, 640));
    }

    void formatting_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("html");
        QTest::newRow("bold") << u"boldButton"_s << u"<p>Hello <strong>world</strong></p>"_s;
        QTest::newRow("italic") << u"italicButton"_s << u"<p>Hello <em>world</em></p>"_s;
        QTest::newRow("underline") << u"underlineButton"_s << u"<p>Hello <u>world</u></p>"_s;
        QTest::newRow("strike") << u"strikeButton"_s << u"<p>Hello <s>world</s></p>"_s;
        // Only one word is selected, but a list applies to the whole paragraph, so the item holds
        // the full line.
        QTest::newRow("numbered") << u"numberedListButton"_s << u"<ol><li>Hello world</li></ol>"_s;
        QTest::newRow("bulleted") << u"bulletedListButton"_s << u"<ul><li>Hello world</li></ul>"_s;
    }

    void formatting()
    {
        QFETCH(QString, button);
        QFETCH(QString, html);
        Screen s;
        Compose *c = s.open(std::nullopt, QJsonObject{{u"mailbox_id"_s, 2}});
        QTest::keyClicks(c->editor(), u"Hello world"_s);
        // Unformatted text gives no HTML at all, not a bare paragraph. The later checks use this
        // to tell that the formatting is gone.
        QCOMPARE(c->htmlBody(), QString());
        s.select(u"world"_s);
        s.click(button);
        QCOMPARE(c->htmlBody(), html);
        QCOMPARE(c->plainBody(), u"Hello world"_s);
        // The same button takes it off again; undo and clear formatting do too.
        s.click(button);
        QCOMPARE(c->htmlBody(), QString());
        s.click(u"undoButton"_s);
        QCOMPARE(c->htmlBody(), html);
        s.click(u"redoButton"_s);
        QCOMPARE(c->htmlBody(), QString());
        // The redo took the formatting off again; this brings it back so that the clear button has
        // something to remove.
        s.click(u"undoButton"_s);
        s.select(u"Hello world"_s);
        s.click(u"clearFormatButton"_s);
        QCOMPARE(c->htmlBody(), QString());
        // The formatting is gone, but the typed words still differ from the opening content.
        QVERIFY(c->hasUnsavedChanges());
    }

    void linkAddresses_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("accepted");
        QTest::newRow("https") << u"https://example.org/a?b=c"_s << u"https://example.org/a?b=c"_s;
        // Blanks around the address are dropped, and scheme and host come back in lower case.
        QTest::newRow("http, spaced, upper case") << u"  HTTP://Example.org  "_s << u"http://example.org"_s;
        QTest::newRow("mailto") << u"mailto:ann@x.org"_s << u"mailto:ann@x.org"_s;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << QString();
        QTest::newRow("file") << u"file:///etc/passwd"_s << QString();
        QTest::newRow("data") << u"data:text/html,<b>x</b>"_s << QString();
        // The address is refused and not completed with a scheme on the user's behalf.
        QTest::newRow("no scheme") << u"example.org"_s << QString();
        QTest::newRow("no host") << u"https://"_s << QString();
        QTest::newRow("mailto without address") << u"mailto:"_s << QString();
        // The fixed part has 14 characters, so this address is 5,014 long.
        QTest::newRow("too long") << u"https://x.org/"_s + QString(5000, u'a') << QString();
    }

    void linkAddresses()
    {
        QFETCH(QString, typed);
        QFETCH(QString, accepted);
        // A refused address is an empty optional, shown here as the empty string the rows expect.
        QCOMPARE(linkAddress(typed).value_or(QString()), accepted);
    }

    void linkAsksForAWebAddress()
    {
        Screen s;
        Compose *c = s.open(std::nullopt, QJsonObject{{u"mailbox_id"_s, 2}});
        QTest::keyClicks(c->editor(), u"Read the notes"_s);
        s.select(u"notes"_s);
        s.click(u"linkButton"_s);
        LinkDialog *dialog = nullptr;
        // The dialog is a child of the compose screen and may appear after the click. The
        // assignment sits inside the condition so that the pointer is kept from the try that
        // succeeds.
        QTRY_VERIFY((dialog = c->findChild<LinkDialog *>()));
        auto *field = dialog->findChild<QLineEdit *>(u"linkField"_s);
        QTest::keyClicks(field, u"javascript:alert(1)"_s);
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"linkApply"_s), Qt::LeftButton);
        // A refused address keeps the dialog open with its error and leaves the body alone, so the
        // user can correct it.
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->findChild<QLabel *>(u"linkError"_s)->isVisible());
        QCOMPARE(c->htmlBody(), QString());
        field->clear();
        QTest::keyClicks(field, u"https://example.org/notes"_s);
        // Return in the field has to do the same as the apply button.
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY(!c->findChild<LinkDialog *>());
        // The link covers the words selected before the dialog opened, so the selection must
        // survive it.
        QCOMPARE(c->htmlBody(), u"<p>Read the <a href=\"https://example.org/notes\" target=\"_blank\">notes</a></p>"_s);
    }

    void pasteIsCleaned()
    {
        Screen s;
        Compose *c = s.open(std::nullopt, QJsonObject{{u"mailbox_id"_s, 2}});
        // The clipboard takes ownership in setMimeData, so the test must not delete this object.
        auto *data = new QMimeData;
        data->setHtml(u"<p style=\"color:red;font-size:40px;font-family:Comic Sans MS\">Hi <b>there</b>"
                      "<img src=\"file:///etc/passwd\"><script>alert(1)</script>"
                      "<a href=\"https://e.org\">site</a> <a href=\"javascript:alert(2)\">run</a> "
                      "<a href=\"file:///etc/passwd\">file</a> <a href=\"data:text/html,x\">data</a> "
                      "<a href=\"smb://host/share\">share</a></p><ul><li>one</li></ul>"_s);
        data->setText(u"Hi there"_s);
        QApplication::clipboard()->setMimeData(data);
        c->editor()->paste();
        const QString plain = c->plainBody();
        // A QTextDocument keeps an image as this placeholder character, so finding none means that
        // the image did not get in.
        QVERIFY2(!plain.contains(QChar::ObjectReplacementCharacter), qPrintable(plain));
        QVERIFY(!plain.contains(u"alert"_s));
        // Only links the link dialog would take stay links; the others are their text.
        QCOMPARE(c->htmlBody(), u"<p>Hi <strong>there</strong><a href=\"https://e.org\" target=\"_blank\">site</a>"
                                " run file data share</p><ul><li>one</li></ul>"_s);
        // Looks into the document itself as well, because the HTML output could leave out a style
        // that the editor still shows. Colour, size and font are checked on every fragment of
        // every block.
        for (QTextBlock block = c->editor()->document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                QVERIFY(!format.hasProperty(QTextFormat::FontPixelSize));
                QVERIFY(!format.hasProperty(QTextFormat::FontFamilies));
                QVERIFY(format.foreground().color() != QColor(Qt::red));
            }
        }
        // Pasting while sending is not possible: the editor is read-only then.
    }

    // A paste whose link the editor does not take leaves no trace of it:
    // what the user types after it is plain text, not a link.
    void typingAfterARefusedLinkIsPlain()
    {
        Screen s;
        Compose *c = s.open(std::nullopt, QJsonObject{{u"mailbox_id"_s, 2}});
        c->editor()->clear();
        auto *data = new QMimeData;
        // A link without an address, followed by a tag that is cut off.
        data->setHtml(u"<a href>o<p"_s);
        data->setText(u"o"_s);
        QApplication::clipboard()->setMimeData(data);
        c->editor()->paste();
        // Typed right behind the paste, where new text takes over the character format at the
        // cursor. A leftover link format would show up here as HTML.
        QTest::keyClicks(c->editor(), u"typed after"_s);
        QVERIFY2(c->plainBody().contains(u"typed after"_s), qPrintable(c->plainBody()));
        QCOMPARE(c->htmlBody(), QString());
    }

    void mediaTypes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::newRow("no dot") << u"README"_s << u"application/octet-stream"_s;
        QTest::newRow("upper-case PDF") << u"Scan.PDF"_s << u"application/pdf"_s;
        // Only the part after the last dot counts, so the png in the middle has no say.
        QTest::newRow("last dot counts") << u"photo.png.zip"_s << u"application/zip"_s;
        QTest::newRow("docx") << u"a.docx"_s << u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"_s;
        QTest::newRow("mov") << u"clip.mov"_s << u"video/quicktime"_s;
        // Nothing follows the dot, which is treated like a name without one.
        QTest::newRow("trailing dot") << u"notes."_s << u"application/octet-stream"_s;
        QTest::newRow("unknown") << u"tool.exe"_s << u"application/octet-stream"_s;
    }

    void mediaTypes()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        // Works from the name alone; no such files exist.
        QCOMPARE(mediaTypeFor(name), type);
    }

    // A pipe or a device would keep the screen waiting (or reading for ever);
    // only regular files are attached.
    void onlyRegularFilesAttach_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("named pipe") << u"pipe"_s;
        QTest::newRow("folder") << u"folder"_s;
        QTest::newRow("device") << u"device"_s;
    }
    void onlyRegularFilesAttach()
    {
        QFETCH(QString, kind);
        QTemporaryDir folder;
        // The folder row uses this path as it stands; the other two rows replace or extend it.
        QString path = folder.path();
        if (kind == u"pipe") {
            path += u"/pipe.txt"_s;
            // Opening a pipe for reading normally blocks until somebody writes to it, and here
            // nobody does. A test that hangs points to a file opened before its kind was checked.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == u"device") {
            // Reading this device yields zeros without end, so its size has to be ruled out by
            // kind, not by reading up to a limit.
            path = u"/dev/zero"_s;
        }
        const QString small = filled(folder.path(), u"small.png"_s, 1000);
        // The refused path stands between two good entries: the file ahead of it stays attached,
        // and the error is still reported.
        const AttachResult result = attachFiles({}, pickedFiles({small, path, small}));
        QCOMPARE(result.added.size(), 1);
        QCOMPARE(result.added[0].name, u"small.png"_s);
        QCOMPARE(result.error, u"Could not attach that file."_s);
    }

    void attachingRules()
    {
        QTemporaryDir folder;
        QStringList ten;
        for (int i = 0; i < 10; ++i)
            ten << filled(folder.path(), u"file%1.txt"_s.arg(i), 10);
        const QString big = filled(folder.path(), u"big.PDF"_s, 15 * 1024 * 1024);
        // With the 15 MB file this makes 21 MB, over the limit of 20. Each of the two would fit
        // alone.
        const QString more = filled(folder.path(), u"more"_s, 6 * 1024 * 1024);
        const QString small = filled(folder.path(), u"small.png"_s, 1000);

        Screen s;
        Compose *c = s.open(std::nullopt, QJsonObject{{u"mailbox_id"_s, 2}});
        auto *later = s.find<QToolButton>(u"sendLaterButton"_s);
        QVERIFY(later->isEnabled());
        QCOMPARE(later->toolTip(), u"Send later"_s);

        QStringList picked = {big, more, small};
        // The picker holds a reference to the list, so assigning to picked is enough to change
        // what the next click on the attach button selects.
        Compose::setFilePicker([&picked](QWidget *) { return std::optional<QStringList>(picked); });
        s.click(u"attachButton"_s);
        // Files are read after the click has returned, so each attach step waits for this before
        // it looks at the result.
        QTRY_VERIFY(!c->isAttaching());
        // The 6 MB file passes the total no more; the next file is still tried.
        QCOMPARE(c->attachments().size(), 2);
        QCOMPARE(c->attachments()[0].name, u"big.PDF"_s);
        QCOMPARE(c->attachments()[0].type, u"application/pdf"_s);
        QCOMPARE(c->attachments()[0].bytes.size(), 15 * 1024 * 1024);
        QCOMPARE(c->attachments()[1].type, u"image/png"_s);
        QCOMPARE(c->errorText(), u"Attachments can be up to 20 MB in total."_s);
        // Attachments and scheduling exclude each other, and the tool tip has to say why the
        // button is off.
        QVERIFY(!later->isEnabled());
        QCOMPARE(later->toolTip(), u"Messages with attachments cannot be scheduled yet"_s);
        QCOMPARE(s.find<QWidget>(u"attachmentChips"_s)->findChildren<QWidget *>(u"attachmentChip"_s).size(), 2);

        // Removing a chip clears the error.
        QTest::mouseClick(s.find<QWidget>(u"attachmentChips"_s)->findChildren<QToolButton *>(u"attachmentRemove"_s)[0],
                          Qt::LeftButton);
        QTRY_COMPARE(c->attachments().size(), 1);
        QCOMPARE(c->errorText(), QString());

        // Ten at most: the eleventh ends the loop.
        picked = ten;
        // One file is still attached, so nine of the ten fit and the last one brings the error.
        s.click(u"attachButton"_s);
        QTRY_VERIFY(!c->isAttaching());
        QCOMPARE(c->attachments().size(), 10);
        QCOMPARE(c->errorText(), u"You can attach up to 10 files."_s);
        picked = {small, small, small};
        s.click(u"attachButton"_s);
        QTRY_VERIFY(!c->isAttaching());
        QCOMPARE(c->attachments().size(), 10);

        // A picker or file that fails.
        picked = {folder.path() + u"/gone.txt"_s};
        s.click(u"attachButton"_s);
        QTRY_VERIFY(!c->isAttaching());
        // The count is checked before the file is touched: with ten attached, even a missing file
        // gives the limit error.
        QCOMPARE(c->errorText(), u"You can attach up to 10 files."_s);
        s.find<QWidget>(u"attachmentChips"_s)->findChildren<QToolButton *>(u"attachmentRemove"_s)[0]->click();
        // With nine attached there is room again, so the next click gets as far as the missing
        // file and reports that instead.
        QTRY_COMPARE(c->attachments().size(), 9);
        s.click(u"attachButton"_s);
        QTRY_VERIFY(!c->isAttaching());
        QCOMPARE(c->errorText(), u"Could not attach that file."_s);
        // An exception from the picker must end in the same error as an unreadable file and must
        // not leave the screen in its attaching state.
        Compose::setFilePicker([](QWidget *) -> std::optional<QStringList> { throw std::runtime_error("no picker"); });
        c->removeAttachment(0);
        s.click(u"attachButton"_s);
        QTRY_VERIFY(!c->isAttaching());
        QCOMPARE(c->errorText(), u"Could not attach that file."_s);
        // Cancelling adds nothing and keeps the earlier text.
        Compose::setFilePicker([](QWidget *) { return std::optional<QStringList>(); });
        // An empty optional means cancelled, unlike the exception above. The count stays at the
        // eight left after the last removal.
        s.click(u"attachButton"_s);
        QTRY_VERIFY(!c->isAttaching());
        QCOMPARE(c->attachments().size(), 8);
        QCOMPARE(c->errorText(), u"Could not attach that file."_s);
    }

    void fromChangesTheSignature()
    {
        Screen s;
        // No mailbox is named, so the screen starts on mailbox 1, and the block goes in ahead of
        // the preset body.
        Compose *c = s.open(std::nullopt, QJsonObject{{u"body"_s, u"\n\nQuoted"_s}});
        auto *from = s.find<QComboBox>(u"fromChooser"_s);
        QCOMPARE(s.body(), u"\n\n"_s + kBlock + u"\n\nQuoted"_s);
        QTest::keyClicks(c->editor(), u"Hi"_s);
        // What now stands before the block: the typed word and the two newlines that were there
        // from the start.
        const QString typed = u"Hi\n\n"_s;

        from->setCurrentIndex(2); // mailbox 3: a signature with blank lines around it, trimmed
        QCOMPARE(c->fromMailbox(), u"3"_s);
        QCOMPARE(s.body(), typed + u"-- \nMaya\nWork\n\nQuoted"_s);
        from->setCurrentIndex(1); // mailbox 2: none
        // Only the block itself is taken out; the newlines before and after it stay, so four of
        // them now separate the typed word from the quote.
        QCOMPARE(s.body(), typed + u"\n\nQuoted"_s);
        // No block in the body any more: the new one goes in at the top.
        from->setCurrentIndex(0);
        QCOMPARE(s.body(), u"\n\n"_s + kBlock + u"\n"_s + typed + u"\n\nQuoted"_s);
        QVERIFY(c->hasUnsavedChanges());

        // Once the user edited the signature, the body is left alone.
        QTextCursor cursor = c->editor()->document()->find(u"Lind"_s);
        // The found word is selected, so the insertion replaces "Lind" with "L." and the block no
        // longer matches what the screen put in.
        cursor.insertText(u"L."_s);
        const QString edited = s.body();
        from->setCurrentIndex(2);
        // The sender still changes; only the body keeps what the user wrote.
        QCOMPARE(c->fromMailbox(), u"3"_s);
        QCOMPARE(s.body(), edited);
    }

    void draftBodyNeverChangesWithFrom()
    {
        Screen s;
        Compose *c = s.open(Record(QJsonObject{{u"id"_s, u"d9"_s}, {u"mailbox_id"_s, 2}, {u"body"_s, u"Draft text"_s}}));
        // Goes from the mailbox without a signature to the one that has one, the change that would
        // add a block to a new message.
        s.find<QComboBox>(u"fromChooser"_s)->setCurrentIndex(0);
        QCOMPARE(c->fromMailbox(), u"1"_s);
        QCOMPARE(s.body(), u"Draft text"_s);
    }
};

// Supplies main() with a QApplication, which the widgets need. The include below has to stay: the
// class with Q_OBJECT is declared in a source file, so its generated code must be compiled in
// here.
QTEST_MAIN(TestCompose)
#include "tst_compose.moc"

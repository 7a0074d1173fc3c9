// The address field with real keys and clicks: when the list opens, the
// keyboard and the mouse choosing from it, and what it never takes from the
// dialog around it.
#include "compose/addressinput.h"
#include "compose/addressinputpopup.h"
#include "composefixture.h"
#include "theme.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Builds a message for the store's list, from which the field draws its suggestions. By default it
// is inbox mail without recipients, received now.
Record mail(const QString &sender, const QString &folder = u"inbox"_s, const QString &recipients = {})
{
    return Record(QJsonObject{{u"sender"_s, sender},
                              {u"recipients"_s, recipients},
                              {u"folder"_s, folder},
                              {u"received_at"_s, QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}});
}

// Keeps the order of the contacts, so comparing the result also checks how the suggestions are
// sorted.
QStringList addresses(const QList<Contact> &contacts)
{
    QStringList out;
    for (const Contact &c : contacts)
        out.append(c.address);
    return out;
}

// A dialog like the compose screen's: the field, a second field, a default
// button and the send shortcut.
struct Screen
{
    // The store is declared before the dialog because members are destroyed in reverse order: the
    // fields hold a pointer to the store and must go first.
    std::unique_ptr<MailStore> store = makeStore();
    std::unique_ptr<QDialog> dialog = std::make_unique<QDialog>();
    AddressInput *to = nullptr;
    AddressInput *cc = nullptr;
    QPushButton *send = nullptr;
    int sendShortcuts = 0;

    Screen()
    {
        store->mailboxes = {mailbox(u"1"_s, u"me@home.test"_s)};
        // Priya appears only as the recipient of a sent mail, so she is offered only if sent mail
        // is read as well. Her address has capitals here, while the tests expect it in lower case.
        // The no-reply sender is there to be left out.
        store->messages = {
            mail(u"Me <me@home.test>"_s, u"sent"_s, u"Priya Raman <Priya.Raman@acme.test>"_s),
            mail(u"Pri Second <pri.second@acme.test>"_s),
            mail(u"Prakash Iyer <prakash@beta.test>"_s),
            mail(u"Ops & Co <ops@gamma.test>"_s),
            mail(u"Updates <no-reply@acme.test>"_s),
            mail(u"plain@acme.test"_s),
        };
        dialog->resize(560, 420);
        auto *column = new QVBoxLayout(dialog.get());
        // The dialog owns the fields and the button as their parent; the members of this struct
        // only point to them.
        to = new AddressInput(store.get(), dialog.get());
        to->setObjectName(u"to"_s);
        to->setPlaceholderText(u"name@example.com, …"_s);
        cc = new AddressInput(store.get(), dialog.get());
        send = new QPushButton(u"Send"_s, dialog.get());
        // A Return that the field does not use presses this button, which is how the tests notice
        // that a key got through to the dialog.
        send->setDefault(true);
        column->addWidget(to);
        column->addWidget(cc);
        column->addStretch(1);
        column->addWidget(send);
        auto *shortcut = new QShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_Return), dialog.get());
        QObject::connect(shortcut, &QShortcut::activated, dialog.get(), [this] { ++sendShortcuts; });
        dialog->show();
        dialog->activateWindow();
    }

    // Has to succeed before any key is sent, since focus and popups depend on an active window. A
    // false result ends the test through its QVERIFY.
    bool ready()
    {
        if (!QTest::qWaitForWindowActive(dialog.get()))
            return false;
        to->setFocus(Qt::OtherFocusReason);
        return QApplication::focusWidget() == to;
    }
};

// The list is a window of its own and does not appear in the dialog's grab. It is grabbed
// separately and painted at its global position mapped into the dialog.
void shoot(Screen &s, const QString &name)
{
    QPixmap shot = s.dialog->grab();
    QPainter painter(&shot);
    painter.drawPixmap(s.dialog->mapFromGlobal(s.to->popup()->pos()), s.to->popup()->grab());
    painter.end();
    QDir().mkpath(u"/work/shots/composeparts"_s);
    shot.save(u"/work/shots/composeparts/"_s + name);
}

} // namespace

class TestAddressInput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { pellmoraTheme(false); }

    void typingOffersContacts()
    {
        Screen s;
        QVERIFY(s.ready());
        // One character is too little to open the list; the second one opens it.
        QTest::keyClicks(s.to, u"p"_s);
        QVERIFY(!s.to->isPopupVisible());
        QTest::keyClicks(s.to, u"r"_s);
        QVERIFY(s.to->isPopupVisible());
        QCOMPARE(addresses(s.to->suggestions()),
                 QStringList({u"priya.raman@acme.test"_s, u"pri.second@acme.test"_s, u"prakash@beta.test"_s}));
        // The first row is highlighted from the start, so Return can choose it without an arrow
        // key.
        QCOMPARE(s.to->highlightedRow(), 0);
        // The list never takes the focus: the caret and every key stay in the field.
        AddressInputPopup *popup = s.to->popup();
        QVERIFY(popup->windowFlags() & Qt::ToolTip);
        QCOMPARE(QApplication::focusWidget(), s.to);
        QVERIFY(!popup->isActiveWindow());
        QVERIFY(popup->width() <= AddressInputPopup::kMaxWidth);
        QVERIFY(popup->height() <= AddressInputPopup::kMaxHeight);
        // The point at the field's full height is the first one below it, so the list starts two
        // pixels under the field.
        QCOMPARE(popup->pos().y(), s.to->mapToGlobal(QPoint(0, s.to->height())).y() + 2);
        shoot(s, u"address-suggestions.png"_s);
        // "pri" still fits Priya and Pri, but no longer Prakash.
        QTest::keyClicks(s.to, u"i"_s);
        QCOMPARE(addresses(s.to->suggestions()), QStringList({u"priya.raman@acme.test"_s, u"pri.second@acme.test"_s}));

        // A domain fragment offers that domain's people; a name word offers its person.
        s.to->clear();
        // "gam" occurs only in the domain gamma.test.
        QTest::keyClicks(s.to, u"gam"_s);
        QCOMPARE(addresses(s.to->suggestions()), QStringList({u"ops@gamma.test"_s}));
        // One suggestion, one row: no empty space below it.
        QCOMPARE(s.to->popup()->height(), AddressInputPopup::kRowHeight + 2);
        shoot(s, u"address-one-suggestion.png"_s);
        QTest::keyClick(s.to, Qt::Key_Return);
        QCOMPARE(s.to->text(), u"Ops & Co <ops@gamma.test>, "_s);
    }

    void whenTheListStaysClosed_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("offered");
        QTest::newRow("one character after a comma") << u"ann@x.test, p"_s << QStringList();
        // A semicolon separates entries as a comma does, and no space is needed after it: only
        // "pr" is looked up.
        QTest::newRow("two after a semicolon") << u"ann@x.test;pr"_s
                                               << QStringList({u"priya.raman@acme.test"_s, u"pri.second@acme.test"_s,
                                                               u"prakash@beta.test"_s});
        // Addresses already in the field are not offered again. The comparison ignores case, so
        // the capitals do not bring Priya back.
        QTest::newRow("an entered address in another case") << u"PRIYA.RAMAN@acme.test, pr"_s
                                                            << QStringList({u"pri.second@acme.test"_s, u"prakash@beta.test"_s});
        QTest::newRow("automatic senders") << u"no"_s << QStringList();
        QTest::newRow("nobody") << u"zz"_s << QStringList();
    }
    void whenTheListStaysClosed()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, offered);
        Screen s;
        QVERIFY(s.ready());
        QTest::keyClicks(s.to, typed);
        // The list must be open exactly when there is something to offer, so an empty list never
        // shows.
        QCOMPARE(s.to->isPopupVisible(), !offered.isEmpty());
        QCOMPARE(addresses(s.to->suggestions()), offered);
    }

    void keyboard()
    {
        Screen s;
        QVERIFY(s.ready());
        // QLineEdit emits textEdited for the user's changes but not for setText(), so the spy
        // tells whether choosing a row counts as an edit.
        QSignalSpy edited(s.to, &QLineEdit::textEdited);
        QTest::keyClicks(s.to, u"ann@x.test, pr"_s);
        // The highlight starts at row 0, so two presses reach row 2, the last of three.
        QTest::keyClick(s.to, Qt::Key_Down);
        QTest::keyClick(s.to, Qt::Key_Down);
        QCOMPARE(s.to->highlightedRow(), 2);
        QTest::keyClick(s.to, Qt::Key_Down); // stops at the last row
        QCOMPARE(s.to->highlightedRow(), 2);
        QTest::keyClick(s.to, Qt::Key_Up);
        QCOMPARE(s.to->highlightedRow(), 1);
        QCOMPARE(s.to->text(), u"ann@x.test, pr"_s); // the arrows never moved the caret
        // Forgets the signals from typing, so that the count below covers the choice alone.
        edited.clear();
        QTest::keyClick(s.to, Qt::Key_Return);
        QCOMPARE(s.to->text(), u"ann@x.test, Pri Second <pri.second@acme.test>, "_s);
        QCOMPARE(s.to->cursorPosition(), s.to->text().size());
        QVERIFY(!s.to->isPopupVisible());
        QCOMPARE(edited.size(), 1);
        // The list used up the Return, so the default button was not pressed.
        QCOMPARE(s.send->isDown(), false);
        // One undo gives back what was typed.
        QTest::keyClick(s.to, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(s.to->text(), u"ann@x.test, pr"_s);

        // Tab chooses the highlighted row and keeps the focus for the next address.
        s.to->clear();
        QTest::keyClicks(s.to, u"pra"_s);
        QTest::keyClick(s.to, Qt::Key_Tab);
        QCOMPARE(s.to->text(), u"Prakash Iyer <prakash@beta.test>, "_s);
        QCOMPARE(QApplication::focusWidget(), s.to);
        // With the list closed, Tab moves on as usual.
        QTest::keyClick(s.to, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), s.cc);
    }

    // Escape, Return and Enter belong to the list while it is open, and to
    // the dialog otherwise; Ctrl+Return always reaches the dialog.
    void keysTheDialogKeeps()
    {
        Screen s;
        QVERIFY(s.ready());
        QSignalSpy sent(s.send, &QPushButton::clicked);
        QTest::keyClicks(s.to, u"pr"_s);
        // The list is open with a row highlighted, yet Ctrl+Return must not choose it: the
        // shortcut fires and the text stays "pr".
        QTest::keyClick(s.to, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(s.sendShortcuts, 1);
        QCOMPARE(s.to->text(), u"pr"_s);
        // Enter on the keypad has its own key code and modifier, and must choose a row just as
        // Return does.
        QTest::keyClick(s.to, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(s.to->text(), u"Priya Raman <priya.raman@acme.test>, "_s);
        QCOMPARE(sent.size(), 0);
        QTest::keyClick(s.to, Qt::Key_Return);
        QCOMPARE(sent.size(), 1); // no list: the default button

        // The text now ends in a separator, so this "pr" starts a second entry and opens the list
        // again.
        QTest::keyClicks(s.to, u"pr"_s);
        QVERIFY(s.to->isPopupVisible());
        QTest::keyClick(s.to, Qt::Key_Escape);
        QVERIFY(!s.to->isPopupVisible());
        QVERIFY(s.dialog->isVisible());
        // The first Escape was used to close the list. With nothing left to close, the second
        // reaches the dialog, and QDialog closes on it.
        QTest::keyClick(s.to, Qt::Key_Escape);
        QVERIFY(!s.dialog->isVisible());
    }

    void mouse()
    {
        Screen s;
        QVERIFY(s.ready());
        QTest::keyClicks(s.to, u"pr"_s);
        QListView *list = s.to->popup()->list();
        const QRect third = list->visualRect(list->model()->index(2, 0));
        // A move with no button pressed, sent straight to the viewport: hovering highlights the
        // third row without choosing it.
        QMouseEvent move(QEvent::MouseMove, third.center(), list->viewport()->mapToGlobal(third.center()), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &move);
        QCOMPARE(s.to->highlightedRow(), 2);
        const QRect second = list->visualRect(list->model()->index(1, 0));
        // The click is on the second row while the third is highlighted, so the row under the
        // mouse has to win.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(s.to->text(), u"Pri Second <pri.second@acme.test>, "_s);
        QVERIFY(!s.to->isPopupVisible());
        QCOMPARE(QApplication::focusWidget(), s.to);
    }

    // The list shows only while the caret (or the selection) ends at the end.
    void caretAndSelection()
    {
        Screen s;
        QVERIFY(s.ready());
        QTest::keyClicks(s.to, u"ann@x.test, pr"_s);
        QVERIFY(s.to->isPopupVisible());
        // The caret now stands between "p" and "r", no longer at the end. The End key below opens
        // the list again without any typing.
        QTest::keyClick(s.to, Qt::Key_Left);
        QVERIFY(!s.to->isPopupVisible());
        QTest::keyClick(s.to, Qt::Key_End);
        QVERIFY(s.to->isPopupVisible());
        // A selection counts by where it ends.
        QTest::keyClick(s.to, Qt::Key_Left, Qt::ShiftModifier);
        QVERIFY(s.to->isPopupVisible());
        QTest::keyClick(s.to, Qt::Key_Left);
        // This selection stops short of the last character, so the list closes.
        QTest::keyClick(s.to, Qt::Key_Left, Qt::ShiftModifier);
        QVERIFY(!s.to->isPopupVisible());
        QTest::keyClick(s.to, Qt::Key_End, Qt::ShiftModifier);
        QVERIFY(s.to->isPopupVisible());
        // Part of the entry is selected, yet choosing a row replaces all of "pr" and not just the
        // selected part.
        QTest::keyClick(s.to, Qt::Key_Return);
        QCOMPARE(s.to->text(), u"ann@x.test, Priya Raman <priya.raman@acme.test>, "_s);
    }

    void closesWithTheFieldsState()
    {
        Screen s;
        QVERIFY(s.ready());
        // Text the program sets (a reply's recipients) opens nothing.
        s.cc->setText(u"pr"_s);
        QVERIFY(!s.cc->isPopupVisible());
        QTest::keyClicks(s.to, u"pr"_s);
        QVERIFY(s.to->isPopupVisible());
        // A read-only field cannot take a choice, so the list closes at once, and the Backspace
        // below changes nothing.
        s.to->setReadOnly(true); // sending
        QVERIFY(!s.to->isPopupVisible());
        QTest::keyClick(s.to, Qt::Key_Backspace);
        QCOMPARE(s.to->text(), u"pr"_s);
        QVERIFY(!s.to->isPopupVisible());
        s.to->setReadOnly(false);
        // Leaves a single "p", which is too short for suggestions; the "r" that follows makes it
        // two characters again.
        QTest::keyClick(s.to, Qt::Key_Backspace);
        QVERIFY(!s.to->isPopupVisible());
        QTest::keyClicks(s.to, u"r"_s);
        QVERIFY(s.to->isPopupVisible());
        s.cc->setFocus(Qt::TabFocusReason);
        QVERIFY(!s.to->isPopupVisible());
        s.to->setFocus(Qt::OtherFocusReason);
        // The entry becomes "pra", which still fits Prakash, so typing reopens the list after the
        // focus has been away.
        QTest::keyClicks(s.to, u"a"_s);
        QVERIFY(s.to->isPopupVisible());
        // The list is a separate window and would stay behind when the dialog moves. The move may
        // be reported late, hence the waiting check.
        s.dialog->move(s.dialog->pos() + QPoint(30, 0));
        QTRY_VERIFY(!s.to->isPopupVisible());
        QTest::keyClicks(s.to, u"k"_s);
        QVERIFY(s.to->isPopupVisible());
        s.dialog->hide();
        QVERIFY(!s.to->isPopupVisible());
    }

    // Entries that are not addresses are marked as soon as they are no longer
    // being typed; the one under the caret waits.
    void marksWhatIsNotAnAddress_data()
    {
        QTest::addColumn<QString>("typed");
        // The two lists hold the marked entries at two moments: with the caret still at the end of
        // the typed text, and after the focus has gone to the other field.
        QTest::addColumn<QStringList>("whileTyping");
        QTest::addColumn<QStringList>("afterLeaving");
        QTest::newRow("a word") << u"test"_s << QStringList() << QStringList{u"test"_s};
        QTest::newRow("a word, then the next") << u"test, ann@x.test"_s << QStringList{u"test"_s}
                                               << QStringList{u"test"_s};
        // Both separators are mixed here, and the comma inside the quotes belongs to the name, so
        // there are three entries and all are valid.
        QTest::newRow("addresses") << u"ann@x.test; Ann Lee <ann.lee@x.test>, \"Lee, Ann\" <a@x.test>"_s
                                   << QStringList() << QStringList();
        QTest::newRow("half typed") << u"bob@x.test, carl@"_s << QStringList() << QStringList{u"carl@"_s};
        // The caret ends up in the valid last entry, so the three wrong ones before it are marked
        // already during typing.
        QTest::newRow("no dot, two @, a space") << u"a@b, c@d@e.test, f g@h.test, x@y.test"_s
                                                << QStringList{u"a@b"_s, u"c@d@e.test"_s, u"f g@h.test"_s}
                                                << QStringList{u"a@b"_s, u"c@d@e.test"_s, u"f g@h.test"_s};
        // Without the closing bracket the comma does not separate, so everything is one entry. The
        // caret is inside it, and nothing is marked until the focus leaves.
        QTest::newRow("unclosed bracket") << u"Ann <ann@x.test, bob@x.test"_s << QStringList()
                                          << QStringList{u"Ann <ann@x.test, bob@x.test"_s};
    }

    void marksWhatIsNotAnAddress()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, whileTyping);
        QFETCH(QStringList, afterLeaving);
        Screen s;
        QVERIFY(s.ready());
        // Cuts the marked ranges out of the field's text by start and length, so a range that is
        // off by one shows up as a wrong word.
        const auto marked = [&s] {
            QStringList out;
            for (const RecipientEntry &entry : s.to->markedEntries())
                out.append(s.to->text().mid(entry.start, entry.length));
            return out;
        };
        QTest::keyClicks(s.to, typed);
        QCOMPARE(marked(), whileTyping);
        s.cc->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), s.cc);
        QCOMPARE(marked(), afterLeaving);
        // Marking only shows the entries; it must not alter the text.
        QCOMPARE(s.to->text(), typed);
        // Text set by the program (a reply's recipients) is checked as it stands.
        s.cc->setText(u"nobody"_s);
        QCOMPARE(s.cc->markedEntries().size(), 0); // the caret stands in it and it has the focus
        // Once the focus leaves, "nobody" is no longer being typed and gets its mark.
        s.to->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(s.cc->markedEntries().size(), 1);
        if (qstrcmp(QTest::currentDataTag(), "a word") == 0)
            s.dialog->grab().save(QDir::tempPath() + u"/marked-recipients.png"_s);
    }

    void recipientEntries_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("notAddresses");
        // Empty pieces between separators are not entries, so they are neither counted nor marked.
        QTest::newRow("empty and separators only") << u" ,; , "_s << 0 << 0;
        QTest::newRow("quoted comma") << u"\"Lee, Ann\" <a@x.test>"_s << 1 << 0;
        QTest::newRow("unicode domain") << u"jo@exämple.de"_s << 1 << 0;
        // The last label is "1", and a top level made only of digits is not accepted.
        QTest::newRow("digits only top level") << u"a@10.0.0.1"_s << 1 << 1;
        // A hyphen may neither start nor end a label; the two entries try one case each.
        QTest::newRow("hyphen at a label's edge") << u"a@-x.test, b@x-.test"_s << 2 << 2;
        QTest::newRow("empty label") << u"a@x..test"_s << 1 << 1;
        QTest::newRow("control character") << u"a\u0001b@x.test"_s << 1 << 1;
        QTest::newRow("direction override") << u"a\u202Eb@x.test"_s << 1 << 1;
        // From here on the rows are about size: very long input must give the right counts without
        // slowing the field down noticeably.
        QTest::newRow("50,000 separators") << QString(50000, u',') << 0 << 0;
        QTest::newRow("50,000 characters, one entry") << QString(50000, u'a') + u"@x.test"_s << 1 << 1;
        QTest::newRow("50,000 quotes") << QString(50000, u'"') << 1 << 1;
        // Each "a," is one entry without an @, so both counts are 25,000.
        QTest::newRow("25,000 short entries") << u"a,"_s.repeated(25000) << 25000 << 25000;
        QTest::newRow("50,000 brackets") << u"<"_s.repeated(25000) + u">"_s.repeated(25000) << 1 << 1;
    }

    void recipientEntries()
    {
        QFETCH(QString, text);
        QFETCH(int, entries);
        QFETCH(int, notAddresses);
        // The leading colons are needed: inside the class the plain name means this test slot,
        // which hides the function.
        const QList<RecipientEntry> found = ::recipientEntries(text);
        QCOMPARE(found.size(), entries);
        QCOMPARE(int(std::count_if(found.begin(), found.end(), [](const RecipientEntry &e) { return !e.isAddress; })),
                 notAddresses);
        // The field takes the same text without freezing.
        AddressInput field(nullptr);
        // QLineEdit stops at 32,767 characters by default and would cut the long rows, the longest
        // of which has 50,007.
        field.setMaxLength(60000);
        field.setText(text);
        // The field is not shown and has no focus, so no entry is held back as still being typed
        // and all the wrong ones are marked.
        QCOMPARE(field.markedEntries().size(), notAddresses);
    }

    // The rows paint names as text, in both appearances.
    void darkAppearance()
    {
        // Set before the screen is built, so the field and its list start out in the dark theme.
        pellmoraTheme(true);
        Screen s;
        QVERIFY(s.ready());
        QTest::keyClicks(s.to, u"pr"_s);
        QVERIFY(s.to->isPopupVisible());
        shoot(s, u"address-suggestions-dark.png"_s);
        pellmoraTheme(false);
    }
};

QTEST_MAIN(TestAddressInput)
#include "tst_addressinput.moc"

// The reader pane: its header texts, the person menu, the empty state, plain
// text for outside text, and rebuilding only what changed.
#include "../views/viewsfixture.h"
#include "glyphs.h"
#include "notice.h"
#include "plaintext.h"
#include "reading/bodyengine.h"
#include "reading/conversationview.h"
#include "reading/messagebody.h"
#include "reading/organize.h"
#include "reading/reader.h"
#include "reading/readerheader.h"
#include "reading/readertext.h"
#include "reading/summarypanel.h"
#include "theme.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Keeps the entries' own order, so tests can compare against an ordered list and not just a set.
// Dividers also go through here, but for them only the number of results counts.
QStringList peopleOf(const QList<PersonMenuEntry> &entries, PersonMenuEntry::Kind kind)
{
    QStringList out;
    for (const PersonMenuEntry &e : entries)
        if (e.kind == kind)
            out.append(e.address);
    return out;
}

// A reader over a store with one selected inbox message, shown at a width.
struct ReaderFixture
{
    // Declared before the reader, which holds a raw pointer to it. Members are destroyed in
    // reverse order, so the reader goes first and the store outlives it.
    std::unique_ptr<MailStore> store = makeStore();
    // The three lists record what the reader hands to its handlers, in order. Nothing is carried
    // out, so clicking Archive leaves the message where it was and the next click still finds the
    // same toolbar.
    QStringList actions;
    QStringList written;
    QStringList found;
    std::unique_ptr<Reader> reader;

    // A test passes just the message fields it cares about, and the rest come from the defaults
    // below. The width decides which toolbar buttons stand in the pane, so the narrow and wide
    // tests set their own.
    explicit ReaderFixture(const QJsonObject &fields = {}, int width = 1100)
    {
        // The default recipient is this same address, so a message with default fields has Ann
        // alone in its person menu.
        store->email = u"me@pellmora.test"_s;
        Record box(QJsonObject{{u"id"_s, 1}, {u"address"_s, u"Me.Work@Example.com"_s}, {u"can_modify"_s, true}});
        store->mailboxes = {box};
        QJsonObject m{{u"mailbox_id"_s, 1},
                      {u"folder"_s, u"inbox"_s},
                      {u"is_read"_s, true},
                      {u"subject"_s, u"Hello"_s},
                      {u"sender"_s, u"Ann Lee <ann@x.com>"_s},
                      {u"recipients"_s, u"me@pellmora.test"_s},
                      {u"body"_s, u"Plain body"_s},
                      {u"received_at"_s, localIso(-60)}};
        // Inserting a key that exists replaces its value, so a test's field wins over the default
        // of the same name.
        for (auto it = fields.begin(); it != fields.end(); ++it)
            m.insert(it.key(), it.value());
        // Message 5 is at index 0 and open, while 6 is at index 1 and serves as the other message.
        // Tests use both the ids and the indexes, so keep the order when adding messages.
        store->messages = {message(5, m), message(6, {{u"folder"_s, u"inbox"_s}, {u"mailbox_id"_s, 1}})};
        store->selectedId = 5;
        Reader::Handlers handlers;
        // The handlers capture the fixture's address, so a fixture must stay where it was
        // constructed and not be moved.
        handlers.action = [this](const QString &a) { actions.append(a); };
        handlers.write = [this](const QString &a) { written.append(a); };
        handlers.findMail = [this](const QString &a) { found.append(a); };
        reader = std::make_unique<Reader>(store.get(), handlers, false);
        reader->resize(width, 760);
        reader->show();
    }
    template<typename T>
    T *find(const QString &name) const
    {
        // Searches all descendants by object name and gives null when there is none. Tests rely on
        // the null to show that a button is absent.
        return reader->findChild<T *>(name);
    }
};

} // namespace

// A slot ending in _data fills the table for the slot of the same name without the ending, which
// Qt Test then runs once per row. Each test makes its own store or header, so they don't depend on
// each other's order.
class TestReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests. The one test that needs the dark theme puts the light one back
    // when it ends.
    void initTestCase() { pellmoraTheme(false); }

    void fullTimeTable_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        // "now" is Wed 5 Mar 2025 10:00 local time.
        QTest::newRow("today") << u"2025-03-05T08:05:00"_s << u"Today at 08:05"_s;
        // Midnight is the first moment of the day and must not fall to yesterday.
        QTest::newRow("midnight today") << u"2025-03-05T00:00:00"_s << u"Today at 00:00"_s;
        QTest::newRow("yesterday 21:30") << u"2025-03-04T21:30:00"_s << u"Yesterday at 21:30"_s;
        // Two days back is past the named days, so weekday and date are written out. The day has
        // no leading zero but the hour does: "3 Mar" and "08:00".
        QTest::newRow("two days ago") << u"2025-03-03T08:00:00"_s << u"Mon 3 Mar 2025 at 08:00"_s;
        QTest::newRow("other year, no leading zeros") << u"2024-12-01T09:05:00"_s << u"Sun 1 Dec 2024 at 09:05"_s;
        // 9 March lies four days after the fixed now, yet the text says Today with the value's own
        // time. Any later date is treated like the current one and not given its date.
        QTest::newRow("future") << u"2025-03-09T07:05:00"_s << u"Today at 07:05"_s;
        // A value that can't be read as a date gives an empty text, the same as a missing one, and
        // is not shown raw.
        QTest::newRow("unparseable") << u"soon"_s << u""_s;
        QTest::newRow("missing") << u""_s << u""_s;
    }

    void fullTimeTable()
    {
        QFETCH(QString, value);
        QFETCH(QString, text);
        // The current time is passed in, so the expected texts hold on whatever day the test runs.
        const QDateTime now(QDate(2025, 3, 5), QTime(10, 0));
        QCOMPARE(fullTime(value, now), text);
    }

    void headerPeopleLines_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("recipients");
        QTest::addColumn<QString>("cc");
        QTest::addColumn<QStringList>("lines"); // sender, its address, To, Cc
        QTest::newRow("quoted comma splits into two")
                << u"Ann <ann@x.com>"_s << u"\"Doe, Jane\" <jane@x.com>, bob@y.com"_s << u""_s
                << QStringList{u"Ann"_s, u"ann@x.com"_s, u"To: Doe, Jane, bob@y.com"_s, u""_s};
        // A sender without a name has the address in the name's place, and the address line stays
        // empty so that it doesn't appear twice.
        QTest::newRow("bare sender address, cc listed")
                << u"ann@x.com"_s << u"bob@y.com"_s << u"Carl <c@z.com>, d@z.com"_s
                << QStringList{u"ann@x.com"_s, u""_s, u"To: bob@y.com"_s, u"Cc: Carl, d@z.com"_s};
        // The To line keeps its prefix with nobody to list, while an empty Cc gives an empty text
        // with no prefix.
        QTest::newRow("nobody known")
                << u""_s << u""_s << u""_s << QStringList{u"(Unknown sender)"_s, u""_s, u"To: "_s, u""_s};
        // No person can be read from " , ", so the raw text follows the prefix. The two spaces
        // after "To:" are one from the prefix and one from the value.
        QTest::newRow("unparsed recipients stay raw")
                << u"Ann <ann@x.com>"_s << u" , "_s << u""_s << QStringList{u"Ann"_s, u"ann@x.com"_s, u"To:  , "_s, u""_s};
    }

    void headerPeopleLines()
    {
        QFETCH(QString, sender);
        QFETCH(QString, recipients);
        QFETCH(QString, cc);
        QFETCH(QStringList, lines);
        const HeaderPeople h =
            headerPeople(message(1, {{u"sender"_s, sender}, {u"recipients"_s, recipients}, {u"cc"_s, cc}}));
        // Compared as one list, so a failure reports the index of the line that differs, in the
        // order given in the table.
        QCOMPARE((QStringList{h.sender, h.senderAddress, h.to, h.cc}), lines);
    }

    void personMenuLeavesOutOwnAddresses()
    {
        auto store = makeStore();
        // Written in another case than in the recipients below, as the mailbox address is too, so
        // a case-sensitive comparison would let both through.
        store->email = u"Me@Pellmora.test"_s;
        store->mailboxes = {Record(QJsonObject{{u"id"_s, 1}, {u"address"_s, u"work@corp.example"_s}})};
        const Record m = message(1, {{u"sender"_s, u"Ann <ANN@x.com>"_s},
                                     {u"recipients"_s, u"me@pellmora.test, WORK@corp.example, ann@x.com, Team"_s},
                                     {u"cc"_s, u"bob@y.com"_s}});
        QList<Person> people = menuPeople(m, ownAddresses(*store));
        QStringList addresses;
        for (const Person &p : people)
            addresses.append(p.address);
        // Own addresses in any case, repeats and entries without an address are left out.
        QCOMPARE(addresses, (QStringList{u"ANN@x.com"_s, u"bob@y.com"_s}));
    }

    void personMenuEntries_data()
    {
        QTest::addColumn<bool>("canFind");
        QTest::addColumn<int>("finds");
        QTest::addColumn<int>("dividers");
        // There are ten people, the sender and nine recipients, but no more than eight get a find
        // entry.
        QTest::newRow("main window") << true << 8 << 1;
        // Without the find entries there is nothing to divide off, so the divider goes as well.
        QTest::newRow("message window") << false << 0 << 0;
    }

    void personMenuEntries()
    {
        QFETCH(bool, canFind);
        QFETCH(int, finds);
        QFETCH(int, dividers);
        QStringList list;
        for (int i = 0; i < 9; ++i)
            list.append(u"Person %1 <p%1@x.com>"_s.arg(i));
        const Record m = message(1, {{u"sender"_s, u"boss@x.com"_s}, {u"recipients"_s, list.join(u", "_s)}});
        // The leading :: is needed because this test slot has the same name and would hide the
        // free function.
        const QList<PersonMenuEntry> entries = ::personMenuEntries(menuPeople(m, {}), canFind);
        QCOMPARE(peopleOf(entries, PersonMenuEntry::Find).size(), finds);
        QCOMPARE(peopleOf(entries, PersonMenuEntry::Divider).size(), dividers);
        // Write and copy entries stop after three people, with the sender first, whether or not
        // mail can be searched.
        QCOMPARE(peopleOf(entries, PersonMenuEntry::Write), (QStringList{u"boss@x.com"_s, u"p0@x.com"_s, u"p1@x.com"_s}));
        QCOMPARE(peopleOf(entries, PersonMenuEntry::Copy), (QStringList{u"boss@x.com"_s, u"p0@x.com"_s, u"p1@x.com"_s}));
        if (canFind) {
            // The boss has no name, so the label holds the address and the detail stays empty.
            // Person 0 has a name, so the address moves to the detail.
            QCOMPARE(entries.first().label, u"All mail with boss@x.com"_s);
            QVERIFY(entries.first().detail.isEmpty());
            QCOMPARE(entries.at(1).label, u"All mail with Person 0"_s);
            QCOMPARE(entries.at(1).detail, u"p0@x.com"_s);
        } else {
            // With no find entries ahead of them, the write entries open the menu.
            QCOMPARE(entries.first().label, u"New mail to boss@x.com"_s);
        }
    }

    void personMenuActions()
    {
        // The menu holds two people: Ann from the default sender at index 0 and Bob at index 1.
        // The checks below pick actions by these positions.
        ReaderFixture f({{u"recipients"_s, u"Bob <bob@y.com>"_s}});
        QMenu *menu = f.reader->header()->personMenu();
        QVERIFY(menu);
        QList<QAction *> copies, writes, finds;
        for (QAction *a : menu->actions()) {
            // Sorted by object name and not by position, so the test doesn't depend on how the
            // groups are arranged within the menu.
            if (a->objectName() == u"copy")
                copies.append(a);
            else if (a->objectName() == u"write")
                writes.append(a);
            else if (a->objectName() == u"find")
                finds.append(a);
        }
        QCOMPARE(finds.size(), 2);
        // Triggered directly, without opening the menu on screen.
        finds.at(1)->trigger();
        QCOMPARE(f.found, QStringList{u"bob@y.com"_s});
        writes.at(0)->trigger();
        QCOMPARE(f.written, QStringList{u"ann@x.com"_s});
        copies.at(1)->trigger();
        // This goes through the application's real clipboard and replaces what was on it.
        QCOMPARE(QGuiApplication::clipboard()->text(), u"bob@y.com"_s);
        QWidget *notice = currentNotice(f.reader.get());
        QVERIFY(notice);
        QVERIFY(notice->findChild<QLabel *>() && notice->findChild<QLabel *>()->text() == u"Copied bob@y.com"_s);
        delete menu;
    }

    void noPeopleNoMenu()
    {
        // The sender is the user and Team has no address, so nobody is left to list. The header
        // then gives null and not an empty menu, which callers must check for.
        ReaderFixture f({{u"sender"_s, u"Me <me@pellmora.test>"_s}, {u"recipients"_s, u"Team"_s}});
        QVERIFY(!f.reader->header()->personMenu());
    }

    void emptyStates_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<qint64>("selected");
        QTest::addColumn<bool>("empty");
        QTest::newRow("selected") << u"All inboxes"_s << qint64(5) << false;
        // Message 5 is still in the store and still selected, but the Drafts view shows the empty
        // state all the same.
        QTest::newRow("drafts view with a selection") << u"Drafts"_s << qint64(5) << true;
        // No message has the id 77, so a selection that points at nothing must not leave an old
        // message standing.
        QTest::newRow("selection not in the list") << u"All inboxes"_s << qint64(77) << true;
    }

    void emptyStates()
    {
        QFETCH(QString, view);
        QFETCH(qint64, selected);
        QFETCH(bool, empty);
        ReaderFixture f;
        f.store->view = view;
        f.store->selectedId = selected;
        // View and selection are plain members, so both are set first and announced together. The
        // check follows without a wait, so the reader must have updated by the time announce()
        // returns.
        f.store->announce();
        QCOMPARE(f.reader->showsEmptyState(), empty);
        if (empty)
            QCOMPARE(f.find<QLabel>(u"readerEmptyTitle"_s)->text(), u"Select an item to read"_s);
    }

    // The body's web view exists before the first message is chosen: made
    // then, it makes the window's native window anew and the second click of
    // a double click on that first message is lost.
    void bodyViewIsReadyBeforeTheFirstMessage()
    {
        // Built by hand because the fixture selects its message before the reader exists, and here
        // the reader has to start with nothing selected.
        std::unique_ptr<MailStore> store = makeStore();
        Reader reader(store.get(), {}, false);
        reader.resize(900, 700);
        reader.show();
        QVERIFY(reader.showsEmptyState());
        QVERIFY(reader.body() && reader.body()->webView());
        // Turns null if the body is destroyed. A raw pointer could match a new body that happened
        // to get the same address.
        const QPointer<MessageBody> body(reader.body());
        store->messages = {message(5, {{u"folder"_s, u"inbox"_s}, {u"body"_s, u"First"_s}})};
        store->selectedId = 5;
        store->announce();
        QVERIFY(!reader.showsEmptyState());
        QCOMPARE(reader.body(), body.data());
        QTRY_VERIFY(body->loadedDocument().contains(u"First"_s));
    }

    // 50,000 characters of markup, quotes, commas and brackets in every
    // header field: shown as typed, and the person menu is still built.
    void hugeHostileHeader()
    {
        // The nine-character piece is repeated 5000 times and six characters follow, which makes
        // 45,006. Its quotes and brackets are never balanced the way an address list expects.
        const QString junk = u"<b>\"a,\" <"_s.repeated(5000) + u"x@y.z>"_s;
        ReaderFixture f({{u"subject"_s, junk}, {u"sender"_s, junk}, {u"recipients"_s, junk}, {u"cc"_s, junk}});
        auto *subject = f.find<QLabel>(u"readerSubject"_s);
        QCOMPARE(subject->textFormat(), Qt::PlainText);
        QCOMPARE(subject->text(), junk.trimmed());
        // A QLabel left on automatic format may take text with tags for HTML, so any label that
        // holds a "<" must be set to plain text.
        for (const QLabel *label : f.reader->findChildren<QLabel *>())
            QVERIFY(label->textFormat() == Qt::PlainText || !label->text().contains(u'<'));
        (void)::personMenuEntries(menuPeople(*f.store->selected(), {}), true);
    }

    void hostileTextStaysPlain()
    {
        ReaderFixture f({{u"subject"_s, u"<h1>Account locked</h1>"_s},
                         {u"sender"_s, u"\"<b>IT</b> desk\" <it@evil.example>"_s},
                         {u"address"_s, u"<i>box</i>@x.com"_s}});
        auto *subject = f.find<QLabel>(u"readerSubject"_s);
        QCOMPARE(subject->textFormat(), Qt::PlainText);
        QCOMPARE(subject->text(), u"<h1>Account locked</h1>"_s);
        // A "<" in the name makes the whole text a name without an address.
        QCOMPARE(f.reader->header()->senderText(), u"\"<b>IT</b> desk\" <it@evil.example>"_s);
        // Covers all labels in the pane, so a label added later is checked too. The message prints
        // the text that failed.
        for (const QLabel *label : f.reader->findChildren<QLabel *>())
            QVERIFY2(label->textFormat() == Qt::PlainText || !label->text().contains(u'<'), qPrintable(label->text()));
        const QWidget *chip = f.find<QWidget>(u"accountChip"_s);
        QVERIFY(chip);
        // Qt shows a tooltip that looks like HTML as rich text, so an address needs its own
        // treatment there. The expected value comes from the same helper, so this checks that the
        // chip uses it, not what it returns.
        QCOMPARE(chip->toolTip(), plainToolTip(u"<i>box</i>@x.com"_s));
    }

    // Changes elsewhere in the store leave the header and the web view alone;
    // a change of the message updates the toolbar; another message gets its
    // document in the same web view.
    void rebuildsOnlyWhatChanged()
    {
        ReaderFixture f;
        MessageBody *body = f.reader->body();
        // Guards the pointer comparison below: if the body were replaced, this would be null even
        // when the new one had the old address.
        const QPointer<MessageBody> first(body);
        QVERIFY(body);
        const int headerBuilds = f.reader->header()->rebuilds();
        // Index 1 is message 6, which isn't open.
        f.store->messages[1].set(u"subject"_s, u"Elsewhere"_s);
        f.store->announce();
        QVERIFY(first && f.reader->body() == body);
        QCOMPARE(f.reader->header()->rebuilds(), headerBuilds);

        // A button's object name is "tool:" and its label, so a changed label is also a changed
        // name, and pointers or names from before the change can't be reused.
        QVERIFY(f.find<QToolButton>(u"tool:Flag"_s));
        f.store->messages[0].set(u"flagged"_s, true);
        f.store->announce();
        QTRY_VERIFY(f.find<QToolButton>(u"tool:Clear flag"_s) && f.find<QToolButton>(u"tool:Clear flag"_s)->isVisible());
        QVERIFY(first && f.reader->body() == body);
        QCOMPARE(f.reader->header()->rebuilds(), headerBuilds);

        // The subject is shown in the header, so this change, unlike the flag, has to reach it.
        f.store->messages[0].set(u"subject"_s, u"Changed"_s);
        f.store->announce();
        QCOMPARE(f.reader->header()->subject(), u"Changed"_s);

        const QString before = body->loadedDocument();
        f.store->selectedId = 6;
        f.store->announce();
        QVERIFY(first && f.reader->body() == body);
        // Read without waiting, so the new document must be recorded as soon as the message
        // changes, not when the page has finished loading.
        QVERIFY(body->loadedDocument() != before);
    }

    // A translated message says so beside a translate icon, not the AI sparkle.
    void translationRowShowsTheTranslateIcon()
    {
        ReaderFixture f({{u"show_translation"_s, true},
                         {u"translation_language"_s, u"Spanish"_s},
                         {u"translation_text"_s, u"Hola"_s}});
        auto *bar = f.reader->findChild<TranslationBar *>();
        QTRY_VERIFY(bar && bar->isVisible());
        auto *icon = bar->findChild<QLabel *>(u"translationIcon"_s);
        QVERIFY(icon);
        // Pictures are compared pixel by pixel, so glyph, size, colour and pixel ratio must all
        // match what the bar used.
        QCOMPARE(icon->pixmap().toImage(),
                 glyphPixmap(Glyph::ReaderTranslate, 16, sub(), bar->devicePixelRatioF()).toImage());
        // A larger copy is left in the temp folder to look at. Whether it was saved isn't checked.
        glyphPixmap(Glyph::ReaderTranslate, 96, ink()).save(QDir::temp().filePath(u"pellmora-translate-glyph.png"_s));
    }

    // The long time follows the date: past midnight "Today" becomes "Yesterday"
    // on the next showing, without rebuilding the header.
    void timeFollowsTheDate()
    {
        ReaderHeader header({}, {});
        QDateTime now(QDate(2025, 3, 4), QTime(23, 59, 30));
        // The clock reads the variable by reference, so assigning to it below moves the header's
        // time forward.
        header.setClock([&now] { return now; });
        const Record m(QJsonObject{{u"subject"_s, u"Hi"_s},
                                   {u"received_at"_s, QDateTime(QDate(2025, 3, 4), QTime(9, 5)).toString(Qt::ISODate)}});
        header.setMessage(m, {}, false);
        QCOMPARE(header.timeText(), u"Today at 09:05"_s);
        const int builds = header.rebuilds();
        // Just one minute later, from 23:59:30 to 00:00:30, but on the next date. The record is
        // the same, so the time text is all that may change.
        now = QDateTime(QDate(2025, 3, 5), QTime(0, 0, 30));
        header.setMessage(m, {}, false);
        QCOMPARE(header.timeText(), u"Yesterday at 09:05"_s);
        QCOMPARE(header.rebuilds(), builds);
    }

    // A click on a row of the conversation opens that message in the same reader.
    void conversationRowOpensItsMessage()
    {
        // Both messages need the same thread value to form a conversation. The open one is a
        // minute old and the other, at -7200 seconds, two hours.
        ReaderFixture f({{u"thread"_s, u"t"_s}});
        // Arrives as sync brings it: a new record in the list.
        f.store->messages[1] = message(6, {{u"folder"_s, u"inbox"_s}, {u"mailbox_id"_s, 1}, {u"thread"_s, u"t"_s},
                                           {u"subject"_s, u"Earlier"_s}, {u"received_at"_s, localIso(-7200)}});
        f.store->announce();
        QWidget *row = f.find<QWidget>(u"conversationRow"_s);
        QVERIFY(row);
        // The click lands at the row's centre, so the row must have been laid out first.
        QTRY_VERIFY(row->height() > 0);
        QTest::mouseClick(row, Qt::LeftButton);
        QCOMPARE(f.store->selectedId, std::optional<qint64>(6));
        QCOMPARE(f.reader->header()->subject(), u"Earlier"_s);
        QTRY_VERIFY(f.find<QWidget>(u"conversationRow"_s));
        // The conversation has two messages, and the open one isn't listed among the rows.
        QCOMPARE(f.reader->conversation()->shownRows(), 1);
    }

    void toolbarAndBannerSendActions()
    {
        ReaderFixture f;
        QVERIFY(f.reader->banner()->isHidden());
        QTest::mouseClick(f.find<QToolButton>(u"tool:Archive"_s), Qt::LeftButton);
        QTest::mouseClick(f.find<QToolButton>(u"tool:Reply all"_s), Qt::LeftButton);
        QCOMPARE(f.actions, (QStringList{u"archive"_s, u"reply_all"_s}));

        // The banner depends on the mailbox of the open message, and its text uses the address in
        // the case the mailbox has it.
        f.store->mailboxes[0].set(u"can_modify"_s, false);
        f.store->announce();
        QVERIFY(f.reader->banner()->isVisible());
        QCOMPARE(f.find<QLabel>(u"readerBannerText"_s)->text(),
                 u"Archive, delete and read status don't reach Me.Work@Example.com yet."_s);
        QTest::mouseClick(f.find<QPushButton>(u"readerBannerAllow"_s), Qt::LeftButton);
        QCOMPARE(f.actions.last(), u"reconnect"_s);
    }

    void ringWhileTheBodyLoads()
    {
        ReaderFixture f;
        auto *ring = f.find<QWidget>(u"readerBodyRing"_s);
        QVERIFY(ring->isHidden());
        // The ring follows whether the open message's id is in this set, so it must be taken out
        // again when loading ends.
        f.store->loadingBodies.insert(5);
        f.store->announce();
        QVERIFY(ring->isVisible());
        f.store->loadingBodies.remove(5);
        f.store->announce();
        QVERIFY(ring->isHidden());
    }

    void narrowWindowMoreMenu()
    {
        ReaderFixture f({{u"is_read"_s, false}}, 690);
        // At 690 wide there is no room for this button. It must be gone from the toolbar, not just
        // hidden, and its action turns up in the More menu instead.
        QVERIFY(!f.find<QToolButton>(u"tool:Reply all"_s));
        QToolButton *more = f.find<QToolButton>(u"tool:More"_s);
        QTRY_VERIFY(more->height() > 0);
        // The click has to return with the menu still open. A menu that ran its own event loop
        // here would hold up the test.
        QTest::mouseClick(more, Qt::LeftButton);
        auto *menu = f.find<QMenu>(u"readerMore"_s);
        QVERIFY(menu);
        QAction *replyAll = menu->findChild<QAction *>(u"more:Reply all"_s);
        QVERIFY(replyAll && menu->findChild<QAction *>(u"more:Mark as read"_s));
        replyAll->trigger();
        QCOMPARE(f.actions, QStringList{u"reply_all"_s});
        menu->close();
    }

    // In the dark theme HTML mail reads dark; "Show original colours" in the
    // More menu shows this message as it was written, and takes it back.
    void originalColoursFromTheMoreMenu()
    {
        pellmoraTheme(true);
        // Restores the light theme also when a check fails, since a failed QVERIFY returns from
        // the function at once. Declared before the fixture, so the reader is gone by the time the
        // theme changes.
        const auto light = qScopeGuard([] { pellmoraTheme(false); });
        ReaderFixture f({{u"has_html"_s, true}, {u"html"_s, u"<p style=\"color:#222222;background:#ffffff\">Hi</p>"_s}});
        QVERIFY(f.reader->body()->report().dark);
        QVERIFY(!f.reader->body()->loadedDocument().contains(u"color:#222222"_s));
        // The first pass switches the original colours on and the second off. The menu item
        // therefore starts unchecked in the first and checked in the second.
        for (const bool original : {true, false}) {
            // Looked up again in both passes, because choosing the entry changes the message and
            // the toolbar may have been rebuilt.
            QToolButton *more = f.find<QToolButton>(u"tool:More"_s);
            QVERIFY(more);
            QTRY_VERIFY(more->height() > 0);
            QTest::mouseClick(more, Qt::LeftButton);
            auto *menu = f.find<QMenu>(u"readerMore"_s);
            QVERIFY(menu);
            QAction *colours = menu->findChild<QAction *>(u"more:Show original colours"_s);
            QVERIFY(colours && colours->isCheckable());
            QCOMPARE(colours->isChecked(), !original);
            colours->trigger();
            menu->close();
            QCOMPARE(f.store->message(5)->isTrue(u"original_colours"_s), original);
            QCOMPARE(f.reader->body()->report().dark, !original);
            QCOMPARE(f.reader->body()->loadedDocument().contains(u"color:#222222"_s), original);
        }
        // The choice stays with its message: another one reads dark, and
        // coming back shows this one as it was written again.
        Organizing::showOriginalColours(f.store.get(), *f.store->message(5), true);
        // The test doesn't announce anything here, so the call itself has to bring the reader up
        // to date.
        QVERIFY(!f.reader->body()->report().dark);
        f.store->message(6)->set(u"has_html"_s, true);
        f.store->message(6)->set(u"html"_s, u"<p style=\"color:#333333;background:#fefefe\">Other</p>"_s);
        f.store->selectedId = 6;
        f.store->announce();
        QTRY_VERIFY(f.reader->body()->loadedDocument().contains(u"Other"_s));
        QVERIFY(f.reader->body()->report().dark);
        QVERIFY(!f.reader->body()->loadedDocument().contains(u"color:#333333"_s));
        f.store->selectedId = 5;
        f.store->announce();
        QTRY_VERIFY(f.reader->body()->loadedDocument().contains(u"color:#222222"_s));
        QVERIFY(!f.reader->body()->report().dark);
        // Switched off first, so the check below concerns the missing HTML alone and not a choice
        // still in force.
        Organizing::showOriginalColours(f.store.get(), *f.store->message(5), false);
        // Plain mail has no colours of its own to offer.
        f.store->message(5)->remove(u"html"_s);
        f.store->announce();
        // At this width the colours entry is all the More menu would hold, so without it the
        // button goes as well.
        QVERIFY(!f.find<QToolButton>(u"tool:More"_s));
    }

    void windowWidthDecidesLabels()
    {
        // Labels begin at 1280, so 1279 is the last width with icons alone. The tooltip then
        // carries the name the button no longer shows.
        ReaderFixture f({}, 1279);
        QCOMPARE(f.find<QToolButton>(u"tool:Reply"_s)->toolButtonStyle(), Qt::ToolButtonIconOnly);
        QCOMPARE(f.find<QToolButton>(u"tool:Reply"_s)->toolTip(), u"Reply"_s);
        f.reader->resize(1280, 760);
        QTRY_COMPARE(f.find<QToolButton>(u"tool:Reply"_s)->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    }
};

int main(int argc, char **argv)
{
    // Qt WebEngine accepts custom URL schemes only before the application object exists.
    // QTEST_MAIN would create the application first, hence a main of its own.
    registerBodyScheme();
    QApplication app(argc, argv);
    TestReader test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_reader.moc"

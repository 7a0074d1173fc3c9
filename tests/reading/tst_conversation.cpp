// The conversation of a message: which stored messages belong to it, their
// order, and the view's rows and "Show all".
#include "../views/viewsfixture.h"
#include "reading/conversationview.h"
#include "theme.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Fills a record for one stored message. The thread, mailbox and time arguments overwrite the same
// keys in `more`, while a folder or sender already in `more` wins over the defaults below.
Record mail(qint64 id, const QString &thread, qint64 mailbox, const QString &received, QJsonObject more = {})
{
    more.insert(u"thread"_s, thread);
    more.insert(u"mailbox_id"_s, mailbox);
    more.insert(u"received_at"_s, received);
    // A missing key gives an undefined value, whose toString() returns the default "inbox". A
    // folder passed in `more`, such as "sent", passes through unchanged.
    more.insert(u"folder"_s, more.value(u"folder"_s).toString(u"inbox"_s));
    more.insert(u"sender"_s, more.value(u"sender"_s).toString(u"Ann <ann@x.com>"_s));
    return message(id, more);
}

} // namespace

class TestConversation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the first test, so the light theme is set before any view is
    // built.
    void initTestCase() { pellmoraTheme(false); }

    // Expected ids follow from the list in members(). Message 4 has no readable time and comes
    // first, 2 and 3 share a time and go by id, and 6 is the newest. Message 5 is in mailbox 2, 7
    // is in thread t2, and 1 is the selected message itself.
    void members_data()
    {
        QTest::addColumn<QJsonObject>("selected");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("oldest first, other mailbox and thread left out")
                << QJsonObject{{u"thread"_s, u"t1"_s}, {u"mailbox_id"_s, 1}} << QList<qint64>{4, 2, 3, 6};
        QTest::newRow("no thread") << QJsonObject{{u"mailbox_id"_s, 1}} << QList<qint64>{};
        // Same thread and mailbox as the first row, so the live flag alone accounts for the empty
        // result.
        QTest::newRow("live message")
                << QJsonObject{{u"thread"_s, u"t1"_s}, {u"mailbox_id"_s, 1}, {u"live"_s, true}} << QList<qint64>{};
    }

    void members()
    {
        QFETCH(QJsonObject, selected);
        QFETCH(QList<qint64>, ids);
        auto store = makeStore();
        // Apart from message 4, the list runs from newest to oldest, so the expected order can't
        // come from the storage order.
        store->messages = {
            mail(6, u"t1"_s, 1, u"2025-03-05T10:00:00Z"_s), mail(5, u"t1"_s, 2, u"2025-03-04T10:00:00Z"_s),
            mail(3, u"t1"_s, 1, u"2025-03-03T10:00:00Z"_s), mail(2, u"t1"_s, 1, u"2025-03-03T10:00:00Z"_s),
            mail(7, u"t2"_s, 1, u"2025-03-02T10:00:00Z"_s), mail(4, u"t1"_s, 1, u"not a time"_s),
            mail(1, u"t1"_s, 1, u"2025-03-01T10:00:00Z"_s),
        };
        // Id 1 makes the selection the counterpart of stored message 1, which must not turn up in
        // its own conversation.
        selected.insert(u"id"_s, 1);
        // The leading :: is needed because the fetched variable `ids` hides the helper function of
        // that name.
        QCOMPARE(::ids(store->conversation(Record(selected))), ids);
    }

    // "others" leaves out the selected message. Three is the boundary: up to three others are all
    // shown, while with four the title still counts 4 but only 3 rows appear.
    void showAll_data()
    {
        QTest::addColumn<int>("others");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("title");
        QTest::newRow("one") << 1 << 1 << u"1 more message in this conversation"_s;
        QTest::newRow("three: all shown") << 3 << 3 << u"3 more messages in this conversation"_s;
        QTest::newRow("four: the three newest") << 4 << 3 << u"4 more messages in this conversation"_s;
    }

    void showAll()
    {
        QFETCH(int, others);
        QFETCH(int, shown);
        QFETCH(QString, title);
        auto store = makeStore();
        const Record selected = mail(100, u"t"_s, 1, u"2025-03-09T10:00:00Z"_s);
        store->messages = {selected};
        // The id is also the day in March, so a higher id means a newer message. The single digit
        // in the pattern keeps the date valid for i up to 9.
        for (int i = 1; i <= others; ++i)
            store->messages.append(mail(i, u"t"_s, 1, u"2025-03-0%1T10:00:00Z"_s.arg(i)));
        ConversationView view(store.get(), selected);
        view.resize(700, 300);
        view.show();
        QCOMPARE(view.headerText(), title);
        QCOMPARE(view.shownRows(), shown);
        // The first row shown is the oldest of the newest three; a click opens it.
        const auto rows = view.findChildren<QWidget *>(u"conversationRow"_s);
        QTest::mouseClick(rows.first(), Qt::LeftButton);
        // With 4 others and 3 shown, messages 2, 3 and 4 have rows, so the first click selects 4 -
        // 3 + 1 = 2. With 1 or 3 others it selects message 1.
        QCOMPARE(store->selectedId, std::optional<qint64>(others - shown + 1));
        auto *all = view.findChild<QPushButton *>(u"conversationShowAll"_s);
        // The button exists only while rows are held back, so for one or three others the test
        // ends at the return below.
        QCOMPARE(bool(all), shown < others);
        if (!all)
            return;
        QCOMPARE(all->text(), u"Show all %1"_s.arg(others));
        QTest::mouseClick(all, Qt::LeftButton);
        QCOMPARE(view.shownRows(), others);
        // This is checked right after the click without waiting, so the button must already have
        // left the view's children. Hiding it would not be enough, since findChild also finds
        // hidden widgets.
        QVERIFY(!view.findChild<QPushButton *>(u"conversationShowAll"_s));
    }

    void emptyConversationShowsNothing()
    {
        auto store = makeStore();
        const Record selected = mail(1, u""_s, 1, u"2025-03-09T10:00:00Z"_s);
        // Both messages have an empty thread and the same mailbox. An empty thread must not group
        // them into a conversation.
        store->messages = {selected, mail(2, u""_s, 1, u"2025-03-08T10:00:00Z"_s)};
        ConversationView view(store.get(), selected);
        view.show();
        QCOMPARE(view.shownRows(), 0);
        // A height hint of 0 means the empty view asks its layout for no vertical room.
        QCOMPARE(view.sizeHint().height(), 0);
    }

    void rowPerson_data()
    {
        QTest::addColumn<QJsonObject>("fields");
        QTest::addColumn<QString>("person");
        QTest::newRow("received: sender name") << QJsonObject{{u"sender"_s, u"Ann Lee <ann@x.com>"_s}} << u"Ann Lee"_s;
        QTest::newRow("received: bare address") << QJsonObject{{u"sender"_s, u"ann@x.com"_s}} << u"ann@x.com"_s;
        QTest::newRow("sent: first recipient")
                << QJsonObject{{u"folder"_s, u"sent"_s}, {u"recipients"_s, u"\"Lee, Bo\" <bo@x.com>, c@x.com"_s}}
                << u"You → Lee, Bo"_s;
        QTest::newRow("sent without recipients")
                << QJsonObject{{u"folder"_s, u"sent"_s}, {u"recipients"_s, u""_s}} << u"You → "_s;
    }

    void rowPerson()
    {
        QFETCH(QJsonObject, fields);
        QFETCH(QString, person);
        QCOMPARE(conversationPerson(message(1, fields)), person);
    }

    void rowPreview_data()
    {
        QTest::addColumn<QJsonObject>("fields");
        QTest::addColumn<QString>("preview");
        QTest::newRow("white space collapsed")
                << QJsonObject{{u"preview"_s, u"  Hi\n\n\tthere   you \r\n"_s}} << u"Hi there you"_s;
        // The body stands in for a missing preview and has its white space collapsed in the same
        // way.
        QTest::newRow("body without preview") << QJsonObject{{u"body"_s, u"Line one\nline two"_s}}
                                              << u"Line one line two"_s;
        QTest::newRow("neither") << QJsonObject{} << u""_s;
    }

    void rowPreview()
    {
        QFETCH(QJsonObject, fields);
        QFETCH(QString, preview);
        QCOMPARE(conversationPreview(message(1, fields)), preview);
    }

    // A message that arrives by sync joins the open conversation.
    void followsTheStore()
    {
        auto store = makeStore();
        const Record selected = mail(10, u"t"_s, 1, u"2025-03-09T10:00:00Z"_s);
        store->messages = {selected, mail(1, u"t"_s, 1, u"2025-03-01T10:00:00Z"_s)};
        ConversationView view(store.get(), selected);
        // The test makes this connection itself, so announce() below leads to refresh(). The view
        // is declared after the store and is therefore destroyed before it.
        connect(store.get(), &MailStore::changed, &view, &ConversationView::refresh);
        view.show();
        QCOMPARE(view.shownRows(), 1);
        store->messages.append(mail(2, u"t"_s, 1, u"2025-03-02T10:00:00Z"_s));
        store->announce();
        // QTRY_COMPARE keeps the event loop running while it retries, so the refresh may also
        // arrive a little later.
        QTRY_COMPARE(view.shownRows(), 2);
    }
};

QTEST_MAIN(TestConversation)
#include "tst_conversation.moc"

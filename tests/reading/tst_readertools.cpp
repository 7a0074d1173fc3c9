// The reader's toolbar: which buttons stand in the row and in the More menu.
#include "../views/viewsfixture.h"
#include "reading/readertools.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Labels in order; "|" for a divider.
QString describe(const QList<Tool> &tools)
{
    // The expected columns of toolbar() are compared with this text, so order, dividers and label
    // wording all count: Delete, Divider, Reply becomes "Delete, |, Reply". An empty list gives an
    // empty string, which is how a row says that nothing is in the More menu.
    QStringList out;
    // The divider is caught here, so toolLabel() is never asked to name it.
    for (const Tool t : tools)
        out.append(t == Tool::Divider ? u"|"_s : toolLabel(t));
    return out.join(u", "_s);
}

} // namespace

// Qt Test pairs each slot with the one of the same name ending in _data and runs it once per row
// of that table. Each run builds its own records, and its own store where one is needed, so rows
// may be added or reordered freely.
class TestReaderTools : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void toolbar_data()
    {
        QTest::addColumn<QString>("liveFolder"); // "" for none
        QTest::addColumn<QJsonObject>("fields");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("inWindow");
        QTest::addColumn<bool>("hasBack");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("overflow");
        QTest::addColumn<bool>("colourChoice"); // the message's HTML is shown dark

        // None of these objects carries an id; message() is given that separately. The read one is
        // also flagged, so where its state entries are shown they are "Mark as unread" and "Clear
        // flag".
        const QJsonObject unread{{u"folder"_s, u"inbox"_s}, {u"is_read"_s, false}};
        const QJsonObject read{{u"folder"_s, u"inbox"_s}, {u"is_read"_s, true}, {u"flagged"_s, true}};
        const QJsonObject sent{{u"folder"_s, u"sent"_s}, {u"is_read"_s, false}};
        const QJsonObject live{{u"live"_s, true}, {u"is_read"_s, false}};

        // This message has is_read false and still expects "Mark as unread": outside the inbox it
        // does not count as unread.
        QTest::newRow("sent: no first group") << u""_s << sent << 1000 << false << false
                                              << u"Reply, Reply all, Forward, |, Mark as unread, Flag"_s << u""_s << false;
        // Live messages name no folder, yet with is_read false they expect "Mark as read", unlike
        // the sent message above.
        QTest::newRow("combined trash: no Delete") << u"__TRASH__"_s << live << 1000 << false << false
                                                   << u"Move to Inbox, |, Reply, Reply all, Forward, |, Mark as read, Flag"_s
                                                   << u""_s << false;
        QTest::newRow("combined junk: Not junk") << u"__JUNK__"_s << live << 1000 << false << false
                                                 << u"Not junk, Delete, |, Reply, Reply all, Forward, |, Mark as read, Flag"_s
                                                 << u""_s << false;
        // Below 700 the archive view has neither "Reply all" nor the read and flag entries, and
        // they do not move to More either, so no More button stands in the row.
        QTest::newRow("archive narrow") << u"__ARCHIVE__"_s << read << 650 << false << false
                                        << u"Move to Inbox, |, Reply, Forward"_s << u""_s << false;
        // With the next row this fixes the limit: one pixel less sends six entries to More, where
        // they stand without dividers.
        QTest::newRow("699: More, no Reply all") << u""_s << unread << 699 << false << false
                                                 << u"Delete, Archive, |, Reply, Forward, More"_s
                                                 << u"Move, Snooze, Make a rule, Reply all, Mark as read, Flag"_s << false;
        QTest::newRow("700: all in the row") << u""_s << unread << 700 << false << false
                                             << u"Delete, Archive, Move, Snooze, Make a rule, |, Reply, Reply all, Forward, |, Mark as read, Flag"_s
                                             << u""_s << false;
        QTest::newRow("read and flagged") << u""_s << read << 1000 << false << false
                                          << u"Delete, Archive, Move, Snooze, Make a rule, |, Reply, Reply all, Forward, |, Mark as unread, Clear flag"_s
                                          << u""_s << false;
        QTest::newRow("message window: no organising") << u""_s << unread << 1000 << true << false
                                                       << u"Delete, Archive, |, Reply, Reply all, Forward, |, Mark as read, Flag"_s
                                                       << u""_s << false;
        // Move, Snooze and "Make a rule" must be absent, not merely moved: More starts at "Reply
        // all".
        QTest::newRow("narrow message window: no organising in More")
                << u""_s << unread << 600 << true << false << u"Delete, Archive, |, Reply, Forward, More"_s
                << u"Reply all, Mark as read, Flag"_s << false;
        // The one row with hasBack set; Back comes first, ahead of the folder's own actions, with
        // no divider after it.
        QTest::newRow("narrow live: no organising in More")
                << u"__JUNK__"_s << live << 600 << false << true << u"Back, Not junk, Delete, |, Reply, Forward, More"_s
                << u"Reply all, Mark as read, Flag"_s << false;
        // A snoozed message is out of the inbox, so it offers "Mark as unread".
        QJsonObject snoozed = unread;
        // The insert changes this copy alone, so the rows below that use the plain unread object
        // are unaffected.
        snoozed.insert(u"snoozed_until"_s, localIso(3600));
        QTest::newRow("snoozed: Unsnooze") << u""_s << snoozed << 1000 << false << false
                                           << u"Delete, Archive, Move, Unsnooze, Make a rule, |, Reply, Reply all, Forward, |, Mark as unread, Flag"_s
                                           << u""_s << false;
        // At this width everything fits, so More is there for the colour entry alone.
        QTest::newRow("dark HTML: More holds the original colours") << u""_s << unread << 1000 << false << false
                << u"Delete, Archive, Move, Snooze, Make a rule, |, Reply, Reply all, Forward, |, Mark as read, Flag, More"_s
                << u"Show original colours"_s << true;
        QTest::newRow("dark HTML, narrow: at the end of More") << u""_s << unread << 699 << false << false
                << u"Delete, Archive, |, Reply, Forward, More"_s
                << u"Move, Snooze, Make a rule, Reply all, Mark as read, Flag, Show original colours"_s << true;
        QTest::newRow("dark HTML in the archive: only More") << u"__ARCHIVE__"_s << read << 650 << false << false
                << u"Move to Inbox, |, Reply, Forward, More"_s << u"Show original colours"_s << true;
    }

    void toolbar()
    {
        QFETCH(QString, liveFolder);
        QFETCH(QJsonObject, fields);
        QFETCH(int, width);
        QFETCH(bool, inWindow);
        QFETCH(bool, hasBack);
        QFETCH(QString, row);
        QFETCH(QString, overflow);
        QFETCH(bool, colourChoice);

        auto store = makeStore();
        const Record m = message(7, fields);
        // The message has to be in the list that matches the view: the ordinary messages, or the
        // live ones together with a live folder record whose id is the column's value.
        if (liveFolder.isEmpty()) {
            store->messages = {m};
        } else {
            store->liveFolder = Record(QJsonObject{{u"id"_s, liveFolder}});
            store->liveMessages = {m};
        }
        const ReaderToolbar bar = readerToolbar(*store, m, width, inWindow, hasBack, colourChoice);
        // A failed QCOMPARE leaves the function, so a wrong row hides whatever the More menu would
        // have shown.
        QCOMPARE(describe(bar.row), row);
        QCOMPARE(describe(bar.overflow), overflow);
    }

    // Two neighbouring widths fix the limit: labels start at exactly 1280.
    void labelsFromWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("labels");
        QTest::newRow("1279") << 1279 << false;
        QTest::newRow("1280") << 1280 << true;
    }

    void labelsFromWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, labels);
        auto store = makeStore();
        const Record m = message(1, {{u"folder"_s, u"inbox"_s}});
        store->messages = {m};
        // The colour choice is left to its default argument here, since just the labels flag is
        // compared.
        QCOMPARE(readerToolbar(*store, m, width, false, false).labels, labels);
    }

    // Either read entry sets "is_read" to the current unread value, so a
    // message outside the inbox always becomes unread.
    void readStateFlips_data()
    {
        QTest::addColumn<QJsonObject>("fields");
        QTest::addColumn<bool>("isRead");
        QTest::newRow("unread inbox becomes read") << QJsonObject{{u"folder"_s, u"inbox"_s}, {u"is_read"_s, false}} << true;
        QTest::newRow("read inbox becomes unread") << QJsonObject{{u"folder"_s, u"inbox"_s}, {u"is_read"_s, true}} << false;
        // The value stays false: isUnread() is false for sent mail, so MarkUnread is picked and
        // asks for is_read false again.
        QTest::newRow("unread sent becomes unread") << QJsonObject{{u"folder"_s, u"sent"_s}, {u"is_read"_s, false}} << false;
    }

    void readStateFlips()
    {
        QFETCH(QJsonObject, fields);
        QFETCH(bool, isRead);
        const Record m = message(3, fields);
        // Picks the entry from the same unread test whose value the change is to carry: an unread
        // inbox message gives MarkRead and is_read true.
        const Tool tool = MailStore::isUnread(m) ? Tool::MarkRead : Tool::MarkUnread;
        const auto change = toolStateChange(tool, m);
        // Both fields are optional, so this asks whether they are set, not what they hold: a
        // change to false passes. The flag must be unset, so that changing the read state leaves
        // it alone. The check also guards the dereference below, as a failed QVERIFY returns.
        QVERIFY(change && change->isRead && !change->flagged);
        QCOMPARE(*change->isRead, isRead);
    }
};

// Runs on a QCoreApplication, so nothing in these tests may create a widget.
QTEST_GUILESS_MAIN(TestReaderTools)
#include "tst_readertools.moc"

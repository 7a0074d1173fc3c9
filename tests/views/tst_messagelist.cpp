// The message list pane: its rows, header, empty states, updates and taps.
#include "listfixture.h"
#include "theme.h"
#include "views/emptylist.h"

#include <QPaintEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

// Each test fills the store of its own Fixture by hand and then checks the pane. Fields set
// directly on the store reach the rows only with the next announce(), search(), chooseFolder() or
// choose(), so such a call has to stand between a change and its check. Clicks carry their own
// time in milliseconds, which lets taps be timed without waiting.
class TestMessageList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { pellmoraTheme(false); }

    void rowsFollowTheView()
    {
        Fixture f;
        const QDate today = QDate::currentDate();
        // Noon keeps each time well inside its day, so the header depends on daysAgo alone.
        auto on = [&](int daysAgo) { return QDateTime(today.addDays(-daysAgo), QTime(12, 0)).toString(Qt::ISODate); };
        f.store->messages = {message(1, {{u"received_at"_s, on(0)}}), message(2, {{u"received_at"_s, on(0)}}),
                             message(3, {{u"received_at"_s, on(1)}}), message(4, {{u"received_at"_s, on(400)}})};
        f.store->announce();
        // Four messages over three days make seven rows, as a header stands before the first
        // message of each day group.
        QCOMPARE(f.kinds(), (KindList{ListRow::Header, ListRow::Message, ListRow::Message, ListRow::Header,
                                      ListRow::Message, ListRow::Header, ListRow::Message}));
        QCOMPARE(f.headers(), (QStringList{u"Today"_s, u"Yesterday"_s, u"Older"_s}));

        // u"Search all folders"_s closes a search of two characters or more.
        f.store->search(QStringLiteral("a"));
        // One character is too short for the closing row.
        QVERIFY(!f.kinds().contains(ListRow::SearchAll));
        f.store->messages = {message(1, {{u"received_at"_s, on(0)}, {u"subject"_s, u"abc"_s}})};
        // The blanks around the text do no harm: the two letters between them are enough for the
        // closing row.
        f.store->search(QStringLiteral(" ab "));
        QCOMPARE(f.kinds().last(), int(ListRow::SearchAll));

        // Snoozed mail stands under one header, soonest return first.
        f.store->search(QString());
        // localIso() takes seconds from now, so 5 returns in two hours and 6 in ten minutes. 6
        // must come first although it stands second here and was received thirty days ago.
        f.store->messages = {message(5, {{u"snoozed_until"_s, localIso(7200)}}),
                             message(6, {{u"snoozed_until"_s, localIso(600)}, {u"received_at"_s, on(30)}})};
        f.store->chooseFolder(QStringLiteral("Snoozed"));
        QCOMPARE(f.headers(), QStringList{u"Coming back"_s});
        // Row 0 is the header, so row 1 is the first message.
        QCOMPARE(f.model()->row(1).record.id(), 6);

        // Drafts list every draft, searched or not.
        f.store->drafts = {Record(QJsonObject{{u"id"_s, u"d1"_s}, {u"subject"_s, u"one"_s}}),
                           Record(QJsonObject{{u"id"_s, u"d2"_s}, {u"subject"_s, u"two"_s}})};
        f.store->chooseFolder(QStringLiteral("Drafts"));
        f.store->search(QStringLiteral("zz"));
        // "zz" occurs in neither subject, yet both drafts stay, and without a header.
        QCOMPARE(f.kinds(), (KindList{ListRow::Draft, ListRow::Draft}));
        // The search text still changes the wording from drafts to results.
        QCOMPARE(f.subtitle(), QStringLiteral("2 results"));

        // Inside a live folder: no u"Search all folders"_s, but u"Load more"_s.
        f.store->liveFolder = Record(QJsonObject{{u"id"_s, u"INBOX.Later"_s}, {u"name"_s, u"Later"_s}, {u"mailbox_id"_s, 1},
                                                 {u"address"_s, u"a@x.com"_s}});
        // The view is still "Drafts" and the search still "zz": the live folder goes before the
        // view, and this subject matches the search.
        f.store->liveMessages = {message(-1, {{u"subject"_s, u"zz top"_s}})};
        // A next page to fetch is what brings the closing "Load more" row.
        f.store->liveNext = QStringLiteral("page-2");
        f.store->announce();
        QCOMPARE(f.kinds(), (KindList{ListRow::Header, ListRow::Message, ListRow::LoadMore}));
    }

    void titleAndSubtitle_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QJsonObject>("live");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("chips");
        const QJsonObject none;
        // The counts come from the messages built in titleAndSubtitle(): ids 1 to 12 are in the
        // inbox and 1 to 3 are unread. The sent and the snoozed message are left out.
        QTest::newRow("all inboxes") << u"All inboxes"_s << none << u""_s << u"All inboxes"_s << u"12 messages · 3 unread"_s << true;
        // Ids 2 and 4 have the subject "Report", found in spite of the small letter; of these only
        // 2 is unread.
        QTest::newRow("search") << u"All inboxes"_s << none << u"report"_s << u"All inboxes"_s << u"2 results · 1 unread"_s << true;
        // A blank filters nothing out, so all 12 remain, but the subtitle already speaks of
        // results.
        QTest::newRow("a single space is a search") << u"All inboxes"_s << none << u" "_s << u"All inboxes"_s
                                                    << u"12 results · 3 unread"_s << true;
        QTest::newRow("unread") << u"Unread"_s << none << u""_s << u"Unread"_s << u"3 messages · 3 unread"_s << true;
        QTest::newRow("sent") << u"Sent"_s << none << u""_s << u"Sent"_s << u"1 messages"_s << true;
        // The odd ids belong to this account: six messages, of which 1 and 3 are unread. With a
        // single account in view the chips are off and the subtitle names the address.
        QTest::newRow("account") << u"a@x.com"_s << none << u""_s << u"Inbox"_s << u"a@x.com · 6 messages · 2 unread"_s << false;
        QTest::newRow("snoozed") << u"Snoozed"_s << none << u""_s << u"Inbox"_s << u"Snoozed · 1 messages"_s << false;
        QTest::newRow("drafts") << u"Drafts"_s << none << u""_s << u"Drafts"_s << u"0 drafts"_s << true;
        // Both live messages count although one has another address: what the folder delivered is
        // not filtered again by account.
        QTest::newRow("one account's folder")
            << u"live:1:Later"_s << QJsonObject{{u"id"_s, u"Later"_s}, {u"name"_s, u"Later"_s}, {u"mailbox_id"_s, 1}, {u"address"_s, u"a@x.com"_s}}
            << u""_s << u"Later"_s << u"a@x.com · 2 messages"_s << false;
        // A folder combined from all accounts names no address, so the rows show their account
        // chips.
        QTest::newRow("combined junk") << u"Junk"_s << QJsonObject{{u"id"_s, u"__JUNK__"_s}, {u"name"_s, u"Junk"_s}, {u"all"_s, true}}
                                       << u""_s << u"Junk"_s << u"2 messages"_s << true;
    }
    void titleAndSubtitle()
    {
        QFETCH(QString, view);
        QFETCH(QJsonObject, live);
        QFETCH(QString, search);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(bool, chips);
        Fixture f;
        for (int i = 1; i <= 12; ++i)
            f.store->messages.append(timed(i, i, {{u"is_read"_s, i > 3}, {u"address"_s, i % 2 ? u"a@x.com"_s : u"b@x.com"_s},
                                                  {u"subject"_s, (i == 2 || i == 4) ? u"Report"_s : u"Hello"_s}}));
        f.store->messages.append(timed(20, 1, {{u"folder"_s, u"sent"_s}}));
        f.store->messages.append(timed(21, 1, {{u"snoozed_until"_s, localIso(3600)}}));
        // Set directly, without a signal; the search() below makes the pane take in the view and
        // messages together.
        f.store->view = view;
        if (!live.isEmpty()) {
            f.store->liveFolder = Record(live);
            f.store->liveMessages = {message(-1, {{u"address"_s, u"a@x.com"_s}}), message(-2, {{u"address"_s, u"b@x.com"_s}})};
        }
        // Called even with an empty text, as no announce() follows the changes above.
        f.store->search(search);
        QCOMPARE(f.title(), title);
        QCOMPARE(f.subtitle(), subtitle);
        QCOMPARE(f.model()->content().showAccount, chips);
    }

    void emptyStates_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("searchAll");
        QTest::newRow("no results") << u"All inboxes"_s << u"zz"_s << u"No results"_s << true;
        // One letter finds nothing either, but is too short for the search of all folders, just as
        // in the list itself.
        QTest::newRow("one letter offers no wider search") << u"All inboxes"_s << u"z"_s << u"No results"_s << false;
        QTest::newRow("drafts") << u"Drafts"_s << u""_s << u"No drafts"_s << false;
        QTest::newRow("unread") << u"Unread"_s << u""_s << u"All caught up"_s << false;
        QTest::newRow("flagged") << u"Flagged"_s << u""_s << u"Nothing flagged"_s << false;
        QTest::newRow("other") << u"Sent"_s << u""_s << u"Nothing here yet"_s << false;
    }
    void emptyStates()
    {
        QFETCH(QString, view);
        QFETCH(QString, search);
        QFETCH(QString, title);
        QFETCH(bool, searchAll);
        Fixture f;
        // isVisible() is false for a child of a hidden parent, so the button could not be checked
        // without showing the pane.
        f.pane->show();
        // An archived message, which none of the views below lists: they are empty although the
        // store is not.
        f.store->messages = {message(1, {{u"folder"_s, u"archive"_s}})};
        f.store->view = view;
        f.store->search(search);
        auto *empty = f.pane->findChild<EmptyList *>(QStringLiteral("emptyList"));
        QCOMPARE(f.page(), empty);
        QCOMPARE(empty->title(), title);
        QCOMPARE(empty->searchAll()->isVisible(), searchAll);
        QSignalSpy wider(f.pane.get(), &MessageListPane::searchAllRequested);
        if (searchAll) {
            // Clicked only in the row where the button is visible; elsewhere its absence is the
            // whole check.
            QTest::mouseClick(empty->searchAll()->button(), Qt::LeftButton);
            QCOMPARE(wider.count(), 1);
        }
    }

    void liveFolderStates()
    {
        Fixture f;
        f.pane->show();
        // The signal's argument tells the two requests apart: true from "Try again" and false from
        // "Load more".
        QSignalSpy more(f.pane.get(), &MessageListPane::loadMoreRequested);
        f.store->liveFolder = Record(QJsonObject{{u"id"_s, u"__TRASH__"_s}, {u"name"_s, u"Trash"_s}, {u"all"_s, true}});
        f.store->view = QStringLiteral("Trash");
        f.store->liveLoading = true;
        f.store->announce();
        // Found inside the current page, so the check fails if the pane still shows another one.
        QCOMPARE(f.page()->findChild<QWidget *>(QStringLiteral("liveLoading"))->isVisible(), true);
        // Loading has to end before the error can take its place on the page.
        f.store->liveLoading = false;
        f.store->liveError = QStringLiteral("Could not load Trash. Try again.");
        f.store->announce();
        QCOMPARE(f.page()->objectName(), QStringLiteral("liveError"));
        QCOMPARE(f.pane->findChild<QLabel *>(QStringLiteral("liveErrorText"))->text(), f.store->liveError);
        QTest::mouseClick(f.pane->findChild<QPushButton *>(QStringLiteral("tryAgainButton")), Qt::LeftButton);
        QCOMPARE(more.count(), 1);
        QCOMPARE(more.last().first().toBool(), true);
        // With items listed the error is not shown; the list ends in u"Load more"_s.
        f.store->liveMessages = {message(-1)};
        // liveError is still set here, so the list has to win over it as soon as there is a
        // message to show.
        f.store->liveNext = QStringLiteral("next");
        f.store->announce();
        QCOMPARE(f.page(), f.view());
        const int last = f.model()->rowCount() - 1;
        // The button belongs to a list row, so its place is asked of the delegate, with the row's
        // rectangle and the view's font.
        const QRect button = MessageListDelegate::loadMoreButton(f.view()->visualRect(f.model()->index(last)),
                                                                 f.view()->font());
        f.click(button.center(), 10'000);
        QCOMPARE(more.count(), 2);
        QCOMPARE(more.last().first().toBool(), false);
    }

    void updatesAreMinimal()
    {
        Fixture f;
        // Together these four spies see each way the model can change. They count on from step to
        // step, so a step that expects an exact number clears the spy first, unless the count so
        // far is known to be zero.
        QSignalSpy reset(f.model(), &QAbstractItemModel::modelReset);
        QSignalSpy inserted(f.model(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(f.model(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(f.model(), &QAbstractItemModel::dataChanged);
        // Seconds apart, so that all stand under one day's header at any hour.
        const auto recent = [](qint64 id, int secondsAgo, QJsonObject fields = {}) {
            // `fields` is a copy, so the caller's object stays as it was.
            fields.insert(u"received_at"_s, localIso(-secondsAgo));
            return message(id, fields);
        };
        // Ids 9 down to 5, one second apart with 9 the newest. The rows are a header followed by
        // 9, 8, 7, 6 and 5.
        for (int i = 1; i <= 5; ++i)
            f.store->messages.append(recent(10 - i, i, {{u"is_read"_s, false}}));
        f.store->announce();
        // Header and messages arrive as one range, not row by row.
        QCOMPARE(inserted.count(), 1);

        // Nothing changed: nothing repaints.
        inserted.clear();
        changed.clear();
        f.store->announce();
        QCOMPARE(reset.count() + inserted.count() + removed.count() + changed.count(), 0);

        // A field changes in place: that row repaints, nothing moves.
        const auto onlyRow = [&](int row) {
            // One signal whose first and last index are in the same row: exactly that row was
            // reported.
            QCOMPARE(changed.count(), 1);
            QCOMPARE(changed.first().at(0).toModelIndex().row(), row);
            QCOMPARE(changed.first().at(1).toModelIndex().row(), row);
        };
        // Index 2 in the store is id 7. The model row is one higher because of the header, hence
        // the lookup by id below.
        f.store->messages[2].set(QStringLiteral("is_read"), true);
        f.store->announce();
        QCOMPARE(reset.count() + inserted.count() + removed.count(), 0);
        onlyRow(f.model()->rowOfMessage(*f.store->messages[2].id()));

        // Selecting repaints the row selected, then the one left and the one chosen.
        changed.clear();
        f.store->choose(8);
        // Nothing was selected before, so there is no old row to repaint.
        onlyRow(f.model()->rowOfMessage(8));
        QVERIFY(f.model()->data(f.model()->index(f.model()->rowOfMessage(8)), MessageListModel::SelectedRole).toBool());
        changed.clear();
        f.store->choose(6);
        // One signal for 8, which loses the selection, and one for 6, which gets it.
        QCOMPARE(changed.count(), 2);
        // Down to the neighbour: still two single rows, as a view repaints
        // everything it shows for a range, even of two rows.
        changed.clear();
        f.store->choose(5);
        QCOMPARE(changed.count(), 2);
        for (const QList<QVariant> &signal : std::as_const(changed))
            QCOMPARE(signal.at(0).toModelIndex(), signal.at(1).toModelIndex());
        // Rows of 6 and 5 lie next to each other, which is where joining them into one range would
        // be tempting.
        QCOMPARE(qAbs(changed.at(0).at(0).toModelIndex().row() - changed.at(1).at(0).toModelIndex().row()), 1);

        // Another account in front: the chips' colours follow the accounts'
        // order, so every row repaints.
        changed.clear();
        f.store->mailboxes.prepend(Record(QJsonObject{{u"id"_s, 99}, {u"address"_s, u"new@x.test"_s}}));
        f.store->announce();
        QCOMPARE(changed.count(), 1);
        // Last minus first plus one is the number of rows in the range; here it covers all six,
        // the header included.
        QCOMPARE(changed.first().at(1).toModelIndex().row() - changed.first().at(0).toModelIndex().row() + 1,
                 f.model()->rowCount());
        changed.clear();
        f.store->announce();
        // The new order of accounts has been taken in, so announcing it again repaints nothing.
        QCOMPARE(changed.count(), 0);

        // A new search text repaints every row that stays.
        changed.clear();
        // A blank leaves every message in the list, so only the text differs and no row comes or
        // goes.
        f.store->search(QStringLiteral(" "));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(1).toModelIndex().row() - changed.first().at(0).toModelIndex().row() + 1,
                 f.model()->rowCount());
        f.store->search(QString());

        // One message leaves: one row goes.
        f.store->messages.removeAt(1);
        f.store->announce();
        QCOMPARE(removed.count(), 1);
        // rowsRemoved carries the parent, the first and the last row; equal numbers mean one row.
        // The header stays, as four messages still stand under it.
        QCOMPARE(removed.last().at(2).toInt() - removed.last().at(1).toInt(), 0);
        QCOMPARE(reset.count(), 0);

        // New mail on top: inserted under the existing header.
        f.store->messages.prepend(recent(100, 0));
        f.store->announce();
        QCOMPARE(inserted.count(), 1);
        // Row 1 is right below the header, so the header was neither replaced nor doubled.
        QCOMPARE(inserted.last().at(1).toInt(), 1);
        QCOMPARE(reset.count(), 0);
    }

    // Moving the selection one row down repaints those two rows of the
    // shown list, not every row (nor lays the rows out again).
    void selectionRepaintsOnlyItsRows()
    {
        Fixture f;
        // Ids run from 100 down to 61, which puts 98 and 97 next to each other near the top, where
        // both are on screen.
        for (int i = 0; i < 40; ++i)
            f.store->messages.append(timed(100 - i, 0, {{u"subject"_s, QStringLiteral("Message %1").arg(i)}}));
        f.store->announce();
        f.pane->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.pane.get()));
        struct Painted : QObject
        {
            // The sum of what was painted since it was last emptied.
            QRegion region;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Paint)
                    region += static_cast<QPaintEvent *>(event)->region();
                // False lets the event go on to the viewport, so the list still paints as usual.
                return false;
            }
        } painted;
        // An item view paints on its viewport; a filter on the view itself would miss the rows.
        f.view()->viewport()->installEventFilter(&painted);
        // Gives the list a first selection. Its painting is awaited and thrown away, so that only
        // the step from 98 to 97 is measured.
        f.store->choose(98);
        QTRY_VERIFY(!painted.region.isEmpty());
        painted.region = QRegion();
        f.store->choose(97);
        QTRY_VERIFY(!painted.region.isEmpty());
        QTest::qWait(50); // a relayout, were there one, would repaint on its timer
        // The old and the new row together. The painted area's bounding box must lie within them,
        // so one stray row elsewhere is enough to fail.
        const QRect expected = f.view()->visualRect(f.model()->index(f.model()->rowOfMessage(98)))
                                       .united(f.view()->visualRect(f.model()->index(f.model()->rowOfMessage(97))));
        QVERIFY2(expected.contains(painted.region.boundingRect()),
                 qPrintable(QStringLiteral("%1 px painted").arg(painted.region.boundingRect().height())));
    }

    void scrollPositionStays()
    {
        Fixture f;
        for (int i = 0; i < 300; ++i)
            f.store->messages.append(timed(1000 + 300 - i, i, {{u"subject"_s, QStringLiteral("Message %1").arg(i)}}));
        f.store->announce();
        f.pane->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.pane.get()));
        // Far enough down that both the flagged message and the new mail lie above what is on
        // screen.
        f.view()->verticalScrollBar()->setValue(4000);
        const QModelIndex top = f.view()->indexAt(QPoint(5, 5));
        // The record is kept rather than the row number, because rows inserted above shift the
        // numbers but not the id.
        const Record anchor = f.model()->row(top.row()).record;
        const int y = f.view()->visualRect(top).top();

        // A field change: nothing moves at all.
        f.store->messages[5].set(QStringLiteral("flagged"), true);
        f.store->announce();
        QCOMPARE(f.view()->verticalScrollBar()->value(), 4000);

        // New mail arrives above: what the reader looks at stays where it is.
        for (int i = 0; i < 4; ++i)
            f.store->messages.prepend(timed(5000 + i, 0));
        f.store->announce();
        const int row = f.model()->rowOfMessage(anchor.id().value());
        // The row has a new number but the same height on screen, so the scroll position must have
        // grown by just what came in above.
        QCOMPARE(f.view()->visualRect(f.model()->index(row)).top(), y);

        // At the very top, new mail comes into view.
        f.view()->verticalScrollBar()->setValue(0);
        f.store->messages.prepend(timed(6000, 0));
        f.store->announce();
        QCOMPARE(f.view()->verticalScrollBar()->value(), 0);
        // Point 5 would hit the day's header; 40 lies below it, on the first message.
        QCOMPARE(f.model()->row(f.view()->indexAt(QPoint(5, 40)).row()).record.id(), 6000);

        f.pane->scrollToTop();
        QCOMPARE(f.view()->verticalScrollBar()->value(), 0);
    }

    void tapsOpenThenOpenInWindow()
    {
        Fixture f;
        f.store->messages = {timed(1, 1), timed(2, 2)};
        f.store->announce();
        f.pane->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.pane.get()));
        QSignalSpy open(f.pane.get(), &MessageListPane::openRequested);
        QSignalSpy window(f.pane.get(), &MessageListPane::openInWindowRequested);
        // Used only for its height; the click itself goes to the left, by the sender's name.
        const QPoint first = f.rowCentre(f.model()->rowOfMessage(1));
        // Clicks away from the hover actions, on the sender's name.
        const QPoint onRow(80, first.y());

        // The second argument is the time of the click in milliseconds.
        f.click(onRow, 1000);
        QCOMPARE(open.count(), 1);
        QCOMPARE(f.store->selectedId, 1);
        f.click(onRow, 1300);  // 300 ms later: its own window
        QCOMPARE(window.count(), 1);
        QCOMPARE(window.last().first().value<Record>().id(), 1);
        QCOMPARE(open.count(), 1);
        // Only 150 ms after the last tap, but the pair was used up by the window, so counting
        // starts afresh.
        f.click(onRow, 1450);  // a third quick tap opens it in the pane again
        QCOMPARE(open.count(), 2);

        f.click(onRow, 5000);
        f.click(onRow, 5500);  // 500 ms apart: two plain opens
        // Two opens from before and two now. 300 ms made a pair and 500 ms does not, so the limit
        // lies between them.
        QCOMPARE(open.count(), 4);
        QCOMPARE(window.count(), 1);

        // Another message in between breaks the pair.
        const QPoint second(80, f.rowCentre(f.model()->rowOfMessage(2)).y());
        f.click(onRow, 9000);
        f.click(second, 9100);
        // Comes 200 ms after the first tap on this row, close enough for a pair had the other row
        // not been tapped in between.
        f.click(onRow, 9200);
        QCOMPARE(window.count(), 1);

        // Press on one row and release on another: no tap.
        const int before = open.count();
        QWidget *target = f.view()->viewport();
        // Sent by hand, as press and release must fall on different rows. In the release the
        // button is named as the cause but no longer among those held down.
        QMouseEvent press(QEvent::MouseButtonPress, onRow, target->mapToGlobal(onRow), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(target, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, second, target->mapToGlobal(second), Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(target, &release);
        QCOMPARE(open.count(), before);
    }

    void hoverActions()
    {
        Fixture f;
        const Record received = timed(1, 1, {{u"is_read"_s, false}});
        const Record sent = timed(2, 2, {{u"folder"_s, u"sent"_s}, {u"recipients"_s, u"Ann <ann@x.com>, bob@y.com"_s}});
        f.store->messages = {received, sent};
        f.store->view = QStringLiteral("All inboxes");
        f.store->announce();
        f.pane->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.pane.get()));
        // quickActions() works out the buttons from a message and its row's rectangle, so the same
        // call gives both the labels and the places to click.
        const QRect row = f.view()->visualRect(f.model()->index(f.model()->rowOfMessage(1)));
        auto labels = [&](const Record &m) {
            QStringList out;
            for (const auto &b : MessageRow::quickActions(m, row))
                out << b.label;
            return out;
        };
        QCOMPARE(labels(received), (QStringList{u"Archive"_s, u"Delete"_s, u"Mark as read"_s, u"Flag"_s}));
        // Sent mail can be neither archived nor deleted from here. It counts as read, so the offer
        // is to mark it as unread.
        QCOMPARE(labels(sent), (QStringList{u"Mark as unread"_s, u"Flag"_s}));
        // Live mail can be deleted but not archived, and a message already flagged offers to clear
        // the flag.
        QCOMPARE(labels(message(-3, {{u"live"_s, true}, {u"flagged"_s, true}})),
                 (QStringList{u"Delete"_s, u"Mark as unread"_s, u"Clear flag"_s}));
        QCOMPARE(labels(message(9, {{u"archived"_s, true}})), (QStringList{u"Mark as unread"_s, u"Flag"_s}));

        QSignalSpy action(f.pane.get(), &MessageListPane::actionRequested);
        QSignalSpy read(f.pane.get(), &MessageListPane::readStateRequested);
        QSignalSpy flag(f.pane.get(), &MessageListPane::flagRequested);
        QSignalSpy open(f.pane.get(), &MessageListPane::openRequested);
        const auto buttons = MessageRow::quickActions(received, row);
        // The mouse goes over the row before the first click, as a reader's would; the clicks
        // after it stay on the same row.
        f.hover(buttons[0].rect.center());
        f.click(buttons[0].rect.center(), 20'000);
        QCOMPARE(action.count(), 1);
        // Argument 0 is the message and argument 1 the action, by the name that the service's
        // actions use, not by its label.
        QCOMPARE(action.last().at(1).toString(), QStringLiteral("archive"));
        // The clicks are a second apart, so none of them can pair up with the one before.
        f.click(buttons[1].rect.center(), 21'000);
        QCOMPARE(action.last().at(1).toString(), QStringLiteral("delete"));
        f.click(buttons[2].rect.center(), 22'000);
        QCOMPARE(read.last().at(1).toBool(), true); // unread inbox mail becomes read
        f.click(buttons[3].rect.center(), 23'000);
        // The signal carries the state wanted, not the present one: the message has no flag yet,
        // so true is asked for.
        QCOMPARE(flag.last().at(1).toBool(), true);
        QCOMPARE(open.count(), 0); // the actions take their own taps

        // Each action names itself in a tooltip.
        QHelpEvent help(QEvent::ToolTip, buttons[1].rect.center(), f.view()->viewport()->mapToGlobal(buttons[1].rect.center()));
        // The tooltip is asked for by an event of its own, which saves waiting for the mouse to
        // rest.
        QApplication::sendEvent(f.view()->viewport(), &help);
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("Delete"));
        QToolTip::hideText();
    }

    void compactCarriesTheSearchField()
    {
        Fixture f;
        QWidget field;
        // Turns null when the field is destroyed, which is how the last check notices a deletion.
        QPointer<QWidget> guard(&field);
        f.pane->setCompact(true, &field);
        QVERIFY(f.pane->isAncestorOf(&field));
        // Leaving the compact form has to release the field without being given it again.
        f.pane->setCompact(false);
        QVERIFY(!f.pane->isAncestorOf(&field));
        // Put back in, so that the pane is destroyed while holding it. Qt deletes the children
        // along with their parent, and this field is on the stack.
        f.pane->setCompact(true, &field);
        f.pane.reset(); // the pane hands the field back rather than deleting it
        QVERIFY(guard);
    }

};

// Creates a QApplication, which the widgets in these tests need.
QTEST_MAIN(TestMessageList)
#include "tst_messagelist.moc"

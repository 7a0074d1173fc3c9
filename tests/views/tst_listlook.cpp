// How the message list looks: light and dark pictures of realistic mail,
// saved to /tmp for a person to look at.
#include "demomail.h"
#include "listfixture.h"
#include "theme.h"
#include "views/accountcolors.h"

#include <QPixmap>
#include <QTest>

// Draws one pane through a series of states, once per theme, and checks that each picture could be
// saved. Nothing compares the pixels. The states build on each other within a pass: each one
// starts from the store as the previous one left it.
class TestListLook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void screenshots()
    {
        for (const bool dark : {false, true}) {
            // Set before the fixture exists, so the pane is created under the theme it is drawn
            // in.
            pellmoraTheme(dark);
            Fixture f;
            registerAccounts(demoMailboxes());
            // These are plain assignments that notify nobody; choose() further down emits changed,
            // which makes the pane catch up.
            f.store->mailboxes = demoMailboxes();
            f.store->messages = demoMail();
            f.store->search(QStringLiteral("re"));
            f.store->search(QString());
            // 498 is the third demo message, the budget review, so the picture includes a selected
            // row.
            f.store->choose(498);
            f.pane->resize(400, 900);
            f.pane->show();
            // The window must be shown and laid out before row rectangles are asked for below.
            QVERIFY(QTest::qWaitForWindowExposed(f.pane.get()));
            // 496 is the fifth message, but headers take up rows too, so its row has to be looked
            // up.
            const int row = f.model()->rowOfMessage(496);
            // The button rectangles are worked out from the record and the row's rectangle; the
            // pointer is then put on the second button to show it hovered.
            const auto buttons = MessageRow::quickActions(f.model()->row(row).record,
                                                          f.view()->visualRect(f.model()->index(row)));
            f.hover(buttons[1].rect.center());
            const QString name = dark ? QStringLiteral("dark") : QStringLiteral("light");
            QVERIFY(f.pane->grab().save(QStringLiteral("/tmp/views-list-%1.png").arg(name)));
            // The same at twice the pixel density, to check the drawing up close.
            QPixmap sharp(f.pane->size() * 2);
            // The pixmap has 800 x 1800 real pixels; with a ratio of 2 the pane still paints as
            // 400 x 900, only finer.
            sharp.setDevicePixelRatio(2);
            f.pane->render(&sharp);
            // copy() counts real pixels: the cut covers the full width and the pane's own heights
            // from 70 to 280.
            QVERIFY(sharp.copy(0, 140, 800, 420).save(QStringLiteral("/tmp/views-rows2x-%1.png").arg(name)));

            // Both words are in the subject of the flight message, but in the other order.
            f.store->search(QStringLiteral("lisbon flight"));
            QVERIFY(f.pane->grab().save(QStringLiteral("/tmp/views-search-%1.png").arg(name)));
            f.store->search(QStringLiteral("nothing like this"));
            QVERIFY(f.pane->grab().save(QStringLiteral("/tmp/views-empty-%1.png").arg(name)));
            f.store->search(QString());
            // One draft has text, with a line break and double spaces in its body. The other is
            // blank, was changed 25 hours ago and is due to be sent tomorrow, so the picture
            // covers empty fields and a planned sending.
            f.store->drafts = {Record(QJsonObject{{u"id"_s, u"d1"_s}, {u"recipient"_s, u"lena@studio-fischer.de"_s},
                                                  {u"subject"_s, u"Re: Revised floor plans"_s}, {u"body"_s, u"Looks great, one question about the\n  window height."_s},
                                                  {u"updated_at"_s, localIso(-1800)}, {u"local"_s, true}}),
                               Record(QJsonObject{{u"id"_s, u"d2"_s}, {u"recipient"_s, u""_s}, {u"subject"_s, u""_s}, {u"body"_s, u""_s},
                                                  {u"updated_at"_s, localIso(-90000)},
                                                  {u"send_at"_s, QDateTime::currentDateTime().addDays(1).toString(Qt::ISODate)}})};
            f.store->chooseFolder(QStringLiteral("Drafts"));
            QVERIFY(f.pane->grab().save(QStringLiteral("/tmp/views-drafts-%1.png").arg(name)));

            // Results of the search across all folders, with more to load.
            f.store->view = QStringLiteral("All folders");
            // The query matches the search text set below, the state in which the service's
            // results are shown as they are.
            f.store->liveFolder = Record(QJsonObject{{u"id"_s, u"__SEARCH__"_s}, {u"name"_s, u"All folders"_s},
                                                     {u"all"_s, true}, {u"query"_s, u"plans"_s}, {u"back"_s, u"All inboxes"_s}});
            RecordList results;
            for (const Record &m : demoMail().mid(0, 4)) {
                // The fields are changed on a copy, which keeps them apart from the record taken
                // from the list.
                Record item = m.copy();
                // The size before appending drives both values: ids run -1, -2, -3, -4, and the
                // folder names alternate, starting with the nested one.
                item.set(u"id"_s, -1 - results.size());
                item.set(u"live"_s, true);
                item.set(u"folder_name"_s, results.size() % 2 ? u"Archive"_s : u"Projects/Studio 2025"_s);
                results.append(item);
            }
            f.store->liveMessages = results;
            f.store->liveNext = u"more"_s;
            f.store->searchText = u"plans"_s;
            // The live fields were written directly, so the pane has to be told before it is
            // grabbed.
            f.store->announce();
            QVERIFY(f.pane->grab().save(QStringLiteral("/tmp/views-allfolders-%1.png").arg(name)));
        }
        // Theme and accounts are global and outlive the fixture, so they are put back to light and
        // empty.
        pellmoraTheme(false);
        registerAccounts({});
    }
};

// Widgets need a full application object, which this macro sets up.
QTEST_MAIN(TestListLook)
#include "tst_listlook.moc"

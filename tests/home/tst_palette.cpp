// The command palette over the demo home screen: Ctrl+K opens it on the
// field, typing filters by fuzzy match, the arrows move, Enter runs the
// entry through the home screen, Escape closes; which entries a selection
// brings; the fuzzy order on a small table. Screenshots in light and dark go
// to PELLMORA_SHOTS (default: pellmora-shots in the temp folder).
#include "homefixture.h"

#include "activewindow.h"

#include "compose/compose.h"
#include "home/commandpalette.h"
#include "home/fuzzymatch.h"
#include "home/preferencesdialog.h"
#include "home/searchfield.h"
#include "mailstore.h"
#include "views/messagelistpane.h"
#include "views/messagelistview.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QPainter>

using namespace Qt::StringLiterals;
using Kind = PaletteEntry::Kind;

namespace {

QStringList labelsOf(const QList<PaletteEntry> &entries, Kind kind)
{
    QStringList labels;
    for (const PaletteEntry &entry : entries)
        if (entry.kind == kind)
            labels.append(entry.label);
    return labels;
}

QString keysOf(const QList<PaletteEntry> &entries, const QString &label)
{
    for (const PaletteEntry &entry : entries)
        if (entry.label == label)
            return entry.keys;
    return u"(absent)"_s;
}

// The rows the palette shows now, as "label" or "label · detail".
QStringList shownRows(const CommandPalette *palette)
{
    QStringList rows;
    for (int row = 0; row < palette->model()->rowCount(); ++row) {
        const PaletteEntry &entry = palette->model()->entryAt(row);
        rows.append(entry.detail.isEmpty() ? entry.label : entry.label + u" · "_s + entry.detail);
    }
    return rows;
}

QList<PaletteEntry> shownEntries(const CommandPalette *palette)
{
    QList<PaletteEntry> entries;
    for (int row = 0; row < palette->model()->rowCount(); ++row)
        entries.append(palette->model()->entryAt(row));
    return entries;
}

QString currentLabel(const CommandPalette *palette)
{
    const QModelIndex current = palette->list()->currentIndex();
    return current.isValid() ? palette->model()->entryAt(current.row()).label : QString();
}

qint64 idOfSubject(const MailStore &store, const QString &subject)
{
    for (const Record &message : store.messages)
        if (message.text(u"subject") == subject)
            return *message.id();
    return 0;
}

void shoot(const HomeFixture &f, const QString &name)
{
    QTest::qWait(100);
    const QString dir = qEnvironmentVariable("PELLMORA_SHOTS", QDir::tempPath() + u"/pellmora-shots"_s);
    QDir().mkpath(dir);
    QVERIFY(f.home->window()->grab().save(dir + u"/palette-"_s + name + u".png"_s));
}

} // namespace

class TestPalette : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Open, filter, arrows, Enter, Escape, with the keyboard alone.
    void keys_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void keys()
    {
        QFETCH(bool, dark);
        HomeFixture f(1400, 860, dark);
        const qint64 id = idOfSubject(*f.store, u"Design review notes"_s);
        f.store->choose(id);
        QWidget *list = f.home->messageList()->listView();
        QVERIFY(makeActive(f.home.get()));
        list->setFocus();
        QTest::keyClick(f.home.get(), Qt::Key_K, Qt::ControlModifier);
        CommandPalette *palette = f.home->palette();
        QVERIFY(palette->isOpen());
        QVERIFY(palette->field()->hasFocus());
        // The selection's actions come first, each with its key.
        QCOMPARE(currentLabel(palette), u"Delete"_s);
        shoot(f, dark ? u"open-dark"_s : u"open-light"_s);

        QTest::keyClicks(palette->field(), u"rep"_s);
        QCOMPARE(shownRows(palette).mid(0, 2), QStringList({u"Reply"_s, u"Reply all"_s}));
        shoot(f, dark ? u"filtered-dark"_s : u"filtered-light"_s);
        // The single keys of the list do not reach it while typing: "e" is text.
        QTest::keyClick(palette->field(), Qt::Key_Down);
        QCOMPARE(currentLabel(palette), u"Reply all"_s);
        QTest::keyClick(palette->field(), Qt::Key_Up);
        QTest::keyClick(palette->field(), Qt::Key_Up);
        QCOMPARE(currentLabel(palette), u"Reply"_s);
        QTest::keyClick(palette->field(), Qt::Key_Return);
        QVERIFY(!palette->isOpen());
        Compose *reply = nullptr;
        QTRY_VERIFY((reply = f.home->window()->findChild<Compose *>()) != nullptr);
        QCOMPARE(reply->title(), u"Reply"_s);
        QCOMPARE(reply->findChild<QLineEdit *>(u"subjectField"_s)->text(), u"Re: Design review notes"_s);
        QPointer<Compose> guard(reply);
        reply->closeScreen();
        QTRY_VERIFY(guard.isNull());

        // Escape closes without running anything, and the focus goes back.
        QVERIFY(makeActive(f.home.get()));
        list->setFocus();
        QTest::keyClick(f.home.get(), Qt::Key_K, Qt::ControlModifier);
        QVERIFY(palette->isOpen());
        QTest::keyClicks(palette->field(), u"unread"_s);
        QTest::keyClick(palette->field(), Qt::Key_Escape);
        QVERIFY(!palette->isOpen());
        QCOMPARE(f.store->view, u"All inboxes"_s);
        QVERIFY(list->hasFocus());

        // Ctrl+K again: a view by name; Enter chooses it as the sidebar does.
        QTest::keyClick(f.home.get(), Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(palette->field()->text(), QString());
        QTest::keyClicks(palette->field(), u"unread"_s);
        QCOMPARE(currentLabel(palette), u"Unread"_s);
        QTest::keyClick(palette->field(), Qt::Key_Enter);
        QCOMPARE(f.store->view, u"Unread"_s);

        // Nothing matches: a line says so and Enter does nothing.
        QTest::keyClick(f.home.get(), Qt::Key_K, Qt::ControlModifier);
        QTest::keyClicks(palette->field(), u"zzqx"_s);
        QCOMPARE(palette->model()->rowCount(), 0);
        QVERIFY(palette->findChild<QWidget *>(u"paletteEmpty"_s)->isVisible());
        QTest::keyClick(palette->field(), Qt::Key_Return);
        QVERIFY(palette->isOpen());
        // Ctrl+K closes it as well.
        QTest::keyClick(palette->field(), Qt::Key_K, Qt::ControlModifier);
        QVERIFY(!palette->isOpen());
        pellmoraTheme(false);
    }

    // What the selection allows, as the reader offers it.
    void entriesForTheSelection_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QStringList>("actions");
        QTest::newRow("nothing selected") << QString() << u"All inboxes"_s << QStringList();
        QTest::newRow("unread inbox message")
                << u"Design review notes"_s << u"All inboxes"_s
                << QStringList({u"Delete"_s, u"Archive"_s, u"Move"_s, u"Snooze"_s, u"Make a rule"_s, u"Reply"_s,
                                u"Reply all"_s, u"Forward"_s, u"Mark as read"_s, u"Flag"_s});
        QTest::newRow("flagged, read") << u"Your trip to Lisbon is confirmed"_s << u"All inboxes"_s
                                       << QStringList({u"Delete"_s, u"Archive"_s, u"Move"_s, u"Snooze"_s,
                                                       u"Make a rule"_s, u"Reply"_s, u"Reply all"_s, u"Forward"_s,
                                                       u"Mark as unread"_s, u"Clear flag"_s});
        QTest::newRow("snoozed") << u"Dinner reservations"_s << u"Snoozed"_s
                                 << QStringList({u"Delete"_s, u"Archive"_s, u"Move"_s, u"Unsnooze"_s, u"Make a rule"_s,
                                                 u"Reply"_s, u"Reply all"_s, u"Forward"_s, u"Mark as unread"_s,
                                                 u"Flag"_s});
        QTest::newRow("sent") << u"Re: Design review notes"_s << u"Sent"_s
                              << QStringList({u"Reply"_s, u"Reply all"_s, u"Forward"_s, u"Mark as unread"_s, u"Flag"_s});
        QTest::newRow("drafts view") << u"Design review notes"_s << u"Drafts"_s << QStringList();
    }
    void entriesForTheSelection()
    {
        QFETCH(QString, subject);
        QFETCH(QString, view);
        QFETCH(QStringList, actions);
        HomeFixture f(1400);
        f.store->chooseFolder(view);
        if (!subject.isEmpty())
            f.store->selectedId = idOfSubject(*f.store, subject);
        const QList<PaletteEntry> entries = f.home->paletteEntries();
        QCOMPARE(labelsOf(entries, Kind::Action), actions);
        if (!actions.isEmpty()) {
            QCOMPARE(keysOf(entries, u"Reply"_s), QKeySequence(Qt::CTRL | Qt::Key_R).toString(QKeySequence::NativeText));
            QCOMPARE(keysOf(entries, u"Forward"_s), QKeySequence(Qt::CTRL | Qt::Key_J).toString(QKeySequence::NativeText));
        }
        if (actions.contains(u"Archive"_s))
            QCOMPARE(keysOf(entries, u"Archive"_s), u"E"_s);
        // Every view (Snoozed while something is), every account.
        QCOMPARE(labelsOf(entries, Kind::View),
                 QStringList({u"All inboxes"_s, u"Unread"_s, u"Flagged"_s, u"Sent"_s, u"Snoozed"_s, u"Drafts"_s,
                              u"Trash"_s, u"Junk"_s, u"Archive"_s}));
        QCOMPARE(labelsOf(entries, Kind::Account),
                 QStringList({u"maya@pellmora.com"_s, u"maya.lindqvist@gmail.com"_s, u"maya@fastmail.com"_s}));
        QVERIFY(labelsOf(entries, Kind::Command).contains(u"Preferences"_s));
        QVERIFY(!labelsOf(entries, Kind::Command).contains(u"Undo send"_s));
    }

    // Groups, folders whose lists were read, contacts and searches; each runs
    // the home screen's own way there.
    void otherEntriesRun()
    {
        HomeFixture f(1400);
        f.store->preferences.insert(u"account_grouping"_s, u"custom"_s);
        f.store->mailboxes[1].set(u"group"_s, u"Personal"_s);
        f.store->mailboxes[2].set(u"group"_s, u"Personal"_s);
        f.home->showGroup(u"Personal"_s); // shown before it was folded: nothing to undo
        f.store->folderLists.insert(2, {Record(QJsonObject{{u"id"_s, u"Label_7"_s}, {u"name"_s, u"Travel/Tokyo 2026"_s}}),
                                        Record(QJsonObject{{u"id"_s, u"<b>x</b>"_s}, {u"name"_s, u"<b>Receipts</b>"_s}})});
        f.store->announce();
        const QList<PaletteEntry> entries = f.home->paletteEntries();
        QCOMPARE(labelsOf(entries, Kind::Group), QStringList({u"Personal"_s, u"Ungrouped"_s}));
        QCOMPARE(labelsOf(entries, Kind::Folder), QStringList({u"Travel/Tokyo 2026"_s, u"<b>Receipts</b>"_s}));
        const QStringList contacts = labelsOf(entries, Kind::Contact);
        QVERIFY(!contacts.isEmpty());
        QVERIFY(contacts.size() <= 12);
        QVERIFY(contacts.contains(u"New mail to Priya Raman"_s));

        CommandPalette *palette = f.home->palette();
        const auto run = [&](const QString &typed) {
            f.home->openPalette();
            QTest::keyClicks(palette->field(), typed);
            const QString chosen = currentLabel(palette);
            QTest::keyClick(palette->field(), Qt::Key_Return);
            return chosen;
        };
        QCOMPARE(run(u"tokyo"_s), u"Travel/Tokyo 2026"_s);
        QCOMPARE(f.store->view, u"live:2:Label_7"_s);
        // Folder names are the outside's: shown and matched as the text they are.
        QCOMPARE(run(u"<b>rec"_s), u"<b>Receipts</b>"_s);

        f.store->chooseFolder(u"All inboxes"_s);
        QCOMPARE(run(u"fastmail"_s), u"maya@fastmail.com"_s);
        QCOMPARE(f.store->view, u"maya@fastmail.com"_s);

        QCOMPARE(run(u"new mail to priya"_s), u"New mail to Priya Raman"_s);
        Compose *compose = nullptr;
        QTRY_VERIFY((compose = f.home->window()->findChild<Compose *>()) != nullptr);
        QCOMPARE(compose->findChild<QLineEdit *>(u"toField"_s)->text(), u"Priya Raman <priya.raman@northwind.io>"_s);
        QPointer<Compose> guard(compose);
        compose->closeScreen();
        QTRY_VERIFY(guard.isNull());

        // A search of all folders is remembered, newest first, and runs again from the palette.
        f.home->findMailWith(u"lisbon"_s);
        f.home->findMailWith(u"invoice"_s);
        QCOMPARE(f.home->recentSearches(), QStringList({u"invoice"_s, u"lisbon"_s}));
        QCOMPARE(labelsOf(f.home->paletteEntries(), Kind::Search), QStringList({u"invoice"_s, u"lisbon"_s}));
        f.home->searchController()->searchNow(QString());
        QCOMPARE(run(u"lisbon"_s), u"lisbon"_s);
        QCOMPARE(f.store->searchText, u"lisbon"_s);

        QCOMPARE(run(u"prefer"_s), u"Preferences"_s);
        QTRY_VERIFY(f.home->findChild<PreferencesDialog *>());
        delete f.home->findChild<PreferencesDialog *>();
    }

    // Open through a sync: the entries follow the store, the typed text
    // stays, and an action listed for a message never reaches another one
    // the selection moved to.
    void storeChangesWhileOpen()
    {
        HomeFixture f(1400);
        const qint64 first = idOfSubject(*f.store, u"Design review notes"_s);
        const qint64 second = idOfSubject(*f.store, u"Your trip to Lisbon is confirmed"_s);
        f.store->choose(first);
        QVERIFY(f.store->selected() && MailStore::isUnread(*f.store->selected()));
        f.home->openPalette();
        CommandPalette *palette = f.home->palette();
        QTest::keyClicks(palette->field(), u"mark as"_s);
        QCOMPARE(currentLabel(palette), u"Mark as read"_s);
        // Read on another device.
        f.store->messages[indexOfId(f.store->messages, first)].set(u"is_read"_s, true);
        f.store->announce();
        QTRY_VERIFY(shownRows(palette).contains(u"Mark as unread"_s));
        QVERIFY(!shownRows(palette).contains(u"Mark as read"_s));
        QCOMPARE(palette->field()->text(), u"mark as"_s);
        QVERIFY(palette->isOpen());

        palette->field()->clear();
        QTest::keyClicks(palette->field(), u"reply"_s);
        QCOMPARE(currentLabel(palette), u"Reply"_s);
        const PaletteEntry reply = palette->model()->entryAt(palette->list()->currentIndex().row());
        // The message goes away (moved on another device) and the selection moves on.
        f.store->messages.removeAt(indexOfId(f.store->messages, first));
        f.store->selectedId = second;
        f.store->announce();
        QTRY_VERIFY(!shownRows(palette).contains(u"Reply"_s));
        QVERIFY(labelsOf(shownEntries(palette), Kind::Action).isEmpty());
        // An entry chosen from before the change does nothing to the new
        // selection; opened again, the palette lists the new selection's own,
        // and only that one answers.
        palette->dismiss();
        f.home->runPaletteEntry(reply);
        f.home->openPalette();
        QTest::keyClicks(palette->field(), u"reply"_s);
        QCOMPARE(currentLabel(palette), u"Reply"_s);
        QTest::keyClick(palette->field(), Qt::Key_Return);
        QTRY_VERIFY(f.home->window()->findChild<Compose *>());
        const QList<Compose *> screens = f.home->window()->findChildren<Compose *>();
        QCOMPARE(screens.size(), 1);
        QCOMPARE(screens.first()->findChild<QLineEdit *>(u"subjectField"_s)->text(),
                 u"Re: Your trip to Lisbon is confirmed"_s);
        QPointer<Compose> guard(screens.first());
        screens.first()->closeScreen();
        QTRY_VERIFY(guard.isNull());
    }

    // The order of matches on a small table: word starts and runs first,
    // the shorter text on a tie; no match is 0.
    void fuzzyOrder_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("expected");
        const QStringList texts = {u"Mark as read"_s, u"Reply all"_s,         u"Archive"_s,
                                   u"Search mail"_s,  u"Travel/Tokyo 2026"_s, u"Clear flag"_s,
                                   u"All inboxes"_s,  u"Archive  View"_s};
        QTest::newRow("arc") << u"arc"_s << texts
                             << QStringList({u"Archive"_s, u"Archive  View"_s, u"Search mail"_s});
        // A tie keeps the entries' own order.
        QTest::newRow("ra") << u"ra"_s << texts
                            << QStringList({u"Reply all"_s, u"Mark as read"_s, u"Travel/Tokyo 2026"_s,
                                            u"Search mail"_s, u"Clear flag"_s});
        QTest::newRow("word starts") << u"ai"_s << texts
                                     << QStringList({u"All inboxes"_s, u"Archive"_s, u"Archive  View"_s,
                                                     u"Search mail"_s});
        QTest::newRow("any case") << u"TOKYO"_s << texts << QStringList({u"Travel/Tokyo 2026"_s});
        QTest::newRow("spaces ignored") << u"clear fl"_s << texts << QStringList({u"Clear flag"_s});
        QTest::newRow("no match") << u"zq"_s << texts << QStringList();
    }
    void fuzzyOrder()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, expected);
        PaletteModel model;
        QList<PaletteEntry> entries;
        for (const QString &text : texts) {
            PaletteEntry entry;
            entry.label = text;
            entries.append(entry);
        }
        model.setEntries(entries);
        model.filter(query);
        QStringList order;
        for (int row = 0; row < model.rowCount(); ++row)
            order.append(model.entryAt(row).label);
        QCOMPARE(order, expected);
        // Narrowing from a shorter query finds the same.
        model.filter(query.left(1));
        model.filter(query);
        QStringList again;
        for (int row = 0; row < model.rowCount(); ++row)
            again.append(model.entryAt(row).label);
        QCOMPARE(again, expected);
    }

    // Outside text is cut before it is matched, and the cut never splits a character.
    void boundedInput()
    {
        const Fuzzy::Text long_ = Fuzzy::prepare(QString(100000, u'a') + u"zebra"_s);
        QCOMPARE(long_.folded.size(), Fuzzy::kMaxText);
        QCOMPARE(Fuzzy::score(long_, u"zebra"_s), 0);
        QCOMPARE(Fuzzy::query(QString(5000, u'x')).size(), Fuzzy::kMaxQuery);
        QString emoji;
        for (int i = 0; i < 150; ++i)
            emoji += u"😀"_s;
        const Fuzzy::Text cut = Fuzzy::prepare(emoji);
        QCOMPARE(cut.folded.size(), Fuzzy::kMaxText);
        QVERIFY(cut.folded.back().isLowSurrogate());
        QVERIFY(Fuzzy::score(cut, u"😀😀"_s) > 0);
    }
};

QTEST_MAIN(TestPalette)
#include "tst_palette.moc"

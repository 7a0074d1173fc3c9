// Every screen with the keyboard alone: Tab visits its controls in reading
// order, each one shows that it has the focus, and Escape leaves a dialog.
#include "reading/organize.h"
#include "screenwalk.h"

#include <QAbstractButton>
#include <QDir>
#include <QMenu>
#include <QScopeGuard>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

QString nameOf(const QWidget *w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

struct Stop
{
    QString name;
    bool shown = true; // the widget looked different with the focus than without
};

// The web view a widget belongs to (its page's own widget), or null.
QWidget *webViewOf(QWidget *w)
{
    for (; w; w = w->parentWidget())
        if (w->inherits("QWebEngineView"))
            return w;
    return nullptr;
}

// What the screen shows around a widget: a ring may be drawn just outside it.
QImage around(QWidget *w)
{
    QWidget *window = w->window();
    const QRect area(w->mapTo(window, QPoint(0, 0)) - QPoint(4, 4), w->size() + QSize(8, 8));
    return window->grab(area.intersected(window->rect())).toImage();
}

// Tab from `start` until the focus comes back to it (or leaves `screen`):
// every widget it stood on, and whether it showed the focus.
QList<Stop> tabThrough(QWidget *screen, QWidget *start, int most = 120)
{
    QList<Stop> stops;
    QList<QWidget *> visited;
    start->setFocus(Qt::TabFocusReason);
    QTest::qWait(20);
    for (int i = 0; i < most; ++i) {
        QWidget *focus = QApplication::focusWidget();
        if (!focus || (focus != screen && !screen->isAncestorOf(focus)))
            break;
        // Round once: the start may be no stop of its own (a screen that holds the focus).
        if (visited.contains(focus))
            break;
        visited << focus;
        QWidget *web = webViewOf(focus);
        QWidget *stop = web ? web : focus;
        // The same place with the focus and without it.
        const QImage focused = around(stop);
        if (const QString dir = qEnvironmentVariable("PELLMORA_SCREENSHOTS"); !dir.isEmpty()) {
            QDir().mkpath(dir);
            focused.save(u"%1/focus-%2-%3.png"_s.arg(dir, screen->objectName()).arg(i, 2, 10, QLatin1Char('0')));
        }
        focus->clearFocus();
        QTest::qWait(10);
        const QImage unfocused = around(stop);
        focus->setFocus(Qt::TabFocusReason);
        QTest::qWait(10);
        if (web) {
            // Tab inside a page goes through its links, which are the page's
            // business: step over the page as the last of its links would.
            QWidget *next = focus->nextInFocusChain();
            while (next != focus && (webViewOf(next) || !(next->focusPolicy() & Qt::TabFocus) || !next->isVisible()
                                     || !next->isEnabled()))
                next = next->nextInFocusChain();
            next->setFocus(Qt::TabFocusReason);
        } else {
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        QTest::qWait(10);
        // A screen that holds the focus itself (so its keys work) is no stop.
        if (focus->focusPolicy() & Qt::TabFocus)
            stops.append({nameOf(stop), focused != unfocused});
    }
    return stops;
}

QStringList names(const QList<Stop> &stops)
{
    QStringList out;
    for (const Stop &s : stops)
        out << s.name;
    return out;
}

} // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT

    ScreenWalk walk;

private slots:
    void initTestCase()
    {
        QVERIFY2(walk.start(), qPrintable(walk.fixture.service.errorString()));
    }

    void cleanup() { walk.closeAll(); }

    // Tab goes round each screen in the order a reader would: top to
    // bottom, left to right; every stop shows the focus.
    void tabOrder_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("expected");
        // The reader of the demo message: received mail with a file, read.
        const QStringList reader = {
            u"tool:Delete"_s, u"tool:Archive"_s, u"tool:Move"_s, u"tool:Snooze"_s, u"tool:Make a rule"_s,
            u"tool:Reply"_s, u"tool:Reply all"_s, u"tool:Forward"_s, u"tool:Mark as unread"_s, u"tool:Flag"_s,
            u"readerPeople"_s, u"attachmentChip"_s, u"summarizeButton"_s, u"translateButton"_s, u"translateMore"_s,
            u"messageBodyView"_s};
        const QStringList sidebar = {
            u"newMailButton"_s, u"nav:All inboxes"_s, u"nav:Unread"_s, u"nav:Flagged"_s, u"nav:Sent"_s,
            u"nav:Drafts"_s, u"nav:Trash"_s, u"nav:Junk"_s, u"nav:Archive"_s, u"nav:Rules"_s, u"groupingButton"_s,
            u"addAccountButton"_s, u"account:demo@pellmora.test"_s, u"folderToggle:demo@pellmora.test"_s,
            u"account:demo.pellmora@gmail.com"_s, u"folderToggle:demo.pellmora@gmail.com"_s,
            u"account:demo@fastmail.example"_s, u"folderToggle:demo@fastmail.example"_s};
        QTest::newRow("main window") << u"main window"_s << QString()
                                     << QStringList{u"topSearch"_s, u"syncButton"_s, u"accountButton"_s, u"switchToProduction"_s} + sidebar + QStringList{u"messageListView"_s} + reader;
        QTest::newRow("main window, narrow") << u"main window, narrow"_s << QString() << QStringList{
            u"foldersButton"_s, u"syncButton"_s, u"accountButton"_s, u"switchToProduction"_s, u"listSearch"_s,
            u"messageListView"_s, u"newMailFab"_s};
        QTest::newRow("reader") << u"reader"_s << u"tool:Delete"_s << reader;
        QTest::newRow("compose") << u"compose"_s << QString() << QStringList{
            // Undo and Redo wait, disabled, for something to take back.
            u"toField"_s, u"subjectField"_s, u"composeEditor"_s, u"showCcButton"_s, u"showBccButton"_s,
            u"boldButton"_s, u"italicButton"_s, u"underlineButton"_s,
            u"strikeButton"_s, u"clearFormatButton"_s, u"numberedListButton"_s, u"bulletedListButton"_s,
            u"linkButton"_s, u"sendButton"_s, u"sendLaterButton"_s, u"attachButton"_s, u"saveCloseButton"_s,
            u"closeButton"_s, u"fromChooser"_s};
        QTest::newRow("link") << u"link"_s << QString() << QStringList{
            u"linkField"_s, u"linkCancel"_s, u"linkApply"_s};
        QTest::newRow("accounts") << u"accounts"_s << QString() << QStringList{
            u"signatureButton"_s, u"signatureButton"_s, u"allowChangesButton"_s, u"removeMailboxButton"_s,
            u"signatureButton"_s, u"removeMailboxButton"_s, u"addEmailAccount"_s,
            u"link:Manage or delete your Pellmora account"_s, u"link:Privacy policy"_s,
            u"link:Account deletion information"_s, u"closeAccounts"_s};
        QTest::newRow("add account") << u"add account"_s << QString() << QStringList{
            u"addressField"_s, u"chip:Outlook"_s, u"chip:Gmail"_s, u"chip:iCloud"_s, u"chip:Yahoo"_s,
            u"chip:Other"_s, u"cancelButton"_s, u"mainButton"_s};
        QTest::newRow("groups") << u"groups"_s << QString() << QStringList{
            u"doneButton"_s, u"groupButton"_s, u"groupButton"_s, u"groupButton"_s};
        QTest::newRow("rules") << u"rules"_s << QString() << QStringList{
            u"closeButton"_s, u"newRuleButton"_s};
        QTest::newRow("rule editor") << u"rule editor"_s << QString() << QStringList{
            u"containsField"_s, u"actionBox"_s, u"cancelButton"_s, u"saveButton"_s, u"accountBox"_s, u"fieldBox"_s};
        QTest::newRow("signature") << u"signature"_s << QString() << QStringList{
            u"signatureField"_s, u"cancelButton"_s, u"saveButton"_s};
        QTest::newRow("move to folder") << u"move to folder"_s << QString() << QStringList{
            u"moveFolders"_s, u"moveCancel"_s};
        QTest::newRow("later picker") << u"later picker"_s << QString() << QStringList{
            u"laterChoice:Tomorrow morning"_s, u"laterChoice:Tomorrow afternoon"_s, u"laterChoice:This weekend"_s,
            u"laterChoice:Next week"_s, u"laterPickFree"_s};
        QTest::newRow("later date") << u"later date"_s << QString() << QStringList{
            u"qt_calendar_calendarview"_s, u"laterCancel"_s, u"laterOk"_s};
        QStringList languages;
        for (const QString &language : builtInLanguages())
            languages << u"language:"_s + language << u"star"_s;
        QTest::newRow("language picker") << u"language picker"_s << QString() << languages + QStringList{u"cancelButton"_s};
        QTest::newRow("preferences") << u"preferences"_s << QString() << QStringList{
            u"preference:undo_send_seconds"_s, u"preference:remote_pictures"_s, u"closePreferences"_s};
        QTest::newRow("confirmation") << u"confirmation"_s << QString() << QStringList{
            u"cancelButton"_s, u"confirmButton"_s};
        QTest::newRow("command palette") << u"command palette"_s << QString() << QStringList{
            u"paletteField"_s};
        QTest::newRow("message window") << u"message window"_s << u"tool:Delete"_s << QStringList{
            u"tool:Delete"_s, u"tool:Archive"_s, u"tool:Reply"_s, u"tool:Reply all"_s, u"tool:Forward"_s,
            u"tool:Mark as unread"_s, u"tool:Flag"_s, u"readerPeople"_s, u"attachmentChip"_s, u"summarizeButton"_s,
            u"translateButton"_s, u"translateMore"_s, u"messageBodyView"_s};
        QTest::newRow("sign-in") << u"sign-in"_s << QString() << QStringList{
            u"addressField"_s, u"passwordField"_s, u"signInButton"_s, u"createAccountButton"_s,
            u"forgotPasswordButton"_s, u"serverSettingsButton"_s, u"switchButton"_s, u"privacyButton"_s,
            u"deletionInfoButton"_s};
    }
    void tabOrder()
    {
        QFETCH(QString, screen);
        QFETCH(QString, start);
        QFETCH(QStringList, expected);
        const QPointer<QWidget> shown = walk.open(screen);
        QVERIFY2(shown, qPrintable(u"could not open "_s + screen));
        QVERIFY(makeActive(shown->window()));
        // From the widget named, or from where the screen put the focus itself.
        QWidget *first = start.isEmpty()                ? QApplication::focusWidget()
                       : shown->objectName() == start ? shown.data()
                                                       : shown->findChild<QWidget *>(start);
        QVERIFY2(first, qPrintable(u"no focus to start from: "_s + start));
        const QList<Stop> stops = tabThrough(shown, first);
        QStringList hidden;
        for (const Stop &stop : stops)
            if (!stop.shown)
                hidden << stop.name;
        QVERIFY2(hidden.isEmpty(), qPrintable(u"no visible focus on "_s + hidden.join(u", "_s)));
        QCOMPARE(names(stops), expected);
    }

    // The dark theme shows the focus as well: its rings are the accent of the dark palette.
    void focusShowsInTheDarkTheme_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("start");
        for (const char *screen : {"main window", "compose", "accounts", "later picker", "language picker", "message window"})
            QTest::newRow(screen) << QString::fromLatin1(screen)
                                  << (qstrcmp(screen, "message window") == 0 ? u"tool:Delete"_s : QString());
    }
    void focusShowsInTheDarkTheme()
    {
        QFETCH(QString, screen);
        QFETCH(QString, start);
        pellmoraTheme(true);
        walk.openHome();
        const auto light = qScopeGuard([this] {
            walk.closeAll();
            pellmoraTheme(false);
            walk.openHome();
        });
        const QPointer<QWidget> shown = walk.open(screen);
        QVERIFY2(shown, qPrintable(u"could not open "_s + screen));
        QVERIFY(makeActive(shown->window()));
        QWidget *first = start.isEmpty() ? QApplication::focusWidget() : shown->findChild<QWidget *>(start);
        QVERIFY(first);
        QStringList hidden;
        for (const Stop &stop : tabThrough(shown, first))
            if (!stop.shown)
                hidden << stop.name;
        QVERIFY2(hidden.isEmpty(), qPrintable(u"no visible focus on "_s + hidden.join(u", "_s)));
    }

    // Escape leaves every dialog, as its Cancel or Close would.
    void escapeCloses_data()
    {
        QTest::addColumn<QString>("screen");
        // The screens that open over the window: dialogs, menus, the palette.
        const QStringList windows = {u"reader"_s, u"message window"_s, u"sign-in"_s, u"sidebar with groups"_s,
                                     u"drafts"_s, u"archive"_s, u"conversation"_s, u"reader, narrow"_s};
        for (const QString &name : ScreenWalk::names())
            if (!name.startsWith(u"main window") && !windows.contains(name))
                QTest::newRow(qPrintable(name)) << name;
    }
    void escapeCloses()
    {
        QFETCH(QString, screen);
        const QPointer<QWidget> shown = walk.open(screen);
        QVERIFY2(shown, qPrintable(u"could not open "_s + screen));
        if (!qobject_cast<QMenu *>(shown.data()))
            QVERIFY(makeActive(shown->window()));
        QWidget *focus = qobject_cast<QMenu *>(shown.data()) ? shown.data() : QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyClick(focus, Qt::Key_Escape);
        QTRY_VERIFY(!shown || !shown->isVisible());
    }

    // The menus open from the keyboard, and the keys light the entry they stand on.
    void menusOpenFromTheKeyboard_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("menu");
        QTest::newRow("people") << u"readerPeople"_s << u"personMenu"_s;
        QTest::newRow("account") << u"accountButton"_s << u"accountMenu"_s;
        QTest::newRow("grouping") << u"groupingButton"_s << u"groupingMenu"_s;
    }
    void menusOpenFromTheKeyboard()
    {
        QFETCH(QString, opener);
        QFETCH(QString, menu);
        QVERIFY(makeActive(walk.home.get()));
        auto *button = walk.home->findChild<QWidget *>(opener);
        QVERIFY(button);
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
        QMenu *shown = ScreenWalk::waitForTop<QMenu>(menu);
        QVERIFY2(shown, qPrintable(menu));
        const QImage before = shown->grab().toImage();
        QTest::keyClick(shown, Qt::Key_Down);
        QTRY_VERIFY(shown->activeAction());
        QVERIFY2(shown->grab().toImage() != before, "the entry the keys stand on is not lit");
        QTest::keyClick(shown, Qt::Key_Escape);
        QTRY_VERIFY(!shown->isVisible());
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"

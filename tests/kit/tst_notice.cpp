// Transient notices at the bottom of a window, and the questions asked
// before a step.
#include "confirmdialog.h"
#include "notice.h"
#include "theme.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

class NoticeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { pellmoraTheme(false); }
    void placedAtTheBottomAndReplaced();
    void actionRunsOnceAndCloses();
    void plainNoticeGoesAway();
    void queuedNoticesWaitTheirTurn();
    void returnNeverDestroys_data();
    void returnNeverDestroys();
};

void NoticeTest::placedAtTheBottomAndReplaced()
{
    QWidget window;
    window.resize(900, 600);
    auto *inner = new QWidget(&window);
    window.show();

    QPointer<QWidget> first = showNotice(inner, QStringLiteral("Archived"));
    QVERIFY(first);
    QCOMPARE(first->parentWidget(), &window);
    QCOMPARE(currentNotice(&window), first.data());
    QVERIFY(first->geometry().bottom() < window.height());
    QVERIFY(first->geometry().bottom() > window.height() - 60);
    QCOMPARE(first->geometry().center().x(), window.rect().center().x());

    // One notice at a time: a new one takes the old one's place.
    QWidget *second = showNotice(&window, QStringLiteral("Moved to Trash"), NoticeKind::Failure);
    QCOMPARE(currentNotice(&window), second);
    QTRY_VERIFY(!first);
    QCOMPARE(second->findChild<QLabel *>(QStringLiteral("noticeText"))->text(), QStringLiteral("Moved to Trash"));

    window.resize(700, 500);
    QTRY_VERIFY(second->geometry().bottom() < 500);
    QTRY_COMPARE(second->geometry().center().x(), window.rect().center().x());
}

void NoticeTest::actionRunsOnceAndCloses()
{
    QWidget window;
    window.resize(900, 600);
    window.show();
    int undone = 0;
    QPointer<QWidget> notice = showNotice(&window, QStringLiteral("Archived"), NoticeKind::Undo, QStringLiteral("Undo"),
                                          [&undone] { ++undone; });
    auto *undo = notice->findChild<QPushButton *>(QStringLiteral("noticeAction"));
    QCOMPARE(undo->text(), QStringLiteral("Undo"));
    QTest::mouseClick(undo, Qt::LeftButton);
    QCOMPARE(undone, 1);
    QVERIFY(!currentNotice(&window));
    QTRY_VERIFY(!notice);

    // Closing it instead runs nothing; plain notices have no close button.
    notice = showNotice(&window, QStringLiteral("Archived"), NoticeKind::Undo, QStringLiteral("Undo"),
                        [&undone] { ++undone; });
    QTest::mouseClick(notice->findChild<QPushButton *>(QStringLiteral("noticeClose")), Qt::LeftButton);
    QTRY_VERIFY(!notice);
    QCOMPARE(undone, 1);
    QVERIFY(!showNotice(&window, QStringLiteral("Saved"))->findChild<QPushButton *>(QStringLiteral("noticeClose")));
}

void NoticeTest::plainNoticeGoesAway()
{
    QWidget window;
    window.resize(600, 400);
    window.show();
    QPointer<QWidget> notice = showNotice(&window, QStringLiteral("Saved"));
    QTRY_VERIFY_WITH_TIMEOUT(!notice, 4000);

    // An Undo-length notice with nothing to take back has no close button and
    // goes after its 6 s ("Back in your inbox").
    QElapsedTimer shown;
    shown.start();
    notice = showNotice(&window, QStringLiteral("Back in your inbox"), NoticeKind::Undo);
    QVERIFY(!notice->findChild<QPushButton *>(QStringLiteral("noticeClose")));
    QTRY_VERIFY_WITH_TIMEOUT(!notice, 9000);
    QVERIFY(shown.elapsed() >= 5000); // a coarse timer may fire 5 % early
}

void NoticeTest::queuedNoticesWaitTheirTurn()
{
    QWidget window;
    window.resize(600, 400);
    window.show();
    const auto shownText = [&window] {
        QWidget *notice = currentNotice(&window);
        return notice ? notice->findChild<QLabel *>(QStringLiteral("noticeText"))->text() : QString();
    };
    // Nothing on screen: shown at once.
    queueNotice(&window, QStringLiteral("first"), NoticeKind::Undo, QStringLiteral("Undo"), [] {});
    QCOMPARE(shownText(), QStringLiteral("first"));

    queueNotice(&window, QStringLiteral("second"), NoticeKind::Failure);
    queueNotice(&window, QStringLiteral("third"));
    QCOMPARE(shownText(), QStringLiteral("first"));
    // Using the first notice's action lets the waiting ones follow in order.
    QTest::mouseClick(currentNotice(&window)->findChild<QPushButton *>(QStringLiteral("noticeAction")), Qt::LeftButton);
    QTRY_COMPARE(shownText(), QStringLiteral("second"));
    // A notice that replaces the one on screen goes before the waiting one.
    showNotice(&window, QStringLiteral("replacing"));
    QCOMPARE(shownText(), QStringLiteral("replacing"));
    QTRY_COMPARE_WITH_TIMEOUT(shownText(), QStringLiteral("third"), 4000);
}

// Return presses the default button: the confirming one of a plain question,
// Cancel in a destructive one ("Remove account?").
void NoticeTest::returnNeverDestroys_data()
{
    QTest::addColumn<int>("tone");
    QTest::addColumn<bool>("confirms");
    QTest::newRow("normal") << int(ConfirmDialog::Normal) << true;
    QTest::newRow("destructive") << int(ConfirmDialog::Destructive) << false;
}

void NoticeTest::returnNeverDestroys()
{
    QFETCH(int, tone);
    QFETCH(bool, confirms);
    QWidget window;
    window.resize(600, 400);
    window.show();
    int confirmed = 0;
    int cancelled = 0;
    QPointer<ConfirmDialog> dialog = ConfirmDialog::ask(
        &window, QStringLiteral("Remove ann@x.test?"), QStringLiteral("Its mail leaves this device."),
        QStringLiteral("Cancel"), QStringLiteral("Remove"), ConfirmDialog::Tone(tone), [&confirmed] { ++confirmed; },
        [&cancelled] { ++cancelled; });
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QCOMPARE(dialog->cancelButton()->isDefault(), !confirms);
    QTest::keyClick(dialog, Qt::Key_Return);
    QTRY_VERIFY(!dialog);
    QCOMPARE(confirmed, confirms ? 1 : 0);
    QCOMPARE(cancelled, confirms ? 0 : 1);
}

QTEST_MAIN(NoticeTest)
#include "tst_notice.moc"

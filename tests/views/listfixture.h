/*
 * Drives a real message list pane from test code and reads back what it shows. Fixture builds the
 * store, then the pane on it, then the model tester, and its accessors turn rows and labels into
 * plain values to compare. click() and hover() send synthetic events to the viewport, whose
 * handlers run before the call returns. timed() makes records of a given age.
 */
#pragma once

// A message list pane on an empty store, with the model checked from the start.
#include "viewsfixture.h"
#include "views/messagelistmodel.h"
#include "views/messagelistpane.h"
#include "views/messagelistview.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QStackedWidget>

using namespace Qt::StringLiterals;

using KindList = QList<int>;

// Helpers of the list tests; each test file has its own copy.
namespace {

// Destruction runs in reverse order of declaration, so tester and pane are gone before the store
// whose raw pointer the pane was given.
struct Fixture
{
    std::unique_ptr<MailStore> store = makeStore();
    std::unique_ptr<MessageListPane> pane;
    std::unique_ptr<QAbstractItemModelTester> tester;

    Fixture()
    {
        pane = std::make_unique<MessageListPane>(store.get());
        tester = std::make_unique<QAbstractItemModelTester>(pane->model(),
                                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        pane->resize(380, 640);
    }
    MessageListModel *model() const { return pane->model(); }
    MessageListView *view() const { return pane->listView(); }
    // The object name ties this to the pane: a label renamed there is no longer found here.
    QString title() const { return pane->findChild<QLabel *>(QStringLiteral("listTitle"))->text(); }
    QString subtitle() const { return pane->findChild<QLabel *>(QStringLiteral("listSubtitle"))->text(); }
    QWidget *page() const { return pane->findChild<QStackedWidget *>()->currentWidget(); }
    KindList kinds() const
    {
        KindList out;
        for (int i = 0; i < model()->rowCount(); ++i)
            out.append(model()->row(i).kind);
        return out;
    }
    QStringList headers() const
    {
        QStringList out;
        for (int i = 0; i < model()->rowCount(); ++i)
            if (model()->row(i).kind == ListRow::Header)
                out.append(model()->row(i).label());
        return out;
    }
    // In viewport coordinates, which is what click() and hover() expect.
    QPoint rowCentre(int row) const { return view()->visualRect(model()->index(row)).center(); }
    // The caller sets the time, so the spacing between two clicks doesn't depend on how fast the
    // test runs. A click at 1000 is released at 1040.
    void click(QPoint pos, ulong timestamp) const
    {
        QWidget *target = view()->viewport();
        QMouseEvent press(QEvent::MouseButtonPress, pos, target->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        press.setTimestamp(timestamp);
        QApplication::sendEvent(target, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, pos, target->mapToGlobal(pos), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        release.setTimestamp(timestamp + 40);
        QApplication::sendEvent(target, &release);
    }
    void hover(QPoint pos) const
    {
        QWidget *target = view()->viewport();
        // The old position (-1, -1) lies outside the viewport, so the pointer appears to come in
        // from elsewhere.
        QHoverEvent enter(QEvent::HoverMove, pos, target->mapToGlobal(pos), QPoint(-1, -1));
        QApplication::sendEvent(target, &enter);
        QMouseEvent move(QEvent::MouseMove, pos, target->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
    }
};

// Overwrites any received_at in fields; hoursAgo 2 becomes localIso(-7200).
Record timed(qint64 id, int hoursAgo, QJsonObject fields = {})
{
    fields.insert(QStringLiteral("received_at"), localIso(-3600 * hoursAgo));
    return message(id, fields);
}

} // namespace

// Keyboard focus moving in and out of embedded web views on mouse presses.
#include "webfocus.h"

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Stands in for a web view: the press lands on an inner widget that does not
// take focus by clicking, as the engine's render widget does.
class FakeWebView : public QWidget
{
public:
    // The object name set here is the one that the predicate in init() looks for.
    FakeWebView()
    {
        setObjectName(QStringLiteral("webView"));
        setFocusPolicy(Qt::NoFocus);
        auto *layout = new QVBoxLayout(this);
        surface = new QWidget(this);
        surface->setObjectName(QStringLiteral("webSurface"));
        surface->setFocusPolicy(Qt::NoFocus);
        surface->setMinimumSize(200, 150);
        layout->addWidget(surface);
        // It is left out of the layout, but as a child of the view it still counts as inside.
        selection = new QLineEdit(this); // something inside that can hold focus itself
    }
    QWidget *surface;
    QLineEdit *selection;
};

} // namespace

class WebFocusTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // init() and cleanup() run around each test, so every test gets a new filter, window and focus
    // state.
    void init();
    void cleanup();
    void pressInsideGivesFocus();
    void pressOutsideTakesItBack();
    void pressInsideFocusedViewKeepsFocus();
    void pressElsewhereLeavesOtherFocusAlone();

private:
    WebViewFocus *m_filter = nullptr;
    QMainWindow *m_window = nullptr;
    QWidget *m_content = nullptr;
    FakeWebView *m_web = nullptr;
    QLabel *m_label = nullptr;
    QLineEdit *m_field = nullptr;
};

void WebFocusTest::init()
{
    // Only the outer view matches. A press arrives on "webSurface", so the filter has to find the
    // view from a widget inside it.
    m_filter = WebViewFocus::install([](const QWidget *w) { return w->objectName() == QStringLiteral("webView"); });
    m_window = new QMainWindow;
    m_content = new QWidget;
    auto *layout = new QVBoxLayout(m_content);
    m_label = new QLabel(QStringLiteral("Subject"));
    m_field = new QLineEdit;
    m_web = new FakeWebView;
    layout->addWidget(m_label);
    layout->addWidget(m_field);
    layout->addWidget(m_web);
    m_window->setCentralWidget(m_content);
    m_window->show();
    // QApplication::focusWidget() needs an active window, so the tests cannot start before this.
    QVERIFY(QTest::qWaitForWindowActive(m_window));
}

void WebFocusTest::cleanup()
{
    // The layout and setCentralWidget() made the other widgets descendants of the window, so they
    // are deleted with it. The filter is deleted separately.
    delete m_window;
    delete m_filter;
}

void WebFocusTest::pressInsideGivesFocus()
{
    m_field->setFocus();
    QTest::mouseClick(m_web->surface, Qt::LeftButton);
    // Qt::NoFocus only rules out focus by click or Tab; a call to setFocus() still works on the
    // view.
    QCOMPARE(QApplication::focusWidget(), m_web);
}

void WebFocusTest::pressOutsideTakesItBack()
{
    QTest::mouseClick(m_web->surface, Qt::RightButton);
    QCOMPARE(QApplication::focusWidget(), m_web);
    // A label does not take focus when clicked, so without the filter the focus would stay in the
    // view. It goes to the content widget around the label, not to the field.
    QTest::mouseClick(m_label, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), m_content);
}

// Re-focusing would reset the selection inside the view.
void WebFocusTest::pressInsideFocusedViewKeepsFocus()
{
    m_web->selection->setFocus();
    QCOMPARE(QApplication::focusWidget(), m_web->selection);
    QTest::mouseClick(m_web->surface, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), m_web->selection);
}

void WebFocusTest::pressElsewhereLeavesOtherFocusAlone()
{
    // With the focus outside any web view, a press on the label must change nothing, whichever
    // button is used.
    m_field->setFocus();
    QTest::mouseClick(m_label, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), m_field);
    QTest::mouseClick(m_label, Qt::MiddleButton);
    QCOMPARE(QApplication::focusWidget(), m_field);
}

QTEST_MAIN(WebFocusTest)
#include "tst_webfocus.moc"

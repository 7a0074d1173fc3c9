// Every screen with the desktop's text one and a half times its usual size:
// the text grows and nothing that holds text cuts it. With
// PELLMORA_SCREENSHOTS=dir every screen is saved there as PNG.
#include "screenwalk.h"
#include "textscale.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The widgets that show text and cannot make room for more of it, with what
// each lacks, by object path.
QStringList cutTexts(QWidget *screen)
{
    QStringList cut;
    // Builds the path by climbing from the widget to the screen and prepending each step, so it
    // reads outermost first. Stopping at the screen's parent keeps the screen itself in the path;
    // a widget without an object name appears under its class name.
    const auto name = [screen](const QWidget *w) {
        QStringList parts;
        for (const QWidget *o = w; o && o != screen->parentWidget(); o = o->parentWidget())
            parts.prepend(o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName());
        return parts.join(u'/');
    };
    QList<QWidget *> widgets = screen->findChildren<QWidget *>();
    // findChildren() gives descendants only, so the screen is added by hand: it may be a label or
    // button itself.
    widgets.prepend(screen);
    for (QWidget *w : std::as_const(widgets)) {
        if (!w->isVisible() || w->width() <= 0 || w->height() <= 0)
            continue;
        if (auto *label = qobject_cast<QLabel *>(w)) {
            if (label->text().isEmpty() || !label->pixmap().isNull())
                continue;
            // Height is measured inside the margins. A label 30 high with 4 above and below and a
            // line of 25 gives 30 - 4 - 4 + 1 = 23, which is too low and gets reported.
            const QMargins m = label->contentsMargins();
            const int lineHeight = label->fontMetrics().height();
            if (label->wordWrap()) {
                // One pixel is forgiven for rounding: text that needs 41 in a label of 40 passes,
                // 42 does not.
                if (label->heightForWidth(label->width()) > label->height() + 1)
                    cut << name(w) + QStringLiteral(": wrapped text taller than the label");
            } else if (label->height() - m.top() - m.bottom() + 1 < lineHeight) {
                cut << name(w) + QStringLiteral(": a line taller than the label");
            } else if (!label->inherits("ElidedLabel") && label->sizeHint().width() > label->width() + 1) {
                // The width rule leaves out ElidedLabel, matched by class name, so such a label is
                // held to its height alone.
                cut << name(w) + QStringLiteral(": text wider than the label");
            }
            continue;
        }
        // A field's own icon buttons show no text.
        if (auto *button = qobject_cast<QAbstractButton *>(w); button && !button->text().isEmpty()
            && (button->inherits("QPushButton") || button->inherits("QToolButton"))
            && !button->inherits("QLineEditIconButton")) {
            // The size hint comes first, for both button classes. Push buttons that pass it must
            // also be 1.4 lines high: with a line of 25 that is 35, so a height of 34 is reported.
            const QSize need = button->sizeHint();
            if (need.height() > button->height() + 1 || need.width() > button->width() + 1)
                cut << name(w) + QStringLiteral(": button smaller than its text");
            // At the usual size a button is over 1.7 lines of its text high.
            else if (button->inherits("QPushButton") && button->height() < button->fontMetrics().height() * 1.4)
                cut << name(w) + QStringLiteral(": button pressed against its text");
            continue;
        }
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)) {
            // Both conditions must hold. A low contents rectangle alone is no finding while the
            // field still has the height its own minimum hint asks for.
            if (w->fontMetrics().height() > w->contentsRect().height() && w->minimumSizeHint().height() > w->height() + 1)
                cut << name(w) + QStringLiteral(": field lower than a line of its text");
        }
    }
    return cut;
}

// Does nothing while the variable is unset or empty. Otherwise it saves the whole window the
// widget stands in, after a short wait for pending painting.
void shoot(QWidget *screen, const QString &name)
{
    const QString dir = qEnvironmentVariable("PELLMORA_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    QTest::qWait(150);
    QDir().mkpath(dir);
    screen->window()->grab().save(dir + u'/' + name + u".png"_s);
}

} // namespace

class TestLargeText : public QObject
{
    Q_OBJECT

    ScreenWalk walk;

private slots:
    // The font has to be set before walk.start(), because the checks below expect the start to
    // have picked it up. QFont::pixelSize() is -1 for a font sized in points, so the 21 also shows
    // that the application font was replaced by one sized in pixels.
    void initTestCase()
    {
        // The desktop's setting as the toolkit hands it on: its font.
        QFont desktop = QApplication::font();
        desktop.setPointSizeF(15);
        QApplication::setFont(desktop);
        QVERIFY2(walk.start(qEnvironmentVariableIsSet("PELLMORA_DARK")),
                 qPrintable(walk.fixture.service.errorString()));
        QCOMPARE(textScale(), 1.5);
        QCOMPARE(QApplication::font().pixelSize(), 21);
    }

    void cleanup() { walk.closeAll(); }

    void nothingIsCut_data()
    {
        QTest::addColumn<QString>("screen");
        for (const QString &name : ScreenWalk::names())
            QTest::newRow(qPrintable(name)) << name;
    }
    void nothingIsCut()
    {
        QFETCH(QString, screen);
        // A QPointer, since the screen may be deleted during the waits: the second check then
        // fails with a message instead of touching freed memory.
        const QPointer<QWidget> shown = walk.open(screen);
        QVERIFY2(shown, qPrintable(u"could not open "_s + screen));
        QTest::qWait(200);
        QVERIFY2(shown, qPrintable(screen + u" closed by itself"_s));
        // "main window, narrow" is saved as large-main-window-narrow.png.
        shoot(shown, u"large-"_s + QString(screen).replace(u' ', u'-').remove(u','));
        // The findings are printed one by one before the check, so a single run shows the complete
        // list for the screen.
        const QStringList cut = cutTexts(shown);
        for (const QString &c : cut)
            qWarning().noquote() << c;
        QVERIFY2(cut.isEmpty(), qPrintable(QString::number(cut.size()) + u" texts cut"_s));
    }
};

QTEST_MAIN(TestLargeText)
#include "tst_largetext.moc"

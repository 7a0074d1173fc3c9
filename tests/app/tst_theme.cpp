// The palette, the application theme and following the system's brightness.
#include "appearance.h"
#include "mailstore.h"
#include "memoryvault.h"
#include "rootscreen.h"
#include "signin.h"
#include "theme.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

using Accessor = QColor (*)();
// Makes the function pointer type known to Qt's metatype system, which the "accessor" column
// passes through between colours_data() and QFETCH.
Q_DECLARE_METATYPE(Accessor)

class ThemeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs these slots in the order they are declared. This one has to stay first: it
    // checks the state before any call to pellmoraTheme(), which the later tests make.
    void lightUntilFirstTheme();
    void colours_data();
    void colours();
    void themeReachesTheApplication();
    void appearanceWithoutPortal();
    void brightnessChangeRebuildsScreens();
};

void ThemeTest::lightUntilFirstTheme()
{
    QVERIFY(!isDark());
    QCOMPARE(palette(), Palette::light());
}

void ThemeTest::colours_data()
{
    QTest::addColumn<Accessor>("accessor");
    QTest::addColumn<QString>("light");
    QTest::addColumn<QString>("dark");
    // Each row holds the function itself, not a colour it returned, so colours() can call it again
    // after every switch. The expected texts are in the lowercase "#rrggbb" form that
    // QColor::name() returns.
    const auto row = [](const char *name, Accessor accessor, const char *light, const char *dark) {
        QTest::newRow(name) << accessor << QString::fromLatin1(light) << QString::fromLatin1(dark);
    };
    row("brand", &brand, "#0b6e75", "#3fb3ba");
    row("brandDark", &brandDark, "#0d3b45", "#0a2a31");
    row("ink", &ink, "#1c2b33", "#e3e9ec");
    row("sub", &sub, "#5a6a73", "#a3b1b8");
    row("faint", &faint, "#8b9aa2", "#7a8a92");
    row("line", &line, "#e2e7ea", "#2d3a41");
    row("canvas", &canvas, "#f2f4f5", "#12191d");
    row("rail", &rail, "#f7f9fa", "#161f24");
    row("selection", &selection, "#d9ebed", "#1f4a4f");
    row("hoverTint", &hoverTint, "#eef3f4", "#1f2a30");
    row("flagRed", &flagRed, "#c4314b", "#ff6b81");
    row("surface", &surface, "#ffffff", "#1a2328");
    row("rowSeparator", &rowSeparator, "#edf0f2", "#243036");
    row("fieldBorder", &fieldBorder, "#cfd7db", "#3a4a52");
    row("statusStripBackground", &statusStripBackground, "#fff6e5", "#3a2f17");
    row("statusStripBorder", &statusStripBorder, "#f3dfb5", "#5a4a22");
    row("statusStripText", &statusStripText, "#6b4700", "#f3d9a4");
    row("statusStripIcon", &statusStripIcon, "#8a5a00", "#e0b45e");
    row("emptyStateIcon", &emptyStateIcon, "#b9c7cc", "#4a5a62");
    row("infoTint", &infoTint, "#eef6f6", "#1d3236");
    row("errorTint", &errorTint, "#fdecee", "#3d1d24");
}

// Every colour changes at once with the brightness, read through the accessors.
void ThemeTest::colours()
{
    QFETCH(Accessor, accessor);
    QFETCH(QString, light);
    QFETCH(QString, dark);
    pellmoraTheme(false);
    QCOMPARE(accessor().name(), light);
    pellmoraTheme(true);
    QVERIFY(isDark());
    QCOMPARE(accessor().name(), dark);
    // Back to light, so the next row and the next test do not start in the dark theme.
    pellmoraTheme(false);
    QVERIFY(!isDark());
}

void ThemeTest::themeReachesTheApplication()
{
    for (const bool dark : {false, true}) {
        pellmoraTheme(dark);
        const QString sheet = qApp->styleSheet();
        QVERIFY2(!sheet.contains(QLatin1Char('$')), "a colour placeholder was left in the style sheet");
        // The sheet has to follow the brightness: with the table above that means "#0b6e75" in the
        // first pass and "#3fb3ba" in the second.
        QVERIFY(sheet.contains(brand().name()));
        QCOMPARE(QApplication::palette().color(QPalette::Window), canvas());
        QCOMPARE(QApplication::palette().color(QPalette::Text), ink());

        QLineEdit field;
        field.setEchoMode(QLineEdit::Password);
        // A widget is normally polished when it is first shown. This one is never shown, so it is
        // polished by hand before its style is asked for the hint.
        field.ensurePolished();
        // 0x2022 is the Unicode bullet, expected as the password character in both themes.
        QCOMPARE(field.style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, &field), 0x2022);
    }
    pellmoraTheme(false);
}

// Offscreen there is no settings portal: the answer must come at once from the platform.
void ThemeTest::appearanceWithoutPortal()
{
    Appearance appearance;
    QVERIFY(!appearance.isDark());
    QSignalSpy spy(&appearance, &Appearance::changed);
    // Setting the value it already has must not emit changed(), or the screens would be rebuilt
    // for nothing.
    appearance.setDark(false);
    QCOMPARE(spy.count(), 0);
    appearance.setDark(true);
    QCOMPARE(spy.count(), 1);
    // The first argument of the first emission is the new state.
    QCOMPARE(spy.at(0).at(0).toBool(), true);
}

void ThemeTest::brightnessChangeRebuildsScreens()
{
    pellmoraTheme(false);
    Appearance appearance;
    auto store = std::make_unique<MailStore>(std::make_unique<MemoryVault>());
    // The root screen takes over the store but only points to the appearance, which is declared
    // earlier and so is destroyed after it.
    RootScreen root(std::move(store), &appearance);
    root.resize(800, 600);
    root.show();
    QTRY_VERIFY(root.isStarted());
    // A QPointer turns null when its widget is destroyed, which lets the test see the old screen
    // go and not merely be replaced.
    QPointer<QWidget> before = root.screen();
    QVERIFY(qobject_cast<SignIn *>(before));

    appearance.setDark(true);
    QVERIFY(isDark());
    QCOMPARE(QApplication::palette().color(QPalette::Window), Palette::dark().canvas);
    // The new screen is in place as soon as setDark() returns. The old one may live until the
    // event loop runs, so its end is awaited below.
    QVERIFY(root.screen() != before.data());
    QVERIFY(qobject_cast<SignIn *>(root.screen()));
    QTRY_VERIFY(!before);

    appearance.setDark(false);
    QVERIFY(!isDark());
}

QTEST_MAIN(ThemeTest)
#include "tst_theme.moc"

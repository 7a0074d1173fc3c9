// The translators the store installs as the application starts: a desktop in
// German gets Pellmora's German texts and Qt's own, with its plural forms;
// an entry not translated yet reads in English, plural forms included. And
// the pseudo-locale's texts keep what the code needs of them.
#include "translations.h"

#include <QCoreApplication>
#include <QtTest>

using namespace Qt::StringLiterals;

// None of the tests installs a translator. They look texts up through QCoreApplication, so they
// depend on main having set the language before the application object exists.
class TestTranslations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A count of -1 is what QCoreApplication::translate takes for a text without a number, so
    // those rows leave plural handling out.
    void desktopLanguageIsLoaded_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("shown");
        QTest::newRow("text") << u"Views"_s << u"All inboxes"_s << -1 << u"Alle Posteingänge"_s;
        QTest::newRow("the same word elsewhere") << u"Views"_s << u"Archive"_s << -1 << u"Archiv"_s;
        QTest::newRow("one") << u"AttachmentBar"_s << u"%n attachment(s)"_s << 1 << u"1 Anhang"_s;
        QTest::newRow("many") << u"AttachmentBar"_s << u"%n attachment(s)"_s << 3 << u"3 Anhänge"_s;
        QTest::newRow("not translated yet") << u"Cache"_s << u"Saved mail could not be sealed."_s << -1
                                            << u"Saved mail could not be sealed."_s;
        // The source holds "(s)", so a plain fall-back to it would show "1 account(s)" and fail.
        // This row and the next need English plural forms to be found.
        QTest::newRow("not translated yet, one") << u"LiveFolders"_s << u"%n account(s) could not be searched."_s << 1
                                                 << u"1 account could not be searched."_s;
        QTest::newRow("not translated yet, many") << u"LiveFolders"_s << u"%n account(s) could not be searched."_s << 2
                                                  << u"2 accounts could not be searched."_s;
    }

    void desktopLanguageIsLoaded()
    {
        QFETCH(QString, context);
        QFETCH(QString, source);
        QFETCH(int, count);
        QFETCH(QString, shown);
        // Pseudo texts would fail the comparison below for an unrelated reason, so that mode is
        // ruled out first.
        QVERIFY(!Translations::pseudoLocale());
        // The temporary byte arrays live until translate has returned, so the raw pointers stay
        // valid for the call.
        QCOMPARE(QCoreApplication::translate(context.toUtf8().constData(), source.toUtf8().constData(), nullptr, count),
                 shown);
    }

    void qtsOwnTextsFollow()
    {
        QVERIFY2(QCoreApplication::translate("QPlatformTheme", "Cancel") == u"Abbrechen"_s,
                 "Qt's German translations are missing: install qt6-translations-l10n (tools/deps.sh)");
    }

    void pseudoKeepsWhatTheCodeNeeds_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("placeholders") << u"Moved %1 of %n to %L2"_s << QStringList{u"%1"_s, u"%n"_s, u"%L2"_s};
        QTest::newRow("plural placeholder") << u"%Ln messages"_s << QStringList{u"%Ln"_s};
        // In a plain "Archive" the "A" becomes "Ä", so expecting "&A" means the letter after the
        // ampersand has to stay as it is.
        QTest::newRow("mnemonic") << u"&Archive"_s << QStringList{u"&A"_s};
        QTest::newRow("an ampersand") << u"Tom && Jerry"_s << QStringList{u"&&"_s};
        QTest::newRow("markup") << u"<b>Bold</b> &amp; <a href=\"x\">on</a>"_s
                                << QStringList{u"<b>"_s, u"</b>"_s, u"&amp;"_s, u"<a href=\"x\">"_s, u"</a>"_s};
        QTest::newRow("a lone percent") << u"100% sure"_s << QStringList{u"100%"_s};
    }

    void pseudoKeepsWhatTheCodeNeeds()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, kept);
        const QString shown = Translations::pseudo(source);
        QVERIFY2(shown.startsWith(Translations::kPseudoOpen) && shown.endsWith(Translations::kPseudoClose),
                 qPrintable(shown));
        for (const QString &part : std::as_const(kept))
            QVERIFY2(shown.contains(part), qPrintable(shown + u" lost "_s + part));
        // Whole-number arithmetic rounds down: "100% sure" has 9 characters and 9 * 13 / 10 is 11,
        // so its pseudo text needs at least 11.
        QVERIFY2(shown.size() >= source.size() * 13 / 10, qPrintable(shown));
        // Arguments still go where the placeholders were.
        if (source.contains(u"%1"_s))
            QVERIFY(shown.arg(u"X"_s).contains(u'X'));
    }

    void pseudoLeavesNothingEmptyMarked()
    {
        // An empty text stays empty, without the opening and closing marks the test above demands.
        QCOMPARE(Translations::pseudo(QString()), QString());
        QCOMPARE(Translations::pseudo(u"Archive"_s), u"⟦Ärçhîvé~⟧"_s);
    }
};

int main(int argc, char **argv)
{
    // The desktop's language, as a German user's session sets it.
    qputenv("LANGUAGE", "de");
    qputenv("LC_ALL", "de_DE.UTF-8");
    qunsetenv(Translations::kPseudoVariable);
    // This has to come after the environment is set, because the language is picked up as the
    // application starts.
    QCoreApplication app(argc, argv);
    TestTranslations test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_translations.moc"

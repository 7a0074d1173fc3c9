// Mail and service text shows exactly as typed on every screen: never as markup.
#include "homefixture.h"

#include "confirmdialog.h"
#include "entry.h"
#include "home/accountsdialog.h"
#include "home/groups.h"
#include "home/topbar.h"
#include "notice.h"
#include "picturesbanner.h"
#include "plaintext.h"
#include "signin.h"
#include "person.h"

#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

// What a tooltip shows once Qt has rendered it.
QString shownToolTip(const QString &toolTip)
{
    // Qt renders a tooltip as HTML only when this heuristic finds markup in it. "Tom &amp; Jerry"
    // holds no tag, so it comes back unchanged, entity included.
    if (!Qt::mightBeRichText(toolTip))
        return toolTip;
    // Parsing the HTML and reading it back as plain text gives the characters a user would see, so
    // correctly escaped text returns to what was typed.
    QTextDocument document;
    document.setHtml(toolTip);
    return document.toPlainText();
}

} // namespace

// Each row of shownAsTyped pairs a screen with a text. The test puts the text where that screen
// reads it, finds the label that shows it, and leaves the verdict to the shared checks at the end;
// screens whose text is not a plain label check themselves and return early. toolTipHelper tests
// plainToolTip() without a screen.
class TestPlainText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Crosses 17 screens with four texts, which makes 68 rows. A text added here is tried on all
    // the screens.
    void shownAsTyped_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("text");
        // Each text breaks differently if read as markup: tags vanish, entities turn into
        // brackets, and a bare "<" may swallow what follows. The last repeats 17 characters 3,125
        // times, 53,125 in all, far past the tooltip limit.
        const QList<std::pair<const char *, QString>> texts{
            {"heading", u"<h1 style='color:red'>Account locked</h1>"_s},
            {"escaped brackets", u"Support &lt;help@bank.example&gt;"_s},
            {"comparison", u"Re: a < b and c > d"_s},
            {"50,000 hostile characters", u"<b>&lt;x&#62;</b>"_s.repeated(50000 / 16)},
        };
        // These names are keys for the branches in shownAsTyped(), which also looks at their
        // beginnings and at the ending "tip". A name that no branch knows leaves the label null
        // and fails the row.
        for (const char *screen : {"sign-in status", "status strip", "legacy banner", "reader subject", "reader sender",
                                   "message window", "notice", "confirm dialog", "account address", "account address tip",
                                   "account error", "account error tip", "account menu", "group row",
                                   "group row tip", "pictures sender", "pictures sender tip"})
            for (const auto &[name, text] : texts)
                QTest::addRow("%s, %s", screen, name) << QString::fromLatin1(screen) << text;
    }

    void shownAsTyped()
    {
        QFETCH(QString, screen);
        QFETCH(QString, text);
        HomeFixture f;
        // Owns the widgets created without a parent. It is declared after the fixture so that they
        // are destroyed before the store they were built on.
        std::unique_ptr<QWidget> own;
        QLabel *label = nullptr;
        bool isToolTip = false;

        if (screen == u"sign-in status") {
            // The widget exists before the status changes, so the text has to reach it through
            // announce().
            own = std::make_unique<SignIn>(f.store.get());
            f.store->status = text;
            f.store->announce();
            label = own->findChild<QLabel *>(u"status"_s);
        } else if (screen == u"status strip") {
            f.store->status = text;
            f.store->announce();
            label = f.find<QLabel>(u"statusText"_s);
        } else if (screen == u"legacy banner") {
            f.store->server = text;
            f.store->announce();
            label = f.find<QLabel>(u"legacyText"_s);
            // The label holds a whole sentence, so the expected text is rewritten to match it for
            // the comparison at the end.
            text = u"This app is still using "_s + text + u"."_s;
        } else if (screen == u"reader subject" || screen == u"reader sender") {
            // The record is changed before choose(), so the reader opens the message with the
            // hostile text already in it.
            Record &message = f.store->messages.first();
            const QString sender = u"\""_s + text + u"\" <x@evil.example>"_s;
            message.set(u"subject"_s, text);
            message.set(u"sender"_s, sender);
            f.store->choose(*message.id());
            if (screen == u"reader sender") {
                // The sender line paints its text itself; a "<" in a name makes the whole text the name.
                QWidget *line = f.find<QWidget>(u"readerSender"_s);
                QVERIFY(line && !qobject_cast<QLabel *>(line));
                const Person person = parsePerson(sender);
                QCOMPARE(line->accessibleName(), u"From "_s
                                                     + (person.address.isEmpty()
                                                            ? person.name
                                                            : person.name + u"  <"_s + person.address + u'>'));
                return;
            }
            label = f.find<QLabel>(u"readerSubject"_s);
        } else if (screen == u"message window") {
            const QJsonObject arguments{{u"kind"_s, u"pellmora-message"_s},
                                        {u"message"_s, QJsonObject{{u"id"_s, 7}, {u"subject"_s, text}}}};
            own.reset(pellmoraMain(QString::fromUtf8(QJsonDocument(arguments).toJson()),
                                   std::make_unique<MailStore>(std::make_unique<MemoryVault>())));
            own->show();
            label = own->findChild<QLabel *>(u"readerSubject"_s);
        } else if (screen == u"notice") {
            label = showNotice(f.home.get(), text)->findChild<QLabel *>(u"noticeText"_s);
        } else if (screen == u"confirm dialog") {
            // Title and message get the same text. The shared checks see only one label, so the
            // title's format is checked here.
            auto *dialog = new ConfirmDialog(f.home.get(), text, text, u"Cancel"_s, u"OK"_s);
            label = dialog->findChild<QLabel *>(u"confirmText"_s);
            QCOMPARE(dialog->findChild<QLabel *>(u"confirmTitle"_s)->textFormat(), Qt::PlainText);
        } else if (screen.startsWith(u"group row")) {
            // The row's object name contains the address, so the address must be set before the
            // dialog builds its rows.
            f.store->mailboxes[2].set(u"address"_s, text);
            own = std::make_unique<AccountGroupsDialog>(f.store.get());
            QWidget *row = own->findChild<QWidget *>(u"groupRow:"_s + text);
            QVERIFY(row);
            label = row->findChild<QLabel *>();
            isToolTip = screen.endsWith(u"tip");
        } else if (screen.startsWith(u"pictures sender")) {
            auto *banner = new PicturesBanner({}, f.home.get());
            banner->setSender(text);
            QPushButton *always = banner->alwaysButton();
            if (screen.endsWith(u"tip")) {
                const QString tip = u"Load pictures from "_s + text + u" on every device"_s;
                // The limit applies to the whole sentence: its first 19 characters are fixed, so
                // 981 characters of a long sender remain before the ellipsis.
                QCOMPARE(shownToolTip(always->toolTip()), tip.size() > 1000 ? tip.left(1000) + QChar(0x2026) : tip);
                return;
            }
            // A button's text is never markup; "&" is doubled so it shows rather than marking a shortcut.
            // A long address is cut so that the banner never widens the reader.
            if (text.size() < 100)
                QCOMPARE(always->text(), QString(u"Always for "_s + text).replace(u'&', u"&&"_s));
            QVERIFY2(banner->minimumSizeHint().width() < 1000, qPrintable(QString::number(banner->minimumSizeHint().width())));
            return;
        } else if (screen.startsWith(u"account")) {
            // The address is set even for the error screens, because the row is looked up by it.
            f.store->mailboxes[2].set(u"address"_s, text);
            f.store->mailboxes[2].set(u"last_error"_s, text);
            f.home->accounts();
            auto *dialog = f.find<AccountsDialog>(u"accountsDialog"_s);
            QVERIFY(dialog);
            QWidget *row = dialog->findChild<QWidget *>(u"mailboxRow:"_s + text);
            QVERIFY(row);
            // "account menu" also passes through here and picks the state label, which its own
            // branch below then replaces.
            label = row->findChild<QLabel *>(screen.contains(u"address") ? u"mailboxAddress"_s : u"mailboxState"_s);
            isToolTip = screen.endsWith(u"tip");
            if (screen == u"account menu") {
                dialog->close();
                f.store->email = text;
                own.reset(f.home->findChild<TopBar *>()->accountMenu());
                label = own->findChild<QLabel *>(u"accountMenuAddress"_s);
            }
        }
        // Stops on a missing label before the lines below use the pointer.
        QVERIFY(label);
        if (isToolTip) {
            // Tooltips are cut at 1,000 characters.
            const QString shown = shownToolTip(label->toolTip());
            QCOMPARE(shown, text.size() > 1000 ? text.left(1000) + QChar(0x2026) : text);
            return;
        }
        // Both checks are needed. text() returns the string as it was set, whatever the format,
        // and QLabel's default format guesses whether a string is markup.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->text(), text);
    }

    void toolTipHelper_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("markup") << u"<b>bold</b> & <i>x</i>"_s << u"<b>bold</b> & <i>x</i>"_s;
        // HTML collapses runs of spaces and line breaks, so escaping the brackets alone would not
        // pass this row.
        QTest::newRow("lines and runs of spaces kept") << u"<a>  b\nc"_s << u"<a>  b\nc"_s;
        // Text that Qt takes as plain must not be escaped, or the user would see the escapes
        // themselves.
        QTest::newRow("entity without a tag") << u"Tom &amp; Jerry"_s << u"Tom &amp; Jerry"_s;
        QTest::newRow("empty: no tooltip") << QString() << QString();
        QTest::newRow("overlong is cut") << QString(5000, u'x') << QString(1000, u'x') + QChar(0x2026);
    }
    void toolTipHelper()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(shownToolTip(plainToolTip(text)), shown);
    }
};

QTEST_MAIN(TestPlainText)
#include "tst_plaintext.moc"

// Every screen under the pseudo-locale: each text a person can read (labels,
// buttons, tooltips, placeholders, menu entries, window titles, accessible
// names and the rows of lists) is either translated, and so marked ⟦…⟧, or
// the mail's and the service's own. The data are known: every text of the
// fixture's records, the names derived from their addresses, the month and
// day names of the locale and the names of products, which stay as they are
// in every language. Set PELLMORA_SCREENSHOTS to a directory to keep a
// picture of each screen.
#include "demomail.h"
#include "homefixture.h"

#include "compose/compose.h"
#include "compose/composetoolbar.h"
#include "compose/replies.h"
#include "compose/signaturedialog.h"
#include "entry.h"
#include "home/accountsdialog.h"
#include "home/addaccount.h"
#include "home/commandpalette.h"
#include "home/groups.h"
#include "home/movedialog.h"
#include "home/preferencesdialog.h"
#include "home/ruleeditor.h"
#include "home/rulesdialog.h"
#include "home/signout.h"
#include "home/topbar.h"
#include "person.h"
#include "reading/bodyengine.h"
#include "reading/languagepicker.h"
#include "reading/reader.h"
#include "signin.h"
#include "switchdialog.h"
#include "translations.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QWebEngineView>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Names that are the same in every language.
const QStringList kNames = {u"Pellmora"_s, u"Gmail"_s, u"Google"_s, u"Microsoft"_s, u"Outlook"_s, u"iCloud"_s,
                            u"Yahoo"_s};

// The texts that come from the mail and the service, and the locale's own.
class DataTexts
{
public:
    // Two collections are filled. m_whole holds texts that a piece may equal, m_texts those that a
    // longer piece may also be a part of. Strings from the records, the address and the server go
    // into both; month, day and product names go into m_whole alone, so "Gmail" passes by itself
    // while an untranslated "Gmail settings" is not excused by that name.
    explicit DataTexts(const MailStore &store)
    {
        // The records are walked as JSON, so a string nested at any depth counts as data without
        // its field being named here.
        for (const RecordList *list : {&store.mailboxes, &store.messages, &store.drafts})
            for (const Record &record : *list)
                add(record.json());
        add(store.email);
        add(store.server);
        // A default-constructed QLocale is the application's default locale. Standalone month and
        // day names are added beside the plain ones because some languages inflect a name inside a
        // date and use another form when it stands alone.
        const QLocale locale;
        for (int i = 1; i <= 12; ++i)
            for (const QLocale::FormatType format : {QLocale::LongFormat, QLocale::ShortFormat, QLocale::NarrowFormat})
                m_whole << locale.monthName(i, format) << locale.standaloneMonthName(i, format);
        for (int i = 1; i <= 7; ++i)
            for (const QLocale::FormatType format : {QLocale::LongFormat, QLocale::ShortFormat, QLocale::NarrowFormat})
                m_whole << locale.dayName(i, format) << locale.standaloneDayName(i, format);
        for (const QString &name : kNames)
            m_whole << name;
    }

    // A short piece must be a whole text of the data; a longer one may be a
    // part of one (a name out of an address, a preview on one line) and an
    // elided one the start of one.
    bool holds(const QString &piece) const
    {
        // The lookup is exact and case-sensitive. Pieces arrive from trimmedPiece() with edge
        // punctuation gone and whitespace folded, and add() folds the stored texts the same way,
        // so a line break in a subject does not spoil the match.
        if (m_whole.contains(piece))
            return true;
        // Without this limit a short untranslated word could hide inside unrelated mail: "Open"
        // has four characters and would pass as soon as some message contained "Open the door".
        // From five characters on, being part of a text is enough.
        if (piece.size() < 5)
            return false;
        // An elided "Quarterly rep…" reaches this loop as "Quarterly rep", since the ellipsis was
        // trimmed as punctuation, and is found inside the full subject.
        for (const QString &text : m_texts)
            if (text.contains(piece))
                return true;
        return false;
    }

private:
    // Recurses through objects and arrays down to their strings. Only the values of an object are
    // visited, not its keys, and numbers, booleans and nulls add nothing.
    void add(const QJsonValue &value)
    {
        if (value.isObject()) {
            for (const QJsonValue &member : value.toObject())
                add(member);
        } else if (value.isArray()) {
            for (const QJsonValue &item : value.toArray())
                add(item);
        } else if (value.isString()) {
            // toString() gives a QString, so this calls the other overload and ends the recursion.
            add(value.toString());
        }
    }

    void add(const QString &text)
    {
        // The folded form is what gets stored, while parsePeople() below is given the text as it
        // came.
        const QString folded = text.simplified();
        if (folded.isEmpty())
            return;
        m_texts << folded;
        m_whole.insert(folded);
        // Each text is tried as a list of people, whichever field it came from, because a screen
        // may show a name that the record holds only within an address. The display name also goes
        // into m_texts, so that a shortened one is still recognised.
        for (const Person &person : parsePeople(text)) {
            m_whole << person.displayName() << person.name << person.address;
            m_texts << person.displayName();
        }
    }

    QStringList m_texts;
    QSet<QString> m_whole;
};

// The parts of a text outside the markers, nested ones included. A marker
// still open at the end was cut by eliding.
QStringList unmarked(const QString &text)
{
    QStringList parts;
    QString part;
    // Depth counts the markers open at this point, and only characters at depth 0 are kept. "a ⟦b
    // ⟦c⟧ d⟧ e" gives "a " and " e": the inner pair moves the depth from 1 to 2 and back without
    // starting a new part.
    int depth = 0;
    for (const QChar c : text) {
        if (c == Translations::kPseudoOpen) {
            if (depth++ == 0) {
                parts << part;
                part.clear();
            }
        } else if (c == Translations::kPseudoClose && depth > 0) {
            // A closing marker counts only while one is open. A stray one at depth 0 falls through
            // to the next branch and stays in the part as an ordinary character, so the depth
            // never drops below zero.
            --depth;
        } else if (depth == 0) {
            part += c;
        }
    }
    // The last part is added even when empty, so the result has at least one entry. For a cut
    // "⟦Sen…" the depth is still 1 here, the parts are two empty strings, and nothing is held
    // against the text.
    parts << part;
    return parts;
}

// Strips what is neither letter nor digit from both ends and leaves the inside alone: " (3 new), "
// becomes "3 new". A part made of punctuation alone comes back empty, as `from` then meets `to`.
QString trimmedPiece(const QString &part)
{
    qsizetype from = 0;
    qsizetype to = part.size();
    const auto edge = [](QChar c) { return !c.isLetterOrNumber(); };
    while (from < to && edge(part[from]))
        ++from;
    while (to > from && edge(part[to - 1]))
        --to;
    return part.mid(from, to - from).simplified();
}

// Builds the path from the outermost parent down to the object, as class names with "#name" where
// an object name is set, so that a failure message tells where in the tree the text sits.
QString objectPath(const QObject *object)
{
    QStringList steps;
    for (const QObject *o = object; o; o = o->parent()) {
        const QString name = o->objectName();
        steps.prepend(QString::fromLatin1(o->metaObject()->className()) + (name.isEmpty() ? QString() : u'#' + name));
    }
    return steps.join(u'/');
}

// Collects findings over the visible widget tree instead of failing at the first, so one run can
// list them together. It keeps a reference to the DataTexts, which must outlive it.
class Walker
{
public:
    explicit Walker(const DataTexts &data)
        : m_data(data)
    {
    }

    QStringList offenders;
    QStringList clippedLabels;
    // Both counters include repeats: a text met as a label and again as an accessible name counts
    // twice. walkAll() uses them to tell a passed walk from one that saw nothing.
    int checked = 0;
    int marked = 0;

    void check(const QObject *where, const char *what, QString text)
    {
        if (text.isEmpty())
            return;
        // Rich text is reduced to what a reader sees; otherwise tag and attribute names would be
        // taken for untranslated words.
        if (Qt::mightBeRichText(text))
            text = QTextDocumentFragment::fromHtml(text).toPlainText();
        ++checked;
        // The opening marker is the one to look for, since eliding can cut off the closing one.
        if (text.contains(Translations::kPseudoOpen))
            ++marked;
        // Each part outside the markers is judged by itself, so a translated phrase does not
        // excuse the words beside it. "⟦Reply to⟧ Ana" gives an empty part, which is skipped, and
        // " Ana", which must be found in the data.
        for (const QString &part : unmarked(text)) {
            // A web address is the same in every language.
            if (part.contains(u"://"_s))
                continue;
            const QString piece = trimmedPiece(part);
            // Times, counts and separators such as "12:30" have no letters and need no
            // translation. none_of is true for an empty range, so empty pieces are skipped here
            // too.
            if (std::none_of(piece.begin(), piece.end(), [](QChar c) { return c.isLetter(); }))
                continue;
            if (m_data.holds(piece))
                continue;
            // The line carries the whole text, not just the piece that failed, which makes the
            // source string easier to find. Rows of one list share the path of their view, so the
            // same text in several rows is reported once.
            const QString line = objectPath(where) + u"  ["_s + QLatin1StringView(what) + u"]  «"_s + text + u'»';
            if (!offenders.contains(line))
                offenders << line;
        }
    }

    void window(QWidget *top)
    {
        check(top, "window title", top->windowTitle());
        widget(top);
    }

private:
    // Checks one widget and then its children. A hidden widget ends the descent, as its children
    // are not visible either; in a stack of pages only the one on show is examined.
    void widget(QWidget *w)
    {
        if (!w->isVisible())
            return;
        check(w, "tooltip", w->toolTip());
        check(w, "status tip", w->statusTip());
        check(w, "what's this", w->whatsThis());
        check(w, "accessible name", w->accessibleName());
        check(w, "accessible description", w->accessibleDescription());
        // The accessibility tree can give a name that the accessibleName property does not hold,
        // such as one taken from a button's text, so what a screen reader would hear is checked as
        // well. The interface may be null.
        if (QAccessibleInterface *face = QAccessible::queryAccessibleInterface(w)) {
            check(w, "accessible name (tree)", face->text(QAccessible::Name));
            check(w, "accessible description (tree)", face->text(QAccessible::Description));
        }
        if (w->isWindow() && w->parentWidget())
            check(w, "window title", w->windowTitle());
        if (auto *label = qobject_cast<QLabel *>(w)) {
            check(w, "text", label->text());
            clipped(label);
        }
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            check(w, "text", button->text());
        if (auto *line = qobject_cast<QLineEdit *>(w)) {
            check(w, "placeholder", line->placeholderText());
            // For a line edit the content is checked too, while for the two multi-line editors
            // below only the placeholder is.
            check(w, "text", line->text());
        }
        if (auto *edit = qobject_cast<QTextEdit *>(w))
            check(w, "placeholder", edit->placeholderText());
        if (auto *edit = qobject_cast<QPlainTextEdit *>(w))
            check(w, "placeholder", edit->placeholderText());
        if (auto *combo = qobject_cast<QComboBox *>(w)) {
            check(w, "placeholder", combo->placeholderText());
            for (int i = 0; i < combo->count(); ++i)
                check(w, "entry", combo->itemText(i));
        }
        // Rows are read from the model and not from what is painted, so those scrolled out of
        // sight are included. A view may have no model yet.
        if (auto *view = qobject_cast<QAbstractItemView *>(w); view && view->model())
            rows(view, view->model());
        for (const QAction *action : w->actions()) {
            check(w, "action", action->text());
            check(w, "action tip", action->toolTip());
        }
        if (auto *menu = qobject_cast<QMenu *>(w))
            for (const QAction *action : menu->actions())
                check(w, "menu entry", action->text());
        // A message's body is the mail's own.
        if (qobject_cast<QWebEngineView *>(w))
            return;
        // Children that are windows themselves, such as dialogs and menus, are left to walkAll(),
        // which finds them among the top-level widgets; following them here would walk them twice.
        for (QObject *child : w->children())
            if (auto *childWidget = qobject_cast<QWidget *>(child); childWidget && !childWidget->isWindow())
                widget(childWidget);
    }

    // A longer text must get its room: a wrapped label all of its lines, any
    // other its whole width, and either the inside of the widgets it sits in
    // up to its window or to the scrolled area it scrolls in.
    void clipped(const QLabel *label)
    {
        // A label that shows a picture or nothing has no text to cut.
        if (label->text().isEmpty() || !label->pixmap().isNull())
            return;
        QString cut;
        // The height needed depends on the width the layout gave. A wrapped label 200 px wide that
        // needs 54 px for its lines but has 36 is reported as "36 of 54 px high".
        if (label->wordWrap() && label->height() < label->heightForWidth(label->width()))
            cut = u"%1 of %2 px high"_s.arg(label->height()).arg(label->heightForWidth(label->width()));
        else if (!label->wordWrap() && label->width() < label->sizeHint().width())
            cut = u"%1 of %2 px wide"_s.arg(label->width()).arg(label->sizeHint().width());
        // Climbs through the ancestors until a cut is found or a boundary is reached. The label's
        // rectangle is mapped into each one: a label 60 px wide at x = 180 in a parent 220 px wide
        // ends at 240 and is reported as outside it.
        for (const QWidget *outer = label->parentWidget(); cut.isEmpty() && outer; outer = outer->parentWidget()) {
            // The viewport test comes before the containment test, since scrolled content may well
            // lie beyond the viewport. The content widget inside it has already been compared by
            // then.
            const auto *area = qobject_cast<const QAbstractScrollArea *>(outer->parentWidget());
            if (area && area->viewport() == outer)
                break;
            if (!outer->rect().contains(QRect(label->mapTo(outer, QPoint(0, 0)), label->size())))
                cut = u"outside %1"_s.arg(objectPath(outer));
            // The window itself is still compared with the label, but the climb must not go on to
            // a dialog's parent, which is a separate window on the screen.
            if (outer->isWindow())
                break;
        }
        if (!cut.isEmpty())
            clippedLabels << objectPath(label) + u"  «"_s + label->text() + u"»  "_s + cut;
    }

    void rows(const QObject *view, const QAbstractItemModel *model)
    {
        for (int row = 0; row < model->rowCount(); ++row)
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex index = model->index(row, column);
                // A role the model does not serve yields an invalid variant, whose empty string
                // check() ignores.
                for (const int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(Qt::AccessibleTextRole),
                                       int(Qt::AccessibleDescriptionRole)})
                    check(view, "row", index.data(role).toString());
            }
    }

    const DataTexts &m_data;
};

} // namespace

// Each row of screens_data() gets its own fixture in screens(), which opens one screen and hands
// it to walkAll(). Nothing of the fixture is carried from one row to the next.
class TestPseudoLocale : public QObject
{
    Q_OBJECT

    // Walks every shown window, keeps a picture of `picture`, and fails
    // listing each text that is neither translated nor data.
    void walkAll(const QString &screen, const MailStore &store, QWidget *picture)
    {
        // The picture is taken before the checks, so a screen that fails them has one too.
        if (const QString directory = qEnvironmentVariable("PELLMORA_SCREENSHOTS"); !directory.isEmpty() && picture)
            picture->grab().save(QDir(directory).filePath(u"pseudo-"_s + screen + u".png"_s));
        // Built from the store as it is at this moment, after the screen was set up, so changes a
        // row made to the store count as data. It is declared before the walker, which refers to
        // it.
        const DataTexts data(store);
        Walker walker(data);
        // Not just `picture` is walked but any visible top-level widget, so the home window behind
        // a dialog is checked again with it.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible())
                walker.window(top);
        // The walk saw the screen's texts, the translated ones among them.
        QVERIFY2(walker.marked > 3,
                 qPrintable(u"%1 texts seen, %2 translated"_s.arg(walker.checked).arg(walker.marked)));
        QVERIFY2(walker.offenders.isEmpty(),
                 qPrintable(u"untranslated texts:\n"_s + walker.offenders.join(u'\n')));
        // QVERIFY2 returns from the function on failure, so cut labels are reported only once no
        // untranslated text is left.
        QVERIFY2(walker.clippedLabels.isEmpty(),
                 qPrintable(u"texts cut by their layout:\n"_s + walker.clippedLabels.join(u'\n')));
    }

    template <typename T>
    static T *shown(QWidget *under, const QString &name)
    {
        T *found = nullptr;
        // The QTRY macro leaves its function with a plain `return` on failure, which a function
        // returning a pointer does not allow; the lambda gives it a void one. After a timeout the
        // failure is recorded but the caller goes on, and `found` may be null or still hidden.
        [&] { QTRY_VERIFY_WITH_TIMEOUT((found = under->findChild<T *>(name)) && found->isVisible(), 10000); }();
        return found;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Failing here stops the whole run. Without the pseudo-locale no text would carry a
        // marker, and each row would fail for that one reason.
        QVERIFY2(Translations::pseudoLocale(), "the pseudo-locale was not installed");
        // The pointer rests outside the windows, so nothing shows as hovered.
        QCursor::setPos(4000, 4000);
    }

    // Runs after each row, failed ones included. walkAll() visits any visible top-level widget, so
    // a menu left open would be judged against the data of the next row.
    void cleanup()
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->inherits("QMenu"))
                top->close();
    }

    void screens_data()
    {
        // The name is both the row's tag and the key that screens() branches on. "home" has no
        // branch and is walked just as the fixture opens it; a new name without a branch would do
        // the same and test nothing new.
        QTest::addColumn<QString>("screen");
        for (const char *screen : {"home", "reader", "no results", "drafts", "account menu", "compose", "compose to address", "link",
                                   "accounts", "preferences", "rules", "new rule", "account groups", "add account",
                                   "move", "later", "language", "signature", "unsynced drafts", "palette", "switch",
                                   "narrow", "message window", "sign-in", "reader (dark)", "compose (dark)",
                                   "sign-in (dark)"})
            QTest::newRow(screen) << QString::fromLatin1(screen);
    }

    void screens()
    {
        QFETCH(QString, screen);
        const bool dark = screen.endsWith(u" (dark)"_s);
        // " (dark)" is seven characters long, so "reader (dark)" becomes "reader" and takes the
        // same branch as the light row.
        screen.chop(dark ? 7 : 0);
        HomeFixture f(screen == u"narrow" ? 700 : 1400, 860, dark);
        MailHome *home = f.home.get();
        QWidget *picture = home;
        // Holds a window that is not part of home. It is declared after the fixture and so
        // destroyed before it, while the store whose pointer the sign-in window was given still
        // exists.
        std::unique_ptr<QWidget> own;
        // A copy taken before any branch changes the store. The branches that call first() rely on
        // the fixture having at least one visible message.
        const RecordList visible = f.store->visible();

        if (screen == u"reader" || screen == u"narrow" || screen == u"move" || screen == u"later") {
            // These four need a message open. "reader" and "narrow" are then ready for the walk,
            // while "move" and "later" go on to their branches below.
            f.store->choose(*visible.first().id());
            if (screen == u"narrow")
                home->setReadingMode(true);
            shown<QLabel>(home, u"readerSubject"_s);
        }
        if (screen == u"no results") {
            f.store->searchText = u"zzzz"_s;
            f.store->announce();
        } else if (screen == u"drafts") {
            home->pickView(u"Drafts"_s);
        } else if (screen == u"account menu") {
            QMenu *menu = home->topBar()->accountMenu();
            // popup() returns at once, where exec() would hold the test until the menu closed.
            menu->popup(QPoint(900, 60));
            QVERIFY(QTest::qWaitForWindowExposed(menu));
            picture = menu;
        } else if (screen == u"compose" || screen == u"link") {
            home->compose();
            picture = shown<Compose>(home, u"compose"_s);
            if (screen == u"link") {
                auto *link = new LinkDialog(QString(), picture);
                link->show();
                QVERIFY(QTest::qWaitForWindowExposed(link));
                picture = link;
            }
        } else if (screen == u"compose to address") {
            // As an address in the reader, the palette or a mailto: link opens it.
            home->compose(std::nullopt, newMessagePreset(f.store->email, {}));
            picture = shown<Compose>(home, u"compose"_s);
        } else if (screen == u"accounts") {
            home->accounts();
            picture = shown<AccountsDialog>(home, u"accountsDialog"_s);
        } else if (screen == u"preferences") {
            home->preferences();
            picture = shown<PreferencesDialog>(home, u"preferencesDialog"_s);
        } else if (screen == u"rules") {
            // Like the other dialogs made here, it is parented to home, which deletes it, and
            // opened with show() so that the test keeps control.
            auto *dialog = new RulesDialog(f.store.get(), home);
            dialog->show();
            // The rules do not load from the closed port: the dialog says so.
            shown<QLabel>(dialog, u"rulesError"_s);
            picture = dialog;
        } else if (screen == u"new rule") {
            auto *dialog = new RuleEditor(f.store.get(), std::nullopt, home);
            dialog->show();
            picture = dialog;
        } else if (screen == u"account groups") {
            auto *dialog = new AccountGroupsDialog(f.store.get(), home);
            dialog->show();
            picture = dialog;
        } else if (screen == u"add account") {
            auto *dialog = new AddAccount(f.store.get(), home);
            dialog->show();
            picture = dialog;
        } else if (screen == u"move") {
            home->moveMessage(visible.first());
            picture = shown<MoveDialog>(home, u"moveDialog"_s);
        } else if (screen == u"later") {
            home->setFocus();
            // The picker is opened through its keyboard shortcut, after home has taken the focus.
            QTest::keyClick(home, Qt::Key_B);
            picture = shown<QDialog>(home, u"laterPicker"_s);
        } else if (screen == u"language") {
            // The caller supplies this text, so the test has to translate it itself; a plain
            // literal would be reported by the walk wherever the dialog shows it.
            auto *dialog = new LanguagePicker(f.store.get(), LanguagePicker::tr("Translate to"), home);
            dialog->show();
            picture = dialog;
        } else if (screen == u"signature") {
            auto *dialog = new SignatureDialog(f.store.get(), f.store->mailboxes.first(), home);
            dialog->show();
            picture = dialog;
        } else if (screen == u"unsynced drafts") {
            auto *dialog = new UnsyncedDraftsDialog(2, home);
            dialog->show();
            picture = dialog;
        } else if (screen == u"palette") {
            home->openPalette();
            picture = shown<CommandPalette>(home, u"commandPalette"_s);
            // The palette was looked up only to wait until it is visible; the picture is of the
            // home window.
            picture = home;
        } else if (screen == u"switch") {
            // Changed before the dialog opens. DataTexts reads the server from the store later, so
            // this value counts as data.
            f.store->server = u"http://127.0.0.1:8877"_s;
            confirmSwitchToProduction(home, f.store.get(), {});
            picture = shown<QDialog>(home, u"confirmDialog"_s);
        } else if (screen == u"message window") {
            // A hidden window is passed over by the walk, which leaves the message window as the
            // one examined.
            home->hide();
            const QJsonObject arguments{{u"kind"_s, u"pellmora-message"_s}, {u"message"_s, visible.first().json()}};
            // A signed-in device: the window shows the message, whose body does not load from the closed port.
            const auto entries = std::make_shared<MemoryVault::Entries>();
            entries->insert(u"server"_s, f.store->server);
            entries->insert(u"token"_s, u"token"_s);
            entries->insert(u"email"_s, f.store->email);
            // The window gets a store of its own, with its own vault. walkAll() still takes its
            // data from the fixture's store, which fits because the message passed in comes from
            // there.
            own.reset(pellmoraMain(QString::fromUtf8(QJsonDocument(arguments).toJson()),
                                   std::make_unique<MailStore>(std::make_unique<MemoryVault>(entries))));
            own->resize(860, 760);
            own->show();
            QVERIFY(QTest::qWaitForWindowExposed(own.get()));
            shown<QLabel>(own.get(), u"readerSubject"_s);
            picture = own.get();
        } else if (screen == u"sign-in") {
            home->hide();
            own = std::make_unique<SignIn>(f.store.get());
            own->resize(1000, 760);
            own->show();
            QVERIFY(QTest::qWaitForWindowExposed(own.get()));
            picture = own.get();
        }
        // Views that sit inside home, which are not windows, need no exposure of their own, and a
        // window already visible is not waited for again.
        if (picture != home && picture->isWindow() && !picture->isVisible())
            QVERIFY(QTest::qWaitForWindowExposed(picture));
        walkAll(dark ? screen + u"-dark"_s : screen, *f.store, picture);
    }
};

int main(int argc, char **argv)
{
    // Set before the application object exists, so that code reading the variable during start-up
    // finds it; initTestCase() confirms that it took effect.
    qputenv(Translations::kPseudoVariable, "1");
    // Qt WebEngine wants custom URL schemes registered before the application object is created,
    // so this call must stay above the next line.
    registerBodyScheme();
    QApplication app(argc, argv);
    TestPseudoLocale test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pseudolocale.moc"

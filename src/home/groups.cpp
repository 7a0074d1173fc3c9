/*
 * Lets the user put a mailbox into a group of their own through a row of dialogs. The main dialog
 * lists the store's mailboxes, and a click on a row's button starts a coroutine that asks for a
 * group, asks for a name if a new one is wanted, and then writes the choice to the store. Nothing
 * is handed back to the dialog: it redraws when the store announces a change. Since the user may
 * close windows while the coroutine waits, the dialog and the store are held in QPointers and
 * tested after a wait before they are used again.
 */
#include "groups.h"

#include "clearlayout.h"
#include "accountgroups.h"
#include "awaitdialog.h"
#include "homewidgets.h"
#include "mailstore.h"
#include "neverresume.h"
#include "notice.h"
#include "plaintext.h"
#include "preferences.h"
#include "textscale.h"
#include "theme.h"
#include "views/emptylist.h"
#include "views/accountcolors.h"
#include "errors.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <optional>

namespace {

// A function rather than a constant, so the text is looked up when it is needed. The choice dialog
// and groupOptions() both take their label from here.
QString newGroupText()
{
    return QCoreApplication::translate("AccountGroupsDialog", "New group…");
}
QString noGroupText()
{
    return QCoreApplication::translate("AccountGroupsDialog", "No group");
}

// A round dot in an account's colour.
class Dot : public QWidget
{
public:
    Dot(const QColor &colour, QWidget *parent)
        : QWidget(parent)
        , m_colour(colour)
    {
        // The size is fixed, so the row's layout cannot stretch the dot into an ellipse.
        setFixedSize(9, 9);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_colour);
        p.drawEllipse(rect());
    }

private:
    QColor m_colour;
};

// What the user picked: a group (possibly "" for none) or nothing.
// "New group…" is told apart by position, never by comparing names, so no
// group name can stand for it.
struct Pick
{
    enum Kind { Group, NewGroup, NoGroup } kind;
    QString name;
};

// Builds the dialog, waits for it and returns the clicked option, or an empty optional if it
// closed without a click. Title and groups are taken by value because the coroutine may outlive
// the caller's temporaries once it suspends.
QCoro::Task<std::optional<Pick>> askGroup(QWidget *parent, QString title, QStringList groups, bool hasGroup)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("groupChoice"));
    dialog->setWindowTitle(title);
    dialog->setWindowModality(Qt::WindowModal);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(16, 16, 16, 12);
    column->setSpacing(2);
    auto *heading = plainLabel(title, dialog);
    heading->setFont(homeFont(15, QFont::DemiBold));
    heading->setContentsMargins(8, 0, 8, 8);
    column->addWidget(heading);
    // Shared between the click handlers and this coroutine, so the answer stays readable after the
    // wait whatever has become of the buttons.
    auto picked = std::make_shared<std::optional<Pick>>();
    // Capturing by reference is fine here, as the helper runs just before the wait. The click
    // handler inside it runs later and so copies what it needs.
    const auto option = [&](const QString &label, Pick pick, bool accent) {
        // A single ampersand in a button's text marks a shortcut letter and is not drawn. "R&D"
        // becomes "R&&D", which shows as "R&D"; the object name and the pick keep the plain name.
        auto *button = new QPushButton(QString(label).replace(u'&', QStringLiteral("&&")), dialog);
        button->setObjectName(QStringLiteral("option:") + label);
        button->setProperty("kind", QStringLiteral("text"));
        button->setStyleSheet(QStringLiteral("text-align: left; color: %1; font-weight: %2;")
                                  .arg((accent ? brand() : ink()).name(), accent ? QStringLiteral("600") : QStringLiteral("400")));
        QObject::connect(button, &QPushButton::clicked, dialog, [dialog, picked, pick] {
            *picked = pick;
            dialog->accept();
        });
        column->addWidget(button);
    };
    for (const QString &name : std::as_const(groups))
        option(name, Pick{Pick::Group, name}, false);
    option(newGroupText(), Pick{Pick::NewGroup, {}}, true);
    // Leaving a group is offered just to a mailbox that is in one.
    if (hasGroup)
        option(noGroupText(), Pick{Pick::NoGroup, {}}, false);
    dialog->setMinimumWidth(300);
    co_await awaitDialog(dialog);
    co_return *picked;
}

// Returns the trimmed name, or nothing if the question was cancelled or the name was blank.
QCoro::Task<std::optional<QString>> askNewGroup(QWidget *parent)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("newGroup"));
    dialog->setWindowTitle(AccountGroupsDialog::tr("New group"));
    dialog->setWindowModality(Qt::WindowModal);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(14);
    auto *heading = new QLabel(AccountGroupsDialog::tr("New group"), dialog);
    heading->setFont(homeFont(18, QFont::Bold));
    column->addWidget(heading);
    auto *field = new QLineEdit(dialog);
    field->setObjectName(QStringLiteral("groupName"));
    field->setPlaceholderText(AccountGroupsDialog::tr("e.g. Work, Family"));
    field->setMaxLength(60);
    column->addWidget(field);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(AccountGroupsDialog::tr("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("kind", QStringLiteral("text"));
    auto *create = new QPushButton(AccountGroupsDialog::tr("Create"), dialog);
    create->setObjectName(QStringLiteral("createButton"));
    create->setProperty("kind", QStringLiteral("filled"));
    buttons->addWidget(cancel);
    buttons->addWidget(create);
    column->addLayout(buttons);
    // The handler copies the field's text here before it accepts, so the code after the wait does
    // not have to touch the field.
    auto text = std::make_shared<QString>();
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    const auto accept = [dialog, field, text] {
        *text = field->text();
        dialog->accept();
    };
    QObject::connect(create, &QPushButton::clicked, dialog, accept);
    QObject::connect(field, &QLineEdit::returnPressed, dialog, accept);
    dialog->setFixedWidth(textWidth(360, parent));
    field->setFocus();
    const int result = co_await awaitDialog(dialog);
    // "  Work " gives "Work", while a name of spaces alone becomes empty and counts as no answer,
    // even though the dialog was accepted.
    const QString name = text->trimmed();
    if (result != QDialog::Accepted || name.isEmpty())
        co_return std::nullopt;
    co_return name;
}

// Runs the whole change for one mailbox: choice, optional name, then the write. The mailbox is a
// copy, so a sync that replaces the store's list meanwhile does not pull it away.
QCoro::Task<void> chooseGroup(QPointer<AccountGroupsDialog> dialog, MailStore *store, Record mailbox)
{
    QPointer<MailStore> alive(store);
    const QString current = mailbox.text(u"group");
    const std::optional<Pick> pick =
        co_await askGroup(dialog, mailbox.text(u"address"), Organizing::accountGroups(*store), !current.isEmpty());
    // An empty pick means the user backed out. The two pointers are null if the dialog or the
    // store was destroyed during the wait.
    if (!pick || !dialog || !alive)
        co_return;
    QString group = pick->name;
    // A NewGroup pick carries no name, so it has to be asked for. Backing out of that second
    // question leaves the mailbox as it was.
    if (pick->kind == Pick::NewGroup) {
        const std::optional<QString> name = co_await askNewGroup(dialog);
        if (!name || !dialog || !alive)
            co_return;
        group = *name;
    } else if (pick->kind == Pick::NoGroup) {
        group.clear();
    }
    // Failures are shown on the window behind the dialog if there is one. It is looked up before
    // the write, while the dialog is known to exist.
    QWidget *window = dialog->parentWidget() ? dialog->parentWidget()->window() : dialog->window();
    QPointer<QWidget> where(window);
    try {
        co_await Organizing::setAccountGroup(store, mailbox, group);
        if (!alive)
            co_return;
        // The group is stored first, and the grouping preference is switched to "custom" just when
        // it is something else. If storing the group throws, the preference stays untouched.
        if (Organizing::accountGrouping(*store) != u"custom")
        {
            const QJsonObject changes{{QStringLiteral("account_grouping"), QStringLiteral("custom")}};
            co_await Organizing::savePreferences(store, changes);
        }
    } catch (...) {
        // Errors from both writes end up here. They are dropped if the dialog has gone, as nobody
        // is then waiting on the result.
        if (dialog && where)
            showNotice(where, failureText(std::current_exception()), NoticeKind::Failure);
    }
}

} // namespace

// Must list the same options in the same order as askGroup(). With groups Work and Family, a
// mailbox in Work gets Work, Family, "New group…", "No group"; one without a group gets the first
// three.
QStringList groupOptions(const MailStore &store, const Record &mailbox)
{
    QStringList options = Organizing::accountGroups(store);
    options.append(newGroupText());
    if (!mailbox.text(u"group").isEmpty())
        options.append(noGroupText());
    return options;
}

AccountGroupsDialog::AccountGroupsDialog(MailStore *store, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("accountGroupsDialog"));
    setWindowTitle(tr("Account groups"));
    setModal(true);
    setFixedSize(textWidth(460, parent), 480);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(0);
    auto *title = new QLabel(tr("Account groups"), this);
    title->setFont(homeFont(18, QFont::Bold));
    column->addWidget(title);
    column->addSpacing(12);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Has to be set before refresh() runs below, which fills this layout.
    m_rows = scrolledRows(scroll);
    column->addWidget(scroll, 1);
    column->addSpacing(12);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *done = new QPushButton(tr("Done"), this);
    done->setObjectName(QStringLiteral("doneButton"));
    done->setProperty("kind", QStringLiteral("text"));
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(done);
    column->addLayout(buttons);
    connect(store, &MailStore::changed, this, &AccountGroupsDialog::refresh);
    refresh();
}

// Compares the address and group pairs with those last drawn and rebuilds all rows if they differ.
// Other changes in the store leave the widgets alone.
void AccountGroupsDialog::refresh()
{
    QList<std::pair<QString, QString>> shown;
    for (const Record &mailbox : std::as_const(m_store->mailboxes))
        shown.append({mailbox.text(u"address"), mailbox.text(u"group")});
    // Before the first build m_shown is an empty optional, which equals no list, not even an empty
    // one, so the first call gets past this test.
    if (shown == m_shown)
        return;
    m_shown = std::move(shown);
    clearLayoutLater(m_rows);
    QWidget *content = m_rows->parentWidget();
    for (const Record &mailbox : std::as_const(m_store->mailboxes)) {
        const QString address = mailbox.text(u"address");
        auto *row = new QWidget(content);
        row->setObjectName(QStringLiteral("groupRow:") + address);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 6, 0, 6);
        line->setSpacing(12);
        line->addWidget(new Dot(accountColor(address), row), 0, Qt::AlignVCenter);
        // A long address is cut with an ellipsis, not in the middle of a letter.
        auto *label = new ElidedLabel(row);
        label->setText(address);
        label->setFont(homeFont(13.5));
        // With an ignored width hint a long address cannot widen the row; the label takes the
        // space the dot and the button leave.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setPlainToolTip(label, address);
        line->addWidget(label, 1);
        const QString group = mailbox.text(u"group");
        auto *button = new QPushButton(
            group.isEmpty() ? tr("Add to group") : QString(group).replace(u'&', QStringLiteral("&&")), row);
        button->setObjectName(QStringLiteral("groupButton"));
        button->setProperty("kind", QStringLiteral("text"));
        button->setMaximumWidth(textSized(180));
        // The button's text has its ampersands doubled for drawing, so they are halved again for
        // screen readers. "R&&D" is read out as "R&D".
        button->setAccessibleName(tr("Group of %1: %2").arg(address, button->text().replace(QStringLiteral("&&"), QStringLiteral("&"))));
        // The record is captured by value, since the button outlives this loop and the store's
        // list may change before the click.
        connect(button, &QPushButton::clicked, this, [this, mailbox] { choose(mailbox); });
        line->addWidget(button);
        m_rows->addWidget(row);
    }
    // Takes up the spare height, so a few rows stay at the top instead of spreading out.
    m_rows->addStretch(1);
}

// Starts the coroutine and lets go of its task, so this returns while the question is still open.
// The coroutine takes its own copy of the mailbox and does not rely on this reference.
void AccountGroupsDialog::choose(const Record &mailbox)
{
    chooseGroup(QPointer<AccountGroupsDialog>(this), m_store, mailbox);
}

/*
 * Edits one mail rule in a dialog. The constructor copies the given rule, or defaults, into
 * m_account, m_field, m_action and m_folder, and the controls write the user's choices back there.
 * A change of account or action runs loadFolders, which passes a state to showFolders, and
 * updateRows decides from it what is visible. save sends a request built from those members and
 * the text field, and its callback either accepts the dialog or shows the error. m_folderLoad
 * discards outdated folder answers, and m_saving blocks a second save and closing meanwhile.
 */
#include "ruleeditor.h"

#include "errors.h"
#include "homewidgets.h"
#include "mailstore.h"
#include "plaintext.h"
#include "rules.h"
#include "textscale.h"
#include "messageactions.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Brings ids to one form for comparison, so the number 12 and the text "12" count as the same id.
// Other types, null included, give an empty text.
QString idText(const QJsonValue &id)
{
    if (id.isString())
        return id.toString();
    if (id.isDouble())
        return QString::number(id.toInteger());
    return {};
}

// The fixed width lines the controls of all rows up in one column, whatever the length of the
// label.
QLabel *rowLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setProperty("tone", QStringLiteral("sub"));
    label->setFont(homeFont(13));
    label->setFixedWidth(textSized(92));
    return label;
}

// A free coroutine whose arguments live in its own frame, so they outlast the caller. The ok flag
// lets the callback tell a failed request from an account that has no folders.
QCoro::Task<void> fetchFolders(QPointer<RuleEditor> editor, MailStore *store, QJsonValue account,
                               std::function<void(bool, RecordList)> done)
{
    RecordList folders;
    bool ok = true;
    try {
        folders = co_await MailboxApi::mailboxFolders(store, std::move(account));
    } catch (...) {
        ok = false;
    }
    // The dialog may have been closed during the wait; the callback is then dropped, since it
    // would work on a destroyed editor.
    if (editor)
        done(ok, folders);
}

// Turns the outcome into one callback: a record on success, or no record and a text to show on
// failure. Exceptions end here and do not reach the dialog.
QCoro::Task<void> saveRule(QPointer<RuleEditor> editor, MailStore *store, QJsonObject request,
                           std::optional<qint64> id, std::function<void(std::optional<Record>, QString)> done)
{
    std::optional<Record> saved;
    QString error;
    try {
        saved = co_await Rules::saveRule(store, std::move(request), id);
    } catch (const AccountError &e) {
        error = e.message();
    } catch (...) {
        error = RuleEditor::tr("Could not save. Try again.");
    }
    if (editor)
        done(saved, error);
}

} // namespace

RuleEditor::RuleEditor(MailStore *store, std::optional<Record> rule, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_rule(std::move(rule))
{
    // A rule without an id counts as new. A prefilled record can therefore supply starting values
    // and still open under "New rule".
    const bool editing = m_rule && m_rule->has(u"id");
    setObjectName(QStringLiteral("ruleEditor"));
    setWindowTitle(editing ? tr("Edit rule") : tr("New rule"));
    setModal(true);
    setFixedWidth(textWidth(440 + 48, parent));

    // A JSON null stands for all accounts. A missing key gives undefined instead, for which
    // isNull() is false, so it is turned into null here to keep the later tests simple.
    m_account = m_rule ? m_rule->value(u"mailbox_id") : QJsonValue();
    if (m_account.isUndefined())
        m_account = QJsonValue(QJsonValue::Null);
    m_field = m_rule && m_rule->has(u"field") ? m_rule->text(u"field") : QStringLiteral("from");
    m_action = m_rule && m_rule->has(u"action") ? m_rule->text(u"action") : QStringLiteral("archive");
    // Rebuilds a folder record from the rule's own id and name, before any folder list is there.
    // showFolders later uses the id to select the matching item.
    if (m_rule && m_rule->has(u"folder"))
        m_folder = Record(QJsonObject{{QStringLiteral("id"), m_rule->value(u"folder")},
                                      {QStringLiteral("name"), m_rule->value(u"folder_name")}});

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(12);
    auto *title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("ruleEditorTitle"));
    title->setFont(homeFont(18, QFont::Bold));
    column->addWidget(title);

    // Puts a label and a control side by side in a widget of their own and returns that widget, so
    // a caller can hide both together. The control is created without a parent and gets its owner
    // here.
    const auto addRow = [this, column](const QString &label, QWidget *control) {
        auto *row = new QWidget(this);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        QLabel *name = rowLabel(label, row);
        // A control in a cell of its own is named by the label from inside it.
        const QList<QComboBox *> boxes = control->findChildren<QComboBox *>();
        name->setBuddy(boxes.isEmpty() ? control : boxes.constFirst());
        line->addWidget(name);
        control->setParent(row);
        line->addWidget(control, 1);
        column->addWidget(row);
        return row;
    };

    m_accountBox = new QComboBox;
    m_accountBox->setObjectName(QStringLiteral("accountBox"));
    // Must stay the first item: the search below starts at 1 and the handler treats index 0 as all
    // accounts.
    m_accountBox->addItem(tr("All accounts"), QJsonValue(QJsonValue::Null).toVariant());
    for (const Record &mailbox : std::as_const(store->mailboxes))
        m_accountBox->addItem(mailbox.text(u"address"), mailbox.value(u"id").toVariant());
    {
        int at = 0;
        if (!m_account.isNull()) {
            // Ids are compared as text because the item data has been through a QVariant and may
            // come back as another numeric type.
            for (int i = 1; i < m_accountBox->count(); ++i)
                if (idText(QJsonValue::fromVariant(m_accountBox->itemData(i))) == idText(m_account))
                    at = i;
        }
        m_accountBox->setCurrentIndex(at);
    }
    connect(m_accountBox, &QComboBox::activated, this, [this](int index) {
        m_account = index == 0 ? QJsonValue(QJsonValue::Null) : QJsonValue::fromVariant(m_accountBox->itemData(index));
        // A folder belongs to one account, so the former choice is dropped before the new list is
        // asked for. activated also fires when the same account is picked again, and that clears
        // the folder too.
        m_folder.reset();
        loadFolders();
    });
    addRow(tr("Account"), m_accountBox);

    m_fieldBox = new QComboBox;
    m_fieldBox->setObjectName(QStringLiteral("fieldBox"));
    for (const auto &[value, label] : Rules::fields())
        m_fieldBox->addItem(label, value);
    // findData gives -1 for a value that is not in the list; std::max turns that into 0, the first
    // item.
    m_fieldBox->setCurrentIndex(std::max(0, m_fieldBox->findData(m_field)));
    connect(m_fieldBox, &QComboBox::activated, this, [this](int index) { m_field = m_fieldBox->itemData(index).toString(); });
    addRow(tr("When"), m_fieldBox);

    m_contains = new QLineEdit;
    m_contains->setObjectName(QStringLiteral("containsField"));
    m_contains->setPlaceholderText(tr("news@shop.com, invoice…"));
    // Going through QVariant also shows a value stored as a number: 2024 appears as "2024", where
    // QJsonValue::toString() would give an empty text.
    m_contains->setText(m_rule ? m_rule->value(u"contains").toVariant().toString() : QString());
    addRow(tr("contains"), m_contains);

    m_actionBox = new QComboBox;
    m_actionBox->setObjectName(QStringLiteral("actionBox"));
    for (const auto &[value, label] : Rules::actions())
        m_actionBox->addItem(label, value);
    m_actionBox->setCurrentIndex(std::max(0, m_actionBox->findData(m_action)));
    // m_folder is kept when the action changes, so going from "move" to another action and back
    // selects the same folder again once the list is loaded.
    connect(m_actionBox, &QComboBox::activated, this, [this](int index) {
        m_action = m_actionBox->itemData(index).toString();
        loadFolders();
    });
    addRow(tr("Then"), m_actionBox);

    auto *folderCell = new QWidget;
    auto *folderLine = new QVBoxLayout(folderCell);
    folderLine->setContentsMargins(0, 0, 0, 0);
    m_folderNote = plainLabel(QString(), folderCell);
    m_folderNote->setObjectName(QStringLiteral("folderNote"));
    m_folderNote->setWordWrap(true);
    m_folderNote->setFont(homeFont(12.5));
    folderLine->addWidget(m_folderNote);
    m_folderBox = new QComboBox(folderCell);
    m_folderBox->setObjectName(QStringLiteral("folderBox"));
    m_folderBox->setPlaceholderText(tr("Choose a folder"));
    // The index is used directly in m_folderList, which holds the folders in the order showFolders
    // added them to the box.
    connect(m_folderBox, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_folderList.size())
            m_folder = m_folderList[index];
    });
    folderLine->addWidget(m_folderBox);
    m_folderRow = addRow(tr("Folder"), folderCell);

    m_deleteNote = plainLabel(tr("Matching mail goes to the account’s Trash, never deleted for good."), this);
    m_deleteNote->setObjectName(QStringLiteral("deleteNote"));
    m_deleteNote->setProperty("tone", QStringLiteral("sub"));
    m_deleteNote->setFont(homeFont(12.5));
    m_deleteNote->setWordWrap(true);
    column->addWidget(m_deleteNote);

    m_error = errorLabel(QStringLiteral("ruleError"), this);
    column->addWidget(m_error);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setProperty("kind", QStringLiteral("text"));
    connect(m_cancel, &QPushButton::clicked, this, &RuleEditor::reject);
    m_save = new QPushButton(tr("Save"), this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setProperty("kind", QStringLiteral("filled"));
    connect(m_save, &QPushButton::clicked, this, &RuleEditor::save);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    if (!editing)
        m_contains->setFocus();
    // Has to come last, because it reaches updateRows, which uses the folder row, both notes and
    // the box created above.
    loadFolders();
}

// Escape and the window's close button also end up here, not only Cancel. While a save is running
// they are ignored, so the dialog stays to receive the result.
void RuleEditor::reject()
{
    if (!m_saving)
        QDialog::reject();
}

void RuleEditor::loadFolders()
{
    // The number rises before the early return, so a request still under way becomes outdated in
    // that case too. If load 1 for one account is pending and another account is picked, load 2
    // starts, and the late answer carrying 1 is ignored.
    const quint64 load = ++m_folderLoad;
    if (m_action != u"move" || m_account.isNull()) {
        showFolders(Folders::None);
        return;
    }
    showFolders(Folders::Loading);
    QPointer<RuleEditor> self(this);
    fetchFolders(self, m_store, m_account, [self, load](bool ok, RecordList folders) {
        if (self && load == self->m_folderLoad)
            self->showFolders(ok ? Folders::Loaded : Folders::Failed, folders);
    });
}

// Replaces the list and the box's items together, which keeps their positions equal. For the
// states without folders the default empty list clears both.
void RuleEditor::showFolders(Folders state, const RecordList &folders)
{
    m_folders = state;
    m_folderList = folders;
    m_folderBox->clear();
    int chosen = -1;
    for (qsizetype i = 0; i < folders.size(); ++i) {
        m_folderBox->addItem(folders[i].text(u"name"), idText(folders[i].value(u"id")));
        if (m_folder && idText(folders[i].value(u"id")) == idText(m_folder->value(u"id")))
            chosen = int(i);
    }
    // Without a match the index is -1 and the box shows its placeholder. m_folder itself is not
    // changed here.
    m_folderBox->setCurrentIndex(chosen);
    updateRows();
}

void RuleEditor::updateRows()
{
    const bool move = m_action == u"move";
    m_folderRow->setVisible(move);
    // The missing account is tested first and wins over any loading state. For Loaded no text is
    // set, because the note is hidden then.
    if (m_account.isNull()) {
        m_folderNote->setText(tr("Choose one account first: folders belong to an account."));
        m_folderNote->setProperty("tone", QStringLiteral("error"));
    } else if (m_folders == Folders::Loading) {
        m_folderNote->setText(tr("Loading folders…"));
        m_folderNote->setProperty("tone", QStringLiteral("sub"));
    } else if (m_folders == Folders::Failed) {
        m_folderNote->setText(tr("Could not load folders."));
        m_folderNote->setProperty("tone", QStringLiteral("sub"));
    }
    // A style sheet does not look at a changed property by itself; unpolishing and polishing again
    // applies the colour for the new tone.
    m_folderNote->style()->unpolish(m_folderNote);
    m_folderNote->style()->polish(m_folderNote);
    // The note and the drop-down share one cell and take turns: the box appears only once a list
    // for a chosen account is loaded.
    const bool list = !m_account.isNull() && m_folders == Folders::Loaded;
    m_folderNote->setVisible(!list);
    m_folderBox->setVisible(list);
    m_deleteNote->setVisible(m_action == u"delete");
    adjustSize();
}

void RuleEditor::save()
{
    if (m_saving)
        return;
    // Set before the request starts, so a second call returns above and reject() does nothing
    // until the callback clears it.
    m_saving = true;
    m_error->hide();
    m_cancel->setEnabled(false);
    m_save->setEnabled(false);
    m_save->setText(tr("Saving…"));
    // The request is built from the values at this moment; what the user types while it is under
    // way is not part of it.
    const QJsonObject request = Rules::ruleRequest(m_account, m_field, m_contains->text(), m_action, m_folder);
    // A new rule passes no id, while an edited one passes its own.
    const std::optional<qint64> id = m_rule ? m_rule->id() : std::nullopt;
    QPointer<RuleEditor> self(this);
    saveRule(self, m_store, request, id, [self](std::optional<Record> saved, QString error) {
        if (!self)
            return;
        self->m_saving = false;
        if (saved) {
            // Stored before accept(), so that whoever reacts to the accepted dialog already finds
            // the saved record.
            self->m_saved = saved;
            self->accept();
            return;
        }
        // After a failure the dialog stays open with its entries untouched, and the buttons come
        // back so the user can try again or cancel.
        self->m_cancel->setEnabled(true);
        self->m_save->setEnabled(true);
        self->m_save->setText(tr("Save"));
        self->m_error->setText(error);
        self->m_error->show();
        self->adjustSize();
    });
}

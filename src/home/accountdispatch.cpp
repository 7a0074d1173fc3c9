/*
 * Opens the account and rule dialogs over the home screen. Each function builds its dialog with
 * the home widget as parent and hands it to one helper, which shows it without blocking the
 * caller.
 */
#include "accountdispatch.h"

#include "addaccount.h"
#include "groups.h"
#include "ruleeditor.h"
#include "rules.h"
#include "rulesdialog.h"
#include "windowshade.h"

namespace {

void openModal(QDialog *dialog)
{
    // open() returns at once, so the dialog must be on the heap and deletes itself when closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

} // namespace

namespace AccountScreens {

void openRules(QWidget *home, MailStore *store)
{
    openModal(new RulesDialog(store, home));
}

void makeRule(QWidget *home, MailStore *store, const Record &message)
{
    openModal(new RuleEditor(store, Rules::ruleFromMessage(message), home));
}

void editGroups(QWidget *home, MailStore *store)
{
    openModal(new AccountGroupsDialog(store, home));
}

void addAccount(QWidget *home, MailStore *store)
{
    auto *dialog = new AddAccount(store, home);
    new WindowShade(home, dialog);
    openModal(dialog);
}

} // namespace AccountScreens

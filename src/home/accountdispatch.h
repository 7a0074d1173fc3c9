#pragma once

#include "records.h"

class MailStore;
class QWidget;

// The dialogs of accounts and rules, opened over the home screen.
namespace AccountScreens {

void openRules(QWidget *home, MailStore *store);
// The rule editor prefilled from a message: its mailbox, its sender, archive.
void makeRule(QWidget *home, MailStore *store, const Record &message);
void editGroups(QWidget *home, MailStore *store);
void addAccount(QWidget *home, MailStore *store);

} // namespace AccountScreens

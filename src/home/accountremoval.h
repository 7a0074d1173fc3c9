#pragma once

#include "records.h"

class MailStore;
class QWidget;

// Asks, then removes a mailbox from the service: the dialogs above the main
// window close, the view goes back to "All inboxes", and a full sync takes
// the mailbox, its folders and its mail out of the lists and the cache.
void removeAccount(QWidget *home, MailStore *store, const Record &mailbox);

// The device-only traces of a mailbox (its folder lists) that no sync replaces.
void forgetMailboxTraces(MailStore &store, const Record &mailbox);

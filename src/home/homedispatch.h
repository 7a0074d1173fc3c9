#pragma once

#include "records.h"

#include <QString>

#include <functional>

// The work the home screen hands on: message actions, the compose screen and
// the dialogs of accounts and rules. Each entry is filled by the code that
// carries it out; the home screen fills the ones it can do itself, and an
// entry left empty is reported to the user as not available.
struct HomeDispatch
{
    // "inbox", "archive" or "delete".
    std::function<void(const Record &message, const QString &action)> act;
    std::function<void(const Record &message)> moveMessage;
    // "snooze" or "unsnooze".
    std::function<void(const Record &message, const QString &action)> snoozeMessage;
    std::function<void(const Record &message)> makeRule;
    // "reply", "reply_all" or "forward".
    std::function<void(const Record &message, const QString &action)> answer;
    // A new message, or the compose screen on a draft.
    std::function<void()> compose;
    std::function<void(const Record &draft)> openDraft;
    // "Trash", "Junk" or "Archive", read live from the servers.
    std::function<void(const QString &name)> openLiveView;
    // The search across all folders, and the next page of a live folder.
    std::function<void()> searchEverywhere;
    std::function<void(bool first)> loadMoreLive;
    std::function<void()> openRules;
    std::function<void()> addAccount;
    std::function<void()> editAccountGroups;
    std::function<void(const Record &mailbox)> editSignature;
    std::function<void(const Record &mailbox)> askReconnect;
    std::function<void(const Record &mailbox)> removeAccount;
};

#pragma once

#include "records.h"

#include <QString>

#include <optional>

class MailStore;

// Where `respond` sends an action name for the selected message.
enum class ActionRoute {
    Ignore,    // nothing selected, the drafts view, or the action does not fit the message
    Act,       // "inbox", "archive", "delete"
    Move,      // the folder chooser
    Rule,      // the rule editor, preset from the sender
    Snooze,    // "snooze", "unsnooze"
    Reconnect, // the reconnect question for the message's mailbox
    Compose,   // "reply", "reply_all", "forward"
};

struct RoutedAction
{
    ActionRoute route = ActionRoute::Ignore;
    Record message;
};

// Decides what `respond(action)` does with the store's selected message.
RoutedAction routeAction(const MailStore &store, const QString &action);

// The id of the message `step` places from the selected one in the current
// list, kept inside the list; the first message when none is selected. None
// for an empty list and in the drafts view.
std::optional<qint64> moveTarget(const MailStore &store, int step);

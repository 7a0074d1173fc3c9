#pragma once

#include "records.h"

#include <QString>

#include <functional>

// The work the home screen hands on: message actions and reconnection. Each
// entry is filled by the code that
// carries it out; the home screen fills the ones it can do itself, and an
// entry left empty is reported to the user as not available.
struct HomeDispatch
{
    // "inbox", "archive" or "delete".
    std::function<void(const Record &message, const QString &action)> act;
    std::function<void(const Record &message)> moveMessage;
    // "snooze" or "unsnooze".
    std::function<void(const Record &message, const QString &action)> snoozeMessage;
    std::function<void(const Record &mailbox)> askReconnect;
};

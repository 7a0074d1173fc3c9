#pragma once

#include "errors.h"

#include <QCoreApplication>

// No answer within the call's time limit. Screens that word a time-out apart
// from other failures catch this before NetworkFailure.
class TimedOut : public NetworkFailure
{
public:
    TimedOut()
        : NetworkFailure(QCoreApplication::translate("ServiceClient", "The service did not answer in time."))
    {
    }
};

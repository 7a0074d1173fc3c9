#pragma once

#include "records.h"

#include <QDateTime>
#include <QList>
#include <QString>

// One desktop notification about new mail.
struct NewMailAlert
{
    QString title;
    QString body;
    qint64 id = 0; // below 2^31

    bool operator==(const NewMailAlert &) const = default;
};

// The alerts for a list of new messages: one per unread inbox message for up
// to three, one summary for four or more. `now` decides what is snoozed.
QList<NewMailAlert> newMailAlerts(const RecordList &messages,
                                  const QDateTime &now = QDateTime::currentDateTimeUtc());

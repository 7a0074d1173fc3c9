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
    qint64 messageId = 0; // the message announced; 0 for the summary

    bool operator==(const NewMailAlert &other) const
    {
        return title == other.title && body == other.body && id == other.id;
    }
};

// The alerts for a list of new messages: one per unread inbox message for up
// to three, one summary for four or more. `now` decides what is snoozed.
QList<NewMailAlert> newMailAlerts(const RecordList &messages,
                                  const QDateTime &now = QDateTime::currentDateTimeUtc());

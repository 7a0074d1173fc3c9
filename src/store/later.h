#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// A ready-made "later" time of the snooze and send-later picker.
struct LaterChoice
{
    QString label;
    QDateTime when;
    QString name; // the label's English source, for object names

    bool operator==(const LaterChoice &) const = default;
};

// The ready-made choices for the moment `now`, in display order.
QList<LaterChoice> laterChoices(const QDateTime &now);
// laterLabel() is in listtime.h.

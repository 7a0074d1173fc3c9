#pragma once

#include "config.h"

#include <QDateTime>
#include <QString>

#include <utility>

namespace seed {

// Creates the demo and friend accounts with their mail, unless the demo account exists.
// Returns true when it seeded.
bool seedDemo(const ServiceConfig &config);

struct ShowcaseBoxes
{
    qint64 hosted = 0;
    QString hostedAddress;
    qint64 gmail = 0;
    QString gmailAddress;
    qint64 fastmail = 0;
};

// Folders for moving and mail that looks like real mail: a newsletter with tables and
// pictures from imageOrigin, a receipt with its PDF, a thread with quoted replies and
// a digest of over 2 MB of HTML. Caller holds a transaction.
void seedShowcase(const ShowcaseBoxes &boxes, const QString &imageOrigin);

// Inserts count generated messages into a stored folder in one transaction; returns
// {first id, last id}.
std::pair<qint64, qint64> bulkInsert(qint64 mailboxId, int count, const QString &folder = QStringLiteral("inbox"));

// The providers' own folders of the demo mailboxes with mail in them: junk, deleted
// newsletters, several pages of business mail in "Archiv/2025". Caller holds a transaction.
void seedProviderFolders(const ShowcaseBoxes &boxes, const QDateTime &now);

} // namespace seed

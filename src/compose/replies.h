#pragma once

#include "records.h"

#include <QDateTime>
#include <QJsonObject>
#include <QSet>
#include <QString>

class MailStore;

// The user's own addresses are ownAddresses() of reading/readertext.h.
struct ReplyRecipients
{
    QString to;
    QString cc;
    bool operator==(const ReplyRecipients &) const = default;
};
ReplyRecipients replyRecipients(const Record &message, const QSet<QString> &own, bool replyAll);

// "Re: rest" with every leading reply or forward prefix (re, fw, fwd, aw, wg,
// each followed by a colon) removed from the subject.
QString replySubject(QStringView prefix, QStringView subject);

// The plain-text quote of the original that starts a reply or forward body.
QString quotedOriginal(const Record &message, const QDateTime &now = QDateTime::currentDateTime());

// "reply", "reply_all" or "forward" (anything else is treated as a forward).
QJsonObject responsePreset(const MailStore &store, const Record &message, QStringView action,
                           const QDateTime &now = QDateTime::currentDateTime());

// A new message to one address (a mailto link, "New mail to"): "New message"
// from the given mailbox (none when empty), with an empty subject and body.
QJsonObject newMessagePreset(const QString &address, const QString &mailboxId);

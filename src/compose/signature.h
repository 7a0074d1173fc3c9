#pragma once

#include "records.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class MailStore;

// Per-mailbox plain-text signatures in message bodies.

namespace Signatures {
// The "signature" text of the connected mailbox with that id (compared as
// text); empty when there is none.
QString signatureFor(const MailStore &store, const QString &mailboxId);

// Stores the text exactly as typed as the mailbox's signature on the service.
// The service's answer becomes the local record's signature (kept when the
// answer has no mailbox), then the store announces and writes its cache; a
// failed cache write is not the caller's concern. Throws AccountError for a
// refusal and NetworkFailure when there is no answer.
QCoro::Task<void> saveSignature(MailStore *store, Record mailbox, QString text);
} // namespace Signatures

// "-- \n" and the trimmed signature; empty for a blank signature.
QString signatureBlock(const QString &signature);

// Two line feeds, the block, then the body; the body alone for a blank signature.
QString withSignature(const QString &body, const QString &signature);

// One change of the body text when the From mailbox changes: replace
// `removeLength` characters at `position` by `insert`; `block` becomes the
// block the body is known to contain.
struct SignatureEdit
{
    qsizetype position = 0;
    qsizetype removeLength = 0;
    QString insert;
    QString block;
    bool operator==(const SignatureEdit &) const = default;
};

// The edit that exchanges `currentBlock` for `newBlock` in a body whose plain
// text is `plain`; nothing when the blocks are equal, when the old block is no
// longer found as it was written, or for a draft that was continued.
std::optional<SignatureEdit> signatureSwap(QStringView plain, const QString &currentBlock, const QString &newBlock,
                                           bool continuingDraft);

// The edit applied to a plain text.
QString applied(QStringView plain, const SignatureEdit &edit);

/*
 * Looks up and saves a mailbox's signature and works out where its text goes in a message body.
 * signatureBlock() defines the one form in which a signature appears in a body; withSignature()
 * places that block in a new body, and signatureSwap() later searches for the same block to
 * exchange it. signatureSwap() only describes the change, which applied() carries out on plain
 * text.
 */
#include "signature.h"

#include "mailboxapi.h"
#include "mailstore.h"
#include "neverresume.h"
#include "syncmerge.h"

#include <QPointer>

namespace Signatures {

QString signatureFor(const MailStore &store, const QString &mailboxId)
{
    const qsizetype at = SyncMerge::indexOfIdText(store.mailboxes, mailboxId);
    return at < 0 ? QString() : store.mailboxes[at].text(u"signature");
}

QCoro::Task<void> saveSignature(MailStore *store, Record mailbox, QString text)
{
    QPointer<MailStore> self(store);
    const QString id = mailbox.idText();
    // The id is percent-encoded so that a slash or question mark in it stays inside its path
    // segment.
    const QString path = QStringLiteral("/api/native/mailboxes/%1/").arg(QString::fromUtf8(QUrl::toPercentEncoding(id)));
    QJsonObject body;
    body.insert(QStringLiteral("signature"), text);
    const HttpAnswer answer =
        co_await store->http->request(QByteArrayLiteral("PATCH"), store->url(path), store->headers(), body, Call::Signature);
    // The store can be destroyed while the request is out, so this check must come before the
    // first use of store after the wait.
    co_await StopIfGone{self};
    const QJsonValue saved = MailboxApi::json(answer).value(u"mailbox");
    if (!saved.isObject())
        co_return;
    // A sync may have replaced the list since the dialog was opened.
    const qsizetype at = SyncMerge::indexOfIdText(store->mailboxes, id);
    Record local = at < 0 ? mailbox : store->mailboxes[at];
    local.set(QStringLiteral("signature"), saved.toObject().value(u"signature").toString());
    store->announce();
    try {
        co_await store->saveCache();
    } catch (...) {
        // The service has the signature; the next sync brings it back to the cache.
    }
    co_await StopIfGone{self};
}

} // namespace Signatures

QString signatureBlock(const QString &signature)
{
    const QString trimmed = signature.trimmed();
    return trimmed.isEmpty() ? QString() : QStringLiteral("-- \n") + trimmed;
}

QString withSignature(const QString &body, const QString &signature)
{
    const QString block = signatureBlock(signature);
    return block.isEmpty() ? body : QStringLiteral("\n\n") + block + body;
}

std::optional<SignatureEdit> signatureSwap(QStringView plain, const QString &currentBlock, const QString &newBlock,
                                           bool continuingDraft)
{
    // Equal blocks include two empty ones, so past this point an empty currentBlock means that
    // newBlock has text to insert.
    if (continuingDraft || newBlock == currentBlock)
        return std::nullopt;
    if (!currentBlock.isEmpty()) {
        const qsizetype at = plain.indexOf(currentBlock);
        if (at < 0)
            return std::nullopt; // the user changed or removed it
        // An empty newBlock makes this a plain removal; the line feeds around the old block stay.
        return SignatureEdit{at, currentBlock.size(), newBlock, newBlock};
    }
    // The block goes after the existing pair: "\n\nHi" becomes "\n\n-- \nAnn\nHi". A body without
    // the pair gets one from the last return, so "Hi" ends up the same.
    if (plain.startsWith(u"\n\n"))
        return SignatureEdit{2, 0, newBlock + u'\n', newBlock};
    return SignatureEdit{0, 0, QStringLiteral("\n\n") + newBlock + u'\n', newBlock};
}

QString applied(QStringView plain, const SignatureEdit &edit)
{
    // The edit must lie within plain, so it has to be applied to the text it was computed from.
    // Position 2, removeLength 3 and insert "X" turn "abcdef" into "abXf".
    return plain.first(edit.position).toString() + edit.insert + plain.sliced(edit.position + edit.removeLength).toString();
}

#include "signature.h"

#include "mailstore.h"
#include "syncmerge.h"

namespace Signatures {

QString signatureFor(const MailStore &store, const QString &mailboxId)
{
    const qsizetype at = SyncMerge::indexOfIdText(store.mailboxes, mailboxId);
    return at < 0 ? QString() : store.mailboxes[at].text(u"signature");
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
    if (continuingDraft || newBlock == currentBlock)
        return std::nullopt;
    if (!currentBlock.isEmpty()) {
        const qsizetype at = plain.indexOf(currentBlock);
        if (at < 0)
            return std::nullopt; // the user changed or removed it
        return SignatureEdit{at, currentBlock.size(), newBlock, newBlock};
    }
    if (plain.startsWith(u"\n\n"))
        return SignatureEdit{2, 0, newBlock + u'\n', newBlock};
    return SignatureEdit{0, 0, QStringLiteral("\n\n") + newBlock + u'\n', newBlock};
}

QString applied(QStringView plain, const SignatureEdit &edit)
{
    return plain.first(edit.position).toString() + edit.insert + plain.sliced(edit.position + edit.removeLength).toString();
}

// Sending answered by the input: the draft request before sending, the send
// request, and the sync after it. A send reported as done had its send
// request taken; one reported as failed keeps the draft with its text.
#include "fuzzstore.h"

#include <QDateTime>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    fuzzstore::Script script(data + 1, size - 1);
    auto store = fuzzstore::signedInStore();
    const Record draft = store->drafts.first();
    QList<MailStore::Attachment> files;
    if (data[0] & 1)
        files.append({QByteArray("%PDF-1.4", 8), QStringLiteral("a.pdf"), QStringLiteral("application/pdf")});
    std::optional<QDateTime> at;
    if (data[0] & 2)
        at = QDateTime::currentDateTimeUtc().addDays(1);
    std::optional<std::optional<QString>> result;
    auto send = [&]() -> QCoro::Task<void> {
        result = co_await store->send(QStringLiteral("1"), draft.text(u"recipient"), draft.text(u"subject"),
                                      draft.text(u"body"), files, {}, {}, {}, draft, std::nullopt, at);
    };
    fuzzstore::run(send());
    if (!result)
        __builtin_trap();

    bool sendTaken = false;
    for (const fuzzstore::Asked &asked : script.asked())
        sendTaken = sendTaken || (asked.path.endsWith(u"/send/") && asked.status == 200);
    if (!*result && !sendTaken)
        __builtin_trap();
    if (*result) {
        bool kept = false;
        for (const Record &now : std::as_const(store->drafts))
            kept = kept || now.text(u"body") == draft.text(u"body");
        if (!kept && !sendTaken)
            __builtin_trap();
    }
    if (!fuzzstore::uniqueIds(store->drafts) || !fuzzstore::uniqueIds(store->messages))
        __builtin_trap();
    return 0;
}

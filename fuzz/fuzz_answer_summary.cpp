// Summaries and translations answered by the input: whatever comes back, the
// message ends neither summarising nor translating, with a result or an
// error text, and the folded summary is one line.
#include "fuzzstore.h"
#include "organize.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzstore::Script script(data, size);
    auto store = fuzzstore::signedInStore();
    fuzzstore::run(Snoozing::summarize(store.get(), 14));
    fuzzstore::run(Organizing::translate(store.get(), 14, QStringLiteral("Spanish")));
    fuzzstore::run(Snoozing::summarize(store.get(), 14));
    fuzzstore::run(Organizing::translate(store.get(), 11, QStringLiteral("Catalan")));
    for (const qint64 id : {14, 11}) {
        const Record message = *store->message(id);
        if (message.has(u"summarizing") || message.has(u"translating"))
            __builtin_trap();
        const QString folded = foldedSummary(message.text(u"summary"));
        if (folded.contains(u'\u2022'))
            __builtin_trap();
    }
    Organizing::showOriginal(store.get(), 14);
    return 0;
}

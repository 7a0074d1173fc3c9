// Opening messages answered by the input: the read state sent on opening and
// the message with its HTML body. Whatever comes back, the list keeps its
// messages, once each, and no body load is left running.
#include "fuzzstore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzstore::Script script(data, size);
    auto store = fuzzstore::signedInStore();
    const qsizetype count = store->messages.size();
    fuzzstore::run(store->openMessage(14));
    fuzzstore::run(store->loadBody(11));
    fuzzstore::run(store->openMessage(12));
    fuzzstore::run(store->loadBody(14));
    if (store->messages.size() != count || !fuzzstore::uniqueIds(store->messages) || !store->loadingBodies.isEmpty())
        __builtin_trap();
    for (const Record &message : std::as_const(store->messages))
        (void)message.text(u"html");
    return 0;
}

// Preferences and rules answered by the input: reading and changing the
// preferences document, listing, saving, running and deleting rules. A
// refused change puts the former document back; the rule list keeps unique
// ids.
#include "fuzzstore.h"
#include "preferences.h"
#include "rules.h"

// Runs preference calls first and rule calls second against one signed-in store, so each step
// starts from the state the earlier ones left. The only explicit check compares the preferences
// around a refused save; the other calls just have to cope with whatever answer they get.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzstore::Script script(data, size);
    auto store = fuzzstore::signedInStore();
    fuzzstore::run(Organizing::readPreferences(store.get()));
    (void)Organizing::translateTo(*store);
    (void)Organizing::favouriteLanguages(*store);
    fuzzstore::run(Organizing::toggleFavouriteLanguage(store.get(), QStringLiteral("Spanish")));
    // Taken after the toggle above, which may itself change the document; an earlier copy would
    // make that change look like a failed rollback.
    const QJsonObject before = store->preferences;
    bool refused = false;
    auto save = [&]() -> QCoro::Task<void> {
        try {
            co_await Organizing::savePreferences(store.get(), QJsonObject{{QStringLiteral("translate_to"), QStringLiteral("Catalan")}});
        } catch (...) {
            // Catching inside the coroutine records the refusal for the check below, which is
            // skipped after a successful save because the document may then differ.
            refused = true;
        }
    };
    fuzzstore::run(save());
    if (refused && store->preferences != before)
        __builtin_trap();
    fuzzstore::run(Organizing::makeDefaultLanguage(store.get(), QStringLiteral("French")));
    fuzzstore::run(Organizing::loadPreferences(store.get()));

    RecordList rules;
    auto list = [&]() -> QCoro::Task<void> { rules = co_await Rules::loadRules(store.get()); };
    fuzzstore::run(list());
    for (const Record &rule : std::as_const(rules))
        (void)describeRule(*store, rule);
    const QJsonObject request = Rules::ruleRequest(QJsonValue(1), QStringLiteral("from"), QStringLiteral("shop"),
                                                   QStringLiteral("move"), fuzzstore::object(R"({"id":"f3","name":"Shops"})"));
    // Passes nullopt where the next call passes 7, the id that is then run and deleted.
    auto saved = [&]() -> QCoro::Task<void> { (void)describeRule(*store, co_await Rules::saveRule(store.get(), request, std::nullopt)); };
    fuzzstore::run(saved());
    fuzzstore::run(Rules::saveRule(store.get(), request, 7));
    fuzzstore::run(Rules::runRule(store.get(), 7));
    fuzzstore::run(Rules::deleteRule(store.get(), 7));
    return 0;
}

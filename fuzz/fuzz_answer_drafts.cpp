// Draft uploads answered by the input: 200, 409 with the service's copy (the
// same content, other content, or sent elsewhere), 401, other refusals, no
// answer; and saves made between passes. Whatever comes back, draft ids stay
// unique and no typed text is lost unless the service took it (a 200 to its
// upload).
#include "drafts.h"
#include "draftsaver.h"
#include "fuzzstore.h"

namespace {

// The service took this text: an upload carrying it was answered 200 (under
// the draft's id or a copy's).
bool takenByService(const fuzzstore::Script &script, const QString &body)
{
    for (const fuzzstore::Asked &asked : script.asked())
        if (asked.path.endsWith(u"/drafts/") && asked.status == 200 && asked.body.value(u"body").toString() == body)
            return true;
    return false;
}

bool holdsText(const RecordList &drafts, const QString &body)
{
    for (const Record &draft : drafts)
        if (draft.text(u"body") == body)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzstore::Script script(data, size);
    auto store = fuzzstore::signedInStore();
    // The text each draft must keep: the untouched local draft's, and the last
    // one the compose screen's queue said it saved.
    const Record untouched = store->drafts[1];
    fuzzstore::run(store->uploadDrafts());
    // The compose screen edits a draft other than the untouched one (or a new
    // one), and goes on with whatever draft each save returned.
    std::optional<Record> edited;
    for (const Record &draft : std::as_const(store->drafts))
        if (!edited && draft.text(u"body") != untouched.text(u"body"))
            edited = draft;
    auto saver = std::make_shared<DraftSaver>(store.get(), edited);
    std::optional<QString> lastSaved;
    QString body = QStringLiteral("more");
    for (int i = 0; i < 3 && !script.exhausted(); ++i) {
        body += QStringLiteral(" text");
        bool saved = false;
        auto save = [&saver, &saved, body]() -> QCoro::Task<void> {
            saved = co_await saver->save(DraftContent{QStringLiteral("1"), QStringLiteral("ann@x.test"), {}, {},
                                                      QStringLiteral("Subject"), body, {}, std::nullopt},
                                         true);
        };
        fuzzstore::run(save());
        if (saved)
            lastSaved = body;
        store->offline = false;
    }
    fuzzstore::run(store->uploadDrafts());

    if (!fuzzstore::uniqueIds(store->drafts))
        __builtin_trap();
    QStringList kept{untouched.text(u"body")};
    if (lastSaved)
        kept.append(*lastSaved);
    for (const QString &text : std::as_const(kept))
        if (!holdsText(store->drafts, text) && !takenByService(script, text))
            __builtin_trap();
    return 0;
}

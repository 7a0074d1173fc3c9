// Attachment lists answered by the input, for a stored message and for a live
// one: whatever comes back, the list ends loaded or failed, never loading,
// and every file name shown is a cleaned one.
#include "attachments.h"
#include "fuzzstore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzstore::Script script(data, size);
    auto store = fuzzstore::signedInStore();
    const Record stored = store->messages.first();
    const Record live = fuzzstore::object(
            R"({"id":-3,"live":true,"mailbox_id":1,"folder_id":"INBOX","ref":"r7","subject":"Live","has_attachments":true})");
    store->liveFolder = fuzzstore::object(R"({"id":"INBOX","mailbox_id":1,"name":"Inbox"})");
    store->liveMessages = {live};
    for (const Record &message : {stored, live}) {
        fuzzstore::run(Attachments::loadAttachments(store.get(), message));
        const MailStore::AttachmentEntry *entry = Attachments::attachmentsOf(*store, message);
        if (entry && entry->state == MailStore::AttachmentEntry::Loading)
            __builtin_trap();
        if (entry && entry->state == MailStore::AttachmentEntry::Loaded)
            for (const Record &file : entry->list) {
                const QString shown = shownFileName(file.text(u"name"));
                if (shown.isEmpty() || shown.size() > 255 || shown.contains(u'/') || shown.startsWith(u'.'))
                    __builtin_trap();
                (void)fileSize(file.value(u"size").toInteger());
                (void)fileKind(file.text(u"name"));
            }
    }
    return 0;
}

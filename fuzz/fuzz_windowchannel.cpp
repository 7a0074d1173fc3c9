// What crosses between windows: byte 0 of the input picks a message window's
// start argument or a call on the channel to the main window ("removed",
// "state", "drafts"), the rest is its JSON text. A window's store shows its
// argument's message once; the main window's lists keep unique ids, and a
// report can drop an unsynced draft only by naming it as done with.
#include "fuzzstore.h"
#include "mainchannel.h"
#include "messagewindows.h"
#include "windowargs.h"

#include <QJsonArray>

namespace {

void windowStart(const QString &text)
{
    const std::optional<MessageWindowArguments> arguments = messageWindowArguments(text);
    if (!arguments)
        return;
    fuzzstore::Script noService(nullptr, 0);
    auto entries = std::make_shared<MemoryVault::Entries>();
    entries->insert(QStringLiteral("server"), QStringLiteral("http://127.0.0.1:1"));
    entries->insert(QStringLiteral("token"), QStringLiteral("token"));
    entries->insert(QStringLiteral("email"), QStringLiteral("me@pellmora.test"));
    StoreOptions options;
    options.origins.development = QStringLiteral("http://127.0.0.1:1");
    options.dataDirectory = QStringLiteral("/nonexistent-pellmora-fuzz");
    MailStore store(std::make_unique<MemoryVault>(entries), options);
    store.cacheEnabled = false;
    MessageWindows::showArgument(&store, *arguments);
    fuzzstore::run(MessageWindows::loadWindowStore(&store, *arguments));
    if (!fuzzstore::uniqueIds(store.messages) || !fuzzstore::uniqueIds(store.liveMessages))
        __builtin_trap();
    (void)MessageWindows::current(store, Record(arguments->message).id().value_or(0));
}

void channelCall(const QByteArray &json)
{
    const QJsonObject call = QJsonDocument::fromJson(json).object();
    const QString method = call.value(u"method").toString();
    const QJsonObject arguments = call.value(u"arguments").toObject();
    fuzzstore::Script noService(nullptr, 0);
    auto main = fuzzstore::signedInStore();
    listenToMessageWindows(main.get());
    const RecordList before = main->drafts;
    if (method == u"drafts") {
        fuzzstore::run(MainChannel::deliver(method, arguments));
    } else {
        bool delivered = false;
        QObject done;
        MainChannel::call(method, arguments);
        QMetaObject::invokeMethod(&done, [&delivered] { delivered = true; }, Qt::QueuedConnection);
        while (!delivered)
            QCoreApplication::processEvents();
    }
    fuzzstore::run(main->draftChain.drained());

    if (!fuzzstore::uniqueIds(main->messages) || !fuzzstore::uniqueIds(main->drafts))
        __builtin_trap();
    QSet<QString> gone;
    for (const QJsonValue &id : arguments.value(u"gone").toArray())
        gone.insert(id.toString());
    for (const Record &draft : before) {
        if (!draft.isTrue(u"local") || gone.contains(draft.idText()))
            continue;
        bool kept = false;
        for (const Record &now : std::as_const(main->drafts))
            kept = kept || now.idText() == draft.idText();
        if (!kept)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray text(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    if (data[0] & 1)
        windowStart(QString::fromUtf8(text));
    else
        channelCall(text);
    return 0;
}

// Opening a message in its own window, and the window store's side of it.
#include "messagewindows.h"

#include "attachments.h"
#include "errors.h"
#include "logging.h"
#include "mailboxapi.h"
#include "mailstore.h"
#include "neverresume.h"
#include "sharedvault.h"
#include "livefolders.h"
#include "messageactions.h"
#include "syncmerge.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QPointer>

#include <QCoro/QCoroTimer>

namespace MessageWindows {

namespace {

QString signInFirstText()
{
    return QCoreApplication::translate("MessageWindows", "Sign in to Pellmora first.");
}
QString couldNotOpenText()
{
    return QCoreApplication::translate("MessageWindows", "Could not open this message.");
}

// The window keeps the saved recent list (the conversation and the address
// suggestions come from it) with the shown record in its place.
void keepSavedMessages(MailStore &store, const Record &message)
{
    // Removed before it is appended, so the record is not listed twice when the saved list has it
    // too; sorting then puts it at its place by date.
    SyncMerge::removeIdText(store.messages, message.idText());
    store.messages.append(message);
    sortNewest(store.messages, u"received_at");
    store.drafts.clear();
}

WindowMaker &windowMaker()
{
    // Empty until setWindowMaker() is called; openInWindow() tests for that before it calls the
    // maker.
    static WindowMaker maker;
    return maker;
}

} // namespace

void setWindowMaker(WindowMaker maker)
{
    windowMaker() = std::move(maker);
}

QJsonObject messageForWindow(const Record &record)
{
    QJsonObject message = record.json();
    message.remove(u"translating");
    message.remove(u"summarizing");
    return message;
}

std::optional<Record> current(const MailStore &store, qint64 id)
{
    if (std::optional<Record> record = store.message(id))
        return record;
    return LiveFolders::live(store, id);
}

// Loads a missing body first, through the folder request for a negative id and through loadBody()
// otherwise, and then builds the JSON from the record as it is after the load.
QCoro::Task<std::optional<QString>> windowArgument(MailStore *store, qint64 id)
{
    QPointer<MailStore> self(store);
    std::optional<Record> record = current(*store, id);
    if (!record)
        co_return std::nullopt;
    if (record->isTrue(u"has_html") && !record->has(u"html")) {
        if (id < 0)
            co_await LiveFolders::openLiveMessage(store, id);
        else
            co_await store->loadBody(id);
        co_await StopIfGone{self};
        // loadBody() returns at once when another call is loading the same id, so this waits for
        // that call: 40 checks of 100 ms, about 4 seconds. After that the window gets the message
        // as it is then, with or without its body.
        for (int check = 0; check < kBodyChecks && store->isLoadingBody(id); ++check) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(kBodyCheckMs));
            co_await StopIfGone{self};
        }
        // The load may have replaced the record.
        record = current(*store, id);
        // The message may have left the store during the waits.
        if (!record)
            co_return std::nullopt;
    }
    QJsonObject argument{{QStringLiteral("kind"), QStringLiteral("pellmora-message")},
                         {QStringLiteral("message"), messageForWindow(*record)},
                         {QStringLiteral("folder"), QJsonValue::Null}};
    // showArgument() picks the list to fill by whether a folder came along.
    if (store->liveFolder)
        argument.insert(QStringLiteral("folder"), store->liveFolder->json());
    co_return QString::fromUtf8(QJsonDocument(argument).toJson(QJsonDocument::Compact));
}

std::unique_ptr<MailStore> windowStore(MailStore &main)
{
    // The cast gives null for a vault of another type, and that ends like a sibling() that returns
    // null: no store.
    const auto *shared = dynamic_cast<const SharedVault *>(&main.vault());
    std::unique_ptr<Vault> vault = shared ? shared->sibling() : nullptr;
    if (!vault)
        return nullptr;
    auto store = std::make_unique<MailStore>(std::move(vault), main.options());
    store->cacheEnabled = false;
    return store;
}

QCoro::Task<bool> openInWindow(MailStore *store, qint64 id)
{
    QPointer<MailStore> self(store);
    const std::optional<QString> argument = co_await windowArgument(store, id);
    co_await StopIfGone{self};
    if (!argument)
        co_return false;
    std::unique_ptr<MailStore> windowSide = windowStore(*store);
    if (!windowSide) {
        qCDebug(lcWindows) << "message" << id << "not opened in a window: the secure store cannot be shared";
        co_return false;
    }
    // An empty maker is tested first, since calling an empty std::function throws. The window's
    // store moves to the maker here, so it cannot be used after this line.
    const bool opened = windowMaker() && windowMaker()(*argument, std::move(windowSide));
    qCDebug(lcWindows) << "message" << id << (opened ? "handed to a window of its own" : "not opened in a window");
    co_return opened;
}

// Fills the store without waiting for anything. A message from a live folder becomes the single
// live entry; another one goes to the front of the saved list, after records with the same id are
// taken out.
void showArgument(MailStore *store, const MessageWindowArguments &arguments)
{
    const Record message(arguments.message);
    const qint64 id = message.id().value_or(0);
    if (arguments.folder) {
        store->liveFolder = Record(*arguments.folder);
        store->liveMessages = {message};
    } else {
        store->messages.removeIf([id](const Record &r) { return r.id() == id; });
        store->messages.prepend(message);
    }
    store->selectedId = id;
    store->announce();
}

// Expects showArgument() to have put the message in the store: it is looked up by id before
// loadCache() and put back afterwards. Credentials come first, because without a token the start
// ends there.
QCoro::Task<void> loadWindowStore(MailStore *store, MessageWindowArguments arguments)
{
    QPointer<MailStore> self(store);
    const qint64 id = Record(arguments.message).id().value_or(0);
    try {
        co_await store->readCredentials();
        co_await StopIfGone{self};
        if (!store->token)
            throw AccountError(signInFirstText());
        // Saved mail replaces the lists: the shown record goes back in front.
        const std::optional<Record> shown = current(*store, id);
        co_await store->loadCache();
        co_await StopIfGone{self};
        store->offline = false;
        store->status.clear();
        if (arguments.folder) {
            // The shown record lives in liveMessages; the saved list stays for suggestions.
            store->drafts.clear();
        } else if (shown) {
            keepSavedMessages(*store, *shown);
        } else {
            store->messages.clear();
            store->drafts.clear();
        }
        // The service is asked for mailboxes only when the saved lists brought none.
        if (store->mailboxes.isEmpty()) {
            const HttpAnswer answer = co_await store->http->request(
                "GET", store->url(QStringLiteral("/api/native/mailboxes/")), store->headers(), std::nullopt,
                Call::WindowMailboxes);
            co_await StopIfGone{self};
            store->mailboxes = rows(MailboxApi::json(answer).value(u"mailboxes"));
        }
    } catch (const AccountError &) {
        // An AccountError already carries a text for the user and passes unchanged; other
        // exceptions are replaced below by one general text.
        qCDebug(lcWindows) << "message window for" << id << "could not start: refused";
        throw;
    } catch (...) {
        qCDebug(lcWindows) << "message window for" << id << "could not start:"
                           << Logging::failureKind(std::current_exception());
        throw AccountError(couldNotOpenText());
    }
    qCDebug(lcWindows) << "message window for" << id << "ready:" << store->mailboxes.size() << "mailboxes";
    store->announce();
    if (id > 0) {
        // An empty body text counts as missing here. The load is started and not awaited, so the
        // window is ready before the body arrives.
        if (std::optional<Record> message = current(*store, id);
            message && message->isTrue(u"has_html") && message->text(u"html").isEmpty()) {
            message->remove(QStringLiteral("html"));
            auto loading = store->loadBody(id);
            Q_UNUSED(loading);
        }
    }
    // The reader showed the message before there was a session to ask with.
    if (std::optional<Record> message = current(*store, id); message && Attachments::mayHaveAttachments(*message)) {
        auto files = Attachments::loadAttachments(store, *message);
        Q_UNUSED(files);
    }
}

QString mainWindowOnlyText()
{
    return QCoreApplication::translate("MessageWindows", "Use the main window for this.");
}

// The cases are tested in order: the open archive, then a live message, then a saved one. Closed
// is returned after the request has come back; an exception from it passes to the caller, and the
// window gets no outcome.
QCoro::Task<Outcome> act(MailStore *store, qint64 id, QString action)
{
    QPointer<MailStore> self(store);
    const std::optional<Record> message = current(*store, id);
    if (!message)
        co_return Outcome{};
    if (LiveFolders::inArchive(*store)) {
        // From the archive the way back to the inbox is the one action offered.
        if (action != u"inbox")
            co_return Outcome{};
        co_await LiveFolders::unarchive(store, id);
        co_await StopIfGone{self};
        co_return Outcome{Outcome::Closed, QCoreApplication::translate("MessageWindows", "Moved to Inbox")};
    }
    if (LiveFolders::isLive(*message)) {
        if (action != u"inbox" && action != u"delete")
            co_return Outcome{};
        co_await LiveFolders::liveMove(store, id, action);
        co_await StopIfGone{self};
        co_return Outcome{Outcome::Closed, action == u"inbox"
                                               ? QCoreApplication::translate("MessageWindows", "Moved to Inbox")
                                               : QCoreApplication::translate("MessageWindows", "Moved to Trash")};
    }
    if (action == u"archive" || action == u"delete") {
        // Sent mail is neither archived nor deleted from here.
        if (message->text(u"folder") == u"sent")
            co_return Outcome{};
        co_await MailboxApi::messageAction(store, id, action);
        co_await StopIfGone{self};
        co_return Outcome{Outcome::Closed, action == u"archive"
                                               ? QCoreApplication::translate("MessageWindows", "Archived")
                                               : QCoreApplication::translate("MessageWindows", "Moved to Trash")};
    }
    // Reached for a saved message with any other action, "inbox" included.
    co_return Outcome{Outcome::MainWindowOnly, mainWindowOnlyText()};
}

} // namespace MessageWindows

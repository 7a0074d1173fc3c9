// The search across all folders of every account: the service pages through
// the providers and hands back an opaque paging state until it is done.
#include "errors.h"
#include "livebrowse.h"
#include "livefolders.h"
#include "mailboxapi.h"
#include "mailstore.h"
#include "neverresume.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSet>

namespace LiveFolders {

namespace {

// Bounds the loop below, so a service that keeps handing back a paging state cannot hold it for
// ever.
constexpr int kMaxSearchRequests = 40;
QString someMissingText()
{
    return QCoreApplication::translate("Search", "Not every result could be loaded. Try again.");
}
QString noneFoundText()
{
    return QCoreApplication::translate("Search", "Could not search your accounts. Try again.");
}
const QString kSearchPath = QStringLiteral("/api/native/search/");

} // namespace

// Asks for the first page by GET with the text in the query, and for later ones by POST with the
// paging state in the body. An answer is merged and announced before the next request goes out, so
// the list grows while the search still runs.
QCoro::Task<void> searchEverywhere(MailStore *store)
{
    QPointer<MailStore> self(store);
    const QString q = store->searchText.trimmed();
    // Checked before the view is touched: " a " trims to one character and leaves everything as it
    // was.
    if (q.size() < 2)
        co_return;
    // Searching again from the results keeps the view the first search left.
    const QString back = inSearchEverywhere(*store) ? store->liveFolder->text(u"back")
            : store->liveFolder                     ? QStringLiteral("All inboxes")
                                                    : store->view;
    // Stands for this search in the store: after a wait, isCurrent compares the store with it to
    // tell whether this search is still the one shown.
    const Record descriptor(QJsonObject{{QStringLiteral("id"), QStringLiteral("__SEARCH__")},
                                        {QStringLiteral("name"), QStringLiteral("All folders")},
                                        {QStringLiteral("all"), true},
                                        {QStringLiteral("query"), q},
                                        {QStringLiteral("back"), back}});
    resetLiveView(*store, QStringLiteral("All folders"), descriptor);
    store->liveLoading = true;
    store->announce();

    // A set, because an account that fails on three pages must count as one failed account.
    QSet<QString> failedAccounts;
    // Empty on the first pass, which selects the GET; afterwards it holds the state from the last
    // answer.
    std::optional<QJsonObject> pages;
    for (int request = 0; request < kMaxSearchRequests; ++request) {
        QJsonObject answer;
        std::optional<QString> failure;
        const QueryItems query{{QStringLiteral("q"), q}};
        std::optional<QJsonObject> body;
        if (pages)
            body = QJsonObject{{QStringLiteral("q"), q}, {QStringLiteral("pages"), *pages}};
        const QUrl url = pages ? store->url(kSearchPath) : store->url(kSearchPath, query);
        // Kept out of the awaited call: GCC 12 frees a conditional temporary there too early.
        const QByteArray method = pages ? QByteArrayLiteral("POST") : QByteArrayLiteral("GET");
        try {
            const HttpAnswer reply =
                co_await store->http->request(method, url, store->headers(), body, Call::SearchAll);
            co_await StopIfGone{self};
            answer = MailboxApi::json(reply);
        } catch (const AccountError &e) {
            failure = e.message();
        } catch (...) {
            failure = std::nullopt;
            // The request may have thrown after the store was destroyed, so its messages are read
            // only while it exists. The wording depends on whether earlier pages already put
            // results on the screen.
            if (self)
                failure = store->liveMessages.isEmpty() ? noneFoundText() : someMissingText();
        }
        // Needed besides the check inside the try, which an exception from the request skips.
        co_await StopIfGone{self};
        // The user went elsewhere: nothing of this search lands.
        if (!isCurrent(*store, descriptor))
            co_return;
        if (failure) {
            // Leaves the loop but not the function: results merged so far stay listed and the
            // loading flag is still cleared below.
            store->liveError = *failure;
            break;
        }
        mergeSearchResults(store->liveMessages, store->liveIdCounter, answer.value(u"results"));
        for (const QJsonObject &error : objectsOf(answer.value(u"errors")))
            failedAccounts.insert(asText(error.value(u"address")));
        // Set anew from the running total after a page, so it stays empty until an account has
        // failed.
        store->liveError = failedAccounts.isEmpty() ? QString() : searchFailureText(int(failedAccounts.size()));
        store->announce();
        pages = nextPages(answer.value(u"next"));
        if (!pages)
            break;
    }
    // Reached after the last page, a failure or the request limit. The early return above leaves
    // the flag alone, since the store then shows something else.
    store->liveLoading = false;
    store->announce();
}

} // namespace LiveFolders

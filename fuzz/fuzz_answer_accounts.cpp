// Sign-in, discovery and mailbox connection answered by the input: the login
// answer (with its content-type test), discovering an address, starting a
// provider's sign-in, connecting an IMAP mailbox and removing one. Whatever
// comes back, a provider's sign-in is only ever a web address, and a failed
// sign-in leaves no session behind.
#include "accountsapi.h"
#include "fuzzstore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzstore::Script script(data, size);
    auto store = fuzzstore::signedInStore();
    auto discover = [&]() -> QCoro::Task<void> {
        const QJsonObject found = co_await MailboxApi::discoverMailbox(store.get(), QStringLiteral("me@example.org"));
        (void)found.value(u"provider").toString();
    };
    fuzzstore::run(discover());
    auto oauth = [&]() -> QCoro::Task<void> {
        const QUrl page = co_await MailboxApi::startOAuth(store.get(), QStringLiteral("google"));
        if (page.scheme() != u"https" && page.scheme() != u"http")
            __builtin_trap();
    };
    fuzzstore::run(oauth());
    ImapForm form{QStringLiteral("me@example.org"), QStringLiteral("me"), QStringLiteral("pw"),
                  QStringLiteral("imap.example.org"), QStringLiteral("993"), QStringLiteral("smtp.example.org"),
                  QStringLiteral("587"), false};
    fuzzstore::run(MailboxApi::addImapMailbox(store.get(), imapRequest(form)));
    fuzzstore::run(MailboxApi::removeMailbox(store.get(), QJsonValue(2)));

    // A device with no session signing in.
    auto fresh = fuzzstore::signedInStore();
    fresh->token.reset();
    fresh->email.clear();
    fresh->drafts.clear();
    fuzzstore::run(fresh->login(QStringLiteral("me@pellmora.test"), QStringLiteral("pw"), fresh->server));
    if (fresh->token && fresh->token->isEmpty())
        __builtin_trap();
    return 0;
}

#include "storecall.h"

#include "mailboxapi.h"
#include "mailstore.h"
#include "neverresume.h"

#include <QPointer>

QCoro::Task<QJsonObject> callService(MailStore *store, QByteArray method, QString path, QueryItems query,
                                     std::optional<QJsonObject> body, Call call)
{
    QPointer<MailStore> self(store);
    const HttpAnswer answer =
        co_await store->http->request(std::move(method), store->url(path, query), store->headers(), std::move(body), call);
    co_await StopIfGone{self};
    // Parsed in a statement of its own: an exception thrown inside a co_return
    // operand destroys the frame's locals twice with this compiler.
    QJsonObject result = MailboxApi::json(answer);
    co_return result;
}

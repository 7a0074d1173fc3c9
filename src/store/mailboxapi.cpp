/*
 * Turns an HTTP answer into its JSON object or throws AccountError, so callers handle unreadable
 * answers and refusals alike.
 */
#include "mailboxapi.h"

#include "errors.h"

#include <QCoreApplication>

namespace MailboxApi {

QJsonObject json(const HttpAnswer &answer)
{
    const auto object = decodeAnswerObject(answer);
    // Tested before the status: even a 200 fails when its body is no JSON object.
    if (!object)
        throw AccountError(QCoreApplication::translate("Errors", "Pellmora could not be reached. Try again."));
    if (answer.status == 200)
        return *object;
    const QJsonValue error = object->value(u"error");
    throw AccountError(error.isString() ? error.toString()
                                        : QCoreApplication::translate("Errors", "Something went wrong. Try again."));
}

} // namespace MailboxApi

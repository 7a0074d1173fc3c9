#pragma once

#include "serviceclient.h"

#include <QJsonObject>

// Calls on the service that most screens share.
namespace MailboxApi {

// The common decode-and-raise rule: an answer that is not a JSON object is
// "could not be reached"; status 200 gives the object; any other status
// raises AccountError with the service's "error" text.
QJsonObject json(const HttpAnswer &answer);

} // namespace MailboxApi

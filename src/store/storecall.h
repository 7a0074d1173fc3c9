#pragma once

#include "calllimits.h"
#include "serviceclient.h"

#include <QJsonObject>

#include <QCoro/QCoroTask>

#include <optional>

class MailStore;

// One request of the store to the service, read by MailboxApi::json: the
// answer's object, or AccountError with the service's text. No answer throws
// TimedOut (past the limit) or NetworkFailure. A store destroyed meanwhile is
// never returned to.
QCoro::Task<QJsonObject> callService(MailStore *store, QByteArray method, QString path, QueryItems query,
                                     std::optional<QJsonObject> body, Call call);

#pragma once

#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class MailStore;
class QObject;

// The one-way channel "pellmora-main" from message windows to the main
// window. It carries "removed" {"id"} and "state" {"id", "is_read",
// "flagged"}, which cross as JSON copies and arrive from the event loop,
// never inside the caller's own announcement; and "drafts" {"email",
// "drafts", "gone", "upload"}, the records a window's save produced,
// delivered at once so the window knows whether the main window holds them
// and wrote them to its cache; the answer's "drafts" are the main window's
// records of them, which the window goes on from.
namespace MainChannel {

inline const QString kName = QStringLiteral("pellmora-main");

// The answer, none when the call was not taken.
using Handler =
        std::function<QCoro::Task<std::optional<QJsonObject>>(const QString &method, const QJsonObject &arguments)>;

// Makes `handler` the channel's one listener for as long as `owner` lives,
// replacing an earlier one.
void listen(QObject *owner, Handler handler);
// Sends a call; false when the method is not one of the two or nobody
// listens. The answer itself is not waited for.
bool call(const QString &method, const QJsonObject &arguments);
// Hands a window's drafts over now; the main window's answer when it took
// them and its cache write succeeded, none otherwise.
QCoro::Task<std::optional<QJsonObject>> deliver(QString method, QJsonObject arguments);
bool hasListener();

} // namespace MainChannel

// Applies the windows' reports to the main window's store: its lists, its
// selection, its drafts and its cache.
void listenToMessageWindows(MailStore *store);

#pragma once

#include "records.h"
#include "windowargs.h"

#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class MailStore;

// A message in a window of its own: what the main window hands over, and the
// window store's side (start, the message it shows, the actions it may take).
// The window's screen is MessageWindowApp.
namespace MessageWindows {

// How long the opening waits for a body another request is still loading.
inline constexpr int kBodyChecks = 40;
inline constexpr int kBodyCheckMs = 100;

// The record as a window gets it: without the transient "translating" and "summarizing".
QJsonObject messageForWindow(const Record &record);
// The window argument's JSON text for the message with that id, its body
// loaded first; none when the store holds no such message.
QCoro::Task<std::optional<QString>> windowArgument(MailStore *store, qint64 id);
// Opens the message in a new window; false when it could not be opened.
QCoro::Task<bool> openInWindow(MailStore *store, qint64 id);
// Makes a window for a start argument on its own store; false when none
// opened. The application layer registers it: windows are widgets.
using WindowMaker = std::function<bool(const QString &argument, std::unique_ptr<MailStore> store)>;
void setWindowMaker(WindowMaker maker);

// A store for a message window beside `main`: the same secure store and
// files, the cache read but never written. None when the secure store
// cannot be shared.
std::unique_ptr<MailStore> windowStore(MailStore &main);

// The first part of a window's start, at once: the argument's message in
// the store and selected, so the window shows it before anything is read.
void showArgument(MailStore *store, const MessageWindowArguments &arguments);
// The rest: session and saved mail, the mailbox list, the body. Throws
// AccountError with the text to show.
QCoro::Task<void> loadWindowStore(MailStore *store, MessageWindowArguments arguments);

// The window's message: the recent (or archive) record, else the live item.
std::optional<Record> current(const MailStore &store, qint64 id);

// What a window action came to.
struct Outcome
{
    enum Kind {
        Nothing,        // not for this message here
        MainWindowOnly, // "Use the main window for this."
        Closed,         // done; the window closes with `notice`
    } kind = Nothing;
    QString notice;
};
// The notice of an action that only the main window does.
QString mainWindowOnlyText();
// Archive, delete or back to the inbox from a window; replies are the
// screen's. Throws AccountError or ReconnectNeeded.
QCoro::Task<Outcome> act(MailStore *store, qint64 id, QString action);

} // namespace MessageWindows

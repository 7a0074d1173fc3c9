#pragma once

#include <QString>

#include <functional>
#include <memory>

class MailStore;
class QWidget;

// The extra-window facility: top-level windows of this process, each running
// the app's entry point with a start argument and a store of its own.
namespace ExtraWindows {

// Creates and shows a window for the argument on `store`; false when the
// argument gives no extra window.
bool create(const QString &argument, std::unique_ptr<MailStore> store);
// Hides a window; it is freed from the event loop afterwards.
void hide(QWidget *window);
// Runs for every window created from now on (the host gives each window its
// platform facilities here). One callback; a later call replaces it.
void onCreated(std::function<void(QWidget *window)> callback);

} // namespace ExtraWindows

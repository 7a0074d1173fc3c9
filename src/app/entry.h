#pragma once

#include <QString>

#include <memory>

class MailStore;
class QWidget;

// The app's entry point for one window, given the window's start argument.
// A message-window argument gives that message's window; anything else (the
// main window's empty argument included) gives the root screen, on `store`
// when one is given. The caller puts the returned content into its window.
QWidget *pellmoraMain(const QString &startArgument, std::unique_ptr<MailStore> store = nullptr,
                      QWidget *parent = nullptr);

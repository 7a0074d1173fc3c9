#pragma once

#include <functional>

class MailStore;
class QWidget;

// Asks before moving a legacy or development device to a separate production
// profile, then switches. A failed switch shows a notice at the bottom of the
// screen's window. `afterwards` runs once the dialog is done (and any switch
// has ended) while `screen` still exists.
void confirmSwitchToProduction(QWidget *screen, MailStore *store, std::function<void()> afterwards = {});

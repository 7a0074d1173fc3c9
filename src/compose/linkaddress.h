#pragma once

#include <QString>

#include <optional>

// The address a link may point to: a web address (http or https, with a
// host) or a mail address (mailto); nothing for anything else. The link
// dialog, a paste and a draft's import all ask it.
std::optional<QString> linkAddress(const QString &typed);

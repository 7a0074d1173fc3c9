#include "entry.h"

#include "appearance.h"
#include "mailstore.h"
#include "keychainvault.h"
#include "messagewindowapp.h"
#include "rootscreen.h"
#include "windowargs.h"

#include <QLocale>

QWidget *pellmoraMain(const QString &startArgument, std::unique_ptr<MailStore> store, QWidget *parent)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Read the system's brightness before the first theme replaces the platform palette.
    Appearance::instance();
    if (auto arguments = messageWindowArguments(startArgument)) {
        if (!store)
            store = std::make_unique<MailStore>(std::make_unique<KeychainVault>());
        // Only the main window writes saved mail.
        store->cacheEnabled = false;
        return new MessageWindowApp(std::move(*arguments), std::move(store), nullptr, parent);
    }
    return new RootScreen(std::move(store), nullptr, parent);
}

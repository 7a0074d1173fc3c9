/*
 * Builds a window's top widget from its start argument: a page with the message's subject when the
 * argument parses as message window arguments, otherwise the full root screen. The locale and the
 * appearance are set up before either is made. Only the root screen takes over the store; on the
 * other path it is destroyed on return.
 */
#include "entry.h"

#include "appearance.h"
#include "mailstore.h"
#include "plaintext.h"
#include "rootscreen.h"
#include "theme.h"
#include "windowargs.h"

#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace {

// Stands in for the message window until it exists: the message's subject.
QWidget *messageWindowPlaceholder(const MessageWindowArguments &arguments, QWidget *parent)
{
    pellmoraTheme(Appearance::instance()->isDark());
    auto *content = new QWidget(parent);
    content->setObjectName(QStringLiteral("messageWindow"));
    const QString subject = arguments.message.value(u"subject").toString();
    // An empty subject falls back to the application name here, while the label stays empty.
    content->setWindowTitle(subject.isEmpty() ? QStringLiteral("Pellmora") : subject);
    auto *layout = new QVBoxLayout(content);
    auto *label = plainLabel(subject, content);
    label->setObjectName(QStringLiteral("messageSubject"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return content;
}

} // namespace

QWidget *pellmoraMain(const QString &startArgument, std::unique_ptr<MailStore> store, QWidget *parent)
{
    // Code that uses a default QLocale afterwards formats in US English, whatever the system's
    // setting.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Read the system's brightness before the first theme replaces the platform palette.
    Appearance::instance();
    if (const auto arguments = messageWindowArguments(startArgument))
        return messageWindowPlaceholder(*arguments, parent);
    return new RootScreen(std::move(store), nullptr, parent);
}

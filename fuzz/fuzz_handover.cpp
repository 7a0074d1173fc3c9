// The hand-over message a later start sends the running copy over its local
// socket: the input bytes are the message. Only a JSON array of texts is
// taken; each argument that is a mailto: link yields at most its address,
// without a line break or anything after a "?".
#include "hostshell.h"
#include "singleinstance.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: Qt tears down badly after libFuzzer's exit.
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray message(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QStringList> arguments = SingleInstance::handOverArguments(message);
    if (!arguments)
        return 0;
    for (const QString &argument : *arguments) {
        const std::optional<QString> address = HostShell::mailtoAddress(argument);
        if (!address)
            continue;
        if (address->isEmpty() || address->size() > 4096 || address->contains(u'\n') || address->contains(u'\r'))
            __builtin_trap();
    }
    return 0;
}

// Stored draft HTML read back into the compose body: the input bytes are the
// HTML (UTF-8). Reading must end, never fail, and the body's own HTML must
// read back to itself.
#include "composebody.h"

#include <QGuiApplication>
#include <QTextDocument>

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
    const QString html = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QTextDocument document;
    const bool used = importDraftHtml(document, html, QStringLiteral("plain"));
    if (!used && document.toPlainText() != QStringLiteral("plain"))
        __builtin_trap();
    const QString exported = htmlBody(document);
    (void)plainBody(document);
    if (exported.isEmpty())
        return 0;
    QTextDocument again;
    if (!importDraftHtml(again, exported, QString()) || htmlBody(again) != exported)
        __builtin_trap();
    return 0;
}

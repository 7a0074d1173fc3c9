// HTML pasted into the compose body: the input bytes are the clipboard's HTML
// (UTF-8). The paste keeps only what a body can carry, so the body's HTML is
// made of its own few elements, every link in it is one the link dialog
// would take, and it reads back to itself; copying it out again works too.
#include "composebody.h"
#include "composeeditor.h"
#include "composetoolbar.h"
#include "linkaddress.h"

#include <QApplication>
#include <QMimeData>
#include <QTextCursor>

#include <cstddef>
#include <cstdint>

namespace {

class Editor : public ComposeEditor
{
public:
    using ComposeEditor::createMimeDataFromSelection;
    using ComposeEditor::insertFromMimeData;
};

bool ownElement(QStringView tag)
{
    static const QStringView allowed[] = {u"p", u"strong", u"em", u"u", u"s", u"a", u"ol", u"ul", u"li", u"br"};
    for (QStringView name : allowed)
        if (tag == name)
            return true;
    return false;
}

// Every element of the body's HTML is one of its own; every link is one the
// link dialog takes as it stands.
void checkElements(const QString &html)
{
    for (qsizetype at = html.indexOf(u'<'); at >= 0; at = html.indexOf(u'<', at + 1)) {
        qsizetype end = at + 1;
        if (end < html.size() && html[end] == u'/')
            ++end;
        const qsizetype nameStart = end;
        while (end < html.size() && html[end].isLetter())
            ++end;
        if (!ownElement(QStringView(html).sliced(nameStart, end - nameStart)))
            __builtin_trap();
        if (QStringView(html).sliced(at).startsWith(u"<a href=\"")) {
            const qsizetype quote = html.indexOf(u'"', at + 9);
            if (quote < 0)
                __builtin_trap();
            QString href = html.mid(at + 9, quote - at - 9);
            href.replace(QStringLiteral("&quot;"), QStringLiteral("\""))
                .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
                .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            if (!linkAddress(href))
                __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: Qt tears down badly after libFuzzer's exit.
    new QApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Editor *editor = new Editor;
    editor->clear();
    editor->insertPlainText(QStringLiteral("Before "));
    QMimeData pasted;
    pasted.setHtml(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
    pasted.setText(QStringLiteral("fallback"));
    editor->insertFromMimeData(&pasted);

    const QString html = htmlBody(*editor->document());
    checkElements(html);
    if (!html.isEmpty()) {
        QTextDocument again;
        if (!importDraftHtml(again, html, QString()) || htmlBody(again) != html)
            __builtin_trap();
    }
    editor->selectAll();
    std::unique_ptr<QMimeData> copied(editor->createMimeDataFromSelection());
    if (copied->text() != editor->textCursor().selection().toPlainText())
        __builtin_trap();
    return 0;
}

// Free text of address fields and headers: the input bytes are the text
// (UTF-8, invalid sequences replaced). The scanner must find what the
// pattern it stands for finds; short texts are checked against it.
#include "addresses.h"

#include <QRegularExpression>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<ParsedAddress> found = parseContacts(text);
    for (const ParsedAddress &parsed : found) {
        if (!parsed.address.contains(u'@') || parsed.address != parsed.address.toLower())
            __builtin_trap();
        if (parsed.name != parsed.name.trimmed())
            __builtin_trap();
    }
    (void)isRobotAddress(text);
    (void)currentEntry(text);
    if (text.size() <= 256) {
        static const QRegularExpression pattern(QStringLiteral(
                "(?:\"?([^\"<>,;]*?)\"?\\s*)?<?([A-Za-z0-9._%+'-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,})>?"));
        QList<ParsedAddress> expected;
        for (auto it = pattern.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            expected.append({m.captured(2).toLower(), m.captured(1).trimmed()});
        }
        // The pattern's \s is ASCII white space; the scanner also takes
        // Unicode spaces, so compare only texts without other spaces.
        bool asciiSpaces = true;
        for (const QChar c : text)
            if (c.isSpace() && c.unicode() > 0x7f)
                asciiSpaces = false;
        if (asciiSpaces && expected != found)
            __builtin_trap();
    }
    return 0;
}

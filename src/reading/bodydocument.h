#pragma once

#include <QString>
#include <QStringView>

// The fixed HTML document a message body is shown in, and plain text turned
// into HTML for it. No widget or web engine here.

// The whole document for `content`; `dark` only for plain text on the dark theme.
QString emailDocument(QStringView content, bool dark);

struct DocumentLook
{
    bool dark = false;          // the dark page
    bool darkHtml = false;      // mail shown dark: its quotes and links need lighter colours
    bool remoteContent = true;  // the policy lets pictures, styles, fonts and media come from the network
    bool placeholders = false;  // held-back pictures need their box style
};

// As above; the default look gives the same document as emailDocument(content, false).
QString emailDocument(QStringView content, const DocumentLook &look);

// A plain body as HTML: escaped, web addresses made links, line breaks kept.
QString plainToHtml(QStringView text);

namespace bodydoc {

// "&", "<", ">" and the double quote as entities.
QString escape(QStringView text);

// The web address starting at `from` or later: "http://" or "https://"
// followed by at least one character that is not white space, "<", ">", a
// quote, an apostrophe or a square bracket. Case-sensitive. Returns the start
// and sets `length`, or -1 when there is none. Linear over the rest of the text.
qsizetype findUrl(QStringView text, qsizetype from, qsizetype *length);

} // namespace bodydoc

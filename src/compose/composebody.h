#pragma once

#include <QString>
#include <QTextDocumentFragment>

#include <optional>

class QTextDocument;
struct SignatureEdit;

// The compose body as a QTextDocument, the editor's model.
//
// How the editor's list of text insertions with attributes maps onto it:
// - a paragraph is a QTextBlock; the line feed that ends an insertion is the
//   block boundary, and a soft line break inside a block is U+2028;
// - the inline attributes bold, italic, underline, strike and link belong to
//   the QTextCharFormat of a fragment (a run of characters with one format):
//   font weight of at least DemiBold, fontItalic, fontUnderline,
//   fontStrikeOut, and anchorHref with isAnchor;
// - the block attribute "list" (ordered or bullet) is membership of the
//   block in a QTextList, ordered when its QTextListFormat style is a
//   numbering style (decimal, alpha, roman), a bullet list otherwise.
// Nothing else (sizes, colours, fonts a paste brought in) is an attribute:
// it neither makes the body "formatted" nor appears in its HTML.

// True when some fragment or block carries one of the attributes above.
bool hasFormatting(const QTextDocument &document);

// Empty when the document carries no attribute; otherwise the whole document
// as HTML made of p, strong, em, u, s, a (target "_blank"), ol, ul and li,
// every text escaped.
QString htmlBody(const QTextDocument &document);

// The plain text with trailing white space removed.
QString plainBody(const QTextDocument &document);

// plainBody(document).size(), found from the end of the document without
// making its text: bodies of different lengths differ, whatever else they hold.
qsizetype plainBodyLength(const QTextDocument &document);

// Fills the document from a stored draft HTML through Qt's HTML reader; when
// the HTML cannot be read (see readBodyHtml, or it yields no text while the
// plain body has some), the document holds the plain body unformatted.
// True when the HTML was used.
bool importDraftHtml(QTextDocument &document, const QString &html, const QString &plainFallback);

// Qt's reading of body HTML (a draft's, or a paste's), with images dropped
// and no file ever read for a resource it names. Nothing when the HTML is
// longer than kMaxDraftHtml or nests deeper than kMaxDraftNesting.
std::optional<QTextDocumentFragment> readBodyHtml(const QString &html);

// The document holds exactly this text, unformatted.
void setPlainBody(QTextDocument &document, const QString &text);

// Applies a signature exchange found on the plain text; the inserted block
// is unformatted.
void applySignatureEdit(QTextDocument &document, const SignatureEdit &edit);

// Bounds on draft HTML that is read: its length, and how deeply its elements
// nest (Qt's reader takes time quadratic in the depth).
inline constexpr qsizetype kMaxDraftHtml = 512 * 1024;
inline constexpr int kMaxDraftNesting = 256;

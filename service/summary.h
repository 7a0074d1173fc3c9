#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Extractive summaries: sentences chosen from the message itself, in its order and
// its language; nothing is written that the message does not say.
namespace summary {

// Text looked at per message; the rest of a very long body is left out.
inline constexpr qsizetype kTextChars = 200000;

// Sentences of a plain-text mail body, without quoted replies and the signature,
// white space collapsed. One linear scan.
QStringList sentences(QStringView body);

// Up to five of the sentences that carry the message's most frequent words, as
// lines starting with "• "; empty when the text has no sentence at all.
QString summarize(QStringView body);

// ISO 639-3 code of the language the text is most likely written in ("eng", "spa",
// "rus"…), or empty when it cannot tell.
QString detectLanguage(QStringView text);

// The plain text of an HTML body: tags and the content of style and script left
// out, a few entities decoded. Linear; for mail that has only HTML.
QString textOfHtml(QStringView html);
// Decodes &amp; &lt; &gt; &quot; &apos; &nbsp; and numeric references; others stay.
QString decodeEntities(QStringView text);

} // namespace summary

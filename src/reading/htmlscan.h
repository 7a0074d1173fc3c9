#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <utility>

// A forward-only reader of mail HTML, one token at a time, each character
// looked at a bounded number of times. It splits the text the way the web
// engine's parser does where that decides what a tag is (comments, the raw
// text of style, script, title and the like, quoted attribute values), and
// leaves the rest (tree building, error recovery) to the engine.
namespace html {

struct Attribute
{
    QStringView name;  // as written
    QStringView value; // raw, entities not decoded; empty without "="
    qsizetype begin = 0; // the whole attribute in the source
    qsizetype end = 0;
};

struct Token
{
    enum Kind { Text, StartTag, EndTag, Comment, RawText, End };
    Kind kind = End;
    qsizetype begin = 0; // the token in the source
    qsizetype end = 0;
    QStringView name;    // tags: as written
    bool selfClosing = false;
    QVarLengthArray<Attribute, 8> attributes; // start tags; a repeated name keeps its first

    bool is(QStringView tag) const { return name.compare(tag, Qt::CaseInsensitive) == 0; }
    // The first attribute of that name, or null.
    const Attribute *attribute(QStringView attributeName) const;
};

class Scanner
{
public:
    // Without `rawText`, the content of style, script and the like is read
    // as markup too: for text the engine might read either way.
    explicit Scanner(QStringView source, bool rawText = true)
        : m_text(source)
        , m_rawTextElements(rawText)
    {
    }
    // The next token; End at the end of the text. After a start tag of a
    // raw-text element, the next token is its content (RawText, maybe empty).
    Token next();
    // Inside svg or math, where style and script hold markup.
    bool inForeignContent() const { return m_foreign > 0; }

private:
    Token tag(qsizetype at, bool end);
    Token rawText();
    void follow(const Token &token);

    QStringView m_text;
    qsizetype m_pos = 0;
    QString m_rawEnd; // the element whose raw text comes next
    int m_foreign = 0;
    bool m_rawTextElements;
};

// Character references decoded: numeric ones and the named ones mail uses
// for markup and addresses; any other stays as written.
QString decodeEntities(QStringView text);

// An attribute value as a URL parser sees it: entities decoded, tabs and
// line breaks removed, surrounding spaces and controls trimmed.
QString urlValue(QStringView raw);

// The declarations of a style attribute as (property, value), at most 256;
// ";" inside strings and brackets does not split.
QList<std::pair<QStringView, QStringView>> styleDeclarations(QStringView style);

// Whether a URL text (as urlValue gives it) names a place on the network.
bool isRemoteAddress(QStringView url);

} // namespace html

/*
 * Works on mail text in memory to produce a short summary and a language code, and to turn HTML
 * into plain text. sentences() drops quoted lines and cuts the body into sentences; summarize()
 * weighs them by how often their words recur and puts the best back in message order. It first
 * calls detectLanguage(), which looks at the script and then at stopwords, because the language
 * decides which words are left out of the scores. textOfHtml() writes blank lines where blocks
 * begin or end, which sentences() reads as paragraph breaks. The one shared piece of state is the
 * stopword index, built on first use.
 */
#include "summary.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace summary {

namespace {

// These limits decide only which sentences may be chosen; those outside them still add to the word
// frequencies in summarize().
constexpr int kMinWords = 4;
constexpr int kMaxWords = 80;
constexpr qsizetype kMaxSentenceChars = 500;
constexpr qsizetype kDetectChars = 20000;

// Counts as an end only before white space or at the end of the paragraph, so "v1.2 is out. Try
// it" splits once, after "out.". The wide marks below end a sentence whatever follows, since no
// space is usual after them.
bool isTerminator(QChar c)
{
    return c == u'.' || c == u'!' || c == u'?' || c == u'…';
}

bool isWideTerminator(QChar c)
{
    return c == u'。' || c == u'！' || c == u'？';
}

// Han, kana and Hangul are written without spaces: each character counts as a word.
bool isWideLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x3040 && u <= 0x30FF) || (u >= 0x3400 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7AF);
}

void splitParagraph(QStringView paragraph, QStringList &out)
{
    qsizetype start = 0;
    // Each piece starts where the last one ended, so the mark stays with its sentence and the
    // space after it is removed by simplified(). Empty pieces are dropped.
    auto take = [&](qsizetype end) {
        const QString sentence = paragraph.mid(start, end - start).toString().simplified();
        if (!sentence.isEmpty())
            out.append(sentence);
        start = end;
    };
    for (qsizetype i = 0; i < paragraph.size(); ++i) {
        const QChar c = paragraph[i];
        if (isWideTerminator(c))
            take(i + 1);
        else if (isTerminator(c) && (i + 1 == paragraph.size() || paragraph[i + 1].isSpace()))
            take(i + 1);
    }
    // Text after the last mark, or a paragraph without one, still becomes a sentence.
    take(paragraph.size());
}

// Lower-cases so that words match the stopword index and each other. Other characters only
// separate: "Hola日本 v2" gives "hola", "日", "本", "v2".
QStringList words(QStringView sentence)
{
    QStringList list;
    QString word;
    for (const QChar c : sentence) {
        if (isWideLetter(c)) {
            // A wide letter ends the word before it; std::exchange hands that word over and leaves
            // the buffer empty for the next.
            if (!word.isEmpty())
                list.append(std::exchange(word, {}));
            list.append(QString(c));
        } else if (c.isLetterOrNumber()) {
            word.append(c.toLower());
        } else if (!word.isEmpty()) {
            list.append(std::exchange(word, {}));
        }
    }
    if (!word.isEmpty())
        list.append(word);
    return list;
}

struct Stopwords
{
    const char *code;
    const char16_t *words; // space-separated
};

// Short, frequent words that tell the languages apart; also left out of summary scores.
const Stopwords kStopwords[] = {
    {"eng", u"the and of to is that with for this you are have will be not your it we was on from at"
            " our they would there their what which been has"},
    {"spa", u"el la los las que y de en por para con una es del se no su al lo como pero está muy"
            " gracias hola sus este esta"},
    {"cat", u"el la els les que i de en per amb una és del es no al als com però són molt aquest"
            " aquesta amb gràcies"},
    {"fra", u"le la les des et est que un une du pour dans pas sur avec vous nous ce il je au"
            " merci sont cette"},
    {"por", u"o a os as que e de em um uma para com não do da dos das é no na mas você obrigado"
            " muito são"},
    {"ita", u"il lo la gli le che e di un una per con non del della è sono nel ma anche grazie"},
    {"deu", u"der die das und ist nicht ein eine zu mit den dem sich auf für ich wir sie von auch"
            " danke wird"},
    {"nld", u"de het een en van ik je niet dat is op te zijn met voor wij maar ook bedankt"},
};

// Maps a word to the codes of the lists that hold it, so one lookup can vote for several
// languages: "de" gives spa, cat, por and nld. The static is initialized once, on the first call.
const QHash<QString, QList<const char *>> &stopwordIndex()
{
    static const QHash<QString, QList<const char *>> index = [] {
        QHash<QString, QList<const char *>> built;
        for (const Stopwords &list : kStopwords) {
            const QString all = QString::fromUtf16(list.words);
            for (const QString &word : all.split(u' ', Qt::SkipEmptyParts)) {
                QList<const char *> &codes = built[word];
                // Compares pointers, which is enough here: within one list the pointer is the
                // same, so a word repeated in a list is still worth one vote.
                if (!codes.contains(list.code))
                    codes.append(list.code);
            }
        }
        return built;
    }();
    return index;
}

// Settles the language by counting characters per script. Empty means Latin letters are at least
// as many as the others together, and detectLanguage() must go on to stopwords.
QString detectScript(QStringView text)
{
    int latin = 0, cyrillic = 0, ukrainian = 0, arabic = 0, persian = 0, urdu = 0, hebrew = 0, greek = 0;
    int han = 0, kana = 0, hangul = 0, devanagari = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= 0xC0 && u <= 0x24F))
            ++latin;
        else if (u >= 0x400 && u <= 0x4FF) {
            ++cyrillic;
            // These letters are counted in cyrillic as well, so they don't change which script
            // wins; a single one later turns "rus" into "ukr". The Persian and Urdu counts work
            // the same way within Arabic.
            ukrainian += (u == 0x456 || u == 0x457 || u == 0x454 || u == 0x491) ? 1 : 0;
        } else if (u >= 0x600 && u <= 0x6FF) {
            ++arabic;
            persian += (u == 0x67E || u == 0x686 || u == 0x698 || u == 0x6AF || u == 0x6CC) ? 1 : 0;
            urdu += (u == 0x6D2 || u == 0x679 || u == 0x688 || u == 0x691 || u == 0x6BA) ? 1 : 0;
        } else if (u >= 0x590 && u <= 0x5FF)
            ++hebrew;
        else if (u >= 0x370 && u <= 0x3FF)
            ++greek;
        else if (u >= 0x3040 && u <= 0x30FF)
            ++kana;
        else if (u >= 0x3400 && u <= 0x9FFF)
            ++han;
        else if (u >= 0xAC00 && u <= 0xD7AF)
            ++hangul;
        else if (u >= 0x900 && u <= 0x97F)
            ++devanagari;
    }
    const int other = cyrillic + arabic + hebrew + greek + han + kana + hangul + devanagari;
    if (other <= latin)
        return {};
    // Han and kana are added up because Japanese mixes them; any kana then means "jpn", none means
    // "zho". As other is above zero here, top is too, so a script that never occurred cannot match
    // below.
    const int top = std::max({cyrillic, arabic, hebrew, greek, han + kana, hangul, devanagari});
    if (top == han + kana)
        return kana > 0 ? u"jpn"_s : u"zho"_s;
    if (top == hangul)
        return u"kor"_s;
    if (top == cyrillic)
        return ukrainian > 0 ? u"ukr"_s : u"rus"_s;
    // Urdu is tested first: a text with letters from both groups is taken as Urdu.
    if (top == arabic)
        return urdu > 0 ? u"urd"_s : persian > 0 ? u"fas"_s : u"ara"_s;
    if (top == hebrew)
        return u"heb"_s;
    if (top == greek)
        return u"ell"_s;
    return u"hin"_s;
}

} // namespace

// Lines gather in paragraph, joined by one space, so a sentence wrapped over several lines is
// whole again before it is split. A blank line, a list item or a quoted line closes the paragraph.
QStringList sentences(QStringView body)
{
    body = body.left(kTextChars);
    QStringList out;
    QString paragraph;
    auto flush = [&]() {
        if (!paragraph.isEmpty())
            splitParagraph(paragraph, out);
        paragraph.clear();
    };
    qsizetype start = 0;
    // With <= the last line is read even without a newline; end then equals the size and start
    // moves past it, which ends the loop.
    while (start <= body.size()) {
        qsizetype end = body.indexOf(u'\n', start);
        if (end < 0)
            end = body.size();
        const QStringView line = body.mid(start, end - start);
        const QStringView trimmed = line.trimmed();
        // Moved on before the checks below, so that continue cannot read the same line again.
        start = end + 1;
        // The signature and a forwarded or quoted original are not this message's words.
        if (line == u"-- " || line == u"--" || line == u"-- \r" || trimmed.startsWith(u"-----Original"))
            break;
        // Flushing here keeps the words before and after a quote from running together into one
        // sentence.
        if (trimmed.startsWith(u'>') || trimmed.endsWith(u"wrote:")) {
            flush();
            continue;
        }
        // A list item closes what came before and is then added as the start of a new paragraph,
        // so items without a full stop stay separate while their wrapped lines still join them.
        if (trimmed.isEmpty() || trimmed.startsWith(u"- ") || trimmed.startsWith(u"* ")
            || trimmed.startsWith(u"• "))
            flush();
        if (!trimmed.isEmpty()) {
            if (!paragraph.isEmpty())
                paragraph.append(u' ');
            paragraph.append(trimmed);
        }
    }
    flush();
    return out;
}

QString summarize(QStringView body)
{
    const QStringList all = sentences(body);
    if (all.isEmpty())
        return {};
    const QString language = detectLanguage(body);
    QSet<QString> stop;
    // With no language known, the words of all lists are left out. With a language that has no
    // list, such as "rus", nothing is, and only the length rule below filters.
    for (auto it = stopwordIndex().cbegin(); it != stopwordIndex().cend(); ++it) {
        for (const char *code : it.value()) {
            if (language.isEmpty() || language == QLatin1StringView(code))
                stop.insert(it.key());
        }
    }

    QList<QStringList> content(all.size());
    QHash<QString, int> frequency;
    for (qsizetype i = 0; i < all.size(); ++i) {
        for (const QString &word : words(all[i])) {
            // Wide letters are exempt from the length rule because each is a whole word of one
            // character. words() gives no empty strings, so front() is valid.
            if (stop.contains(word) || (word.size() < 3 && !isWideLetter(word.front())))
                continue;
            content[i].append(word);
            ++frequency[word];
        }
    }
    struct Candidate
    {
        qsizetype index;
        double score;
    };
    QList<Candidate> candidates;
    for (qsizetype i = 0; i < all.size(); ++i) {
        // Counts stopwords too, unlike content[i], so the limits apply to the sentence as written.
        const qsizetype count = words(all[i]).size();
        if (count < kMinWords || count > kMaxWords || all[i].size() > kMaxSentenceChars || content[i].isEmpty())
            continue;
        QSet<QString> seen;
        double score = 0;
        // Adds the frequency of each distinct word, then divides by the root of the word count so
        // that length alone does not win. Repeats raise the divisor but not the sum: "meeting
        // friday meeting" with frequencies 3 and 2 scores 5 / √3 ≈ 2.89, or 3.46 with the bonus
        // below.
        for (const QString &word : std::as_const(content[i])) {
            if (!seen.contains(word)) {
                seen.insert(word);
                score += frequency.value(word);
            }
        }
        score /= std::sqrt(double(content[i].size()));
        // Counts candidates, not sentences, so a greeting too short to qualify does not use up the
        // bonus.
        if (candidates.size() < 2)
            score *= 1.2; // mail tends to say what matters first
        candidates.append({i, score});
    }
    QList<qsizetype> chosen;
    // When no sentence fits the limits, the first three stand in, so a message of short lines
    // still gets a summary.
    if (candidates.isEmpty()) {
        for (qsizetype i = 0; i < all.size() && i < 3; ++i)
            chosen.append(i);
    } else {
        // One in six, but three to five: 12 candidates give 3, 24 give 4, 30 or more give 5.
        const qsizetype keep = std::clamp<qsizetype>(candidates.size() / 6, 3, 5);
        // Stable, so of equal scores the earlier sentence wins; the indexes are sorted afterwards
        // to restore message order.
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const Candidate &a, const Candidate &b) { return a.score > b.score; });
        for (qsizetype i = 0; i < candidates.size() && i < keep; ++i)
            chosen.append(candidates[i].index);
        std::sort(chosen.begin(), chosen.end());
    }
    QStringList lines;
    for (const qsizetype i : std::as_const(chosen))
        lines.append(u"• "_s + all[i]);
    return lines.join(u'\n');
}

QString detectLanguage(QStringView text)
{
    text = text.left(kDetectChars);
    if (const QString script = detectScript(text); !script.isEmpty())
        return script;
    QHash<QString, int> votes;
    for (const QString &word : words(text)) {
        const auto it = stopwordIndex().constFind(word);
        if (it == stopwordIndex().cend())
            continue;
        for (const char *code : it.value())
            ++votes[QString::fromLatin1(code)];
    }
    QString best;
    int bestVotes = 0;
    for (const Stopwords &list : kStopwords) { // table order breaks ties
        const int v = votes.value(QString::fromLatin1(list.code));
        if (v > bestVotes) {
            best = QString::fromLatin1(list.code);
            bestVotes = v;
        }
    }
    // One vote is too weak a sign. "de la" gives spa and cat two each, and spa wins by coming
    // first in the table.
    return bestVotes >= 2 ? best : QString();
}

// Decodes in a single pass and never rereads its own output: "&amp;lt;" becomes "&lt;", not "<".
QString decodeEntities(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'&') {
            out.append(text[i]);
            continue;
        }
        // Only a short window: a run of "&" without ";" must not be scanned again and again.
        const qsizetype semicolon = text.mid(i, 12).indexOf(u';');
        // The position found is relative to the window, so i is added to get one in the text.
        const qsizetype end = semicolon < 0 ? -1 : i + semicolon;
        if (end < 0) {
            out.append(text[i]);
            continue;
        }
        const QStringView name = text.mid(i + 1, end - i - 1);
        char32_t code = 0;
        if (name == u"amp")
            code = u'&';
        else if (name == u"lt")
            code = u'<';
        else if (name == u"gt")
            code = u'>';
        else if (name == u"quot")
            code = u'"';
        else if (name == u"apos")
            code = u'\'';
        else if (name == u"nbsp")
            code = 0xA0;
        else if (name.startsWith(u'#')) {
            bool ok = false;
            const uint value = name.startsWith(u"#x") || name.startsWith(u"#X") ? name.mid(2).toUInt(&ok, 16)
                                                                                 : name.mid(1).toUInt(&ok, 10);
            // Zero stands for "not an entity": "&#0;", a number out of range or an unknown name
            // keeps its "&", and the rest follows as ordinary text.
            code = ok && value > 0 && value <= 0x10FFFF ? char32_t(value) : 0;
        }
        if (code == 0) {
            out.append(text[i]);
            continue;
        }
        out.append(QString::fromUcs4(&code, 1));
        i = end;
    }
    return out;
}

QString textOfHtml(QStringView html)
{
    QString out;
    out.reserve(qMin<qsizetype>(html.size(), kTextChars));
    qsizetype i = 0;
    // Checked between pieces of text, so one long piece may take the result past the limit.
    while (i < html.size() && out.size() < kTextChars) {
        const qsizetype open = html.indexOf(u'<', i);
        const qsizetype textEnd = open < 0 ? html.size() : open;
        out += decodeEntities(html.mid(i, textEnd - i));
        if (open < 0)
            break;
        const qsizetype close = html.indexOf(u'>', open);
        if (close < 0)
            break;
        const QStringView tag = html.mid(open + 1, close - open - 1);
        i = close + 1;
        // The name must end where the tag's name ends: "p" matches "P class=x" but not "pre".
        auto named = [&](QStringView name) {
            return tag.startsWith(name, Qt::CaseInsensitive)
                   && (tag.size() == name.size() || !tag[name.size()].isLetterOrNumber());
        };
        // Jumps to the closing tag, so a "<" inside a script is not taken for a tag. The closing
        // tag itself is read by the next round and dropped like others.
        if (named(u"style") || named(u"script")) {
            const QString closing = named(u"style") ? u"</style"_s : u"</script"_s;
            const qsizetype skip = html.indexOf(closing, i, Qt::CaseInsensitive);
            if (skip < 0)
                break;
            i = skip;
        } else if (named(u"br") || named(u"p") || named(u"/p") || named(u"div") || named(u"/div") || named(u"li")
                   || named(u"tr") || named(u"h1") || named(u"h2") || named(u"h3") || named(u"/h1")
                   || named(u"/h2") || named(u"/h3")) {
            // Two newlines, because sentences() joins lines parted by only one. Inline tags add
            // nothing, so a word partly in bold stays whole.
            out += u"\n\n"_s;
        }
    }
    return out;
}

} // namespace summary

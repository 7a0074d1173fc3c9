#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <algorithm>

namespace {

bool g_pseudo = false;

class PseudoTranslator : public QTranslator
{
public:
    using QTranslator::QTranslator;
    QString translate(const char *context, const char *sourceText, const char *disambiguation, int n) const override
    {
        Q_UNUSED(context)
        Q_UNUSED(disambiguation)
        Q_UNUSED(n)
        return sourceText ? Translations::pseudo(QString::fromUtf8(sourceText)) : QString();
    }
    bool isEmpty() const override { return false; }
};

QChar accented(QChar c)
{
    static const QStringView plain = u"aeiouycnAEIOUYCN";
    static const QStringView marked = u"äéîöüýçñÄÉÎÖÜÝÇÑ";
    const qsizetype at = plain.indexOf(c);
    return at < 0 ? c : marked[at];
}

// Length of a placeholder at `at` ("%1", "%12", "%n", "%L1", "%Ln"), else 0.
qsizetype placeholder(QStringView s, qsizetype at)
{
    qsizetype i = at + 1;
    if (i < s.size() && s[i] == u'L')
        ++i;
    if (i < s.size() && s[i] == u'n')
        return i + 1 - at;
    const qsizetype digits = i;
    while (i < s.size() && i - digits < 2 && s[i].isDigit())
        ++i;
    return i > digits ? i - at : 0;
}

// Length of a markup tag or an entity at `at`, else 0; bounded so a stray
// '<' costs no scan of the whole text.
qsizetype markup(QStringView s, qsizetype at)
{
    const QChar close = s[at] == u'<' ? u'>' : u';';
    if (at + 1 >= s.size())
        return 0;
    const QChar first = s[at + 1];
    if (!(first.isLetter() || (close == u'>' && (first == u'/' || first == u'!')) || (close == u';' && first == u'#')))
        return 0;
    for (qsizetype i = at + 2; i < s.size() && i < at + 200; ++i) {
        if (s[i] == close)
            return i + 1 - at;
        if (close == u';' && !s[i].isLetterOrNumber())
            return 0;
    }
    return 0;
}

void install(QTranslator *translator)
{
    translator->setParent(QCoreApplication::instance());
    QCoreApplication::installTranslator(translator);
}

void loadInto(const QLocale &locale, const QString &name, const QString &directory)
{
    auto *translator = new QTranslator;
    if (translator->load(locale, name, QStringLiteral("_"), directory))
        install(translator);
    else
        delete translator;
}

void installTranslators()
{
    const QByteArray pseudoAsked = qgetenv(Translations::kPseudoVariable);
    if (!pseudoAsked.isEmpty() && pseudoAsked != "0") {
        g_pseudo = true;
        install(new PseudoTranslator);
        return;
    }
    // The source texts are English; the English file holds only their plural
    // forms, and is searched last (translators installed later come first).
    // The desktop's languages are tried in its order of preference.
    loadInto(QLocale(QLocale::English), QStringLiteral("pellmora"), QStringLiteral(":/i18n"));
    const QLocale system = QLocale::system();
    loadInto(system, QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    loadInto(system, QStringLiteral("pellmora"), QStringLiteral(":/i18n"));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installTranslators)

namespace Translations {

QString pseudo(QStringView source)
{
    if (source.isEmpty())
        return QString();
    QString out;
    out.reserve(source.size() * 3 / 2 + 4);
    out += kPseudoOpen;
    for (qsizetype i = 0; i < source.size();) {
        const QChar c = source[i];
        qsizetype kept = 0;
        if (c == u'%')
            kept = placeholder(source, i);
        else if (c == u'<')
            kept = markup(source, i);
        else if (c == u'&')
            kept = i + 1 < source.size() && (source[i + 1] == u'&' || source[i + 1].isLetterOrNumber()) ? 2 : 0;
        if (c == u'&' && kept == 2 && source[i + 1] != u'&' && markup(source, i) > 0)
            kept = markup(source, i);
        if (kept > 0) {
            out += source.sliced(i, kept);
            i += kept;
            continue;
        }
        out += accented(c);
        ++i;
    }
    // The markers count towards the 40 %; a short word still gets one mark.
    // Long padding comes in words, as a longer language's text would: one
    // long run could not wrap and would make a wrapped label wider than any
    // translation does.
    const qsizetype padding = std::max<qsizetype>(1, (source.size() * 2 + 2) / 5 - 2);
    for (qsizetype i = 0; i < padding; ++i)
        out += i % 7 == 6 ? u' ' : u'~';
    out += kPseudoClose;
    return out;
}

bool pseudoLocale()
{
    return g_pseudo;
}

} // namespace Translations

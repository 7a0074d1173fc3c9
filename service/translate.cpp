/*
 * Translates mail by running the external program apertium, once for a direct language pair or
 * twice through a language in between. routeFor turns two language codes into installed mode
 * names. Translator::start joins the plain parts and the HTML into one input, and runStep feeds
 * each step's output to the next and splits the last one at a random separator. Everything runs on
 * the event loop through signals and timers; the counts of running translations go up in start and
 * down once per run, just before done is called.
 */
#include "translate.h"

#include "summary.h"

#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace translate {

namespace {

struct Language
{
    const char16_t *name;
    const char16_t *code;
};

// A language listed here need not be translatable: Danish, for one, appears in no pair below.
const Language kLanguages[] = {
    {u"Arabic", u"ara"},     {u"Catalan", u"cat"},   {u"Chinese", u"zho"},   {u"Danish", u"dan"},
    {u"Dutch", u"nld"},      {u"English", u"eng"},   {u"French", u"fra"},    {u"German", u"deu"},
    {u"Greek", u"ell"},      {u"Hebrew", u"heb"},    {u"Hindi", u"hin"},     {u"Indonesian", u"ind"},
    {u"Italian", u"ita"},    {u"Japanese", u"jpn"},  {u"Korean", u"kor"},    {u"Kurdish", u"kur"},
    {u"Norwegian", u"nor"},  {u"Persian", u"fas"},   {u"Polish", u"pol"},    {u"Portuguese", u"por"},
    {u"Romanian", u"ron"},   {u"Russian", u"rus"},   {u"Spanish", u"spa"},   {u"Swedish", u"swe"},
    {u"Turkish", u"tur"},    {u"Ukrainian", u"ukr"}, {u"Urdu", u"urd"},
};

// from and to are codes of the table above, while mode is passed to the program as spelled, so fra
// to spa is "fr-es".
struct Pair
{
    const char16_t *from;
    const char16_t *to;
    const char16_t *mode;
};

// Apertium's own mode names; a pair counts only when its mode file is installed.
const Pair kPairs[] = {
    {u"eng", u"spa", u"eng-spa"}, {u"spa", u"eng", u"spa-eng"}, {u"eng", u"cat", u"eng-cat"},
    {u"cat", u"eng", u"cat-eng"}, {u"spa", u"cat", u"spa-cat"}, {u"cat", u"spa", u"cat-spa"},
    {u"fra", u"spa", u"fr-es"},   {u"spa", u"fra", u"es-fr"},   {u"spa", u"por", u"es-pt"},
    {u"por", u"spa", u"pt-es"},   {u"spa", u"ita", u"spa-ita"}, {u"ita", u"spa", u"ita-spa"},
};

const QString kModesFolder = u"/usr/share/apertium/modes/"_s;

QString apertium()
{
    return QStandardPaths::findExecutable(u"apertium"_s);
}

// Works character by character, so the ampersand of an inserted entity is not escaped again.
// Quotes can stay, since the text ends up between tags and never in an attribute.
QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        if (c == u'&')
            out += u"&amp;"_s;
        else if (c == u'<')
            out += u"&lt;"_s;
        else if (c == u'>')
            out += u"&gt;"_s;
        else
            out += c;
    }
    return out;
}

// One plain part as it comes back: inside its own <div>, entities to decode.
QString unwrapped(QStringView part)
{
    part = part.trimmed();
    if (part.startsWith(u"<div>"))
        part = part.mid(5);
    if (part.endsWith(u"</div>"))
        part.chop(6);
    // Decoded only after the wrapper is removed, so a div tag that the sender typed as text is
    // kept.
    return summary::decodeEntities(part).trimmed();
}

} // namespace

// Ignores case, so "german" gives "deu". An unknown name gives an empty string, whereas nameOf
// hands an unknown code back.
QString codeOf(const QString &name)
{
    for (const Language &language : kLanguages) {
        if (name.compare(QStringView(language.name), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(language.code);
    }
    return {};
}

QString nameOf(const QString &code)
{
    for (const Language &language : kLanguages) {
        if (code == QStringView(language.code))
            return QString::fromUtf16(language.name);
    }
    return code;
}

namespace {

QString installedMode(const QString &from, const QString &to)
{
    for (const Pair &pair : kPairs) {
        if (from != QStringView(pair.from) || to != QStringView(pair.to))
            continue;
        const QString mode = QString::fromUtf16(pair.mode);
        // A missing mode file counts the same as a missing pair, which lets routeFor try a detour.
        return QFileInfo::exists(kModesFolder + mode + u".mode"_s) ? mode : QString();
    }
    return {};
}

} // namespace

// Tries the direct pair, then one language in between, never more. With the modes installed, eng
// to por finds eng-spa and es-pt, with spa as the pivot. An empty route means there is no way.
Route routeFor(const QString &from, const QString &to)
{
    if (const QString direct = installedMode(from, to); !direct.isEmpty())
        return Route{{direct}, {}};
    // Table order picks the pivot when several would do.
    for (const Pair &pair : kPairs) {
        if (from != QStringView(pair.from))
            continue;
        const QString via = QString::fromUtf16(pair.to);
        const QString first = installedMode(from, via);
        const QString second = installedMode(via, to);
        if (!first.isEmpty() && !second.isEmpty())
            return Route{{first, second}, via};
    }
    return {};
}

bool translatorInstalled()
{
    return !apertium().isEmpty();
}

QString bounded(const QString &text, qsizetype max)
{
    if (text.size() <= max)
        return text;
    const QStringView head = QStringView(text).left(max);
    // Prefers to cut at a blank line, then at a line end, but only in the second half of the
    // allowed length. With max 1000, a blank line at 700 is used; one at 300 would lose too much,
    // so the last line end is tried, and failing that the cut is at 1000.
    qsizetype cut = head.lastIndexOf(u"\n\n");
    if (cut < max / 2)
        cut = head.lastIndexOf(u'\n');
    if (cut < max / 2)
        cut = max;
    return text.left(cut);
}

} // namespace translate

Translator::Translator(QObject *parent) : QObject(parent) {}

Translator::~Translator()
{
    // Runs still going end here without answering: their requests go with the service.
    const QList<QProcess *> running = findChildren<QProcess *>(Qt::FindDirectChildrenOnly);
    for (QProcess *process : running) {
        // Disconnected before the kill, or the finished signal would call done during destruction.
        process->disconnect(this);
        process->kill();
        process->waitForFinished(2000);
    }
}

bool Translator::start(qint64 accountId, const QStringList &modes, const QStringList &plain, const QString &html,
                       Done done)
{
    // False means a limit is reached and done will not be called. After true, done comes later
    // from the event loop, never inside this call.
    if (m_running >= translate::kMaxRunning || m_runningFor.value(accountId) >= translate::kMaxRunningPerAccount)
        return false;
    const QString program = translate::apertium();
    // A separator no message can foresee: HTML mode keeps tags as they are.
    const QString separator =
            u"<hr id=\"pm%1\">"_s.arg(QRandomGenerator::system()->generate64(), 16, 16, QChar(u'0'));
    // A separator already in the HTML would yield a piece too many. The plain parts cannot hold
    // one, because their angle brackets are escaped.
    if (program.isEmpty() || modes.isEmpty() || html.contains(separator)) {
        QTimer::singleShot(0, this, [done]() {
            done(Translator::Result{503, u"Translation is not available on this service right now."_s, {}, {}});
        });
        return true;
    }
    // Two plain parts give part, separator, part, separator, HTML: always one piece more than
    // there are parts, even when the HTML is empty.
    QString input;
    for (const QString &part : plain)
        input += u"<div>"_s + translate::escaped(part) + u"</div>"_s + separator;
    input += html;

    ++m_running;
    ++m_runningFor[accountId];
    auto finish = [this, accountId, done](const Result &result) {
        // The counts drop before done runs, so done may start another translation at once.
        // Removing an account at zero keeps the hash from growing.
        --m_running;
        if (--m_runningFor[accountId] <= 0)
            m_runningFor.remove(accountId);
        done(result);
    };
    // One deadline covers all steps of a run; the hold is added so that it does not use up their
    // time.
    const qint64 deadlineMs = QDateTime::currentMSecsSinceEpoch() + m_holdMs + translate::kTimeLimitMs;
    QTimer::singleShot(m_holdMs, this, [this, modes, bytes = input.toUtf8(), separator, parts = plain.size(),
                                        deadlineMs, finish]() {
        runStep(modes, 0, bytes, separator, parts, deadlineMs, finish);
    });
    return true;
}

void Translator::runStep(const QStringList &modes, qsizetype step, const QByteArray &input, const QString &separator,
                         qsizetype parts, qint64 deadlineMs, Finish finish)
{
    auto *process = new QProcess(this);
    auto *timer = new QTimer(process);
    auto output = std::make_shared<QByteArray>();
    auto finished = std::make_shared<bool>(false);
    auto timedOut = std::make_shared<bool>(false);
    // Several signals can end a step, but only the first gets through. deleteLater is needed
    // because this runs inside a signal of the process itself.
    auto end = [process, finished, finish](const Result &result) {
        if (*finished)
            return;
        *finished = true;
        process->deleteLater();
        finish(result);
    };
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [process, timedOut]() {
        *timedOut = true;
        process->kill();
    });
    connect(process, &QProcess::readyReadStandardOutput, this,
            [process, output]() { output->append(process->readAllStandardOutput()); });
    // A program that fails to start never emits finished, so it is answered here. A crash emits
    // both signals and is left to the finished handler.
    connect(process, &QProcess::errorOccurred, this, [end](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            end(Result{503, u"Translation is not available on this service right now."_s, {}, {}});
    });
    connect(process, &QProcess::finished, this,
            [this, process, output, timedOut, finished, end, modes, step, separator, parts, deadlineMs,
             finish](int code, QProcess::ExitStatus status) {
                output->append(process->readAllStandardOutput());
                // Tested before the exit status, since a process killed by the timer also counts
                // as crashed and would be answered 502.
                if (*timedOut) {
                    end(Result{504, u"The translation took too long. Try again."_s, {}, {}});
                    return;
                }
                if (status != QProcess::NormalExit || code != 0) {
                    end(Result{502, u"The translation failed. Try again."_s, {}, {}});
                    return;
                }
                // Marks this process as done without calling finish, because the run is still
                // counted until its last step ends.
                if (step + 1 < modes.size()) { // the next step of a pivoted pair
                    *finished = true;
                    process->deleteLater();
                    runStep(modes, step + 1, *output, separator, parts, deadlineMs, finish);
                    return;
                }
                const QStringList pieces = QString::fromUtf8(*output).split(separator);
                // Another number of pieces means separators were lost or doubled, and parts could
                // no longer be told apart.
                if (pieces.size() != parts + 1) {
                    end(Result{502, u"The translation failed. Try again."_s, {}, {}});
                    return;
                }
                Result result;
                for (qsizetype i = 0; i < parts; ++i)
                    result.plain.append(translate::unwrapped(pieces[i]));
                result.html = pieces.last().trimmed();
                end(result);
            });
    // Nothing reads the error output, so it is discarded and does not pile up in memory.
    process->setStandardErrorFile(QProcess::nullDevice());
    // -u: unknown words stay as written instead of being marked.
    process->start(translate::apertium(), {u"-u"_s, u"-f"_s, u"html"_s, modes[step]});
    process->write(input);
    // The program sees the end of its input only once the channel closes after the pending bytes
    // are written.
    process->closeWriteChannel();
    // A second step gets only the time the first left over; with none left, the timer fires at
    // once.
    timer->start(int(qMax<qint64>(0, deadlineMs - QDateTime::currentMSecsSinceEpoch())));
}

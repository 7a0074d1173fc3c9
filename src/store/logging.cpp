/*
 * Defines the log categories and turns requests and failures into text fit for a log line. Paths
 * and query keys pass a strict character test and query values are dropped, while exceptions are
 * reduced to fixed words.
 */
#include "logging.h"

#include "errors.h"
#include "timedout.h"

#include <QUrl>
#include <QUrlQuery>

// The default level lets warnings and above through; debug and info messages need a filter rule.
Q_LOGGING_CATEGORY(lcService, "pellmora.service", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSession, "pellmora.session", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSync, "pellmora.sync", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCache, "pellmora.cache", QtWarningMsg)
Q_LOGGING_CATEGORY(lcBody, "pellmora.body", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDrafts, "pellmora.drafts", QtWarningMsg)
Q_LOGGING_CATEGORY(lcWindows, "pellmora.windows", QtWarningMsg)
Q_LOGGING_CATEGORY(lcHost, "pellmora.host", QtWarningMsg)

namespace {

constexpr qsizetype kMaxSegment = 40;

bool isPlainSegment(QStringView segment)
{
    // Capitals, dots and percent signs fail the test below too, so a segment with an escaped
    // character is masked whole.
    if (segment.isEmpty() || segment.size() > kMaxSegment)
        return false;
    for (const QChar c : segment) {
        const char16_t u = c.unicode();
        const bool plain = (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_' || u == u'-';
        if (!plain)
            return false;
    }
    return true;
}

} // namespace

namespace Logging {

void enableVerbose()
{
    QLoggingCategory::setFilterRules(QStringLiteral("pellmora.*=true"));
}

// For example, "/api/native/messages/42/?before=7" becomes "/api/native/messages/42/?before=…".
QString loggablePath(const QUrl &url)
{
    // The encoded form keeps an escaped slash inside its segment; decoded, it would split the
    // segment in two.
    const QString path = url.path(QUrl::FullyEncoded);
    QString out;
    out.reserve(path.size());
    const QList<QStringView> segments = QStringView(path).split(u'/');
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (i > 0)
            out += u'/';
        const QStringView segment = segments[i];
        // Empty segments stay, which preserves the leading and trailing slash.
        if (segment.isEmpty() || isPlainSegment(segment))
            out += segment;
        else
            out += u'…';
    }
    if (url.hasQuery()) {
        const QUrlQuery query(url);
        QStringList keys;
        for (const auto &[key, value] : query.queryItems(QUrl::FullyEncoded)) {
            Q_UNUSED(value);
            keys.append((isPlainSegment(key) ? key : QStringLiteral("…")) + QStringLiteral("=…"));
        }
        out += u'?' + keys.join(u'&');
    }
    return out;
}

const char *failureKind(const std::exception_ptr &failure)
{
    // The first matching handler wins, so a derived exception type has to stand before its base.
    try {
        // Rethrowing a null pointer is undefined, so null skips the handlers and gives "no
        // failure".
        if (failure)
            std::rethrow_exception(failure);
    } catch (const TimedOut &) {
        return "timed out";
    } catch (const NetworkFailure &) {
        return "no answer";
    } catch (const AccountError &) {
        return "refused";
    } catch (const ReconnectNeeded &) {
        return "needs reconnection";
    } catch (const StateError &) {
        return "not in this state";
    } catch (...) {
        return "failed";
    }
    return "no failure";
}

} // namespace Logging

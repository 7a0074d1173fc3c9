/*
 * Makes a store's HTTP calls and turns their answers into text or JSON. A call waits under a timer
 * and ends either as an HttpAnswer, which can carry an error status such as 404, or as an
 * exception when no usable answer came. Calls in flight sit in a set so that closing can abort
 * them. The Date of an answer updates the estimate of how far the service's clock is ahead.
 * Decoding needs just the HttpAnswer, so checking the status is left to the caller.
 */
#include "serviceclient.h"

#include "errors.h"
#include "logging.h"
#include "timedout.h"

#include <QElapsedTimer>

#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocale>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>

#include <QCoro/QCoroNetworkReply>

namespace {

// Errors that still carry an HTTP answer worth reading.
bool isHttpLevel(QNetworkReply::NetworkError error)
{
    // Qt reports 4xx and 5xx statuses as errors although the body arrived. A 404 is
    // ContentNotFoundError and passes; a refused connection falls to the default.
    switch (error) {
    case QNetworkReply::NoError:
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ContentReSendError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
        return true;
    default:
        return false;
    }
}

// The service is spoken to by bearer token alone: a cookie it sets is never
// kept, so none comes back on a later call or to another account.
class NoCookieJar : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

AnswerSource &answerSource()
{
    // One source shared by all clients, built on first use and empty until set.
    static AnswerSource source;
    return source;
}

QByteArray charsetOf(const QByteArray &contentType)
{
    const QList<QByteArray> parts = contentType.split(';');
    // Starts at 1 because part 0 is the media type. The parameter name is matched in any case and
    // quotes are dropped: text/html; Charset="UTF-8" gives utf-8.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray part = parts[i].trimmed();
        if (part.toLower().startsWith("charset=")) {
            QByteArray value = part.mid(8).trimmed();
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
                value = value.mid(1, value.size() - 2);
            return value.toLower();
        }
    }
    return {};
}

} // namespace

QUrl serviceUrl(const QString &origin, const QString &path, const QueryItems &query)
{
    QUrl url(origin + path);
    if (query.isEmpty())
        return url;
    QByteArray encoded;
    for (const auto &[key, value] : query) {
        if (!encoded.isEmpty())
            encoded += '&';
        // The key q with the value "a+b c" becomes q=a%2Bb%20c. The "&" and "=" between items are
        // added after encoding, so those inside a value cannot split it.
        encoded += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    // Percent-encoding leaves pure ASCII, so Latin-1 loses nothing, and strict mode takes the
    // escapes as already made.
    url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    return url;
}

std::optional<QString> decodeAnswerText(const HttpAnswer &answer)
{
    const QByteArray type = answer.contentType.split(';').first().trimmed().toLower();
    QByteArray charset = charsetOf(answer.contentType);
    if (charset.isEmpty())
        charset = type == "application/json" ? QByteArrayLiteral("utf-8") : QByteArrayLiteral("iso-8859-1");

    if (charset == "utf-8" || charset == "utf8") {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // The decoder does its work when the result becomes a QString. With auto here, hasError()
        // would be asked before anything was decoded. Stateless makes a character cut off at the
        // end an error.
        QString text = decoder(answer.body);
        if (decoder.hasError())
            return std::nullopt;
        return text;
    }
    if (charset == "iso-8859-1" || charset == "latin1" || charset == "latin-1" || charset == "iso_8859-1")
        return QString::fromLatin1(answer.body);
    if (charset == "us-ascii" || charset == "ascii") {
        // The cast matters where char is signed: byte 0xE9 would be negative there and pass as
        // ASCII.
        for (const char c : answer.body)
            if (uchar(c) > 127)
                return std::nullopt;
        return QString::fromLatin1(answer.body);
    }
    // An unsupported charset, such as windows-1252, is refused rather than read as something else.
    return std::nullopt;
}

bool answerIsUtf8(const HttpAnswer &answer)
{
    // The media type counts only when no charset is named. This must keep the same default as
    // decodeAnswerText, or the two paths of decodeAnswerObject would read one answer differently.
    const QByteArray type = answer.contentType.split(';').first().trimmed().toLower();
    const QByteArray charset = charsetOf(answer.contentType);
    return (charset.isEmpty() && type == "application/json") || charset == "utf-8" || charset == "utf8";
}

std::optional<QJsonObject> decodeAnswerObject(const HttpAnswer &answer)
{
    QJsonParseError error{};
    QJsonDocument doc;
    // Common case: UTF-8 JSON parses straight from the bytes (the parser rejects bad UTF-8).
    if (answerIsUtf8(answer)) {
        doc = QJsonDocument::fromJson(answer.body, &error);
    } else {
        const auto text = decodeAnswerText(answer);
        if (!text)
            return std::nullopt;
        // The parser takes UTF-8 only: a Latin-1 "é", byte E9, becomes C3 A9 here.
        doc = QJsonDocument::fromJson(text->toUtf8(), &error);
    }
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

void setAnswerSourceForFuzzing(AnswerSource source)
{
    answerSource() = std::move(source);
}

ServiceClient::ServiceClient(QObject *parent)
    : QObject(parent)
{
    // A bearer token must never follow a redirect to another host.
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_network.setCookieJar(new NoCookieJar(&m_network));
}

ServiceClient::~ServiceClient()
{
    // Runs while the set and the network manager still exist, as members are destroyed after this
    // body.
    close();
}

void ServiceClient::close()
{
    m_closed = true;
    // Iterates over a copy, because an abort may resume the waiting request(), which removes its
    // reply from the set. The flag is set first, so code resumed that way cannot start a new call.
    const auto replies = m_inFlight;
    for (QNetworkReply *reply : replies)
        reply->abort();
}

void ServiceClient::noteServiceDate(const QByteArray &date, qint64 roundTripMs)
{
    // "Sun, 06 Nov 1994 08:49:37 GMT": fixed width, read by its format alone.
    if (date.size() != 29 || !date.endsWith(" GMT"))
        return;
    // Drops the last 4 of the 29 characters, " GMT". The C locale reads the English day and month
    // names whatever the device's language.
    QDateTime said = QLocale::c().toDateTime(QString::fromLatin1(date.first(25)),
                                             QStringLiteral("ddd, dd MMM yyyy hh:mm:ss"));
    if (!said.isValid())
        return;
    // The text was parsed as local time; this keeps the digits and declares them UTC, so it must
    // come before the conversion to milliseconds.
    said.setTimeSpec(Qt::UTC);
    // The answer was made within that second, about half the call ago.
    const qint64 serviceMs = said.toMSecsSinceEpoch() + 500;
    // A Date of 12:00:10 read at 12:00:05.400 after an 800 ms call compares 12:00:10.500 with
    // 12:00:05.000: the service is 5500 ms ahead.
    const qint64 deviceMs = QDateTime::currentMSecsSinceEpoch() - roundTripMs / 2;
    m_serviceClockAheadMs = serviceMs - deviceMs;
}

QDateTime ServiceClient::onServiceClock(const QDateTime &deviceTime) const
{
    constexpr qint64 kAgreeMs = 2000;
    // An offset of 5500 ms is applied in full, one of 1500 ms in either direction is ignored, and
    // so is exactly 2000.
    if (!m_serviceClockAheadMs || std::abs(*m_serviceClockAheadMs) <= kAgreeMs)
        return deviceTime;
    return deviceTime.addMSecs(*m_serviceClockAheadMs);
}

// The arguments are taken by value because they are still used after the wait, when a caller's
// temporaries could be gone.
QCoro::Task<HttpAnswer> ServiceClient::request(QByteArray method, QUrl url, Headers headers,
                                               std::optional<QJsonObject> body, std::chrono::milliseconds limit)
{
    if (m_closed)
        throw NetworkFailure(tr("The connection was closed."));

    QNetworkRequest request(url);
    for (const auto &[name, value] : std::as_const(headers))
        request.setRawHeader(name, value);
    QByteArray bytes;
    if (body) {
        bytes = QJsonDocument(*body).toJson(QJsonDocument::Compact);
        request.setRawHeader("Content-Type", "application/json; charset=utf-8");
    }
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // Comes after the closed check but before the timer and the network, so a set source sees the
    // finished body bytes and its answers do not touch the clock estimate.
    if (const AnswerSource &source = answerSource()) {
        std::optional<HttpAnswer> answer = source(method, url, bytes);
        if (!answer)
            throw NetworkFailure(QStringLiteral("No answer."));
        co_return *answer;
    }

    QElapsedTimer elapsed;
    elapsed.start();
    QNetworkReply *reply = body ? m_network.sendCustomRequest(request, method, bytes)
                                : m_network.sendCustomRequest(request, method);
    m_inFlight.insert(reply);
    QPointer<ServiceClient> self(this);
    // Tells an abort by the timer from one by close(), since the reply shows both as cancelled. It
    // is shared because the timer's handler writes it and this coroutine reads it.
    auto timedOut = std::make_shared<bool>(false);
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    timer.start(limit);

    co_await reply;

    timer.stop();
    if (self)
        self->m_inFlight.remove(reply);
    reply->deleteLater();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (*timedOut) {
        qCDebug(lcService).noquote() << method << Logging::loggablePath(url) << "timed out after" << elapsed.elapsed()
                                     << "ms";
        throw TimedOut();
    }
    // An answer that broke off midway may have status 200 and still a network error. Testing both
    // keeps a cut-off body from being returned as complete.
    if (!status.isValid() || !isHttpLevel(reply->error())) {
        qCDebug(lcService).noquote() << method << Logging::loggablePath(url) << "no answer, network error"
                                     << int(reply->error()) << "after" << elapsed.elapsed() << "ms";
        throw NetworkFailure(tr("Pellmora could not be reached. Check your connection and try again."));
    }

    if (self)
        self->noteServiceDate(reply->rawHeader("Date"), elapsed.elapsed());
    HttpAnswer answer;
    answer.status = status.toInt();
    answer.body = reply->readAll();
    answer.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    qCDebug(lcService).noquote() << method << Logging::loggablePath(url) << answer.status << "in" << elapsed.elapsed()
                                 << "ms," << bytes.size() << "bytes out," << answer.body.size() << "bytes in";
    co_return answer;
}

#pragma once

#include "calllimits.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <utility>

using Headers = QList<std::pair<QByteArray, QByteArray>>;
// Query items as plain text, in order; serviceUrl() encodes them.
using QueryItems = QList<std::pair<QString, QString>>;

// origin + path + the query, every key and value percent-encoded in full (UTF-8):
// QUrlQuery would leave "+" literal, which servers read as a space, and would
// take a "%41" inside a value for an escape. Cursors and search texts are
// outside text and must arrive exactly as given.
QUrl serviceUrl(const QString &origin, const QString &path, const QueryItems &query = {});

// What came back from the service: a status and the raw body.
struct HttpAnswer
{
    int status = 0;
    QByteArray body;
    QByteArray contentType;
};

// The body as text by the answer's charset: UTF-8 for JSON without a charset,
// the named charset, Latin-1 for other types. Nothing when it cannot be decoded.
std::optional<QString> decodeAnswerText(const HttpAnswer &answer);
// The decoded body parsed as a JSON object, or nothing.
std::optional<QJsonObject> decodeAnswerObject(const HttpAnswer &answer);
// The body is UTF-8 JSON as it stands (decodeAnswerObject reads the bytes unchanged).
bool answerIsUtf8(const HttpAnswer &answer);

// Fuzzing only: every request of every client is answered by this function
// instead of the network, at once; nothing stands for no answer. Unset in the
// application.
using AnswerSource = std::function<std::optional<HttpAnswer>(const QByteArray &method, const QUrl &url,
                                                             const QByteArray &body)>;
void setAnswerSourceForFuzzing(AnswerSource source);

// The one HTTP client of a store. Every call has a time limit; a call that
// gets no answer throws NetworkFailure.
class ServiceClient : public QObject
{
    Q_OBJECT
public:
    explicit ServiceClient(QObject *parent = nullptr);
    ~ServiceClient() override;

    QCoro::Task<HttpAnswer> request(QByteArray method, QUrl url, Headers headers, std::optional<QJsonObject> body,
                                    std::chrono::milliseconds limit);
    QCoro::Task<HttpAnswer> request(QByteArray method, QUrl url, Headers headers, std::optional<QJsonObject> body,
                                    Call call)
    {
        return request(std::move(method), std::move(url), std::move(headers), std::move(body), timeLimit(call));
    }

    // A time of this device's clock on the service's clock, as the Date of
    // its answers shows that: a schedule the service keeps (the undo delay)
    // must end when it ends here. Unchanged until an answer carried a Date,
    // and while the two clocks agree within a few seconds (a Date counts
    // whole seconds).
    QDateTime onServiceClock(const QDateTime &deviceTime) const;
    // Reads an answer's Date (an IMF-fixdate); `roundTripMs` is how long the call took.
    void noteServiceDate(const QByteArray &date, qint64 roundTripMs);

    // Aborts calls in flight and refuses new ones.
    void close();
    bool isClosed() const { return m_closed; }

private:
    QNetworkAccessManager m_network;
    QSet<QNetworkReply *> m_inFlight;
    bool m_closed = false;
    std::optional<qint64> m_serviceClockAheadMs;
};

/*
 * Launches the service binary as a child process and talks JSON over HTTP to it. start() passes
 * port 0, so the address is known only once the child prints it; that text becomes m_origin, on
 * which url() and through it every request builds. The blocking helpers funnel into call(), which
 * chains send(), waitFor() and result() and spins a local event loop meanwhile. A request
 * therefore needs a start() that returned true. stop() ends the process but leaves the data
 * directory, so a later start() finds the same data.
 */
#include "serviceprocess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#if defined(Q_OS_LINUX)
#include <csignal>
#include <sys/prctl.h>
#endif

using namespace Qt::StringLiterals;

namespace {
// Applied twice in start(): once to the launch and once to the wait for the address line.
constexpr int kStartTimeoutMs = 20000;
} // namespace

ServiceProcess::ServiceProcess(const QStringList &extraArgs)
    : m_extraArgs(extraArgs)
{
    // Requests go straight to the local service even where the system has a proxy configured.
    m_network.setProxy(QNetworkProxy::NoProxy);
}

ServiceProcess::~ServiceProcess()
{
    // Runs before the members are destroyed, so the process is ended before QTemporaryDir removes
    // the directory it works in.
    stop();
}

QString ServiceProcess::binaryPath()
{
    return QStringLiteral(PELLMORA_SERVICE_BINARY);
}

bool ServiceProcess::start()
{
    // Calling start() on a running service replaces it instead of leaving two processes on one
    // data directory.
    stop();
    m_error.clear();
    if (!m_dataDir.isValid()) {
        m_error = u"temporary data directory unavailable"_s;
        return false;
    }
    m_process = std::make_unique<QProcess>();
    // Stderr goes to the test's own stderr; stdout stays readable here because the address line is
    // parsed from it.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
#if defined(Q_OS_LINUX)
    // A test that crashes takes its service along; one left behind would keep
    // the test's output open and CTest waiting for it.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
    QStringList args{u"--port"_s, u"0"_s, u"--data"_s, m_dataDir.path(), u"--pbkdf2-iterations"_s, u"1000"_s};
    if (m_testControl)
        args.append(u"--test-control"_s);
    args += m_extraArgs;
    m_process->start(binaryPath(), args);
    if (!m_process->waitForStarted(kStartTimeoutMs)) {
        // The error text has to be taken before reset() destroys the process object.
        m_error = m_process->errorString();
        m_process.reset();
        return false;
    }

    QByteArray output;
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(m_process.get(), &QProcess::readyReadStandardOutput, &loop, [&]() {
        output += m_process->readAllStandardOutput();
        if (output.contains('\n'))
            loop.quit();
    });
    // A service that exits early ends the wait at once instead of using up the timeout.
    QObject::connect(m_process.get(), &QProcess::finished, &loop, &QEventLoop::quit);
    timeout.start(kStartTimeoutMs);
    // Output that came in before the handler was connected is picked up here; if the line is
    // already complete, the loop is never entered, as no further signal might come to end it.
    output += m_process->readAllStandardOutput();
    if (!output.contains('\n'))
        loop.exec();
    // The handler writes to the local output by reference, so it is cut off before the text is
    // parsed and the function returns.
    QObject::disconnect(m_process.get(), nullptr, &loop, nullptr);

    const QByteArray prefix = "listening on ";
    // With "listening on X\n", at is 0, end is 14 and the prefix has 13 characters, so one
    // character, "X", is cut out. A line without its newline counts as not reported.
    const qsizetype at = output.indexOf(prefix);
    const qsizetype end = output.indexOf('\n', at);
    if (at < 0 || end < 0) {
        m_error = u"service did not report a listening address: "_s + QString::fromUtf8(output);
        stop();
        return false;
    }
    m_origin = QString::fromUtf8(output.mid(at + prefix.size(), end - at - prefix.size())).trimmed();
    // Later stdout is not needed; keep the pipe drained.
    QObject::connect(m_process.get(), &QProcess::readyReadStandardOutput, m_process.get(),
                     [process = m_process.get()]() { process->readAllStandardOutput(); });
    return true;
}

void ServiceProcess::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        // A hard kill: the service gets no chance to shut down in order, so a restart finds just
        // what it had already written.
        m_process->kill();
        m_process->waitForFinished(5000);
    }
    m_process.reset();
    // Kept-alive connections belong to the process that has just ended and must not be reused for
    // the next one.
    m_network.clearConnectionCache();
}

bool ServiceProcess::restart()
{
    // The new process may get another port, so URLs built before a restart are stale; ask url()
    // again.
    stop();
    return start();
}

bool ServiceProcess::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

QUrl ServiceProcess::url(const QString &path) const
{
    return QUrl(m_origin + path);
}

QString ServiceProcess::databasePath() const
{
    return QDir(m_dataDir.path()).filePath(u"pellmora.sqlite3"_s);
}

QNetworkReply *ServiceProcess::send(const QByteArray &method, const QString &path, const QString &token,
                                    const QJsonObject &body)
{
    QNetworkRequest request(url(path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    // A GET carries no body. Other methods send at least "{}", even when the caller passed no
    // object.
    const QByteArray payload = method == "GET" ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
    return m_network.sendCustomRequest(request, method, payload);
}

bool ServiceProcess::waitFor(QNetworkReply *reply, int timeoutMs)
{
    // A finished reply will not emit finished() again, so without this check the loop would run
    // until the timeout.
    if (reply->isFinished())
        return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    loop.exec();
    return reply->isFinished();
}

QJsonObject ServiceProcess::result(QNetworkReply *reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // readAll() consumes the data: a second result() on the same reply would give an empty body. A
    // body that is not a JSON object also becomes an empty one.
    const QByteArray data = reply->isFinished() ? reply->readAll() : QByteArray();
    return QJsonObject{
            {u"status"_s, reply->isFinished() ? status : 0},
            {u"body"_s, QJsonDocument::fromJson(data).object()},
            {u"content_type"_s, reply->header(QNetworkRequest::ContentTypeHeader).toString()},
            {u"network_error"_s, int(reply->error())},
    };
}

QJsonObject ServiceProcess::call(const QByteArray &method, const QString &path, const QString &token,
                                 const QJsonObject &body, int timeoutMs)
{
    std::unique_ptr<QNetworkReply> reply(send(method, path, token, body));
    // On a timeout the reply is aborted before it is read and then deleted, so no request outlives
    // the call.
    if (!waitFor(reply.get(), timeoutMs))
        reply->abort();
    return result(reply.get());
}

QString ServiceProcess::login(const QString &email, const QString &password)
{
    const QJsonObject answer = call("POST", u"/api/native/login/"_s, {},
                                    {{u"email"_s, email}, {u"password"_s, password}, {u"device"_s, u"tests"_s}});
    return answer.value(u"body"_s).toObject().value(u"token"_s).toString();
}

QJsonObject ServiceProcess::control(const QString &path, const QJsonObject &body)
{
    const QJsonObject answer = call("POST", path, {}, body);
    if (answer.value(u"status"_s).toInt() != 200)
        return {};
    return answer.value(u"body"_s).toObject();
}

qint64 ServiceProcess::createAccount(const QString &email, const QString &password, const QJsonArray &mailboxes)
{
    QJsonObject body{{u"email"_s, email}, {u"password"_s, password}};
    if (!mailboxes.isEmpty())
        body.insert(u"mailboxes"_s, mailboxes);
    // A failed call gives an empty object, whose missing id reads as 0; deliver() reports failure
    // the same way.
    return control(u"/control/account/"_s, body).value(u"id"_s).toInteger();
}

qint64 ServiceProcess::deliver(const QString &to, const QString &from, const QString &subject, const QString &body)
{
    return control(u"/control/deliver/"_s,
                   {{u"to"_s, to}, {u"from"_s, from}, {u"subject"_s, subject}, {u"body"_s, body}})
            .value(u"id"_s)
            .toInteger();
}

bool ServiceProcess::fault(const QJsonObject &fault)
{
    // Success is the status alone; the answer's body is ignored, as in clearFaults() and expire().
    return call("POST", u"/control/fault/"_s, {}, fault).value(u"status"_s).toInt() == 200;
}

bool ServiceProcess::clearFaults()
{
    return call("POST", u"/control/clear/"_s, {}, {}).value(u"status"_s).toInt() == 200;
}

bool ServiceProcess::expire(const QString &email)
{
    return call("POST", u"/control/expire/"_s, {}, {{u"email"_s, email}}).value(u"status"_s).toInt() == 200;
}

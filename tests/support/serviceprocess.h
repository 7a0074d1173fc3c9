#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class QNetworkReply;

// Runs the real pellmora-service binary on a free loopback port with test control
// enabled, for tests only. The data directory survives restart() and is removed
// with the object.
class ServiceProcess
{
public:
    explicit ServiceProcess(const QStringList &extraArgs = {});
    ~ServiceProcess();

    ServiceProcess(const ServiceProcess &) = delete;
    ServiceProcess &operator=(const ServiceProcess &) = delete;

    // Starts the process and waits (up to 20 s) for its "listening on" line.
    bool start();
    // Test control is on by default; turn it off before start() to run the service as shipped.
    void setTestControl(bool enabled) { m_testControl = enabled; }
    static QString binaryPath();
    void stop();
    bool restart();
    bool isRunning() const;

    QString origin() const { return m_origin; }
    QUrl url(const QString &path) const;
    QString dataDir() const { return m_dataDir.path(); }
    QString databasePath() const;
    QString errorString() const { return m_error; }
    QStringList extraArgs() const { return m_extraArgs; }

    // Control API helpers; they answer the response body (empty on failure).
    QJsonObject control(const QString &path, const QJsonObject &body);
    qint64 createAccount(const QString &email, const QString &password, const QJsonArray &mailboxes = {});
    qint64 deliver(const QString &to, const QString &from, const QString &subject, const QString &body);
    bool fault(const QJsonObject &fault);
    bool clearFaults();
    bool expire(const QString &email);

    // Sends a request and returns it without waiting; the caller owns the reply.
    QNetworkReply *send(const QByteArray &method, const QString &path, const QString &token = {},
                        const QJsonObject &body = {});
    // Synchronous call: {"status": int, "body": object, "network_error": int}; status 0 when
    // no HTTP answer arrived (dropped connection, timeout).
    QJsonObject call(const QByteArray &method, const QString &path, const QString &token = {},
                     const QJsonObject &body = {}, int timeoutMs = 45000);
    // Logs in and returns the token, or an empty string.
    QString login(const QString &email, const QString &password);

    QNetworkAccessManager *network() { return &m_network; }

    // Waits for a reply to finish, with a timeout; true when it finished.
    static bool waitFor(QNetworkReply *reply, int timeoutMs);
    // {"status", "body", "network_error"} of a finished reply.
    static QJsonObject result(QNetworkReply *reply);

private:
    QStringList m_extraArgs;
    bool m_testControl = true;
    QTemporaryDir m_dataDir;
    std::unique_ptr<QProcess> m_process;
    QString m_origin;
    QString m_error;
    QNetworkAccessManager m_network;
};

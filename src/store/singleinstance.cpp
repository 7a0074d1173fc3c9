#include "singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kHandOverTimeoutMs = 3000;

QString canonicalDirectory(const QString &directory)
{
    const QFileInfo info(directory);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// The path must be the user's own socket itself, not a link to one or any
// other file: another local user could otherwise receive the arguments.
bool isOwnSocketFile(const QString &path, uint owner)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    return S_ISSOCK(status.st_mode) && status.st_uid == owner;
}

// The process listening at the other end runs as the owner.
bool peerIsOwner(const QLocalSocket &socket, uint owner)
{
#ifdef SO_PEERCRED
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == owner;
#else
    Q_UNUSED(socket);
    Q_UNUSED(owner);
    return true;
#endif
}

} // namespace

SingleInstance::SingleInstance(QString dataDirectory, QObject *parent)
    : QObject(parent)
    , m_directory(std::move(dataDirectory))
    , m_owner(::getuid())
{
    // Only this user may hand arguments over.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

SingleInstance::~SingleInstance()
{
    m_server.close();
}

QString SingleInstance::serverName(const QString &dataDirectory)
{
    const QByteArray digest = QCryptographicHash::hash(canonicalDirectory(dataDirectory).toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("pellmora-") + QString::fromLatin1(digest.toHex().left(16));
}

QString SingleInstance::socketPath(const QString &dataDirectory)
{
    // Qt returns the runtime folder only when it is the user's own with mode 0700.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return QDir(runtime).filePath(serverName(dataDirectory));
    return QDir(canonicalDirectory(dataDirectory)).filePath(QStringLiteral("instance.socket"));
}

SingleInstance::Role SingleInstance::claim(const QStringList &arguments)
{
    QDir().mkpath(m_directory);
    auto lock = std::make_unique<QLockFile>(QDir(m_directory).filePath(QStringLiteral("instance.lock")));
    // A copy that runs for hours still holds the lock; only a lock whose process is gone is stale.
    lock->setStaleLockTime(0);
    if (!lock->tryLock())
        return handOver(arguments) ? Role::HandedOver : Role::Failed;
    m_lock = std::move(lock);
    const QString path = socketPath(m_directory);
    // A socket left by a copy that crashed: we hold the lock, so it is nobody's.
    QLocalServer::removeServer(path);
    if (!m_server.listen(path))
        qWarning("Later starts cannot reach this copy: listening at %s failed: %s", qPrintable(path),
                 qPrintable(m_server.errorString()));
    return Role::Running;
}

bool SingleInstance::handOver(const QStringList &arguments) const
{
    const QString path = socketPath(m_directory);
    if (!isOwnSocketFile(path, m_owner))
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(kHandOverTimeoutMs))
        return false;
    if (!peerIsOwner(socket, m_owner)) {
        socket.abort();
        return false;
    }
    socket.write(QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact));
    if (!socket.waitForBytesWritten(kHandOverTimeoutMs) && socket.bytesToWrite() > 0)
        return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kHandOverTimeoutMs);
    return true;
}

std::optional<QStringList> SingleInstance::handOverArguments(const QByteArray &message)
{
    const QJsonDocument document = QJsonDocument::fromJson(message);
    if (!document.isArray())
        return std::nullopt;
    QStringList arguments;
    for (const QJsonValue &value : document.array())
        arguments.append(value.toString());
    return arguments;
}

void SingleInstance::accept()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        socket->setReadBufferSize(maxMessageBytes + 1);
        // The message is complete when the other copy disconnects.
        auto read = [this, socket = QPointer<QLocalSocket>(socket)] {
            if (!socket)
                return;
            if (socket->bytesAvailable() > maxMessageBytes) {
                socket->abort();
                socket->deleteLater();
                return;
            }
            if (socket->state() != QLocalSocket::UnconnectedState)
                return;
            const std::optional<QStringList> arguments = handOverArguments(socket->readAll());
            socket->deleteLater();
            if (arguments)
                Q_EMIT argumentsReceived(*arguments);
        };
        connect(socket, &QLocalSocket::readyRead, this, read);
        connect(socket, &QLocalSocket::disconnected, this, read);
        read();
    }
}

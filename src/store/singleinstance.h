#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

// One running copy of the app per data directory, so two copies never write
// the same cache. The first start holds a lock file in the directory and
// listens on a local socket named after it in the user's runtime folder; a
// later start hands its arguments to that copy and exits (this is also how a
// launcher click brings the running copy's window back).
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Role {
        Running,   // this copy holds the directory; arguments of later starts arrive here
        HandedOver, // another copy holds it and has been given the arguments
        Failed,    // another copy holds it but could not be reached
    };

    explicit SingleInstance(QString dataDirectory, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the directory, or hands `arguments` to the copy that has it.
    Role claim(const QStringList &arguments);
    // The local socket's name: short, and the same for every spelling of the directory.
    static QString serverName(const QString &dataDirectory);
    // Where the socket lives: the user's runtime folder, which only the user
    // can write, or the data directory itself when there is none.
    static QString socketPath(const QString &dataDirectory);
    // False when this copy runs but could not listen: later starts cannot reach it.
    bool isListening() const { return m_server.isListening(); }
    // For tests: the user whose socket and running copy a hand-over accepts
    // (the user running this process unless set).
    void setOwner(uint userId) { m_owner = userId; }
    // The arguments a hand-over message carries: a JSON array of texts;
    // nothing when the message is not one.
    static std::optional<QStringList> handOverArguments(const QByteArray &message);
    // Longest hand-over accepted, in bytes.
    static constexpr qint64 maxMessageBytes = 64 * 1024;

Q_SIGNALS:
    void argumentsReceived(const QStringList &arguments);

private:
    bool handOver(const QStringList &arguments) const;
    void accept();

    QString m_directory;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
    uint m_owner = 0;
};

#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

// A loopback HTTP listener for tests that must prove which requests leave:
// it answers every request with a tiny picture (or an empty style sheet for
// ".css") that also tries to set a cookie, and keeps what it was asked.
class RequestRecorder : public QObject
{
public:
    struct Request
    {
        QByteArray method;
        QString path;
        QList<QByteArray> headerLines; // lower-cased
    };

    RequestRecorder();
    // "http://127.0.0.1:PORT"
    QString base() const;
    bool received(const QString &path) const;
    // The paths asked for that start with `prefix`.
    QStringList paths(const QString &prefix) const;

    QList<Request> requests;

private:
    void read(QTcpSocket *socket);

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

/*
 * Creates accounts on a running service and reads back what it holds for them. An answer is the
 * JSON object from ServiceProcess::call, with the HTTP status and the body as fields, which
 * status, body and errorText take apart. makeAccount registers an account, signs in and collects
 * the mailbox ids; the Account it returns carries the token that mailboxes and message send with
 * their requests.
 */
#pragma once

#include "serviceprocess.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

// Small helpers shared by the account, rule and AI tests of the service.
namespace fixture {

inline const QString kPassword = QStringLiteral("correct horse battery");

inline int status(const QJsonObject &answer)
{
    // A missing status reads as 0, which is no HTTP status and so never passes for an answer.
    return answer.value(QStringLiteral("status")).toInt();
}

inline QJsonObject body(const QJsonObject &answer)
{
    return answer.value(QStringLiteral("body")).toObject();
}

inline QString errorText(const QJsonObject &answer)
{
    return body(answer).value(QStringLiteral("error")).toString();
}

struct Account
{
    QString email;
    QString token;
    QList<qint64> mailboxes;
};

// A fresh account: its hosted mailbox first, then one IMAP mailbox per extra address,
// each with the folders for moving given.
inline Account makeAccount(ServiceProcess &service, const QStringList &extraAddresses = {},
                           const QStringList &folders = {})
{
    // One counter for the whole program. Together with the process id it keeps addresses apart,
    // also between test programs that run at the same time.
    static int counter = 0;
    Account account;
    account.email = QStringLiteral("acct%1.%2@pellmora.test").arg(++counter).arg(QCoreApplication::applicationPid());
    QJsonArray names;
    for (const QString &folder : folders)
        names.append(folder);
    QJsonArray boxes{QJsonObject{{QStringLiteral("address"), account.email},
                                 {QStringLiteral("provider"), QStringLiteral("pellmora")},
                                 {QStringLiteral("folders"), names}}};
    for (const QString &address : extraAddresses)
        boxes.append(QJsonObject{{QStringLiteral("address"), address},
                                 {QStringLiteral("provider"), QStringLiteral("imap")},
                                 {QStringLiteral("folders"), names}});
    // A refused account gives an empty Account, so callers can notice it by the empty token.
    if (service.createAccount(account.email, kPassword, boxes) <= 0)
        return {};
    account.token = service.login(account.email, kPassword);
    const QJsonObject boot = service.call("GET", QStringLiteral("/api/native/bootstrap/"), account.token);
    // Ids are kept in the order of the answer; tests pick a mailbox by its position.
    for (const QJsonValue &box : body(boot).value(QStringLiteral("mailboxes")).toArray())
        account.mailboxes.append(box.toObject().value(QStringLiteral("id")).toInteger());
    return account;
}

inline QJsonArray mailboxes(ServiceProcess &service, const Account &account)
{
    // Asked anew on each call, so changes made since makeAccount are seen.
    return body(service.call("GET", QStringLiteral("/api/native/bootstrap/"), account.token))
            .value(QStringLiteral("mailboxes"))
            .toArray();
}

// The stored record of a message ({} when the account cannot see it).
inline QJsonObject message(ServiceProcess &service, const Account &account, qint64 id)
{
    return body(service.call("GET", QStringLiteral("/api/native/messages/%1/").arg(id), account.token))
            .value(QStringLiteral("message"))
            .toObject();
}

} // namespace fixture

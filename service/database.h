#pragma once

#include <QDateTime>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

namespace db {

// Opens (creating if needed) the SQLite file in dataDir and ensures the schema exists.
bool open(const QString &dataDir, QString *error);
QString fileName(const QString &dataDir);

// Runs a statement with positional bound values; aborts loudly on SQL errors since
// they are programming faults in this service.
QSqlQuery exec(const QString &sql, const QVariantList &binds = {});
QVariant scalar(const QString &sql, const QVariantList &binds = {});

class Transaction
{
public:
    Transaction();
    ~Transaction();
    void commit();

private:
    bool m_done = false;
};

QString isoUtc(const QDateTime &when);
QString nowIso();

} // namespace db

#pragma once

#include <QDateTime>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <stdexcept>

namespace db {

// Opens (creating if needed) the SQLite file in dataDir and ensures the schema exists.
bool open(const QString &dataDir, QString *error);
QString fileName(const QString &dataDir);

// A statement, transaction or commit that failed (locked, full or broken storage).
// Requests answer 500 for it; the service keeps running.
class Error : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Runs a statement with positional bound values; throws Error when it fails.
QSqlQuery exec(const QString &sql, const QVariantList &binds = {});
// As exec(), for reading rows once in order: the driver keeps no copy of earlier rows.
QSqlQuery scan(const QString &sql, const QVariantList &binds = {});
QVariant scalar(const QString &sql, const QVariantList &binds = {});
// A forward-only statement compiled once and kept for the process, for hot paths
// where compiling costs more than running. Bind and run it with run(); finish()
// it before the next use of the same text.
QSqlQuery &prepared(const QString &sql);
void run(QSqlQuery &statement, const QVariantList &binds);

class Transaction
{
public:
    Transaction();
    ~Transaction();
    // Throws Error when the commit fails; the changes are then rolled back.
    void commit();

private:
    bool m_done = false;
};

QString isoUtc(const QDateTime &when);
QString nowIso();

} // namespace db

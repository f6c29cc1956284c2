#pragma once
// Small school tables for the database tests, on either engine.

#include "core/db/KVDatabase.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>
#include <optional>

class TKVTable;

// Creates the student table in a new file; returns its path.
QString CreateSchoolFile(const QString &folder, const QString &password = {});

// Stores one row exactly as given (no normalisation): keys are field names.
void InsertRow(const TKVDatabase &db, const QVariantMap &values);

// The Name of every row of the table in its current order.
QStringList NamesInOrder(TKVTable &table);

// Makes another connection give up waiting for a lock quickly.
void ShortenBusyTimeout(const TKVDatabase &db);

// The test server that CTest starts (tools/kv-pg-server.sh), from the file
// KV_PG_ENV names. Empty when there is none; why tells the reason.
std::optional<TKVServerAddress> TestServer(QString &why);

// A student table of one test: a file in a folder of its own, or a schema of
// its own on the test server, removed at the end.
class TKVTestSchool
{
public:
    explicit TKVTestSchool(bool onServer);
    ~TKVTestSchool();
    TKVTestSchool(const TKVTestSchool &) = delete;
    TKVTestSchool &operator=(const TKVTestSchool &) = delete;

    bool OnServer() const { return m_server.has_value(); }
    // Opens one more connection to it.
    void Open(TKVDatabase &db, const TKVOpenOptions &options = {}) const;
    const TKVServerAddress &Server() const { return *m_server; }

private:
    QTemporaryDir m_dir;
    QString m_file;
    std::optional<TKVServerAddress> m_server;
};

// The engines every database test runs on, as QTest's global data (a column
// "server"). Call from initTestCase_data().
void AddEngineRows();

// In init(): fails the test when the test server is missing, or skips it
// with a message where KV_NO_SERVER=1 says that there is none on purpose.
#define KV_REQUIRE_ENGINE(onServer)                                                                                     \
    do {                                                                                                               \
        QString why_;                                                                                                  \
        if ((onServer) && !TestServer(why_)) {                                                                         \
            if (qEnvironmentVariable("KV_NO_SERVER") == QLatin1String("1"))                                            \
                QSKIP(qPrintable(why_));                                                                               \
            QFAIL(qPrintable(why_));                                                                                   \
        }                                                                                                              \
    } while (false)

#include "model/KVSchoolMove.h"

#include "core/KVPaths.h"
#include "core/KVProgress.h"
#include "core/KVSchoolFiles.h"
#include "core/db/KVDbError.h"
#include "core/db/KVSchoolTable.h"
#include "core/db/KVStudentTable.h"
#include "core/db/KVTableMaintenance.h"
#include "core/db/KVTableSchema.h"
#include "core/db/KVTransaction.h"
#include "model/Data.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString kCancelled = QStringLiteral("Der Umzug wurde abgebrochen. Die Schule ist unverändert.");
// Rows per INSERT: few round trips, within the file engine's limit of numbered values (?999).
constexpr int kMaxValuesPerInsert = 999;
constexpr int kMaxRowsPerInsert = 200;

QStringList storedColumns()
{
    const TKVTableSchema &schema = StudentTableSchema();
    QStringList columns;
    for (int field = 0; field < schema.StoredCount(); ++field)
        columns << schema.Field(field).name;
    return columns;
}

QString selectAllSql()
{
    return QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(storedColumns().join(QStringLiteral(", ")), StudentTableName);
}

QString insertSql(int columns, int rows)
{
    QStringList tuples;
    for (int row = 0; row < rows; ++row) {
        QStringList values;
        for (int column = 1; column <= columns; ++column)
            values << QLatin1Char('?') + QString::number(row * columns + column);
        tuples << QLatin1Char('(') + values.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(StudentTableName, storedColumns().join(QStringLiteral(", ")), tuples.join(QStringLiteral(", ")));
}

// A value as both engines give it back: empty text is no value, a whole
// number the same whether stored as integer or real.
void addValue(QCryptographicHash &hash, const QVariant &value)
{
    if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty())) {
        hash.addData("N|");
        return;
    }
    QByteArray bytes;
    switch (value.typeId()) {
    case QMetaType::QByteArray:
        bytes = "B" + value.toByteArray().toHex();
        break;
    case QMetaType::Double: {
        const double number = value.toDouble();
        bytes = number == double(qint64(number)) ? "I" + QByteArray::number(qint64(number)) : "R" + QByteArray::number(number, 'g', 17);
        break;
    }
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Bool:
        bytes = "I" + QByteArray::number(value.toLongLong());
        break;
    default:
        bytes = "T" + value.toString().toUtf8();
    }
    hash.addData(QByteArray::number(bytes.size()) + ':' + bytes + '|');
}

// Every column of every row, in the order the rows were written.
QByteArray rowsDigest(const TKVDatabase &db, int &rows)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    TKVStatement statement = db.Prepare(selectAllSql());
    rows = 0;
    while (statement.Step()) {
        for (int column = 0; column < statement.ColumnCount(); ++column)
            addValue(hash, statement.Column(column));
        ++rows;
    }
    return hash.result();
}

void step(TKVProgress &progress, int position)
{
    if (!progress.step(position))
        throw TKVDbError(TKVDbErrorCode::Other, kCancelled);
}

} // namespace

bool CopyCancelled(const TKVDbError &error)
{
    return error.Message() == kCancelled;
}

int CopyStudentTable(const TKVDatabase &from, const TKVDatabase &to, TKVProgress &progress)
{
    if (!HasTable(from, StudentTableName))
        throw TKVDbError(TKVDbErrorCode::Other, QStringLiteral("Die Schule enthält keine Schülerdaten."));
    if (!IsCurrentFormat(from))
        throw TKVDbError(TKVDbErrorCode::Other, QStringLiteral("Die Datenbankversion ist veraltet. Bitte führen Sie zunächst "
                                                               "die Reparaturfunktion aus."));
    if (HasTable(to, StudentTableName))
        throw TKVDbError(TKVDbErrorCode::Other, QStringLiteral("Am Ziel gibt es schon Schülerdaten (%1). Sie werden nicht "
                                                               "überschrieben.")
                                                    .arg(to.FileName()));
    const int total = from.Value(QStringLiteral("SELECT count(*) FROM ") + StudentTableName).toInt();
    progress.start(QStringLiteral("Schülerdaten werden übertragen"), total + 1);

    TKVTransaction transaction(to);
    CreateTable(to, StudentTableSchema(), ReadTableProperties(from));
    const int columns = StudentTableSchema().StoredCount();
    const int chunk = std::clamp(kMaxValuesPerInsert / columns, 1, kMaxRowsPerInsert);
    TKVStatement full = to.Prepare(insertSql(columns, chunk));
    TKVStatement source = from.Prepare(selectAllSql());
    QVariantList values;
    int copied = 0;
    const auto flush = [&](TKVStatement &insert) {
        insert.BindAll(values);
        insert.Execute();
        insert.Reset();
        values.clear();
    };
    while (source.Step()) {
        for (int column = 0; column < columns; ++column)
            values << source.Column(column);
        if (++copied % chunk == 0) {
            flush(full);
            step(progress, copied);
        }
    }
    if (!values.isEmpty()) {
        TKVStatement rest = to.Prepare(insertSql(columns, int(values.size()) / columns));
        flush(rest);
    }
    int sourceRows = 0;
    int targetRows = 0;
    const QByteArray expected = rowsDigest(from, sourceRows);
    if (rowsDigest(to, targetRows) != expected || targetRows != sourceRows || sourceRows != copied)
        throw TKVDbError(TKVDbErrorCode::Other, QStringLiteral("Die übertragenen Schülerdaten stimmen nicht mit dem Original "
                                                               "überein (%1 von %2 Datensätzen). Die Schule ist unverändert.")
                                                    .arg(targetRows)
                                                    .arg(sourceRows));
    step(progress, total + 1);
    transaction.Commit();
    progress.finish();
    return copied;
}

int ExportStudentTable(const TKVDatabase &from, const QString &fileName, TKVProgress &progress)
{
    TKVDatabase file;
    file.Open(fileName, {.exclusive = true, .create = true});
    return CopyStudentTable(from, file, progress);
}

TKVSchoolMove::TKVSchoolMove(TdmData &data, const QString &folder)
    : m_data(data)
    , m_folder(folder)
    , m_school(QFileInfo(folder).fileName())
{
}

TKVMoveOutcome TKVSchoolMove::run(const std::function<QString(TKVProgress &)> &move, TKVProgress &progress)
{
    TKVMoveOutcome outcome;
    try {
        outcome.message = move(progress);
        outcome.status = outcome.message.isEmpty() ? TKVMoveOutcome::Cancelled : TKVMoveOutcome::Done;
        if (outcome.status == TKVMoveOutcome::Cancelled)
            outcome.message = kCancelled;
    } catch (const TKVDbError &error) {
        outcome.status = CopyCancelled(error) ? TKVMoveOutcome::Cancelled : TKVMoveOutcome::Failed;
        outcome.message = error.Message();
    }
    progress.finish();
    return outcome;
}

TKVMoveOutcome TKVSchoolMove::ToServer(const TKVServerAddress &address, TKVProgress &progress)
{
    return run([&](TKVProgress &shown) {
        const TKVSchoolTable table = TKVSchoolTable::Of(m_folder);
        if (table.OnServer())
            throw TKVDbError(TKVDbErrorCode::Other, QStringLiteral("Die Schule liegt schon auf dem Server (%1).").arg(table.EngineText()));
        if (!table.Exists())
            throw TKVDbError(TKVDbErrorCode::Other, QStringLiteral("Schuldatenbank %1 nicht gefunden.").arg(m_school));
        // No one else writes to the file while it is copied.
        TKVDatabase file;
        if (!m_data.OpenTable(file, table, {.exclusive = true}, m_school))
            return QString();
        TKVDatabase server;
        if (!m_data.OpenTable(server, TKVSchoolTable::ServerAt(m_folder, address), {.create = true}, m_school))
            return QString();
        const int rows = CopyStudentTable(file, server, shown);
        file.Close();
        server.Close();
        if (!WriteServerFile(m_folder, address))
            throw TKVDbError(TKVDbErrorCode::Other, QStringLiteral("Die Datei %1 konnte nicht geschrieben werden. Die Schule "
                                                                   "bleibt in ihrer Datei; die Kopie auf dem Server wird nicht benutzt.")
                                                        .arg(JoinPath(m_folder, SchoolServerFile)));
        // The school is on the server now; the old file stays beside as it was.
        const QString kept = table.File() + OldTableSuffix;
        QFile::remove(kept);
        const bool keptOld = QFile::rename(table.File(), kept);
        QString message = QStringLiteral("%1 Datensätze übertragen. Speicherort jetzt: %2.").arg(rows).arg(TKVSchoolTable::Of(m_folder).EngineText());
        message += keptOld ? QStringLiteral(" Die bisherige Datei bleibt als %1 erhalten.").arg(QFileInfo(kept).fileName())
                           : QStringLiteral(" Die bisherige Datei %1 konnte nicht umbenannt werden und wird nicht mehr benutzt.")
                                 .arg(table.File());
        return message;
    }, progress);
}

TKVMoveOutcome TKVSchoolMove::ToFile(TKVProgress &progress)
{
    return run([&](TKVProgress &shown) {
        const TKVSchoolTable table = TKVSchoolTable::Of(m_folder);
        if (!table.OnServer())
            throw TKVDbError(TKVDbErrorCode::Other, QStringLiteral("Die Schule %1 liegt nicht auf einem Server.").arg(m_school));
        TKVDatabase server;
        if (!m_data.OpenTable(server, table, {}, m_school))
            return QString();
        // Written beside under the name a password change uses, which is removed when left over.
        const QString file = JoinPath(m_folder, SchoolTableFile);
        RemoveSideFiles(file);
        const QString written = file + QStringLiteral(".neu");
        int rows = 0;
        try {
            rows = ExportStudentTable(server, written, shown);
        } catch (const TKVDbError &) {
            QFile::remove(written);
            throw;
        }
        server.Close();
        // A table file beside server.ini (left by a move that was stopped) was never used.
        const QString stale = RealFileName(file);
        if ((!stale.isEmpty() && !QFile::remove(JoinPath(m_folder, stale))) || !QFile::rename(written, file)) {
            QFile::remove(written);
            throw TKVDbError(TKVDbErrorCode::Other, QStringLiteral("Die Datei %1 konnte nicht geschrieben werden. Die Schule "
                                                                   "bleibt auf dem Server.")
                                                        .arg(file));
        }
        if (!QFile::remove(JoinPath(m_folder, SchoolServerFile)))
            throw TKVDbError(TKVDbErrorCode::Other, QStringLiteral("Die Datei %1 konnte nicht entfernt werden. Die Schule "
                                                                   "bleibt auf dem Server.")
                                                        .arg(JoinPath(m_folder, SchoolServerFile)));
        return QStringLiteral("%1 Datensätze übertragen. Speicherort jetzt: Datei %2. Das Schema »%3« bleibt auf dem Server "
                              "erhalten; der Administrator des Servers kann es löschen.")
            .arg(rows)
            .arg(file, table.Server().schema);
    }, progress);
}

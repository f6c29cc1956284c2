// A second program instance for the tests of several users on one school:
// it opens the school's table file on its own connection and does one thing.
//
//   kvpeer FILE post ID FIELD VALUE   edits and stores one pupil
//   kvpeer FILE hold ID MS            changes one pupil in a transaction held MS ms
//   kvpeer FILE open MS               keeps the school open MS ms
//
// It says "ready" on its standard output once it holds what it was asked to.

#include "core/db/KVDatabase.h"
#include "core/db/KVDbError.h"
#include "core/db/KVStudentTable.h"
#include "core/db/KVTable.h"
#include "core/db/KVTransaction.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QThread>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 3)
        return 2;
    QTextStream out(stdout);
    try {
        TKVDatabase db;
        db.Open(args[0]);
        const QString action = args[1];
        if (action == QLatin1String("post") && args.size() == 5) {
            TKVTable table(db, StudentTableSchema());
            table.Open();
            if (!table.Locate({QStringLiteral("ID")}, {args[2]}) || !table.Edit())
                return 1;
            table.SetFieldValue(args[3], args[4]);
            return table.Post() ? 0 : 1;
        }
        if (action == QLatin1String("hold") && args.size() == 4) {
            TKVTransaction transaction(db);
            db.Execute(QStringLiteral("UPDATE laufbahnempfehlung SET Notizen = 'gesperrt' WHERE ID = ?1"), {args[2]});
            out << "ready" << Qt::endl;
            QThread::msleep(args[3].toULong());
            transaction.Commit();
            return 0;
        }
        if (action == QLatin1String("open")) {
            db.Value(QStringLiteral("SELECT count(*) FROM laufbahnempfehlung"));
            db.Execute(QStringLiteral("BEGIN"));
            db.Value(QStringLiteral("SELECT count(*) FROM laufbahnempfehlung")); // a shared lock, as a reading user holds
            out << "ready" << Qt::endl;
            QThread::msleep(args[2].toULong());
            db.Execute(QStringLiteral("COMMIT"));
            return 0;
        }
    } catch (const TKVDbError &error) {
        QTextStream(stderr) << error.Message() << Qt::endl;
        return 1;
    }
    return 2;
}

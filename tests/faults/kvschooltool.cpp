// The fault harness's view of a school file, through the program's own
// database layer:
//   kvschooltool dump FILE      every row of the pupils' table, one line a row
//                               in key order, so that two states compare as text
//   kvschooltool encrypt FILE   gives a school file the password, as the
//                               program's password change does
// The password comes from KVS_DB_PASSWORD.

#include "core/db/KVDatabase.h"
#include "core/db/KVDbError.h"
#include "core/db/KVTableMaintenance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QTextStream>

namespace {

QString valueText(const QVariant &value)
{
    if (!value.isValid())
        return QStringLiteral("NULL");
    if (value.typeId() == QMetaType::QByteArray)
        return QStringLiteral("blob:") + QString::fromLatin1(QCryptographicHash::hash(value.toByteArray(), QCryptographicHash::Sha1).toHex());
    return value.toString().replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

// Empty when the file opens without a password, else the given one.
QString passwordOf(const QString &file, const QString &password)
{
    try {
        TKVDatabase db;
        db.Open(file, {QString(), true, false, false});
        return {};
    } catch (const TKVDbError &error) {
        if (error.Code() != TKVDbErrorCode::PasswordNeeded)
            throw;
        return password;
    }
}

void dump(const QString &file, const QString &password)
{
    TKVDatabase db;
    db.Open(file, {passwordOf(file, password), false, false, false});
    TKVStatement rows = db.Prepare(QStringLiteral("SELECT * FROM laufbahnempfehlung ORDER BY ID"));
    QTextStream out(stdout);
    while (rows.Step()) {
        QStringList fields;
        for (int column = 0; column < rows.ColumnCount(); ++column)
            fields.append(rows.ColumnName(column) + QLatin1Char('=') + valueText(rows.Column(column)));
        out << fields.join(QLatin1Char('\t')) << '\n';
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    QTextStream err(stderr);
    if (arguments.size() != 2 || (arguments[0] != QLatin1String("dump") && arguments[0] != QLatin1String("encrypt"))) {
        err << "Aufruf: kvschooltool dump|encrypt DATEI\n";
        return 2;
    }
    const QString password = qEnvironmentVariable("KVS_DB_PASSWORD");
    try {
        if (arguments[0] == QLatin1String("dump"))
            dump(arguments[1], password);
        else
            ChangeFilePassword(arguments[1], passwordOf(arguments[1], password), password);
    } catch (const TKVDbError &error) {
        err << error.Message() << '\n';
        return 1;
    }
    return 0;
}

#include "model/kvSchueler.h"

#include <QTest>

namespace {

TKVFieldReader readerOf(const QVariantMap &record)
{
    return [record](const QString &name) -> std::optional<QVariant> {
        if (!record.contains(name))
            return std::nullopt;
        return record.value(name);
    };
}

QVariantMap fullRecord()
{
    return {
        {"SNR", 17}, {"Name", "Adler"}, {"Vorname", "Anna"}, {"Geschlecht", "Weiblich"}, {"Religion", "EV"},
        {"Geburtsdatum", QDate(2014, 3, 9)}, {"Geburtsort", "Celle"}, {"Strasse", "Weg 1"}, {"PLZ", "29221"},
        {"Ort", "Celle"}, {"Telefon", "05141-1"}, {"EB1Name", "Adler"}, {"EB1Vorname", "Berta"}, {"EB1Anrede", "Frau"},
        {"EB2Name", "Adler"}, {"EB2Vorname", "Carl"}, {"EB2Anrede", "Herr"}, {"Einschuldatum", "2020-08-01"},
        {"Zugangdatum", DateFromQDate(QDate(2021, 8, 2))}, {"Zugangschule", "GS Süd"}, {"Abgangdatum", QVariant()},
        {"Abgangschule", ""}, {"Stufe", 4}, {"Klasse", "4a"}, {"Staat", "DE"}, {"EMail", "a@b.de"}, {"EM_SF", "GY"},
    };
}

} // namespace

class TestSchueler : public QObject
{
    Q_OBJECT

private slots:
    void newAndClearedPupil()
    {
        TKVSchueler pupil;
        QCOMPARE(pupil.Geschlecht, QStringLiteral("m"));
        QCOMPARE(pupil.Zugangdatum, 0);
        pupil.Name = QStringLiteral("Adler");
        pupil.EB2Name = QStringLiteral("Adler");
        pupil.Stufe = 3;
        pupil.ClearPupil();
        QCOMPARE(pupil.Name, QString());
        QCOMPARE(pupil.EB2Name, QString());
        QCOMPARE(pupil.Stufe, 0);
        QCOMPARE(pupil.Geschlecht, QStringLiteral("M"));
        QCOMPARE(pupil.Zugangdatum, Today());
    }

    void fillsFromARecord()
    {
        TKVSchueler pupil;
        QVERIFY(pupil.FillPupilFromRecord(readerOf(fullRecord())));
        QCOMPARE(pupil.SNR, QStringLiteral("17"));
        QCOMPARE(pupil.Geschlecht, QStringLiteral("W"));
        QCOMPARE(pupil.Geburtsdatum, DateFromQDate(QDate(2014, 3, 9)));
        QCOMPARE(pupil.Einschuldatum, DateFromQDate(QDate(2020, 8, 1)));
        QCOMPARE(pupil.Zugangdatum, DateFromQDate(QDate(2021, 8, 2)));
        QCOMPARE(pupil.Abgangdatum, 0);
        QCOMPARE(pupil.EB2Vorname, QStringLiteral("Carl"));
        QCOMPARE(pupil.Zugangschule, QStringLiteral("GS Süd"));
        QCOMPARE(pupil.Stufe, 4);
        QCOMPARE(pupil.Klasse, QStringLiteral("4a"));
        // Not taken from the record.
        QCOMPARE(pupil.Staat, QString());
        QCOMPARE(pupil.EMail, QString());
        QCOMPARE(pupil.Empfehlung, QString());
    }

    void secondPupilKeepsNothingOfTheFirst()
    {
        TKVSchueler pupil;
        QVERIFY(pupil.FillPupilFromRecord(readerOf(fullRecord())));
        QVariantMap second = fullRecord();
        for (auto it = second.begin(); it != second.end(); ++it)
            it.value() = QVariant();
        QVERIFY(pupil.FillPupilFromRecord(readerOf(second)));
        QCOMPARE(pupil.Name, QString());
        QCOMPARE(pupil.EB1Vorname, QString());
        QCOMPARE(pupil.EB2Anrede, QString());
        QCOMPARE(pupil.Geburtsdatum, 0);
        QCOMPARE(pupil.Zugangdatum, 0); // an empty column is no date, not today
        QCOMPARE(pupil.Stufe, 0);
        // Without a sex the male/female alternatives show both.
        QCOMPARE(pupil.Geschlecht, QString());
    }

    void copyingStopsAtTheFirstBadField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value"); // invalid: the column is missing
        QTest::newRow("missing column") << "Ort" << QVariant();
        QTest::newRow("date that is no date") << "Geburtsdatum" << QVariant("kein Datum");
        QTest::newRow("grade level that is no number") << "Stufe" << QVariant("vier");
    }

    void copyingStopsAtTheFirstBadField()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QVariantMap record = fullRecord();
        if (value.isValid())
            record[field] = value;
        else
            record.remove(field);
        TKVSchueler pupil;
        QVERIFY(!pupil.FillPupilFromRecord(readerOf(record)));
        QCOMPARE(pupil.Name, QStringLiteral("Adler")); // copied before the failure
        QCOMPARE(pupil.Klasse, QString());             // the last column is never reached
    }
};

QTEST_GUILESS_MAIN(TestSchueler)
#include "tst_schueler.moc"

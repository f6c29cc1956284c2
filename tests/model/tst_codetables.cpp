/*
 * Checks the free code-table functions with data-driven Qt Test cases. Each `_data` slot fills a
 * table of rows, and the matching test slot runs once per row, fetching its columns and comparing
 * the function's result with the expected column.
 */
#include "model/KVCodeTables.h"

#include <QTest>

#include <functional>

using Conversion = std::function<QString(const QString &)>;
// Registering the std::function type lets QTest::addColumn and QFETCH store and fetch a converter
// as test data.
Q_DECLARE_METATYPE(Conversion)

class TestCodeTables : public QObject
{
    Q_OBJECT

private slots:
    void conversions_data()
    {
        QTest::addColumn<Conversion>("convert");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("code");
        // Wrapping each function in the same Conversion type lets a single column hold five
        // different converters, so one test slot covers every table.
        const Conversion gender = GenderCodeOf;
        const Conversion nationality = NationalityCodeOf;
        const Conversion religion = ReligionCodeOf;
        const Conversion schoolForm = SchoolFormCodeOf;
        const Conversion recommendation = RecommendationCodeOf;
        QTest::newRow("male") << gender << "gMaennlich" << "M";
        // The match is case-sensitive: only the exact spelling gives M, and any other string, even
        // one differing only in case, gives W.
        QTest::newRow("anything else is female") << gender << "gmaennlich" << "W";
        QTest::newRow("Türkei") << nationality << "Türkei" << "TR";
        QTest::newRow("Italien") << nationality << "Italien" << "I";
        // An input missing from a table yields an empty string, not a default code.
        QTest::newRow("nationality not listed") << nationality << "Frankreich" << "";
        QTest::newRow("nationality keeps case") << nationality << "deutschland" << "";
        QTest::newRow("ev in capitals") << religion << "EV" << "EV";
        QTest::newRow("Katholisch") << religion << "Katholisch" << "RK";
        QTest::newRow("Werte und Normen") << religion << "Werte und Normen" << "WN";
        QTest::newRow("ohne") << religion << "ohne" << "--";
        QTest::newRow("religion not listed") << religion << "jüdisch" << "";
        QTest::newRow("Oberschule") << schoolForm << "Oberschule" << "OBS";
        QTest::newRow("Förderschule") << schoolForm << "Förderschule" << "FÖS";
        QTest::newRow("empfFörderschule") << recommendation << "empfFörderschule" << "FÖ";
        QTest::newRow("empfGesamtschule") << recommendation << "empfGesamtschule" << "GE";
        QTest::newRow("recommendation not listed") << recommendation << "Gymnasium" << "";
    }

    void conversions()
    {
        QFETCH(Conversion, convert);
        QFETCH(QString, input);
        // QTEST compares the result with the "code" column of the current row and names the row on
        // failure.
        QTEST(convert(input), "code");
    }

    void gradeLevelOfClass_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("level");
        // The expected levels are the leading number from 1 to 13, so "10b" gives 10; "14", a
        // leading letter, "0a" and an empty name all give 0.
        QTest::newRow("4a") << "4a" << 4;
        QTest::newRow("10b") << "10b" << 10;
        QTest::newRow("13") << "13" << 13;
        QTest::newRow("14") << "14" << 0;
        QTest::newRow("A4") << "A4" << 0;
        QTest::newRow("0a") << "0a" << 0;
        QTest::newRow("empty") << "" << 0;
    }

    void gradeLevelOfClass()
    {
        QFETCH(QString, className);
        QTEST(GradeLevelOfClass(className), "level");
    }

    void genderWordForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("gender");
        QTest::addColumn<QString>("form");
        QTest::newRow("m") << "Schüler/Schülerin" << "m" << "Schüler";
        QTest::newRow("W") << "Schüler/Schülerin" << "W" << "Schülerin";
        QTest::newRow("no gender") << "Schüler/Schülerin" << "" << "Schüler/Schülerin";
        // The gender letter is expected to match in either case and to pick the second
        // slash-separated part, so "w" on "er/sie/es" gives "sie".
        QTest::newRow("third part") << "er/sie/es" << "w" << "sie";
        QTest::newRow("no slash, M") << "Lehrer" << "M" << "Lehrer";
        // With no slash there is no second part, so the female form comes out empty while the male
        // form is the whole text.
        QTest::newRow("no slash, W") << "Lehrer" << "W" << "";
    }

    void genderWordForm()
    {
        QFETCH(QString, text);
        QFETCH(QString, gender);
        QTEST(GenderWordForm(text, gender), "form");
    }
};

// Creates a QCoreApplication without a GUI and runs every private slot in declaration order.
QTEST_GUILESS_MAIN(TestCodeTables)
#include "tst_codetables.moc"

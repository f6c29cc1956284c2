// The delivered templates merged for a pupil of the sample school: each
// carries its fixed wording and the pupil's values, and the recommendation
// with a long justification repeats its header on every further page.

#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/KVProgress.h"
#include "core/db/KVTable.h"
#include "document/KVDocument.h"
#include "document/KVDocumentIO.h"
#include "forms/KVFormPdf.h"
#include "model/Data.h"
#include "KVPdfText.h"
#include "KVScriptedPrompts.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestMergedForms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void templateCarriesWordingAndPupil_data();
    void templateCarriesWordingAndPupil();
    void longJustificationRepeatsTheHeader();

private:
    QStringList mergedPages(const QString &templateFile);

    QTemporaryDir m_dir;
    std::unique_ptr<TKVProg> m_prog;
    std::unique_ptr<TdmData> m_data;
};

void TestMergedForms::initTestCase()
{
    // Without pdftotext the whole case is skipped, because PdfPageTexts needs it to turn each
    // merged page back into text.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    // Test mode points QStandardPaths at test-only locations, so settings and data written during
    // the run stay away from the user's own.
    QStandardPaths::setTestModeEnabled(true);
    // Program and data folders both live in the temporary folder and vanish with it.
    m_prog = std::make_unique<TKVProg>(JoinPath(m_dir.path(), QStringLiteral("laufbahnempfehlung")));
    m_prog->SetDataFolder(JoinPath(m_dir.path(), QStringLiteral("Daten")));
    m_data = std::make_unique<TdmData>(*m_prog);
    SetDataModule(m_data.get());
    // Kept for the rest of initTestCase, so it covers both creating and opening the sample school.
    TKVPromptScope prompts;
    QVERIFY(m_data->CreateSampleSchool());
    m_prog->DatabaseName = QStringLiteral("Musterschule");
    QVERIFY(m_data->OpenSchool());
    // Every later merge uses this filter, so each template is filled with exactly this pupil's
    // values. The count check makes sure the filter matched exactly one record.
    m_data->SetStudentFilter(QStringLiteral("SNR=1")); // Greta Schröder, 4a, Realschule
    QCOMPARE(m_data->tbDaten().RecordCount(), 1);
}

void TestMergedForms::cleanupTestCase()
{
    // The data module goes first because it was built on *m_prog.
    m_data.reset();
    m_prog.reset();
}

// Returns one text per page of the merged PDF. It returns an empty list when the template cannot
// be loaded from the resources or the writer fails, and callers treat that empty list as failure.
// Every call overwrites the same merged.pdf.
QStringList TestMergedForms::mergedPages(const QString &templateFile)
{
    KVDocument form;
    if (!KVDocumentIO::loadFile(QStringLiteral(":/forms/") + templateFile, form))
        return {};
    const QString pdf = JoinPath(m_dir.path(), QStringLiteral("merged.pdf"));
    TKVNoProgress progress;
    TKVFormPdf writer(form);
    // The writer walks the filtered table through the current-record reader, which after
    // initTestCase means the single pupil.
    if (!writer.Write(m_data->tbDaten(), m_data->CurrentRecordReader(), pdf, m_prog->ProductName, progress))
        return {};
    return PdfPageTexts(pdf);
}

void TestMergedForms::templateCarriesWordingAndPupil_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("texts");
    // Each row names a template from the resources and texts that must all appear in its merged
    // pages: fixed wording next to the pupil's first and last name, class values or school name.
    QTest::newRow("F1") << "F1 Halbjahresmitteilung.stv"
                        << QStringList{"Ergebnis der Beratung über die voraussichtlich geeignete Schulform", "Greta",
                                       "Schröder", "Grundschule Musterhausen", "(hier abtrennen)"};
    QTest::newRow("F2") << "F2 Elternwunsch.stv"
                        << QStringList{"Gewünschte Schule", "Wechsel von der Grundschule in eine der weiterführenden Schulformen",
                                       "Greta", "Schröder"};
    QTest::newRow("F3a") << "F3a Anschreiben.stv"
                         << QStringList{"Anmeldung Ihres Kindes an einer weiterführenden Schule", "Greta", "Mit freundlichem Gruß"};
    QTest::newRow("F3b") << "F3b Deredozidivozidivevirev.stv"
                         << QStringList{"Deredozidivozidivevirev", "Begründung:", "Greta", "Schröder",
                                        "Die Klassenkonferenz empfiehlt daher die Realschule."};
    QTest::newRow("F3b-b") << "F3b Deredozidivozidivevirev-b.stv"
                           << QStringList{"Begründung:", "Greta", "Schröder"};
    QTest::newRow("F3c") << "F3c Empfangsbestätigung.stv"
                         << QStringList{"Empfangsbestätigung", "Greta", "Schröder", "Grundschule Musterhausen"};
    QTest::newRow("letter") << "Allgemeiner Elternbrief.stv" << QStringList{"Mit freundlichem Gruß", "Schröder"};
    QTest::newRow("meeting") << "Terminwunsch Beratungsgespräch.stv"
                             << QStringList{"Beratungsgespräch zur Deredozidivozidivevirev (Terminwunsch)", "Greta"};
}

void TestMergedForms::templateCarriesWordingAndPupil()
{
    QFETCH(QString, file);
    QFETCH(QStringList, texts);
    const QStringList pages = mergedPages(file);
    QVERIFY2(!pages.isEmpty(), qPrintable(file));
    // Pages are joined with a blank, so a text is found on whichever page it lands.
    const QString all = pages.join(QLatin1Char(' '));
    for (const QString &text : texts)
        QVERIFY2(all.contains(text), qPrintable(file + QStringLiteral(": ") + text));
    // A field name still showing with "@schueler" or "@laufbahnempfehlung" would mean a field was
    // printed as its name instead of its value.
    QVERIFY2(!all.contains(QStringLiteral("@schueler")) && !all.contains(QStringLiteral("@laufbahnempfehlung")),
             qPrintable(file));
}

void TestMergedForms::longJustificationRepeatsTheHeader()
{
    TKVTable &table = m_data->tbDaten();
    // The shared record is restored at the end, because the other tests read the same pupil.
    const QVariant before = table.FieldValue(QStringLiteral("Beurteilung"));
    QStringList sentences;
    // 90 sentences of about 56 characters each give roughly 5,000 characters. That is enough to
    // push the justification past the first page, which the size check below confirms.
    for (int i = 1; i <= 90; ++i)
        sentences << QStringLiteral("Greta arbeitet in Satz %1 sorgfältig und zuverlässig mit.").arg(i);
    QVERIFY(table.Edit());
    table.SetFieldValue(QStringLiteral("Beurteilung"), sentences.join(QLatin1Char(' ')));
    QVERIFY(table.Post());

    const QStringList pages = mergedPages(QStringLiteral("F3b Deredozidivozidivevirev.stv"));
    QVERIFY2(pages.size() >= 2, qPrintable(QString::number(pages.size())));
    // The page counter is compared as text. With 3 pages, for example, the second page must show
    // "Seite 2 von 3" and the third "Seite 3 von 3".
    const QString count = QString::number(pages.size());
    // The signature line belongs to the first page only, while later pages carry the shorter
    // repeated header.
    QVERIFY(pages.first().contains(QStringLiteral("(Schulleiter/in)")));
    for (int page = 1; page < pages.size(); ++page) {
        QVERIFY(pages[page].contains(QStringLiteral("Deredozidivozidivevirev für Greta Schröder vom")));
        QVERIFY(pages[page].contains(QStringLiteral("Seite %1 von %2").arg(page + 1).arg(count)));
        QVERIFY(!pages[page].contains(QStringLiteral("(Schulleiter/in)")));
        QVERIFY(!pages[page].contains(QStringLiteral("Landkreis Musterhausen"))); // the first-page header only once
    }
    // The last sentence on the last page shows the justification was carried over in full, not cut
    // off.
    QVERIFY(pages.last().contains(QStringLiteral("Satz 90")));

    // This restore is reached only when every check passes, since a failed QVERIFY returns from
    // the method.
    QVERIFY(table.Edit());
    table.SetFieldValue(QStringLiteral("Beurteilung"), before);
    QVERIFY(table.Post());
}

QTEST_MAIN(TestMergedForms)
#include "tst_mergedforms.moc"

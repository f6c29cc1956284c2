// The delivered form templates and the sample letterheads as the program
// carries them: readable, with their page setup, styles, variables, header and
// footer ranges, and only data fields that the merge knows.

#include "document/KVDataFieldName.h"
#include "document/KVDocument.h"
#include "document/KVDocumentIO.h"
#include "document/KVFields.h"
#include "document/KVMerge.h"
#include "document/KVPdfExport.h"
#include "document/KVTextDocument.h"

#include <QDirIterator>
#include <QFile>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextTable>

using Names = QSet<QString>;

class TestDeliveredForms : public QObject
{
    Q_OBJECT

private slots:
    void templates_data();
    void templates();
    void everyDataFieldIsKnownToTheMerge();
    void headingsLeaveNoWordAlone();
    void recommendationRepeatsItsHeaderOnFurtherPages_data();
    void recommendationRepeatsItsHeaderOnFurtherPages();
    void letterheads_data();
    void letterheads();
};

namespace {

// The data fields the merge answers, by group (names of the group "schule"
// are compared without regard to case, as the resolver does).
const QHash<QString, Names> &knownFields()
{
    static const QHash<QString, Names> fields{
        {QStringLiteral("schueler"),
         {"SNR", "Name", "Vorname", "Geburtsdatum", "Geburtsort", "Geschlecht", "Staat", "Religion", "Strasse", "PLZ",
          "Ort", "Ortsteil", "Telefon", "Fax", "EMail", "Linie", "Haltestelle", "Anschrift", "PostanschriftEB",
          "AnredeEB", "EB", "EB1Anrede", "EB1Name", "EB1Vorname", "EB2Anrede", "EB2Name", "EB2Vorname", "Schulform",
          "Stufe", "Klasse", "Klassenlehrer", "Einschuldatum", "Einschulschule", "Zugangdatum", "Zugangschule",
          "Zugangklasse", "Abgangdatum", "Abgangschule", "Abgangklasse", "Abschluss", "Schulempfehlung",
          "Wiederholungen", "Versetzungsvermerk", "MSP", "FS", "FS1", "FS2", "FS3", "AG", "AG1", "AG2", "AG3", "AG4",
          "WPF", "WPF1", "WPF2", "WPF3", "WPF4", "WF", "WF1", "WF2", "WF3", "WF4", "FU", "FU1", "FU2", "FU3", "FU4",
          "Postanschrift", "NameEB"}},
        {QStringLiteral("laufbahnempfehlung"),
         {"Schuljahr", "HJ_SF", "EM_SF", "HJ_KDatum", "HJ_ADatum", "HJ_RDatum", "EM_KDatum", "EM_ADatum", "EM_RDatum",
          "AS_ADatum", "AS_RDatum", "AS_AMDatum", "AS_Schulen", "EG_Datum", "EG_Zeit", "Begründung", "Standardschule",
          "EM_T1", "EM_T2", "EM_T3", "EM_AOrtDatum"}},
        {QStringLiteral("schule"),
         {"schulname", "schulname1", "schulname2", "schulname3", "straße", "strasse", "plz", "ort", "plzort",
          "strasseort", "ortsteil", "telefon", "fax", "internet", "schulnummer", "landkreis", "bundesland",
          "gruppenbezeichnung", "unfallverband", "unfallverbandmitgliedsnr", "leitungname", "kontoinhaber", "kontoblz",
          "kontobank", "kontoiban", "kontobic", "dazschulehs", "dazschulers", "dazschulegy", "dazschulege",
          "briefkopfz1", "briefkopfz2", "briefkopfz3", "briefunterschrift", "briefbearbeitet", "email", "e-mail",
          "schulträger", "bezirksregierung", "schulbehoerde", "schulform", "stufevon", "stufebis",
          "leiterunterschrift", "unterschriftsl", "kontonummer", "schuljahr", "halbjahr", "ortdatum",
          "datzeugnisausgabe", "datzeugniskonferenz", "datersterschultaghj1", "datersterschultaghj2",
          "datletzterschultaghj1", "datletzterschultaghj2", "datzeugnisausgabehj1", "datzeugnisausgabehj2",
          "datzeugnisausgabeabgaenger", "dateinschulung", "datdazkonferenz", "datdazausgabe", "em_kdatum",
          "dazdatumemkonferenz", "em_adatum", "dazdatumemausgabe", "elternsprechtag", "unterrichtsbeginn",
          "briefadresszeile", "briefpostanschrift", "postanschrift", "brieftelfaxmail", "brief_telfaxmail"}},
        {QStringLiteral("zeugnis"),
         {"Schulname1", "Schulname2", "Schulname3", "Schulform", "Schuljahr", "Klasse", "SNR", "Name", "Vorname",
          "Geburtsort", "VersetzungsvermerkKZ", "Abschluss", "Ausstellungsort", "Elternsprechtag", "SchulformB", "Jahr",
          "Monat", "Halbjahr", "Stufe", "Jahrgangsstufe", "NeueStufe", "NeuesSchuljahr", "ZID", "SID", "Einschuljahr",
          "Geburtsdatum", "Zugangdatum", "Abgangdatum", "Ausstellungsdatum", "Konferenzdatum", "Text_Abgangsdatum",
          "Versetzungsvermerk", "FTGE", "FTGUE", "FSTE", "FSTUE", "FTG", "FST", "VSP", "VSPUE", "AusstellungsOrtDatum",
          "Unterrichtsbeginn", "WiederbeginnUnterricht", "UnterschriftKL", "UnterschriftSL", "Halbjahr12", "HJ1SJ",
          "#HJ1SJ", "OrtDatum", "Schulartempfehlung", "VS_BE_Z1", "VS_BE_Z2"}},
        {QStringLiteral("brief"),
         {"Versandart", "Ort", "Kopfzeile1", "Kopfzeile2", "Betreff", "Bearbeiter", "IhrZeichen", "MeinZeichen",
          "AbsenderTelefon", "AbsenderFax", "AbsenderEMail", "AbsenderInternet", "EmpfängerAnrede", "EmpfängerName1",
          "EmpfängerName2", "EmpfängerName3", "EmpfängerStrasse", "EmpfängerHausNr", "EmpfängerStaat", "EmpfängerPLZ",
          "EmpfängerOrt", "EmpfängerTelefon", "EmpfängerFax", "Grussformel", "Datum", "Briefanrede",
          "AbsenderAdresszeile", "EmpfängerPostanschrift"}},
        {QString(), {"Datum"}},
    };
    return fields;
}

bool isKnown(const QString &fullName)
{
    const KVDataFieldName field = KVDataFieldName::parse(fullName);
    const auto group = knownFields().constFind(field.group);
    if (group == knownFields().cend())
        return false;
    return group->contains(field.group == QLatin1String("schule") ? field.name.toLower() : field.name);
}

std::unique_ptr<KVDocument> load(const QString &resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray data = file.readAll();
    auto document = std::make_unique<KVDocument>();
    if (KVDocumentIO::detect(data) != KVDocumentFormat::Native || !KVDocumentIO::read(data, *document))
        return nullptr;
    return document;
}

Names fieldNames(const QList<KVFieldRange> &fields)
{
    Names names;
    for (const KVFieldRange &field : fields)
        if (field.kind == KVFieldKind::Data)
            names.insert(field.name);
    return names;
}

const Names kSchoolHeader{"Schulname1@schule", "Schulname2@schule"};
const Names kPupilBlock{"Vorname@schueler", "Name@schueler", "Geburtsdatum@schueler", "Geburtsort@schueler",
                        "Schuljahr@laufbahnempfehlung", "Klasse@schueler"};
const Names kLetterHead{"PostanschriftEB@schueler", "BriefPostanschrift@schule", "BriefTelFaxMail@schule",
                        "Ort@schule", "AnredeEB@schueler"};
const Names kFormStyles{"Schulname1", "Schulname2", "Noten", "Textfelder", "Datenfelder", "Anmerkungen",
                        "Schuelername", "Fächer"};

// Fills the recommendation's fields: a justification long enough for three pages.
class RecommendationData : public KVDataFieldResolver
{
public:
    KVFieldAnswer resolveDataField(const KVDataFieldName &field, const QString &) override
    {
        if (field.name == QStringLiteral("EM_T3"))
            return KVFieldAnswer::plain(QStringLiteral("Deredozidivozidivevirev für Lea  Sommer vom 24.06.2025"));
        if (field.name == QStringLiteral("Begründung")) {
            QStringList paragraphs;
            for (int i = 1; i <= 40; ++i)
                paragraphs.append(QStringLiteral("Lea arbeitet im Absatz %1 ausdauernd, sorgfältig und selbstständig; "
                                                 "ihre Ergebnisse sind verlässlich und gut begründet.").arg(i));
            return KVFieldAnswer::plain(paragraphs.join(QStringLiteral("\r\n")));
        }
        return KVFieldAnswer::unknown();
    }
};

} // namespace

void TestDeliveredForms::templates_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QList<int>>("margins"); // left, right, top, bottom, header, footer
    QTest::addColumn<bool>("form");
    QTest::addColumn<Names>("fields");

    const Names f3b = kSchoolHeader + kPupilBlock
                      + Names{"EM_AOrtDatum@laufbahnempfehlung", "EM_T3@laufbahnempfehlung", "Schulname1@zeugnis",
                              "EM_KDatum@laufbahnempfehlung", "EM_T2@laufbahnempfehlung", "Begründung@laufbahnempfehlung"};
    QTest::newRow("F1") << "F1 Halbjahresmitteilung.stv" << QList<int>{1134, 1134, 567, 850, 567, 850} << true
                        << kSchoolHeader + kPupilBlock
                               + Names{"HJ_KDatum@laufbahnempfehlung", "HJ_SF@laufbahnempfehlung", "NameEB@schueler",
                                       "EG_Datum@laufbahnempfehlung", "EG_Zeit@laufbahnempfehlung", "Ort@schule",
                                       "HJ_ADatum@laufbahnempfehlung", "HJ_RDatum@laufbahnempfehlung"};
    QTest::newRow("F2") << "F2 Elternwunsch.stv" << QList<int>{1134, 1134, 567, 850, 567, 850} << true
                        << kSchoolHeader + kPupilBlock + Names{"EG_Datum@laufbahnempfehlung", "HJ_SF@laufbahnempfehlung"};
    QTest::newRow("F3a") << "F3a Anschreiben.stv" << QList<int>{1440, 1134, 567, 850, 567, 720} << false
                         << kSchoolHeader + kLetterHead
                                + Names{"AS_ADatum@laufbahnempfehlung", "Vorname@schueler", "EM_SF@laufbahnempfehlung",
                                        "AS_AMDatum@laufbahnempfehlung", "Standardschule@laufbahnempfehlung",
                                        "AS_RDatum@laufbahnempfehlung"};
    QTest::newRow("F3b") << "F3b Deredozidivozidivevirev.stv" << QList<int>{1134, 1134, 567, 1134, 567, 1134} << true << f3b;
    QTest::newRow("F3b-b") << "F3b Deredozidivozidivevirev-b.stv" << QList<int>{1134, 1134, 567, 1029, 567, 1701} << true
                           << f3b;
    QTest::newRow("F3c") << "F3c Empfangsbestätigung.stv" << QList<int>{1440, 1134, 567, 1134, 720, 1134} << true
                         << kSchoolHeader
                                + Names{"Ort@schule", "Vorname@schueler", "Name@schueler", "EM_RDatum@laufbahnempfehlung"};
    QTest::newRow("letter") << "Allgemeiner Elternbrief.stv" << QList<int>{1440, 1134, 567, 850, 567, 850} << false
                            << kSchoolHeader + kLetterHead + Names{"Datum"};
    QTest::newRow("appointment") << "Terminwunsch Beratungsgespräch.stv" << QList<int>{1440, 1134, 567, 850, 567, 890}
                                 << false
                                 << kSchoolHeader + kLetterHead
                                        + Names{"Datum", "Vorname@schueler", "Name@schueler", "Klasse@schueler"};
}

void TestDeliveredForms::templates()
{
    QFETCH(QString, file);
    QFETCH(QList<int>, margins);
    QFETCH(bool, form);
    QFETCH(Names, fields);

    const auto document = load(QStringLiteral(":/forms/") + file);
    QVERIFY2(document, "the template is not readable in the native format");
    QCOMPARE(document->sectionCount(), 1);
    const KVSection &section = document->section(0);
    const KVPageSetup setup = section.pageSetup();
    QCOMPARE(QSize(setup.paperWidth, setup.paperHeight), QSize(11906, 16838));
    QCOMPARE((QList<int>{setup.marginLeft, setup.marginRight, setup.marginTop, setup.marginBottom, setup.headerDistance,
                         setup.footerDistance}),
             margins);
    QCOMPARE(document->defaultTabStop(), 850);
    QCOMPARE(document->defaultFont().family(), QStringLiteral("Arial"));
    QCOMPARE(document->defaultFont().pointSizeF(), 11.0);

    Names styles;
    for (const KVStyle &style : document->styles())
        styles.insert(style.name);
    QCOMPARE(styles, kFormStyles);
    using Variables = QMap<QString, QString>;
    const Variables formVariables{{"Subject", "#fm"}, {"DocComm", "Formular"}, {"zeugnis", "1"}, {"formular", "1"}};
    QCOMPARE(document->documentVariables(), form ? formVariables : Variables());

    // The school's name is the first page's header, the part that the school's own letterhead replaces.
    KVTextDocument *header = section.header(KVPageRange::FirstPage);
    QVERIFY(header);
    QCOMPARE(fieldNames(KVFields::collect(header)), kSchoolHeader);
    QVERIFY(!section.header(KVPageRange::AllPages));

    QCOMPARE(fieldNames(KVFields::collect(*document)), fields);
}

// A heading that wraps must not leave one word alone on a line.
void TestDeliveredForms::headingsLeaveNoWordAlone()
{
    QDirIterator files(QStringLiteral(":/forms"), {QStringLiteral("*.stv")});
    int headings = 0;
    while (files.hasNext()) {
        const QString file = files.next();
        const auto document = load(file);
        QVERIFY2(document, qPrintable(file));
        const KVPageSetup setup = document->section(0).pageSetup();
        KVTextDocument *body = document->body();
        body->layOut(setup.paperWidth - setup.marginLeft - setup.marginRight);
        for (QTextBlock block = body->begin(); block.isValid(); block = block.next()) {
            if (block.charFormat().fontPointSize() < 14 || !block.text().contains(QLatin1Char(' ')))
                continue;
            ++headings;
            const QTextLayout *layout = block.layout();
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                const QString words = block.text().mid(line.textStart(), line.textLength()).trimmed();
                QVERIFY2(layout->lineCount() == 1 || words.contains(QLatin1Char(' ')),
                         qPrintable(file + QStringLiteral(": ") + words));
            }
        }
    }
    QVERIFY(headings > 0);
}

void TestDeliveredForms::everyDataFieldIsKnownToTheMerge()
{
    int templates = 0;
    for (QDirIterator it(QStringLiteral(":/forms")); it.hasNext(); ++templates) {
        const QString file = it.next();
        const auto document = load(file);
        QVERIFY2(document, qPrintable(file));
        for (const QString &name : fieldNames(KVFields::collect(*document)))
            QVERIFY2(isKnown(name), qPrintable(file + QStringLiteral(": ") + name));
    }
    QCOMPARE(templates, 8);
}

void TestDeliveredForms::recommendationRepeatsItsHeaderOnFurtherPages_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("F3b") << "F3b Deredozidivozidivevirev.stv";
    QTest::newRow("F3b-b") << "F3b Deredozidivozidivevirev-b.stv";
}

void TestDeliveredForms::recommendationRepeatsItsHeaderOnFurtherPages()
{
    QFETCH(QString, file);
    const auto document = load(QStringLiteral(":/forms/") + file);
    QVERIFY(document);
    const KVSection &section = document->section(0);
    QVERIFY(section.footer(KVPageRange::FirstPage));
    QVERIFY(section.header(KVPageRange::OtherPages));
    QVERIFY(section.footer(KVPageRange::OtherPages));
    QVERIFY(!section.footer(KVPageRange::AllPages));

    RecommendationData data;
    MergeDataFields(*document, data);
    QTemporaryDir dir;
    const QString pdfFile = dir.filePath(QStringLiteral("f3b.pdf"));
    KVPdfExport pdf(pdfFile, QStringLiteral("KVS"));
    QVERIFY(pdf.addDocument(*document));
    QVERIFY(pdf.finish());
    QVERIFY(pdf.pageCount() >= 2);

    QPdfDocument reader;
    QCOMPARE(reader.load(pdfFile), QPdfDocument::Error::None);
    const QString note = QStringLiteral("Diese Empfehlung gilt für den Besuch einer entsprechenden Schule");
    for (int page = 0; page < reader.pageCount(); ++page) {
        const QString text = reader.getAllText(page).text().simplified();
        QVERIFY2(text.contains(QStringLiteral("Lea arbeitet im Absatz")), qPrintable(text));
        if (page == 0) {
            // Signatures and the note below them once, on the first page.
            QVERIFY(text.contains(QStringLiteral("(Klassenlehrer/in)")));
            QVERIFY(text.contains(note));
            QVERIFY(!text.contains(QStringLiteral("Seite")));
        } else {
            QVERIFY2(text.contains(QStringLiteral("Deredozidivozidivevirev für Lea Sommer vom 24.06.2025")), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("Seite %1 von %2").arg(page + 1).arg(reader.pageCount())), qPrintable(text));
            QVERIFY(!text.contains(note));
            QVERIFY(!text.contains(QStringLiteral("(Klassenlehrer/in)")));
        }
    }
}

void TestDeliveredForms::letterheads_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("table");
    QTest::addColumn<bool>("picture");

    QTest::newRow("A") << "Formularkopf_A" << QStringList{"\tSchulname1", "\tSchulname2"} << false << false;
    QTest::newRow("B") << "Formularkopf_B" << QStringList{"Musterschule", "Musterhausen"} << false << false;
    QTest::newRow("C") << "Formularkopf_C" << QStringList{"Musterschule", "Schule des Landkreises Musterhausen"} << false
                       << false;
    QTest::newRow("D") << "Formularkopf_D" << QStringList{"Musterschule", "Grundschule", "Musterhausen"} << true << false;
    QTest::newRow("NI") << "Formularkopf_NI" << QStringList{"Name der Schule"} << true << true;
    QTest::newRow("sample school") << "MFormularkopfSTV" << QStringList{"Grundschule Musterhausen"} << false << false;
}

void TestDeliveredForms::letterheads()
{
    QFETCH(QString, resource);
    QFETCH(QStringList, texts);
    QFETCH(bool, table);
    QFETCH(bool, picture);

    const auto document = load(QStringLiteral(":/data/") + resource);
    QVERIFY2(document, "the letterhead is not readable in the native format");
    const KVPageSetup setup = document->section(0).pageSetup();
    QCOMPARE((QList<int>{setup.paperWidth, setup.paperHeight, setup.marginLeft, setup.marginRight, setup.marginTop,
                         setup.marginBottom, setup.headerDistance, setup.footerDistance}),
             (QList<int>{11906, 16838, 1134, 1134, 0, 0, 254, 254}));
    QCOMPARE(document->defaultTabStop(), 850);
    QCOMPARE(document->defaultFont().family(), QStringLiteral("Arial"));
    QCOMPARE(document->defaultFont().pointSizeF(), 11.0);

    // The letterhead is the body; in a form it becomes the first page's header.
    const QString body = document->body()->toPlainText();
    for (const QString &text : texts)
        QVERIFY2(body.contains(text), qPrintable(body));
    bool hasTable = false;
    for (auto it = document->body()->rootFrame()->begin(); !it.atEnd(); ++it)
        hasTable = hasTable || qobject_cast<QTextTable *>(it.currentFrame());
    QCOMPARE(hasTable, table);
    QCOMPARE(!document->pictures().names().isEmpty(), picture);
    QVERIFY(KVFields::collect(*document).isEmpty());
}

QTEST_MAIN(TestDeliveredForms)
#include "tst_deliveredforms.moc"

#include "KVModalDialogs.h"
#include "KVScriptedPrompts.h"
#include "core/KVCodePage.h"
#include "core/KVPaths.h"
#include "model/fLBESchuldaten.h"
#include "model/kvSchule.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString readFile(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? DecodeText(file.readAll()) : QString();
}

void typeAndConfirm(QDialog *dialog)
{
    dialog->findChild<QLineEdit *>(QStringLiteral("edSchulname1"))->setText(QStringLiteral("Grundschule am Teich"));
    dialog->findChild<QLineEdit *>(QStringLiteral("edStrasse"))->setText(QStringLiteral("Teichweg 3"));
    dialog->findChild<QLineEdit *>(QStringLiteral("edBezirksregierung"))->setText(QStringLiteral("RLSB Lüneburg"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btOK")), Qt::LeftButton);
}

} // namespace

class TestSchuldaten : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    TKVSchule sampleSchool(const QString &name)
    {
        const QString file = JoinPath(m_dir.path(), name + QStringLiteral("/schule.ini"));
        ExtractDataResource(QStringLiteral("MSchuleINI"), file);
        TKVSchule school(file);
        school.LoadSchoolData();
        return school;
    }

private slots:
    void showsTheSchoolsData()
    {
        TKVSchule school = sampleSchool(QStringLiteral("show"));
        QStringList labels;
        QString title;
        QString postcode;
        int postcodeLength = 0;
        WhenShown([&](QDialog *dialog) {
            title = dialog->windowTitle();
            for (const QLabel *label : dialog->findChildren<QLabel *>())
                labels << label->text();
            const auto *edPLZ = dialog->findChild<QLineEdit *>(QStringLiteral("edPLZ"));
            postcode = edPLZ->text();
            postcodeLength = edPLZ->maxLength();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QVERIFY(!TfrmLBESchuldaten::Execute(school, false));
        QCOMPARE(title, QStringLiteral(" Schuldaten"));
        for (const char *text : {"Schuldaten", "Schulname", "Straße", "PLZ / Ort", "Ortsteil", "Telefon", "Fax",
                                 "E-Mail", "Internet", "Schulnummer", "Schulbehörde", "Landkreis"})
            QVERIFY2(labels.contains(QString::fromUtf8(text)), text);
        QCOMPARE(postcode, QStringLiteral("00000"));
        QCOMPARE(postcodeLength, 8);
    }

    void okSavesAndKeepsForeignSections()
    {
        TKVPromptScope scope;
        TKVSchule school = sampleSchool(QStringLiteral("ok"));
        const QString before = readFile(school.SettingsFile);
        WhenShown(typeAndConfirm);
        QVERIFY(TfrmLBESchuldaten::Execute(school, false));
        QVERIFY(scope->shown().isEmpty());

        QCOMPARE(school.BriefPostanschrift, QStringLiteral("Teichweg 3\r\n00000 Musterhausen"));
        const QString after = readFile(school.SettingsFile);
        QVERIFY(after.contains(QStringLiteral("\r\nSchulname1=Grundschule am Teich\r\n")));
        QVERIFY(after.contains(QStringLiteral("\r\nBezirksregierung=RLSB Lüneburg\r\n")));
        QVERIFY(after.contains(QStringLiteral("\r\nBriefPostanschrift=Teichweg 3#00000 Musterhausen\r\n")));
        const QString foreign = before.mid(before.indexOf(QStringLiteral("[Laufbahnempfehlung]")));
        QVERIFY(after.contains(foreign));
        QVERIFY(after.indexOf(QStringLiteral("[WF Schulen]")) < after.indexOf(QStringLiteral("[ZAD]")));
    }

    void readOnlySchoolDropsTheEdits()
    {
        TKVPromptScope scope;
        TKVSchule school = sampleSchool(QStringLiteral("readonly"));
        const QString before = readFile(school.SettingsFile);
        WhenShown(typeAndConfirm);
        QVERIFY(!TfrmLBESchuldaten::Execute(school, true));
        QCOMPARE(school.Schulname1, QStringLiteral("Grundschule Musterhausen"));
        QCOMPARE(readFile(school.SettingsFile), before);
        QVERIFY(scope->shown().isEmpty());
    }

    void failedSaveIsReported()
    {
        TKVPromptScope scope;
        TKVSchule school = sampleSchool(QStringLiteral("failing"));
        QFile blocker(JoinPath(m_dir.path(), QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        school.SettingsFile = JoinPath(blocker.fileName(), QStringLiteral("schule.ini"));
        WhenShown(typeAndConfirm);
        QVERIFY(TfrmLBESchuldaten::Execute(school, false));
        QCOMPARE(scope->shown().size(), 1);
        QCOMPARE(scope->shown().first().text,
                 QStringLiteral("Die Schuldaten konnten nicht gespeichert werden\r\n"
                                "Sie besitzen nicht genügend Zugriffsrechte für den aktuellen Datenordner"));
        // The members keep what was typed.
        QCOMPARE(school.Schulname1, QStringLiteral("Grundschule am Teich"));
    }
};

QTEST_MAIN(TestSchuldaten)
#include "tst_schuldaten.moc"

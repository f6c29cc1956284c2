#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/KVSettingsStore.h"
#include "core/KVWindowPlacement.h"
#include "core/widgets/KVWidgetPrompts.h"
#include "core/widgets/KVWindowPlacementUi.h"
#include "KVModalDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

class TestCoreUi : public QObject
{
    Q_OBJECT

private slots:
    void escapeLeavesTaskDialogsThroughTheirClosingButton_data();
    void escapeLeavesTaskDialogsThroughTheirClosingButton();
    void firstStartLeavesThePositionToTheWindowSystem();
    void fileDialogsStartInTheNearestFolderThatExists();

private:
    QTemporaryDir m_dir;
};

void TestCoreUi::escapeLeavesTaskDialogsThroughTheirClosingButton_data()
{
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("escape");
    QTest::newRow("Abbrechen") << QStringList{QStringLiteral("Ja"), QStringLiteral("Abbrechen")} << QStringLiteral("Abbrechen");
    QTest::newRow("Schließen") << QStringList{QStringLiteral("Datei öffnen"), QStringLiteral("Ordner öffnen"), QStringLiteral("Schließen")}
                               << QStringLiteral("Schließen");
}

void TestCoreUi::escapeLeavesTaskDialogsThroughTheirClosingButton()
{
    QFETCH(QStringList, buttons);
    QFETCH(QString, escape);
    TKVWidgetPrompts prompts;
    TKVTaskDialog dialog;
    dialog.instruction = QStringLiteral("Datei gespeichert");
    dialog.buttons = buttons;
    WhenShown([](QDialog *box) {
        QTest::keyClick(box, Qt::Key_Escape);
        if (box->isVisible()) // Escape did nothing: close it, so that the comparison fails
            box->done(QDialog::Rejected);
    });
    QCOMPARE(prompts.taskDialog(dialog), escape);
}

void TestCoreUi::firstStartLeavesThePositionToTheWindowSystem()
{
    TKVProg prog(JoinPath(m_dir.path(), QStringLiteral("laufbahnempfehlung")));
    QWidget window;
    window.setObjectName(QStringLiteral("frmPlacementProbe"));
    TKVUserSettings settings(prog.ProductName);
    settings.WriteBinary(QStringLiteral("Ansicht"), window.objectName(), QByteArray()); // left by an earlier run
    settings.Flush();
    window.resize(600, 400);
    RestoreWindowPlacement(window, prog);
    QVERIFY(!window.testAttribute(Qt::WA_Moved));
    QCOMPARE(window.size(), QSize(600, 400));

    // A stored placement is restored as it was left.
    TKVWindowPlacement stored;
    stored.normal = QRect(120, 80, 500, 300);
    settings.WriteBinary(QStringLiteral("Ansicht"), window.objectName(), stored.toBytes());
    settings.Flush();
    QWidget restored;
    restored.setObjectName(window.objectName());
    RestoreWindowPlacement(restored, prog);
    QCOMPARE(restored.geometry(), stored.normal);
}

void TestCoreUi::fileDialogsStartInTheNearestFolderThatExists()
{
    TKVWidgetPrompts prompts;
    const QString visited = JoinPath(m_dir.path(), QStringLiteral("Formulare"));
    QVERIFY(QDir().mkpath(visited));
    // A dialog remembers the folder of the last file chosen...
    WhenShown([&](QDialog *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        files->selectFile(JoinPath(visited, QStringLiteral("Neu.stv")));
        QMetaObject::invokeMethod(files, "accept");
    });
    QVERIFY(!prompts.saveFileName(QStringLiteral("Formular"), JoinPath(visited, QStringLiteral("*.stv")), QString()).isEmpty());
    // ...and a PDF proposed in a documents folder that was never made starts above it, not there.
    const QString missingDocuments = JoinPath(m_dir.path(), QStringLiteral("Dokumente"));
    const auto startFolder = [](QDialog *dialog) { return qobject_cast<QFileDialog *>(dialog)->directory().absolutePath(); };
    QString shown;
    WhenShown([&](QDialog *dialog) {
        shown = startFolder(dialog);
        dialog->reject();
    });
    prompts.saveFileName(QStringLiteral("PDF"), JoinPath(missingDocuments, QStringLiteral("F3b Neumann Mia.pdf")), QString());
    QCOMPARE(shown, QDir(m_dir.path()).absolutePath());
    WhenShown([&](QDialog *dialog) {
        shown = startFolder(dialog);
        dialog->reject();
    });
    prompts.openFileName(QStringLiteral("Klassendatei"), missingDocuments, QString());
    QCOMPARE(shown, QDir(m_dir.path()).absolutePath());
}

QTEST_MAIN(TestCoreUi)
#include "tst_coreui.moc"

// Pictures for docs/screenshots/program: the message after a PDF from the
// print dialog, and the refusal of a save dialog's target in a school folder.
//
//   kvprogramshots FOLDER      (run under a real display, e.g. Xvfb)

#include "KVSampleSchoolFixture.h"
#include "KVTestForm.h"
#include "core/KVGermanLanguage.h"
#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/widgets/KVWidgetPrompts.h"
#include "forms/KVFileViewer.h"
#include "forms/KVFormReport.h"
#include "forms/fSTextReportPrint.h"
#include "model/Data.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <functional>

namespace {

// Runs step on the next modal window that comes up.
void whenModal(const std::function<void(QWidget *)> &step)
{
    QTimer::singleShot(400, [step] {
        if (QWidget *modal = QApplication::activeModalWidget())
            step(modal);
        else
            whenModal(step);
    });
}

void shootScreen(const QString &file)
{
    QApplication::processEvents();
    QApplication::primaryScreen()->grabWindow(0).save(file);
}

// Picks fileName in the file dialog; a question whether to replace it is answered yes.
void pick(const QString &fileName, const std::function<void(QWidget *)> &then)
{
    whenModal([fileName, then](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        dialog->selectFile(fileName);
        whenModal([then](QWidget *next) {
            if (auto *box = qobject_cast<QMessageBox *>(next); box && box->button(QMessageBox::Yes)) {
                box->button(QMessageBox::Yes)->click();
                whenModal(then);
            } else {
                then(next);
            }
        });
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog hides its accept()
    });
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    UseGermanLanguage(app);
    if (argc != 2)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    ForceFolder(folder);
    TKVSampleSchoolFixture school;
    if (!school.Open())
        return 1;
    InstallPrompts(std::make_unique<TKVWidgetPrompts>());
    InstallFileOpener([](const QString &) {});
    // The widget dialog, never the desktop's, so that it can be driven.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);

    // The refusal: the school's own database chosen as the class file.
    const QString schoolFile = TdmData::TableFileOf(school.data().DatabaseFolder());
    pick(schoolFile, [&](QWidget *refusal) {
        shootScreen(JoinPath(folder, QStringLiteral("ziel-im-schulordner.png")));
        qobject_cast<QDialog *>(refusal)->accept();
        whenModal([](QWidget *again) { qobject_cast<QDialog *>(again)->reject(); });
    });
    KVPrompt().saveOutputFileName(QStringLiteral("Klassendatei speichern unter"), schoolFile, QStringLiteral("Klassendatei (*.dat)"));

    // The PDF of the print dialog, confirmed with the file and its folder to open.
    const QString form = JoinPath(folder, QStringLiteral("F3b Deredozidivozidivevirev.stv"));
    WriteTestForm(form);
    TKVFormReport report(school.data().CurrentRecordReader());
    report.LoadTemplate(form, nullptr);
    QFile::remove(form);
    TfrmSTextReportPrint dialog(report, school.data(), QStringLiteral("Test"));
    dialog.show();
    whenModal([&](QWidget *save) {
        shootScreen(JoinPath(folder, QStringLiteral("pdf-vorschlag.png")));
        auto *fileDialog = qobject_cast<QFileDialog *>(save);
        fileDialog->selectFile(JoinPath(QDir::tempPath(), fileDialog->selectedFiles().value(0).section(QLatin1Char('/'), -1)));
        whenModal([&](QWidget *done) {
            shootScreen(JoinPath(folder, QStringLiteral("pdf-gespeichert.png")));
            qobject_cast<QDialog *>(done)->reject();
        });
        static_cast<QDialog *>(fileDialog)->accept();
    });
    dialog.findChild<QPushButton *>(QStringLiteral("btPDF"))->click();
    return 0;
}

// Pictures of the backup dialog's five tabs, the backup at close and the
// options dialog's three tabs, for docs/screenshots/safety; then, with the
// program's own prompts, a program password set (in the user's password file
// of this HOME, which the program asks for at its next start there):
//
//   kvsafetyshots FOLDER      (run under a real display, e.g. Xvfb)

#include "KVSampleSchoolFixture.h"
#include "core/KVGermanLanguage.h"
#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "model/Data.h"
#include "model/KVAktuell.h"
#include "safety/KVPasswordFile.h"
#include "safety/fKVDBBackup.h"
#include "safety/fKVDirBackupZIP.h"
#include "safety/fOptions.h"
#include "core/widgets/KVWidgetPrompts.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QTimer>

namespace {

void shootTabs(QDialog *dialog, const char *tabsName, const QString &folder, const QString &prefix)
{
    auto *tabs = dialog->findChild<QTabWidget *>(QLatin1String(tabsName));
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QApplication::processEvents();
        dialog->grab().save(JoinPath(folder, prefix + QString::number(i + 1) + QLatin1Char('-')
                                                 + tabs->tabText(i).toLower().replace(QLatin1Char(' '), QLatin1Char('-')) + QStringLiteral(".png")));
    }
}

// Grabs the modal dialog once it is up, then closes it.
void whenShown(const std::function<void(QDialog *)> &shoot)
{
    QTimer::singleShot(300, [shoot] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            whenShown(shoot);
            return;
        }
        shoot(dialog);
        dialog->reject();
    });
}

// What the user does in the next modal window of the given class.
struct TKVStep
{
    const char *className;
    std::function<void(QWidget *)> act;
};

// Runs the steps one after the other, each once its window is up (a step may
// open the next window and wait in it).
void runSteps(const std::shared_ptr<QList<TKVStep>> &steps, QPointer<QWidget> last = nullptr)
{
    QTimer::singleShot(300, [steps, last] {
        if (steps->isEmpty())
            return;
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == last || !modal->inherits(steps->first().className)) {
            runSteps(steps, last);
            return;
        }
        const TKVStep step = steps->takeFirst();
        runSteps(steps, modal);
        step.act(modal);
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
    TKVProg &prog = school.prog();
    prog.BackupComment = QStringLiteral("Laufbahnempfehlung NI_GS 1");
    InstallPasswordFile(prog);
    prog.Passwords().SetAdminPassword(QStringLiteral("admin"));
    ForceFolder(JoinPath(prog.DataFolder(), QStringLiteral("Grundschule am See")));

    KVAktuell().WFSchulen = {QStringLiteral("Hauptschule Nord"), QStringLiteral("Realschule am Park"), QStringLiteral("Gymnasium Mitte"),
                             QStringLiteral("IGS Lindenstraße")};
    whenShown([&](QDialog *dialog) { shootTabs(dialog, "pcOptionen", folder, QStringLiteral("optionen-")); });
    TfrmOptions(prog).Execute();

    school.data().CloseSchool();
    whenShown([&](QDialog *dialog) {
        dialog->findChild<QListWidget *>(QStringLiteral("lbDatenbanken"))->setCurrentRow(0);
        shootTabs(dialog, "pcBackup", folder, QStringLiteral("datensicherung-"));
    });
    TfrmKVDBBackup(prog, school.data()).Execute(prog.DatabaseName);

    whenShown([&](QDialog *dialog) { dialog->grab().save(JoinPath(folder, QStringLiteral("sicherung-beim-beenden.png"))); });
    TfrmKVDirBackupZIP().Execute(prog.DataFolder(), prog.DatabaseName, prog.BackupComment);

    InstallPrompts(std::make_unique<TKVWidgetPrompts>());
    const auto save = [&folder](QWidget *window, const char *name) { window->grab().save(JoinPath(folder, QLatin1String(name))); };
    // The program password, kept where an installed program keeps it.
    InstallPasswordFile(prog);
    runSteps(std::make_shared<QList<TKVStep>>(QList<TKVStep>{
        {"TfrmOptions", [&](QWidget *window) {
             window->findChild<QTabWidget *>(QStringLiteral("pcOptionen"))->setCurrentIndex(2);
             window->findChild<QLineEdit *>(QStringLiteral("edPWProg"))->setText(QStringLiteral("start"));
             window->findChild<QLineEdit *>(QStringLiteral("edPWProg2"))->setText(QStringLiteral("start"));
             QApplication::processEvents();
             save(window, "programmkennwort-setzen.png");
             window->findChild<QPushButton *>(QStringLiteral("btOK"))->click();
         }}}));
    TfrmOptions(prog).Execute();
    return 0;
}

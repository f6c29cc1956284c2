/*
 * Shows the software updates dialog with the maker's website, an explanation and the installed
 * version, and starts the update from its button. searchUpdate decides whether the system's
 * package manager installed the program and does the administrator and write checks only when it
 * did not. It then builds a TKVUpdater from the user settings, the built-in key and the program
 * folders and runs the online update wizard. When the wizard reports a confirmed restart, the
 * dialog closes and restartProgram schedules the restart.
 */
#include "updates/fUpdates.h"

#include "core/KVGermanLanguage.h"
#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/KVPrompt.h"
#include "core/KVSettingsStore.h"
#include "core/Progini.h"
#include "core/widgets/KVProgramIcon.h"
#include "updates/KVUpdater.h"
#include "updates/fOnlineUpdate.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *boldLabel(const QString &text, qreal scale, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    // The size scales the default: a 9-point font at 1.6 becomes 14.4 points.
    font.setPointSizeF(font.pointSizeF() * scale);
    label->setFont(font);
    return label;
}

void setWhite(QWidget *panel)
{
    // Without auto fill the palette's Window color is not painted, and the panel would keep its
    // parent's background.
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);
}

// The program ends as after "Beenden" and starts again once this instance is
// gone, so that the new one does not hand over to it. A window that stays
// open (the backup offered at close) keeps the program running, without restart.
void restartProgram()
{
    // Queued so that the closing runs from the event loop after the dialogs on the current call
    // stack have returned.
    QMetaObject::invokeMethod(
        qApp,
        [] {
            QApplication::closeAllWindows();
            // A top-level window still visible after closeAllWindows refused to close, so the
            // program keeps running and no second instance is started.
            for (const QWidget *window : QApplication::topLevelWidgets())
                if (window->isVisible())
                    return;
            // Static because qAddPostRoutine takes a plain function, so the lambda below cannot
            // capture the path.
            static const QString programFile = KVProg().ProgramFile();
            // Post routines run when the application object is destroyed, so the new process
            // starts only as this one shuts down.
            qAddPostRoutine([] { QProcess::startDetached(programFile, {}); });
        },
        Qt::QueuedConnection);
}

} // namespace

TfrmUpdates::TfrmUpdates(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmUpdates"));
    setWindowTitle(KVProg().ProductName);

    auto *top = new QFrame(this);
    top->setObjectName(QStringLiteral("pnTop"));
    setWhite(top);
    auto *picture = new QLabel(top);
    picture->setPixmap(ProgramIcon().pixmap(48, 48));
    auto *topLayout = new QHBoxLayout(top);
    topLayout->addWidget(picture);
    topLayout->addWidget(boldLabel(QStringLiteral("Softwareupdates"), 1.6, top), 1);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("pnOnlineUpdate"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto *website = new QLabel(QStringLiteral("Die neusten Programme, zusätzliche Formulare und aktuelle Informationen finden Sie bei ")
                                   + QStringLiteral("<a href=\"%1\">%1</a>").arg(MakerWebsite()),
                               panel);
    website->setWordWrap(true);
    website->setOpenExternalLinks(true);
    auto *explanation = new QLabel(
        QStringLiteral("Hier können Sie Programmupdates direkt über das Internet herunterladen und automatisch installieren.<br><br>"
                       "Klicken Sie auf [Update suchen], um zu prüfen, ob ein neues Updates verfügar ist.<br>"
                       "Anschließend können Sie entscheiden, ob Sie dieses installieren möchten.<br><br>"
                       "Nach dem Update wird das Programm einmal automatisch neu gestartet.<br><br>"
                       "Die Installation von Programmupdates muss von einem ")
            + AdministratorWord() + QStringLiteral(" ausgeführt werden."),
        panel);
    explanation->setWordWrap(true);
    btUpdate = new QPushButton(QStringLiteral(" Update suchen"), panel);
    btUpdate->setObjectName(QStringLiteral("btUpdate"));
    btUpdate->setToolTip(QStringLiteral("Automatisches Online-Update starten"));
    connect(btUpdate, &QPushButton::clicked, this, &TfrmUpdates::searchUpdate);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(boldLabel(QStringLiteral("Online-Update"), 1.2, panel));
    panelLayout->addWidget(website);
    panelLayout->addWidget(explanation);
    panelLayout->addWidget(btUpdate, 0, Qt::AlignLeft);

    lbVersion = new QLabel(QStringLiteral("installierte Version:    ") + KVProg().ProductVersion, this);
    lbVersion->setObjectName(QStringLiteral("lbVersion"));
    btClose = new QPushButton(QStringLiteral(" Schließen"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    btClose->setToolTip(QStringLiteral("Fenster schließen"));
    connect(btClose, &QPushButton::clicked, this, &QDialog::accept);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(lbVersion, 1);
    bottom->addWidget(btClose);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addWidget(panel);
    layout->addLayout(bottom);
    panel->setMinimumWidth(500);
    // The dialog takes the size of its layout and cannot be resized; the panel's 500-pixel minimum
    // sets its width.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrmUpdates::searchUpdate()
{
    TKVProg &prog = KVProg();
    const bool packageManaged = UpdatesFromPackageManager(prog.ProgramFolder());
    // The package manager replaces the files; here the wizard only looks.
    if (!packageManaged) {
        // The hint only warns, and the search continues after it.
        if (!TKVProg::IsAdministrator()) {
            TKVTaskDialog hint;
            hint.title = prog.ProductName;
            hint.icon = TKVPromptIcon::Warning;
            hint.instruction = QStringLiteral("Hinweis: Installation Softwareupdates");
            hint.content = QStringLiteral(
                "<b>Die Installation von Softwareupdates und neuen Formularen sollte von einem Administrator ausgeführt werden.</b><br><br>"
                "Für andere Windowsbenutzer können Änderungen im Programmordner auf der Festplatte gesperrt sein.<br><br>"
                "Falls das folgende Update nicht gelingt, lassen Sie den Vorgang von einem Windowsbenutzer mit Administratorrechten ausführen.");
            KVPrompt().taskDialog(hint);
        }
        // When CheckWriteAccess returns false, the search ends before the wizard opens.
        if (!CheckWriteAccess(prog.ProgramFolder(), true))
            return;
    }
    TKVUpdater updater(TKVUpdateSettings::Read(*OpenUserSettings(prog)), UpdatePublicKey(), TKVUpdateFolders::Of(prog));
    // accept comes first, so this dialog is closed before restartProgram's queued call closes all
    // windows.
    if (TfrmOnlineUpdate::Execute(updater, prog.ProductVersion, packageManaged, this)) {
        accept();
        restartProgram();
    }
}

bool TfrmUpdates::Execute(QWidget *parent)
{
    TfrmUpdates dialog(parent);
    // True when the dialog was accepted, either by Schließen or after a confirmed restart.
    return dialog.exec() == QDialog::Accepted;
}

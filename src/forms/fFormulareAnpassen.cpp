#include "forms/fFormulareAnpassen.h"

#include "core/KVGermanLanguage.h"
#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/KVPrompt.h"
#include "forms/Formulardaten.h"
#include "forms/KVFormFiles.h"
#include "forms/fFormularkopf.h"
#include "forms/fKVWPFormularEdit.h"
#include "forms/fWPTextFormularsammlung.h"
#include "model/Data.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <QWidget>

namespace {

const QString kEdit = QStringLiteral("Formulare bearbeiten...");
const QString kHeader = QStringLiteral("Briefkopf bearbeiten...");
const QString kFolder = QStringLiteral("Formularordner öffnen");
const QString kService = QStringLiteral("KVS Formular-Service");

void editForms(TKVProg &prog, QWidget *mainWindow)
{
    if (!CheckWriteAccess(prog.FormsFolder(), true))
        return;
    const QString schoolFolder = QFileInfo(prog.FormHeaderFile).absolutePath();
    const std::optional<TKVTemplateChoice> choice =
        ChooseFormTemplate(prog.FormsFolder(), false, KVFormFiles::ownTemplatesFolder(schoolFolder), mainWindow);
    if (!choice || !QFileInfo::exists(choice->path))
        return;
    // Data fields show the current pupil's values as they are inserted.
    TKVFormFieldResolver resolver(dmData().CurrentRecordReader());
    EditForm(choice->path, prog.FormsFolder(), schoolFolder, &resolver, mainWindow);
}

void showService()
{
    TKVTaskDialog service;
    service.icon = TKVPromptIcon::Information;
    service.instruction = kService;
    service.content = QStringLiteral("Auf Wunsch erstellen wir für Ihre Schule zusätzliche Formulare und Briefköpfe "
                                     "nach Ihren Vorlagen.<br><br>Sprechen Sie uns an: <a href=\"")
                      + MakerWebsite() + QStringLiteral("\">") + MakerWebsite() + QStringLiteral("</a>");
    KVPrompt().taskDialog(service);
}

} // namespace

void CustomizeForms(TKVProg &prog, QWidget *mainWindow)
{
    TKVTaskDialog dialog;
    dialog.icon = TKVPromptIcon::Question;
    dialog.instruction = QStringLiteral("Formulare bearbeiten");
    dialog.content =
        QStringLiteral("Formulare und Listen lassen sich mit dem im Programm eingebauten Formulareditor erstellen oder an "
                       "eigene Bedürfnisse anpassen.<br><br>Sie sind als einzelne Formulardateien (Dateiendung *.stv) im "
                       "Formularordner des Programms gespeichert:<br><br>")
        + prog.FormsFolder() + QStringLiteral("<br><br>")
        + QStringLiteral("<B>Der Zugriff auf den Formularordner kann für normale Benutzer gesperrt sein.<br><br>")
        + QStringLiteral("Zum Bearbeiten von Formularen und Listen muss KVS Deredozidivozidivevirev von einem ")
        + AdministratorWord() + QStringLiteral(" oder einem Benutzer mit entsprechenden Zugriffsrechten gestartet werden.</B> ")
        + QStringLiteral("<br><br>Zusätzlich besteht die Möglichkeit, einen eigenen Briefkopf zu erstellen, der dann beim "
                         "Druck automatisch in alle vorhandenen Formulare eingefügt wird.")
        + QStringLiteral(" Dieser Briefkopf kann von jedem Benutzer bearbeitet werden.");
    dialog.buttons = {kEdit, kHeader, kFolder, kService, QStringLiteral("Abbrechen")};
    dialog.defaultButton = 4;
    const QString answer = KVPrompt().taskDialog(dialog);
    if (answer == kEdit)
        editForms(prog, mainWindow);
    else if (answer == kHeader)
        EditFormHeader(prog, mainWindow);
    else if (answer == kFolder)
        QDesktopServices::openUrl(QUrl::fromLocalFile(prog.FormsFolder()));
    else if (answer == kService)
        showService();
}

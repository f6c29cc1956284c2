/*
 * Runs the modal module picker, a pick list over the collection with a level spinner. A
 * double-click or the take-over button ends the dialog with the checked codes. PickModules runs
 * the dialog and turns those codes into the modules' texts, expanding placeholders on request. The
 * window's place is restored when it is built and remembered in done, whichever way it closes.
 */
#include "textmodules/fTBSelect.h"

#include "core/KVPrompt.h"
#include "core/widgets/KVProgramIcon.h"
#include "textmodules/KVTextbau.h"
#include "textmodules/KVTBFiles.h"
#include "textmodules/KVTextbau.h"
#include "textmodules/widgets/KVTBPickList.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmTBSelect::TfrmTBSelect(TKVTextbausteine &collection, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTBSelect"));
    setWindowTitle(QStringLiteral("Textbausteine einfügen"));
    setWindowIcon(ProgramIcon());
    resize(520, 600);

    // Must run before the pick list is built over the collection.
    OpenCollection(collection);
    auto *layout = new QVBoxLayout(this);
    m_list = new TKVTBPickList(collection, TKVTBFilterBar::LevelControl::Spinner, this);
    layout->addWidget(m_list, 1);

    auto *buttons = new QHBoxLayout;
    btUebernehmen = new QPushButton(QStringLiteral("Übernehmen"), this);
    btUebernehmen->setObjectName(QStringLiteral("btUebernehmen"));
    btUebernehmen->setToolTip(QStringLiteral("Textbausteine auswählen und in Text einfügen"));
    auto *btHilfe = new QPushButton(QStringLiteral("Hilfe"), this);
    btHilfe->setObjectName(QStringLiteral("btHilfe"));
    auto *btAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    btAbbrechen->setObjectName(QStringLiteral("btAbbrechen"));
    // No button becomes the default, so Enter in the list does not trigger one.
    for (QPushButton *button : {btUebernehmen, btHilfe, btAbbrechen})
        button->setAutoDefault(false);
    buttons->addWidget(btHilfe);
    buttons->addStretch();
    buttons->addWidget(btUebernehmen);
    buttons->addWidget(btAbbrechen);
    layout->addLayout(buttons);

    connect(btUebernehmen, &QPushButton::clicked, this, &TfrmTBSelect::complete);
    connect(btHilfe, &QPushButton::clicked, this, &TfrmTBSelect::showHelp);
    connect(btAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &TKVTBPickList::choiceCompleted, this, &TfrmTBSelect::complete);
    // Take-over is offered only while the list shows rows.
    connect(m_list, &TKVTBPickList::rowsChanged, this, [this] { btUebernehmen->setEnabled(m_list->HasRows()); });
    // Filled once here; the modal dialog has no later refill.
    m_list->Refill();
    PlacePicker(*this);
}

void TfrmTBSelect::complete()
{
    // Read before accept, while the list still holds the checks; Codes returns this value after
    // exec.
    m_codes = m_list->CheckedCodes();
    accept();
}

// Accept, reject and Escape all pass through done, so the place is remembered once for every way
// of closing.
void TfrmTBSelect::done(int result)
{
    RememberPickerPlace(*this);
    QDialog::done(result);
}

void TfrmTBSelect::showHelp()
{
    TKVTaskDialog help;
    help.instruction = QStringLiteral("Textbausteine aus Liste auswählen");
    help.content = QStringLiteral(
        "<b>Einzelbaustein einfügen:</b><br><br>Auswahl durch Doppelklick auf den gewünschten Textbaustein<br><br>"
        "<b>Mehrere Bausteine gleichzeitig einfügen:</b><br><br>Gewünschte Textbausteine in der Spalte <B>M</B> "
        "ankreuzen und auf den Schalter <i>Übernehmen</i> klicken<br><br><br>Über die Auswahlfelder <i>Fachbereich</i> "
        "und <i>Wertungsstufe</i> lässt sich die Liste auf bestimmte Bausteingruppen einschränken.<br><br>"
        "(Das Textbausteinfenster lässt sich mit der Maus vergrößern und verschieben)");
    KVPrompt().taskDialog(help);
}

TKVTBChoice PickModules(TKVTextbausteine &collection, bool expand, QWidget *parent)
{
    TfrmTBSelect picker(collection, parent);
    // Cancelling and accepting with nothing checked both give the empty choice.
    if (picker.exec() != QDialog::Accepted || picker.Codes().isEmpty())
        return {};
    // The texts of all chosen codes; placeholders are expanded only when expand is set.
    const QString text = collection.TextsOfCodes(picker.Codes());
    return {picker.Codes(), expand ? TKVTextbausteine::ExpandPlaceholders(text) : text};
}

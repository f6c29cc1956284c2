#include "entry/fDeleteSJ.h"

#include "core/KVPrompt.h"
#include "core/KVSound.h"
#include "core/KVWaitCursor.h"
#include "core/db/KVDbError.h"
#include "entry/KVBulkChanges.h"
#include "entry/KVSchoolYearLists.h"
#include "entry/widgets/KVDialogParts.h"
#include "model/Data.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmDeleteSJ::TfrmDeleteSJ(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDeleteSJ"));
    setWindowTitle(QStringLiteral("Deredozidivozidivevirev"));

    auto *explanation = new QLabel(
        QStringLiteral("Klicken Sie auf \"Löschen\", um alle Schüler und Laufbahnempfehlungen eines Schuljahrs aus der Datenbank zu löschen.\n\n"
                       "Dieser Vorgang kann nicht rückgängig gemacht werden. Erstellen Sie unbedingt vorher eine Datensicherung der aktuellen Datenbank (Menüpunkt: Datei>Datensicherung)"),
        this);
    explanation->setWordWrap(true);

    cbSchuljahr = new QComboBox(this);
    cbSchuljahr->setObjectName(QStringLiteral("cbSchuljahr"));
    cbSchuljahr->setToolTip(QStringLiteral("Schuljahr auswählen"));
    FillChoices(cbSchuljahr, QStringLiteral("<Auswahl>"), ReadStoredSchoolYears());

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Schuljahr"), cbSchuljahr);

    btLoeschen = NewButton("btLoeschen", QStringLiteral("Löschen"), QString(), this);
    btLoeschen->setEnabled(false);
    connect(btLoeschen, &QPushButton::clicked, this, &TfrmDeleteSJ::run);
    connect(cbSchuljahr, &QComboBox::currentIndexChanged, this, [this](int index) { btLoeschen->setEnabled(index > 0); });
    btSchliessen = NewButton("btSchliessen", QStringLiteral("Schließen"), QString(), this);
    connect(btSchliessen, &QPushButton::clicked, this, &QDialog::reject);

    QHBoxLayout *buttons = NewButtonRow({btLoeschen, btSchliessen});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(NewHeading(QStringLiteral("Alle Schüler eines Schuljahrs löschen"), this));
    layout->addWidget(explanation);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    setMinimumWidth(420);
}

void TfrmDeleteSJ::run()
{
    const QString year = cbSchuljahr->currentText();
    KVPrompt().beep();
    if (KVPrompt().question(QStringLiteral("Möchten Sie wirklich alle Laufbahnempfehlungen des Schuljahrs \"") + year
                                + QStringLiteral("\" für immer löschen?"),
                            TKVButtons::YesNo, QStringLiteral("Achtung"), TKVPromptIcon::Warning)
        != TKVAnswer::Yes)
        return;
    try {
        TKVWaitCursor wait;
        DeleteSchoolYear(dmData().Database(), year);
    } catch (const TKVDbError &error) {
        KVPrompt().message(error.Message(), QString(), TKVPromptIcon::Error);
        return;
    }
    m_deleted = true;
    PlaySignal(QStringLiteral("signal"));
}

bool TfrmDeleteSJ::Execute(QWidget *parent)
{
    TfrmDeleteSJ dialog(parent);
    dialog.exec();
    return dialog.m_deleted;
}

/*
 * Writes one picked date into one of two date fields, HJ_Datum or EM_Datum, for every pupil of the
 * chosen school year and class. The constructor builds the field, date, school-year and class
 * choices. "Ändern" calls `run`, which converts the date and passes field, value and group to
 * SetFieldOfGroup. The dialog stays open after each write, so several changes can be made in one
 * session. `Execute` returns whether at least one write succeeded.
 */
#include "entry/fUpdateDataFields.h"

#include "core/KVDate.h"
#include "core/KVPrompt.h"
#include "core/KVSound.h"
#include "core/KVWaitCursor.h"
#include "core/db/KVDbError.h"
#include "entry/KVBulkChanges.h"
#include "entry/KVSchoolYearLists.h"
#include "entry/widgets/KVDialogParts.h"
#include "model/Data.h"
#include "model/KVAktuell.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The picker opens on this date, not on today.
const QDate kPickerStart(2003, 10, 29);

} // namespace

TfrmUpdateDataFields::TfrmUpdateDataFields(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmUpdateDataFields"));
    setWindowTitle(QStringLiteral("Deredozidivozidivevirev"));

    cbFeld = new QComboBox(this);
    cbFeld->setObjectName(QStringLiteral("cbFeld"));
    // The order of these captions is what `run` relies on: index 0 writes HJ_Datum, any other
    // index writes EM_Datum.
    cbFeld->addItems({QStringLiteral("Datum Trendkonferenz"), QStringLiteral("Datum Konferenz")});
    dtDatum = new QDateEdit(kPickerStart, this);
    dtDatum->setObjectName(QStringLiteral("dtDatum"));
    dtDatum->setCalendarPopup(true);
    dtDatum->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    cbSchuljahr = new QComboBox(this);
    cbSchuljahr->setObjectName(QStringLiteral("cbSchuljahr"));
    cbSchuljahr->addItems(FixedSchoolYears());
    // No school year is preselected, so unless one is chosen the group gets an empty school-year
    // text.
    cbSchuljahr->setCurrentIndex(-1);
    cbKlasse = new QComboBox(this);
    cbKlasse->setObjectName(QStringLiteral("cbKlasse"));
    // The class list is filled once here. Changing cbSchuljahr does not refill it.
    dmData().LoadClasses();
    FillChoices(cbKlasse, AllClasses, KVAktuell().Klassen);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Feld"), this), 0, 0);
    grid->addWidget(cbFeld, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("="), this), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Datum"), this), 0, 2);
    grid->addWidget(dtDatum, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Schuljahr"), this), 2, 0);
    grid->addWidget(cbSchuljahr, 3, 0);
    grid->addWidget(new QLabel(QStringLiteral("Klasse"), this), 2, 2);
    grid->addWidget(cbKlasse, 3, 2);

    // As the default button, "Ändern" is also triggered by Enter.
    btAendern = NewDefaultButton("btAendern", QStringLiteral("Ändern"), this);
    connect(btAendern, &QPushButton::clicked, this, &TfrmUpdateDataFields::run);
    btSchliessen = NewButton("btSchliessen", QStringLiteral("Schließen"), QString(), this);
    connect(btSchliessen, &QPushButton::clicked, this, &QDialog::reject);

    QHBoxLayout *buttons = NewButtonRow({btAendern, btSchliessen});

    auto *explanation = new QLabel(
        QStringLiteral("Klicken Sie auf \"Ändern\" um ein neues Konferenzdatum bei allen Schülern eines Schuljahrs einzutragen."), this);
    explanation->setWordWrap(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(NewHeading(QStringLiteral("Konferenzdatum ändern"), this));
    layout->addWidget(explanation);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

void TfrmUpdateDataFields::run()
{
    // Maps the caption index to a database field name, for example "Datum Konferenz" (index 1) to
    // EM_Datum.
    const QString field = cbFeld->currentIndex() == 0 ? QStringLiteral("HJ_Datum") : QStringLiteral("EM_Datum");
    try {
        TKVWaitCursor wait;
        // Without a chosen school year the pupils without one are meant.
        SetFieldOfGroup(dmData().Database(), field, DateFromQDate(dtDatum->date()),
                        {cbSchuljahr->currentText(), cbKlasse->currentText()});
    } catch (const TKVDbError &error) {
        // On a database error `m_changed` keeps its previous value and the dialog stays open for
        // another try.
        KVPrompt().message(error.Message(), QString(), TKVPromptIcon::Error);
        return;
    }
    // Success gives no message, only the beeps and the signal sound. The dialog stays open.
    m_changed = true;
    KVPrompt().beep();
    PlaySignal(QStringLiteral("signal"));
    KVPrompt().beep();
}

bool TfrmUpdateDataFields::Execute(QWidget *parent)
{
    // The exec result is ignored, and the result is whether any `run` succeeded during the
    // session.
    TfrmUpdateDataFields dialog(parent);
    dialog.exec();
    return dialog.m_changed;
}

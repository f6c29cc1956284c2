/*
 * A modal dialog of combo boxes and check boxes whose choices expression() turns into one filter
 * text through TKVFilterText. Execute builds the dialog, runs it, and on OK hands back the text
 * and stores the chosen school year as the current one. The school year list comes from the stored
 * data, the classes and schools from the current state, with classes loaded first when that state
 * has none. Clearing puts every box back on its first item and every check off.
 */
#include "entry/fDBFilter.h"

#include "entry/KVFilterText.h"
#include "entry/KVSchoolYearLists.h"
#include "entry/widgets/KVDialogParts.h"
#include "model/Data.h"
#include "model/KVAktuell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Given to FillChoices for every box; a box whose text is still this adds no condition.
const QString kAlle = QStringLiteral("<alle>");
const QString kKeine = QStringLiteral("<keine>");

QStringList schoolForms()
{
    // The same six school forms serve four boxes; the transition box gets "<keine>" before them.
    return {QStringLiteral("HS"), QStringLiteral("RS"), QStringLiteral("GY"), QStringLiteral("OS"),
            QStringLiteral("GE"), QStringLiteral("FÖ")};
}

} // namespace

TfrmDBFilter::TfrmDBFilter(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDBFilter"));
    setWindowTitle(QStringLiteral("Deredozidivozidivevirev"));

    chkMarkierung = newCheck("chkMarkierung", QStringLiteral(" Markierung (M)"));
    cbSchuljahr = newBox("cbSchuljahr", ReadStoredSchoolYears());
    TAktuell &current = KVAktuell();
    // Only a school year found after the first item is preset; otherwise the box keeps its first
    // item.
    if (cbSchuljahr->findText(current.Schuljahr) > 0)
        cbSchuljahr->setCurrentText(current.Schuljahr);
    // Loaded before the class box below is filled from current.Klassen.
    if (current.Klassen.isEmpty())
        dmData().LoadClasses();
    // Editable, so a class missing from the list can be typed; expression() uses the typed text as
    // it stands.
    cbKlasse = newBox("cbKlasse", current.Klassen, true);
    cbHJ_SF = newBox("cbHJ_SF", schoolForms());
    cbEW_SF = newBox("cbEW_SF", schoolForms());
    cbEM_SF = newBox("cbEM_SF", schoolForms());
    cbAM_SF = newBox("cbAM_SF", QStringList{kKeine} + schoolForms());
    cbEW_Schule = newBox("cbEW_Schule", current.WFSchulen);
    cbAM_Schule = newBox("cbAM_Schule", current.WFSchulen);
    chkEWungleichTK = newCheck("chkEWungleichTK", QStringLiteral(" Elternwunsch (EW) <> Trenkkonferenz (TK)"));
    chkUGungleichSE = newCheck("chkUGungleichSE", QStringLiteral(" Übergang (ÜG)  <>  Schulempfehlung (SE)"));
    chkKMungleichUG = newCheck("chkKMungleichUG", QStringLiteral(" Kontrollmeldung (KM)  <>  Übergang (ÜG)"));

    // Row 2 holds the column headings for school form and school name; stages without a school box
    // leave column 2 empty, and that column stretches to give school names room.
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Schuljahr"), this), 0, 0);
    grid->addWidget(cbSchuljahr, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Klasse"), this), 1, 0);
    grid->addWidget(cbKlasse, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Schulform"), this), 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Schulname"), this), 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Trendkonferenz"), this), 3, 0);
    grid->addWidget(cbHJ_SF, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Elternwunsch"), this), 4, 0);
    grid->addWidget(cbEW_SF, 4, 1);
    grid->addWidget(cbEW_Schule, 4, 2);
    grid->addWidget(new QLabel(QStringLiteral("Schulempfehlung GS"), this), 5, 0);
    grid->addWidget(cbEM_SF, 5, 1);
    grid->addWidget(new QLabel(QStringLiteral("Übergang"), this), 6, 0);
    grid->addWidget(cbAM_SF, 6, 1);
    grid->addWidget(cbAM_Schule, 6, 2);
    grid->setColumnStretch(2, 1);

    btFilterLoeschen = NewButton("btFilterLoeschen", QStringLiteral("Filter löschen"), QString(), this);
    connect(btFilterLoeschen, &QPushButton::clicked, this, &TfrmDBFilter::clearConditions);
    btOK = NewDefaultButton("btOK", QStringLiteral("&OK"), this);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    btAbbrechen = NewButton("btAbbrechen", QStringLiteral("Abbrechen"), QString(), this);
    connect(btAbbrechen, &QPushButton::clicked, this, &QDialog::reject);

    QHBoxLayout *buttons = NewButtonRow({btOK, btAbbrechen}, btFilterLoeschen);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(NewHeading(QStringLiteral("Daten-Filter"), this));
    layout->addWidget(new QLabel(QStringLiteral("Nur Schüler auflisten, die folgende Bedingungen erfüllen:"), this));
    layout->addWidget(chkMarkierung);
    layout->addLayout(grid);
    layout->addWidget(chkEWungleichTK);
    layout->addWidget(chkUGungleichSE);
    layout->addWidget(chkKMungleichUG);
    layout->addLayout(buttons);
    // The dialog takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QComboBox *TfrmDBFilter::newBox(const char *name, const QStringList &items, bool editable)
{
    auto *box = new QComboBox(this);
    box->setObjectName(QLatin1String(name));
    box->setEditable(editable);
    // At least ten characters wide, so short lists do not shrink the boxes.
    box->setMinimumContentsLength(10);
    FillChoices(box, kAlle, items);
    return box;
}

QCheckBox *TfrmDBFilter::newCheck(const char *name, const QString &text)
{
    auto *check = new QCheckBox(text, this);
    check->setObjectName(QLatin1String(name));
    return check;
}

void TfrmDBFilter::clearConditions()
{
    // Covers every box, the school year included, so that one goes back to its first item too.
    for (QComboBox *box : findChildren<QComboBox *>()) {
        box->setCurrentIndex(0);
        box->setEditText(box->itemText(0)); // a typed class goes as well
    }
    for (QCheckBox *check : findChildren<QCheckBox *>())
        check->setChecked(false);
}

QString TfrmDBFilter::expression() const
{
    TKVFilterText filter;
    if (chkMarkierung->isChecked())
        filter.Add(QStringLiteral("M=True"));
    // Each pair ties a table field to its box; each of these fields is only compared for equality
    // with the box's text.
    const QList<std::pair<QString, const QComboBox *>> equalities{
        {QStringLiteral("Schuljahr"), cbSchuljahr}, {QStringLiteral("Klasse"), cbKlasse},
        {QStringLiteral("HJ_SF"), cbHJ_SF},         {QStringLiteral("EW_SF"), cbEW_SF},
        {QStringLiteral("EM_SF"), cbEM_SF},         {QStringLiteral("AM_SF"), cbAM_SF},
        {QStringLiteral("EW_Schule"), cbEW_Schule}, {QStringLiteral("AM_Schule"), cbAM_Schule},
    };
    for (const auto &[field, box] : equalities) {
        const QString value = box->currentText();
        if (value == kAlle)
            continue;
        // "<keine>" asks for the pupils without a registered school form.
        filter.AddEquals(field, box == cbAM_SF && value == kKeine ? QString() : value);
    }
    // These three checks compare two fields of the same pupil instead of a field with a chosen
    // value.
    if (chkEWungleichTK->isChecked())
        filter.Add(QStringLiteral("EW_SF<>HJ_SF"));
    if (chkUGungleichSE->isChecked())
        filter.Add(QStringLiteral("AM_SF<>EM_SF"));
    // RM_SF has no box in this dialog; it only appears in this comparison.
    if (chkKMungleichUG->isChecked())
        filter.Add(QStringLiteral("RM_SF<>AM_SF"));
    return filter.Text();
}

bool TfrmDBFilter::Execute(QString &expression, QWidget *parent)
{
    // A new dialog on each call, so no choice from an earlier opening survives except the preset
    // school year.
    TfrmDBFilter dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    expression = dialog.expression();
    // Read after the expression and only on OK; cancelling leaves the current school year as it
    // was.
    KVAktuell().Schuljahr = dialog.cbSchuljahr->currentText();
    return true;
}

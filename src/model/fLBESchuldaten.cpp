/*
 * Builds a fixed-size modal form of line edits for the school's names, address, contact data,
 * school number and authorities, and copies them to and from a TKVSchule. One list from bindings()
 * pairs each edit with a QString member, so fillFrom and applyTo run over the same pairs in
 * opposite directions. Execute is the only entry point: it builds the dialog, fills it and runs
 * it. Only when the dialog is accepted in a writable school does it write the edits back,
 * recompose the letter address and save the settings file.
 */
#include "model/fLBESchuldaten.h"

#include "core/KVPrompt.h"
#include "model/kvSchule.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmLBESchuldaten::TfrmLBESchuldaten(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLBESchuldaten"));
    setWindowTitle(QStringLiteral(" Schuldaten"));

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("pnSchuldaten"));
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);

    auto *heading = new QLabel(QStringLiteral("Schuldaten"), panel);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    // The heading is 1.4 times the label's point size; for example, 9 pt becomes 12.6 pt.
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.4);
    heading->setFont(headingFont);

    edSchulname1 = addEdit("edSchulname1");
    edSchulname2 = addEdit("edSchulname2");
    edSchulname3 = addEdit("edSchulname3");
    edStrasse = addEdit("edStrasse");
    // The postcode edit takes at most 8 characters, while the other edits keep Qt's default limit.
    edPLZ = addEdit("edPLZ", 8);
    edOrt = addEdit("edOrt");
    edOrtsteil = addEdit("edOrtsteil");
    edOrtsteil->setToolTip(QStringLiteral("Ortsteil"));
    edTelefon = addEdit("edTelefon");
    edFax = addEdit("edFax");
    edEMail = addEdit("edEMail");
    edInternet = addEdit("edInternet");
    edSchulnummer = addEdit("edSchulnummer");
    edBezirksregierung = addEdit("edBezirksregierung");
    edLandkreis = addEdit("edLandkreis");
    // The form's fields share the width of the first; the postcode is short.
    edSchulname1->setMinimumWidth(320);
    // The postcode edit is fixed to the advance of nine zeros plus 12 pixels, so it never
    // stretches; edOrt gets stretch factor 1 and takes the rest of the row.
    edPLZ->setFixedWidth(edPLZ->fontMetrics().horizontalAdvance(QStringLiteral("000000000")) + 12);

    auto *town = new QHBoxLayout;
    town->addWidget(edPLZ);
    town->addWidget(edOrt, 1);

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Schulname"), edSchulname1);
    // Empty labels place the second and third name lines under the single "Schulname" label.
    fields->addRow(QString(), edSchulname2);
    fields->addRow(QString(), edSchulname3);
    fields->addRow(QStringLiteral("Straße"), edStrasse);
    fields->addRow(QStringLiteral("PLZ / Ort"), town);
    fields->addRow(QStringLiteral("Ortsteil"), edOrtsteil);
    fields->addRow(QStringLiteral("Telefon"), edTelefon);
    fields->addRow(QStringLiteral("Fax"), edFax);
    fields->addRow(QStringLiteral("E-Mail"), edEMail);
    fields->addRow(QStringLiteral("Internet"), edInternet);
    fields->addRow(QStringLiteral("Schulnummer"), edSchulnummer);
    fields->addRow(QStringLiteral("Schulbehörde"), edBezirksregierung);
    fields->addRow(QStringLiteral("Landkreis"), edLandkreis);

    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(heading);
    panelLayout->addLayout(fields);

    btOK = new QPushButton(QStringLiteral("&OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setToolTip(QStringLiteral("Daten speichern"));
    // As the default button, it is pressed by Enter, so Enter accepts the dialog.
    btOK->setDefault(true);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    // Esc rejects the dialog like this button.
    btAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    btAbbrechen->setObjectName(QStringLiteral("btAbbrechen"));
    btAbbrechen->setToolTip(QStringLiteral("Abbrechen"));
    connect(btAbbrechen, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOK);
    buttons->addWidget(btAbbrechen);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(panel);
    layout->addLayout(buttons);
    // SetFixedSize pins the dialog to its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Each edit is parented to the dialog, so Qt deletes it with the dialog; a maxLength of 0 or less
// leaves the limit untouched.
QLineEdit *TfrmLBESchuldaten::addEdit(const char *name, int maxLength)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

// The list is rebuilt on every call from the current edit pointers, so it is valid only once the
// constructor has created them. Members not listed here, such as BriefPostanschrift or the Konto
// values, are neither shown nor overwritten by the dialog.
QList<TfrmLBESchuldaten::FieldBinding> TfrmLBESchuldaten::bindings() const
{
    return {
        {edSchulname1, &TKVSchule::Schulname1},
        {edSchulname2, &TKVSchule::Schulname2},
        {edSchulname3, &TKVSchule::Schulname3},
        {edStrasse, &TKVSchule::Strasse},
        {edPLZ, &TKVSchule::PLZ},
        {edOrt, &TKVSchule::Ort},
        {edOrtsteil, &TKVSchule::Ortsteil},
        {edTelefon, &TKVSchule::Telefon},
        {edFax, &TKVSchule::Fax},
        {edEMail, &TKVSchule::eMail},
        {edInternet, &TKVSchule::Internet},
        {edSchulnummer, &TKVSchule::Schulnummer},
        {edBezirksregierung, &TKVSchule::Bezirksregierung},
        {edLandkreis, &TKVSchule::Landkreis},
    };
}

void TfrmLBESchuldaten::fillFrom(const TKVSchule &school)
{
    for (const FieldBinding &field : bindings())
        field.edit->setText(school.*field.member);
}

void TfrmLBESchuldaten::applyTo(TKVSchule &school) const
{
    for (const FieldBinding &field : bindings())
        school.*field.member = field.edit->text();
}

bool TfrmLBESchuldaten::Execute(TKVSchule &school, bool readOnly, QWidget *parent)
{
    // The dialog lives on the stack and dies when Execute returns; the constructor is private, so
    // Execute is the only way to show it.
    TfrmLBESchuldaten dialog(parent);
    dialog.fillFrom(school);
    // In a read-only school the edits are dropped without a word.
    if (dialog.exec() != QDialog::Accepted || readOnly)
        return false;
    dialog.applyTo(school);
    // The letter address is recomposed from the edited fields, so street "S", postcode "P" and
    // town "O" give "S\r\nP O"; the settings file stores that line break as "#".
    school.BriefPostanschrift = school.Strasse + QStringLiteral("\r\n") + school.PLZ + QLatin1Char(' ') + school.Ort;
    // A failed save is only reported; the school in memory already holds the edits, so Execute
    // still returns true.
    if (!school.SaveSchoolData())
        KVPrompt().message(QStringLiteral("Die Schuldaten konnten nicht gespeichert werden\r\n"
                                          "Sie besitzen nicht genügend Zugriffsrechte für den aktuellen Datenordner"));
    return true;
}

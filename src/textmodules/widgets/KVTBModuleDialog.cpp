/*
 * Edits one text module's code, text, area, level and font size. SetModule fills the fields and
 * records how they read back; Module() builds the edited module from the fields on top of the
 * stored one; isChanged compares the two, so cancelling asks to save only after a real change.
 * accept treats empty code or text as a cancel and otherwise lets an optional save check veto
 * closing. The level control comes in through placeLevelControl, extra rows through addRow, and
 * fixCode hides area and level and freezes the code.
 */
#include "textmodules/widgets/KVTBModuleDialog.h"

#include "core/KVPrompt.h"
#include "core/widgets/KVProgramIcon.h"
#include "textmodules/KVTBCodeValidator.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The text size last used in either dialog, kept for the run.
int s_usedFontSize = 0;

// Each entry inserts its own caption; the groups are pupil, school, school
// year and today.
const QList<QStringList> &placeholderGroups()
{
    // Built once, on the first call, and shared by every menu.
    static const QList<QStringList> groups = {
        {QStringLiteral("<Schülername>"), QStringLiteral("<Schülernames>"), QStringLiteral("<Schülervorname>"),
         QStringLiteral("<Schülervornames>"),
         QStringLiteral("<SchülerGeburtsdatum>"), QStringLiteral("<SchülerGeburtsort>"), QStringLiteral("<SchülerStufe>"),
         QStringLiteral("<SchülerKlasse>"), QStringLiteral("<Er/Sie>"), QStringLiteral("<Sein/Ihr>"),
         QStringLiteral("<Text-Junge/Text-Mädchen>")},
        {QStringLiteral("<Schulname1>"), QStringLiteral("<Schulname2>"), QStringLiteral("<Schulname3>"),
         QStringLiteral("<Schulort>")},
        {QStringLiteral("<Schuljahr>"), QStringLiteral("<Halbjahr>"), QStringLiteral("<DatumZeugniskonferenz>"),
         QStringLiteral("<DatumZeugnisausgabe>"), QStringLiteral("<NeueStufe>")},
        {QStringLiteral("<Datum>"), QStringLiteral("<Jahr>"), QStringLiteral("<Monat>"), QStringLiteral("<Tag>")},
    };
    return groups;
}

QMenu *placeholderMenu(QPlainTextEdit *text, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    for (const QStringList &group : placeholderGroups()) {
        // The menu is empty only before the first group, so each later group gets a separator in
        // front.
        if (!menu->isEmpty())
            menu->addSeparator();
        for (const QString &placeholder : group)
            menu->addAction(placeholder, text, [text, placeholder] {
                text->insertPlainText(placeholder);
                // Focus goes back to the text so typing continues right after the inserted
                // placeholder.
                text->setFocus();
            });
    }
    return menu;
}

} // namespace

TKVTBModuleDialog::TKVTBModuleDialog(const QStringList &areas, int defaultFontSize, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Textbaustein bearbeiten"));
    setWindowIcon(ProgramIcon());
    resize(640, 380);

    auto *layout = new QVBoxLayout(this);
    m_top = new QGridLayout;
    auto *lbKuerzel = new QLabel(QStringLiteral("Kürzel"), this);
    edKuerzel = new QLineEdit(this);
    edKuerzel->setObjectName(QStringLiteral("edKuerzel"));
    edKuerzel->setValidator(new TKVTBCodeValidator(edKuerzel));
    lbKuerzel->setBuddy(edKuerzel);
    lbFachbereich = new QLabel(QStringLiteral("Fachbereich "), this);
    cbFachbereich = new QComboBox(this);
    cbFachbereich->setObjectName(QStringLiteral("cbFachbereich"));
    cbFachbereich->setEditable(true);
    // A newly typed area is not added to the list; Module() reads it through currentText.
    cbFachbereich->setInsertPolicy(QComboBox::NoInsert);
    cbFachbereich->addItems(areas);
    lbFachbereich->setBuddy(cbFachbereich);
    lbWertungsstufe = new QLabel(QStringLiteral("Wertungsstufe "), this);
    m_top->addWidget(lbKuerzel, 0, 0);
    m_top->addWidget(edKuerzel, 0, 1);
    m_top->addWidget(lbFachbereich, 0, 2, Qt::AlignRight);
    m_top->addWidget(cbFachbereich, 0, 3);
    m_top->addWidget(lbWertungsstufe, 0, 4, Qt::AlignRight);
    m_top->setColumnStretch(1, 1);
    m_top->setColumnStretch(3, 1);
    layout->addLayout(m_top);

    layout->addWidget(new QLabel(QStringLiteral("Text"), this));
    edText = new QPlainTextEdit(this);
    edText->setObjectName(QStringLiteral("edText"));
    edText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(edText, 1);
    m_extraRows = new QVBoxLayout;
    layout->addLayout(m_extraRows);

    auto *bottom = new QHBoxLayout;
    auto *lbSchriftgroesse = new QLabel(QStringLiteral("Schriftgröße "), this);
    seSchriftgroesse = new QSpinBox(this);
    seSchriftgroesse->setObjectName(QStringLiteral("seSchriftgroesse"));
    seSchriftgroesse->setRange(8, 30);
    lbSchriftgroesse->setBuddy(seSchriftgroesse);
    connect(seSchriftgroesse, &QSpinBox::valueChanged, this, &TKVTBModuleDialog::setTextFontSize);
    btTextvariable = new QPushButton(QStringLiteral("Textvariable einfügen"), this);
    btTextvariable->setObjectName(QStringLiteral("btTextvariable"));
    btTextvariable->setMenu(placeholderMenu(edText, btTextvariable));
    // None of the buttons becomes the dialog's default, so pressing Enter does not click one.
    btTextvariable->setAutoDefault(false);
    btSpeichern = new QPushButton(QStringLiteral("Speichern"), this);
    btSpeichern->setObjectName(QStringLiteral("btSpeichern"));
    btSpeichern->setAutoDefault(false);
    btAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    btAbbrechen->setObjectName(QStringLiteral("btAbbrechen"));
    btAbbrechen->setAutoDefault(false);
    connect(btSpeichern, &QPushButton::clicked, this, &QDialog::accept);
    // The qualified call bypasses the reject override, so Abbrechen closes without asking even
    // after changes; Escape and the window's close button still go through the override.
    connect(btAbbrechen, &QPushButton::clicked, this, [this] { QDialog::reject(); });
    bottom->addWidget(lbSchriftgroesse);
    bottom->addWidget(seSchriftgroesse);
    bottom->addSpacing(12);
    bottom->addWidget(btTextvariable);
    bottom->addStretch();
    bottom->addWidget(btSpeichern);
    bottom->addWidget(btAbbrechen);
    layout->addLayout(bottom);

    connect(edKuerzel, &QLineEdit::textChanged, this, &TKVTBModuleDialog::updateSaveButton);
    connect(edText, &QPlainTextEdit::textChanged, this, &TKVTBModuleDialog::updateSaveButton);
    // A size from an earlier dialog is reused only if it lies in 11 to 29; otherwise, including
    // the starting 0, the default applies.
    setTextFontSize(s_usedFontSize >= 11 && s_usedFontSize <= 29 ? s_usedFontSize : defaultFontSize);
    // Sets the button's first state; with both fields empty, Speichern starts disabled.
    updateSaveButton();
}

void TKVTBModuleDialog::SetModule(const TKVTextbaustein &module)
{
    m_module = module;
    showModule(module);
    // Example: code " A1 " is shown and read back as "A1", matching m_shown, so it does not count
    // as a change.
    m_shown = Module(); // as the fields read it back: line breaks and blanks as the dialog keeps them
}

void TKVTBModuleDialog::showModule(const TKVTextbaustein &module)
{
    edKuerzel->setText(module.Code);
    edText->setPlainText(QString(module.Text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    cbFachbereich->setCurrentText(module.Area);
    setLevel(module.Level);
}

TKVTextbaustein TKVTBModuleDialog::Module() const
{
    // Starting from m_module keeps any members the dialog does not show.
    TKVTextbaustein module = m_module;
    module.Code = edKuerzel->text().trimmed();
    // The text is not trimmed, so text made only of blanks counts as non-empty.
    module.Text = edText->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    module.Area = cbFachbereich->currentText().trimmed();
    module.Level = level();
    return module;
}

void TKVTBModuleDialog::accept()
{
    const TKVTextbaustein entered = Module();
    // Also reached from reject's Save choice while a field is empty; the dialog then closes as
    // cancelled, with no message.
    if (entered.Code.isEmpty() || entered.Text.isEmpty()) {
        QDialog::reject();
        return;
    }
    // A refusing check keeps the dialog open with the fields as entered.
    if (m_saveCheck && !m_saveCheck(entered))
        return;
    QDialog::accept();
}

void TKVTBModuleDialog::reject()
{
    if (!isChanged()) {
        QDialog::reject();
        return;
    }
    switch (AskToSave(QStringLiteral("Möchten Sie die Änderungen am Textbaustein speichern?"), windowTitle())) {
    case TKVSaveChoice::Save:
        // Saving goes through accept, so the empty-field rule and the save check apply here too.
        accept();
        break;
    case TKVSaveChoice::Discard:
        QDialog::reject();
        break;
    case TKVSaveChoice::Stay:
        break; // back to the dialog, as it was
    }
}

bool TKVTBModuleDialog::isChanged() const
{
    // Compares every member of the module through its inequality operator, including those the
    // dialog does not show.
    return Module() != m_shown;
}

void TKVTBModuleDialog::done(int result)
{
    // Every close, accepted or rejected, passes through done, so the size is kept whichever way
    // the dialog closes.
    s_usedFontSize = seSchriftgroesse->value();
    QDialog::done(result);
}

void TKVTBModuleDialog::placeLevelControl(QWidget *control)
{
    m_levelControl = control;
    lbWertungsstufe->setBuddy(control);
    // Column 5 places the control directly to the right of the level label.
    m_top->addWidget(control, 0, 5);
}

void TKVTBModuleDialog::addRow(QWidget *row)
{
    m_extraRows->addWidget(row);
}

void TKVTBModuleDialog::fixCode()
{
    edKuerzel->setReadOnly(true);
    // placeLevelControl must run before this, since m_levelControl is hidden along with the
    // others.
    for (QWidget *widget : {static_cast<QWidget *>(lbFachbereich), static_cast<QWidget *>(cbFachbereich),
                            static_cast<QWidget *>(lbWertungsstufe), m_levelControl})
        widget->hide();
}

void TKVTBModuleDialog::setTextFontSize(int points)
{
    seSchriftgroesse->setValue(points); // no signal when it shows the size already
    QFont font = edText->font();
    font.setPointSize(points);
    edText->setFont(font);
}

void TKVTBModuleDialog::updateSaveButton()
{
    // Like Module(), this trims the code but not the text.
    btSpeichern->setEnabled(!edKuerzel->text().trimmed().isEmpty() && !edText->toPlainText().isEmpty());
}

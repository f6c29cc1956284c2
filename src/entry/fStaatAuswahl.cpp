/*
 * Shows the nationalities from Statistik().Staaten() as a read-only two-column table of code and
 * name, with the row of the current code preselected. Activating a row stores that row's code and
 * accepts the dialog. ChooseNationality runs it modally and returns the stored code, or an empty
 * string when the dialog is rejected.
 */
#include "entry/fStaatAuswahl.h"

#include "entry/TStatistik.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmStaatAuswahl::TfrmStaatAuswahl(const QString &currentCode, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmStaatAuswahl"));
    setWindowTitle(QStringLiteral("Staat auswählen (Doppelklick)"));

    const QList<TStatistik::Entry> &staaten = Statistik().Staaten();
    // One table row per entry, in the list's order, so a row index matches the index into
    // `staaten`.
    tbStaaten = new QTableWidget(int(staaten.size()), 2, this);
    tbStaaten->setObjectName(QStringLiteral("tbStaaten"));
    tbStaaten->horizontalHeader()->hide();
    tbStaaten->verticalHeader()->hide();
    tbStaaten->verticalHeader()->setDefaultSectionSize(20);
    tbStaaten->setColumnWidth(0, 40);
    tbStaaten->horizontalHeader()->setStretchLastSection(true);
    tbStaaten->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tbStaaten->setSelectionBehavior(QAbstractItemView::SelectRows);
    tbStaaten->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int row = 0; row < int(staaten.size()); ++row) {
        tbStaaten->setItem(row, 0, new QTableWidgetItem(staaten[row].Code));
        tbStaaten->setItem(row, 1, new QTableWidgetItem(staaten[row].Name()));
        // When several entries carry the same code, the last of them ends up current. When none
        // matches, no row is preselected.
        if (staaten[row].Code == currentCode)
            tbStaaten->setCurrentCell(row, 0);
    }
    // Double-click and Enter both activate the row.
    connect(tbStaaten, &QTableWidget::activated, this, [this](const QModelIndex &index) { choose(index.row()); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(tbStaaten);
    resize(300, 400);
}

void TfrmStaatAuswahl::choose(int row)
{
    // The code is read back from column 0 of the table rather than from the list, so it is exactly
    // the text shown there.
    m_chosenCode = tbStaaten->item(row, 0)->text();
    accept();
}

QString ChooseNationality(const QString &currentCode, QWidget *parent)
{
    TfrmStaatAuswahl dialog(currentCode, parent);
    // Rejection returns an empty QString, so the caller cannot tell Esc apart from a missing code.
    return dialog.exec() == QDialog::Accepted ? dialog.ChosenCode() : QString();
}

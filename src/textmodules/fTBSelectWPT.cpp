/*
 * Runs the non-modal picker window that inserts modules straight into a target editor. It is a
 * tool window kept above its owner. The owner sets the target with SetTarget and calls Refill
 * after changing the filter. Showing the window fills the list and hiding it releases the list, so
 * the list is current on each showing; closing remembers the window's place. Taking over writes
 * the expanded texts into the target, hands focus back to its editor, and closes the window unless
 * the pin button is pressed.
 */
#include "textmodules/fTBSelectWPT.h"

#include "core/KVPrompt.h"
#include "core/widgets/KVProgramIcon.h"
#include "textmodules/KVTextbau.h"
#include "textmodules/KVTBFiles.h"
#include "textmodules/KVTBInsertTarget.h"
#include "textmodules/widgets/KVTBPickList.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A drawing pin, upright: the button keeps the window pinned open.
QIcon pinIcon()
{
    // Drawn antialiased on a transparent 20 by 20 pixmap: the needle runs from y 12 to 19, just
    // below the 10 pixel head that ends at y 11.
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));
    painter.drawLine(QPointF(10, 12), QPointF(10, 19));
    painter.setBrush(QColor(0xD0, 0x20, 0x20));
    painter.drawEllipse(QRectF(5, 1, 10, 10));
    return QIcon(pixmap);
}

} // namespace

// Qt::Tool with WindowStaysOnTopHint keeps the window above its owner, and setModal(false) lets
// the user go on working in the owner while it is open.
TfrmTBSelectWPT::TfrmTBSelectWPT(TKVTextbausteine &collection, QWidget *owner)
    : QDialog(owner, Qt::Tool | Qt::WindowStaysOnTopHint)
    , m_collection(collection)
{
    setObjectName(QStringLiteral("frmTBSelectWPT"));
    setWindowTitle(QStringLiteral("Textbausteine einfügen"));
    setWindowIcon(ProgramIcon());
    setModal(false);
    resize(520, 600);

    OpenCollection(collection);
    auto *layout = new QVBoxLayout(this);
    // A level list here, where the modal picker has a spinner.
    m_list = new TKVTBPickList(collection, TKVTBFilterBar::LevelControl::List, this);
    layout->addWidget(m_list, 1);

    auto *buttons = new QHBoxLayout;
    btPin = new QToolButton(this);
    btPin->setObjectName(QStringLiteral("btPin"));
    // Checkable, so the pin stays pressed or released across insertions.
    btPin->setCheckable(true);
    btPin->setIcon(pinIcon());
    btPin->setToolTip(QStringLiteral("Bei gedrücktem Schalter bleibt das Textbausteinfenster\r\nnach Einfügen von "
                                     "Textbausteinen geöffnet,\r\num weitere Bausteine auswählen zu können.\r\n\r\n"
                                     "Bei nicht gedrücktem Schalter wird das Fenster\r\nnach jedem Einfügen von "
                                     "Bausteinen automatisch geschlossen."));
    btUebernehmen = new QPushButton(QStringLiteral("Übernehmen"), this);
    btUebernehmen->setObjectName(QStringLiteral("btUebernehmen"));
    btUebernehmen->setToolTip(QStringLiteral("Textbausteine auswählen und in Text einfügen"));
    auto *btHilfe = new QPushButton(QStringLiteral("Hilfe"), this);
    btHilfe->setObjectName(QStringLiteral("btHilfe"));
    auto *btSchliessen = new QPushButton(QStringLiteral("Schließen"), this);
    btSchliessen->setObjectName(QStringLiteral("btSchliessen"));
    btSchliessen->setToolTip(QStringLiteral("Textbausteinfenster schließen"));
    for (QPushButton *button : {btUebernehmen, btHilfe, btSchliessen})
        button->setAutoDefault(false);
    buttons->addWidget(btPin);
    buttons->addWidget(btHilfe);
    buttons->addStretch();
    buttons->addWidget(btUebernehmen);
    buttons->addWidget(btSchliessen);
    layout->addLayout(buttons);

    connect(btUebernehmen, &QPushButton::clicked, this, &TfrmTBSelectWPT::complete);
    connect(btHilfe, &QPushButton::clicked, this, &TfrmTBSelectWPT::showHelp);
    // Uses close rather than reject, so closeEvent runs and records the window's place.
    connect(btSchliessen, &QPushButton::clicked, this, &QWidget::close);
    connect(m_list, &TKVTBPickList::choiceCompleted, this, &TfrmTBSelectWPT::complete);
    connect(m_list, &TKVTBPickList::rowsChanged, this, [this] { btUebernehmen->setEnabled(m_list->HasRows()); });
    // No fill here; showEvent fills the list each time the window appears.
    PlacePicker(*this);
}

void TfrmTBSelectWPT::Refill()
{
    m_list->Refill();
}

void TfrmTBSelectWPT::complete()
{
    const QString codes = m_list->CheckedCodes();
    // Without checked codes or a target nothing happens, and the checks stay as they are.
    if (codes.isEmpty() || !m_target)
        return;
    // ExpandCodes gives the texts of the codes, ready for the editor.
    m_target->InsertModuleText(m_collection.ExpandCodes(codes));
    m_target->FocusEditor();
    // The checks are cleared so that the next take-over, with a pinned window still open, starts
    // from nothing.
    m_list->ClearChecks();
    if (!btPin->isChecked())
        close();
}

void TfrmTBSelectWPT::showEvent(QShowEvent *event)
{
    // Filled before the base class shows the window, so it never appears with an old list.
    m_list->Refill();
    QDialog::showEvent(event);
}

void TfrmTBSelectWPT::hideEvent(QHideEvent *event)
{
    // The list is released on every hiding, including the one that closing causes, and built again
    // by showEvent.
    m_list->Release();
    QDialog::hideEvent(event);
}

void TfrmTBSelectWPT::closeEvent(QCloseEvent *event)
{
    // Only a real close remembers the place; a hide by the owner does not.
    RememberPickerPlace(*this);
    QDialog::closeEvent(event);
}

void TfrmTBSelectWPT::showHelp()
{
    TKVTaskDialog help;
    help.instruction = QStringLiteral("Textbausteine aus Liste auswählen");
    help.content = QStringLiteral(
        "<b>Einzelbaustein einfügen:</b><br><br>Doppelklick auf den gewünschten Textbaustein fügt ihn an der "
        "Cursorposition in den Text ein.<br><br>"
        "<b>Mehrere Bausteine gleichzeitig einfügen:</b><br><br>Gewünschte Textbausteine in der Spalte <B>M</B> "
        "ankreuzen und auf den Schalter <i>Übernehmen</i> klicken. Die Bausteine werden in der Reihenfolge der "
        "Liste eingefügt.<br><br>"
        "Über die Auswahlfelder <i>Fachbereich</i> und <i>Wertungsstufe</i> lässt sich die Liste auf bestimmte "
        "Bausteingruppen einschränken. Eine Zifferntaste wählt die Wertungsstufe direkt aus.<br><br>"
        "<b>Fenster geöffnet lassen:</b><br><br>Bei gedrücktem Stecknadel-Schalter bleibt das Fenster nach dem "
        "Einfügen geöffnet, sonst wird es nach jedem Einfügen geschlossen.<br><br>"
        "(Das Textbausteinfenster lässt sich mit der Maus vergrößern und verschieben)");
    KVPrompt().taskDialog(help);
}

/*
 * Builds and runs the modal pupil data sheet over the current record of dmData().tbDaten(). Each
 * input is registered with TKVRecordControls under a field name. That object writes typed values
 * back through UpdateRecord, which navigation, insert, search and save call first. While the sheet
 * is shown it filters application key events, so function, Enter and Page keys reach handleKey
 * before the focused control. Commands that set one field go through changeAndSave, which posts
 * any pending edit, opens an edit, applies the change and posts again. The recordShown and
 * stateChanged signals keep the caption, the navigator buttons and KVSchueler in step with the
 * record.
 */
#include "entry/fDatenblatt.h"

#include "entry/widgets/KVDialogParts.h"

#include "core/KVProg.h"
#include "core/KVPrompt.h"
#include "core/KVSound.h"
#include "document/widgets/KVRichTextEditor.h"
#include "entry/KVMail.h"
#include "entry/KVNotesAbbreviations.h"
#include "entry/KVPupilPhoto.h"
#include "entry/KVStudentSearch.h"
#include "entry/fDBSearch.h"
#include "entry/fStaatAuswahl.h"
#include "entry/widgets/KVAbbreviationExpander.h"
#include "entry/widgets/KVPhotoView.h"
#include "entry/widgets/KVRecordControls.h"
#include "forms/KVFormReport.h"
#include "forms/fSTextReport.h"
#include "model/Data.h"
#include "model/KVAktuell.h"
#include "model/kvSchueler.h"
#include "textmodules/KVTextbau.h"
#include "textmodules/fTBSelect.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Fixed width shared by the date edits, the pupil number, the sex combo and both salutation
// combos, so these short fields have one width.
constexpr int kDateWidth = 86;
constexpr int kPhotoWidth = 140;
constexpr int kPhotoHeight = 180; // the proportions of a passport photo

// Returns the named field of the table's current record as text, so callers can test for emptiness
// and join strings without handling QVariant types.
QString field(const TKVTable &table, const char *name)
{
    return table.FieldValue(QLatin1String(name)).toString();
}

} // namespace

void TfrmDatenblatt::Execute(QWidget *parent)
{
    TdmData &data = dmData();
    if (!data.tbDaten().Active())
        return;
    // Lives on the stack, so it is destroyed when exec returns; by then hideEvent has removed its
    // application-wide event filter.
    TfrmDatenblatt sheet(data, parent);
    sheet.exec();
}

// m_controls is built in the initializer list because the page builders below register every field
// with it. It is declared after m_data, so it is also initialised after it.
TfrmDatenblatt::TfrmDatenblatt(TdmData &data, QWidget *parent)
    : QDialog(parent)
    , m_data(data)
    , m_controls(new TKVRecordControls(data.tbDaten(), this))
{
    setObjectName(QStringLiteral("frmDatenblatt"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // Lets dropped files reach dragEnterEvent and dropEvent, which turn a file dropped on the
    // pupil page into the photo; the fields themselves refuse drops.
    setAcceptDrops(true);

    pcDatenblatt = new QTabWidget(this);
    pcDatenblatt->setObjectName(QStringLiteral("pcDatenblatt"));
    pcDatenblatt->addTab(createPupilPage(), QStringLiteral("Schülerdaten"));
    pcDatenblatt->addTab(createNotesPage(), QStringLiteral("Notizen"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pcDatenblatt);
    layout->addLayout(createBottomBar());

    // Runs after createPupilPage because it fills cbKlasse, which that builder creates empty.
    loadClassItems();
    if (KVProg().ReadOnly) {
        // Nothing can be typed; the pages can still be looked at.
        tsSchuelerdaten->setEnabled(false);
        tsNotizen->setEnabled(false);
    }

    connect(m_controls, &TKVRecordControls::recordShown, this, &TfrmDatenblatt::recordShown);
    connect(&data.tbDaten(), &TKVTable::stateChanged, this, &TfrmDatenblatt::stateChanged);
    connect(pcDatenblatt, &QTabWidget::currentChanged, this, &TfrmDatenblatt::updateCaption);
    // Called once directly so that the caption, the navigator buttons and KVSchueler match the
    // record that is current when the sheet opens, without waiting for a signal.
    recordShown();
    edName->setFocus();
    // A fixed border: the window keeps the size its pages need.
    setFixedSize(sizeHint());
}

QWidget *TfrmDatenblatt::createPupilPage()
{
    tsSchuelerdaten = new QWidget(this);
    tsSchuelerdaten->setObjectName(QStringLiteral("tsSchuelerdaten"));
    auto *grid = new QGridLayout;
    int row = 0;
    // Each call fills one grid row: the label goes in column 0 and the widgets in an HBox in
    // column 1. Only the widget at index stretchAt gets stretch factor 1 and takes any extra
    // width; then row moves on.
    auto addRow = [&](const QString &text, std::initializer_list<QWidget *> widgets, int stretchAt = 0) {
        auto *line = new QHBoxLayout;
        int index = 0;
        for (QWidget *widget : widgets)
            line->addWidget(widget, index++ == stretchAt ? 1 : 0);
        grid->addWidget(new QLabel(text, tsSchuelerdaten), row, 0);
        grid->addLayout(line, row++, 1);
    };

    edName = createEdit("edName", QStringLiteral("Name"));
    addRow(QStringLiteral("Name"), {edName});
    addRow(QStringLiteral("Vorname"), {createEdit("edVorname", QStringLiteral("Vorname"))});
    QLineEdit *birthDate = createEdit("edGeburtsdatum", QStringLiteral("Geburtsdatum"),
                                      QStringLiteral("Geburtsdatum\r\n(TT.MM.JJJJ)"));
    addRow(QStringLiteral("Geb."), {birthDate, createEdit("edGeburtsort", QStringLiteral("Geburtsort"))}, 1);

    edStaat = createEdit("edStaat", QStringLiteral("Staat"));
    edStaat->setFixedWidth(60);
    QPushButton *btStaat = NewButton("btStaat", QStringLiteral("..."), QStringLiteral("Staat auswählen"), this);
    btStaat->setFixedWidth(28);
    connect(btStaat, &QPushButton::clicked, this, &TfrmDatenblatt::chooseState);
    QLineEdit *snr = createEdit("edSNR", QStringLiteral("SNR"));
    snr->setFixedWidth(kDateWidth);
    // stretchAt 2 picks the empty QWidget, so extra width opens a gap after the state button and
    // keeps the pupil-number label and edit at the right edge.
    addRow(QStringLiteral("Staat"), {edStaat, btStaat, new QWidget(tsSchuelerdaten), new QLabel(QStringLiteral("Schüler-Nr."), tsSchuelerdaten), snr}, 2);

    // Created without items. loadClassItems fills it once both pages exist, and stateChanged adds
    // newly typed classes.
    cbKlasse = createCombo("cbKlasse", QStringLiteral("Klasse"), {}, true);
    cbKlasse->setFixedWidth(96);
    // Not editable, so only M or W can be picked; recordShown still keeps just the first character
    // of the stored value.
    QComboBox *sex = createCombo("cbGeschlecht", QStringLiteral("Geschlecht"), {QStringLiteral("M"), QStringLiteral("W")},
                                 false, QStringLiteral("Geschlecht (W=weiblich M=männlich)"));
    sex->setFixedWidth(kDateWidth);
    addRow(QStringLiteral("Klasse"), {cbKlasse, new QWidget(tsSchuelerdaten), new QLabel(QStringLiteral("Geschlecht"), tsSchuelerdaten), sex}, 1);

    addRow(QStringLiteral("Straße"), {createEdit("edStrasse", QStringLiteral("Strasse"))});
    QLineEdit *postcode = createEdit("edPLZ", QStringLiteral("PLZ"));
    postcode->setFixedWidth(60);
    addRow(QStringLiteral("PLZ / Ort"), {postcode, createEdit("edOrt", QStringLiteral("Ort"))}, 1);
    addRow(QStringLiteral("Telefon"), {createEdit("edTelefon", QStringLiteral("Telefon"))});
    QLineEdit *mail = createEdit("edEMail", QStringLiteral("EMail"));
    QPushButton *btEMail = NewButton("btEMail", QStringLiteral("@"), QStringLiteral("Standard-E-Mailprogramm starten"), this);
    btEMail->setFixedWidth(28);
    connect(btEMail, &QPushButton::clicked, this, &TfrmDatenblatt::mailParents);
    addRow(QStringLiteral("E-Mail"), {mail, btEMail});

    QLineEdit *enrolment = createEdit("edEinschuldatum", QStringLiteral("Einschuldatum"),
                                      QStringLiteral("Einschulungsdatum Grundschule\r\n(TT.MM.JJJJ)"));
    addRow(QStringLiteral("Einschulung"), {enrolment, new QLabel(QStringLiteral("in"), tsSchuelerdaten),
                                           createEdit("edEinschulschule", QStringLiteral("Einschulschule"))}, 2);
    QLineEdit *arrival = createEdit("edZugangdatum", QStringLiteral("Zugangdatum"),
                                    QStringLiteral("Zugangsdatum an eigener Schule \r\n(TT.MM.JJJJ)"));
    addRow(QStringLiteral("Zugang"), {arrival, new QLabel(QStringLiteral("von"), tsSchuelerdaten),
                                      createEdit("edZugangschule", QStringLiteral("Zugangschule"))}, 2);
    for (QLineEdit *date : {birthDate, enrolment, arrival})
        date->setFixedWidth(kDateWidth);

    // The guardians, two rows under one heading line.
    auto *parents = new QGroupBox(QStringLiteral("Eltern"), tsSchuelerdaten);
    auto *parentGrid = new QGridLayout(parents);
    parentGrid->addWidget(new QLabel(QStringLiteral("Anrede"), parents), 0, 0);
    parentGrid->addWidget(new QLabel(QStringLiteral("Name"), parents), 0, 1);
    parentGrid->addWidget(new QLabel(QStringLiteral("Vorname"), parents), 0, 2);
    const QStringList salutations{QStringLiteral("Frau"), QStringLiteral("Herr")};
    // For guardian 1 the prefix is EB1, giving cbEB1Anrede, edEB1Name and edEB1Vorname, bound to
    // the fields EB1Anrede, EB1Name and EB1Vorname. The grid row equals the guardian number, below
    // the heading in row 0.
    for (int guardian = 1; guardian <= 2; ++guardian) {
        const QString prefix = QStringLiteral("EB%1").arg(guardian);
        // The temporary byte array lives until the end of this full expression, which covers the
        // whole createCombo call where the name is copied. The combo is editable, so other
        // salutations can be typed.
        QComboBox *salutation = createCombo(("cb" + prefix + "Anrede").toLatin1().constData(), prefix + QStringLiteral("Anrede"),
                                            salutations, true);
        salutation->setFixedWidth(kDateWidth);
        parentGrid->addWidget(salutation, guardian, 0);
        parentGrid->addWidget(createEdit(("ed" + prefix + "Name").toLatin1().constData(), prefix + QStringLiteral("Name")),
                              guardian, 1);
        parentGrid->addWidget(createEdit(("ed" + prefix + "Vorname").toLatin1().constData(), prefix + QStringLiteral("Vorname")),
                              guardian, 2);
    }
    QPushButton *btEltern = NewButton("btEltern", QStringLiteral("↓"), QStringLiteral("Übernehmen: Elternname = Schülername"), this);
    btEltern->setFixedWidth(28);
    connect(btEltern, &QPushButton::clicked, this, &TfrmDatenblatt::takeGuardiansFromName);
    parentGrid->addWidget(btEltern, 1, 3);
    parentGrid->setColumnStretch(1, 1);
    parentGrid->setColumnStretch(2, 1);

    imgBild = new TKVPhotoView(tsSchuelerdaten);
    imgBild->setObjectName(QStringLiteral("imgBild"));
    imgBild->setFixedSize(kPhotoWidth, kPhotoHeight);
    // A right click shows the two actions added below as the photo's context menu.
    imgBild->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *insertPhoto = new QAction(QStringLiteral("Bild einfügen"), imgBild);
    auto *removePhoto = new QAction(QStringLiteral("Bild löschen"), imgBild);
    imgBild->addActions({insertPhoto, removePhoto});
    connect(imgBild, &TKVPhotoView::clicked, this, &TfrmDatenblatt::choosePhoto);
    connect(insertPhoto, &QAction::triggered, this, &TfrmDatenblatt::choosePhoto);
    connect(removePhoto, &QAction::triggered, this, &TfrmDatenblatt::deletePhoto);
    // Registered under the field Bild like the other controls. Changes made here come from
    // choosePhoto, dropPhoto and deletePhoto, which write the field directly.
    m_controls->Add(imgBild, QStringLiteral("Bild"));
    // Spans grid rows 0 to 6 in column 2, beside the rows Name through PLZ / Ort, aligned to the
    // top right.
    grid->addWidget(imgBild, 0, 2, 7, 1, Qt::AlignTop | Qt::AlignRight);
    grid->setColumnMinimumWidth(1, 330);

    auto *page = new QVBoxLayout(tsSchuelerdaten);
    page->addLayout(grid);
    page->addWidget(parents);
    page->addStretch();
    return tsSchuelerdaten;
}

QWidget *TfrmDatenblatt::createNotesPage()
{
    tsNotizen = new QWidget(this);
    tsNotizen->setObjectName(QStringLiteral("tsNotizen"));
    QPushButton *btNotizenLoeschen = NewButton("btNotizenLoeschen", QStringLiteral("Löschen"),
                                                  QStringLiteral("Textfeld \"Notizen\" löschen"), this);
    QPushButton *btNotizenDrucken = NewButton("btNotizenDrucken", QStringLiteral("Drucken"),
                                                 QStringLiteral("Textfeld \"Notizen\" drucken"), this);
    connect(btNotizenLoeschen, &QPushButton::clicked, this, &TfrmDatenblatt::deleteNotes);
    connect(btNotizenDrucken, &QPushButton::clicked, this, &TfrmDatenblatt::printNotes);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("zusätzliche Notizen"), tsNotizen), 1);
    top->addWidget(btNotizenLoeschen);
    top->addWidget(btNotizenDrucken);

    reNotizen = new KVRichTextEditor(tsNotizen);
    reNotizen->setObjectName(QStringLiteral("reNotizen"));
    reNotizen->setZoomToWidth(true);
    m_controls->Add(reNotizen, QStringLiteral("Notizen"));
    // The expander is not kept in a member. Its callback reads Vorname from the current record
    // each time a word is expanded, so it follows browsing.
    new TKVAbbreviationExpander(reNotizen->textEdit(), [this](const QString &word) {
        return NotesAbbreviation(word, field(m_data.tbDaten(), "Vorname"));
    });

    auto *page = new QVBoxLayout(tsNotizen);
    page->addLayout(top);
    page->addWidget(reNotizen, 1);
    return tsNotizen;
}

QLayout *TfrmDatenblatt::createBottomBar()
{
    // handleKey handles the key named in each tooltip; nvDelete and nvCancel have no key.
    nvPrior = createNavigatorButton("nvPrior", QStringLiteral("◀"), QStringLiteral("Vorheriger Schüler [Bild Auf]"));
    nvNext = createNavigatorButton("nvNext", QStringLiteral("▶"), QStringLiteral("Nächster Schüler [Bild Ab]"));
    nvInsert = createNavigatorButton("nvInsert", QStringLiteral("+"), QStringLiteral("Neuen Schüler einfügen [F4]"));
    nvDelete = createNavigatorButton("nvDelete", QStringLiteral("−"), QStringLiteral("Schüler löschen"));
    nvPost = createNavigatorButton("nvPost", QStringLiteral("✓"), QStringLiteral("Schüler speichern [F9]"));
    nvCancel = createNavigatorButton("nvCancel", QStringLiteral("✕"), QStringLiteral("Bearbeiten abbrechen"));
    connect(nvPrior, &QToolButton::clicked, this, [this] { movePupil(false); });
    connect(nvNext, &QToolButton::clicked, this, [this] { movePupil(true); });
    // The button runs newPupil, which also shows the pupil page and focuses Name; F4 in handleKey
    // calls only insertRecord.
    connect(nvInsert, &QToolButton::clicked, this, &TfrmDatenblatt::newPupil);
    connect(nvDelete, &QToolButton::clicked, this, &TfrmDatenblatt::deleteRecord);
    connect(nvPost, &QToolButton::clicked, this, &TfrmDatenblatt::saveRecord);
    connect(nvCancel, &QToolButton::clicked, this, &TfrmDatenblatt::cancelRecord);

    QPushButton *btSuchen = NewButton("btSuchen", QStringLiteral("Suchen"), QStringLiteral("Schüler suchen F7"), this);
    connect(btSuchen, &QPushButton::clicked, this, &TfrmDatenblatt::searchPupil);
    QPushButton *btDruckvorschau = NewButton("btDruckvorschau", QStringLiteral("Druckvorschau"),
                                             QStringLiteral("Druckvorschau"), this);
    connect(btDruckvorschau, &QPushButton::clicked, this, &TfrmDatenblatt::previewForm);
    QPushButton *btSchliessen = NewButton("btSchliessen", QStringLiteral("&Schließen"), QString(), this);
    // Goes through the overridden reject, so a changed record is offered for saving first.
    connect(btSchliessen, &QPushButton::clicked, this, &TfrmDatenblatt::reject);

    auto *bar = new QHBoxLayout;
    bar->setSpacing(2);
    for (QToolButton *button : {nvPrior, nvNext, nvInsert, nvDelete, nvPost, nvCancel})
        bar->addWidget(button);
    bar->addSpacing(12);
    bar->addWidget(btSuchen);
    bar->addWidget(btDruckvorschau);
    bar->addStretch();
    bar->addWidget(btSchliessen);
    return bar;
}

// field names the table column that the control shows and writes through m_controls; hint becomes
// the tooltip and is empty by default.
QLineEdit *TfrmDatenblatt::createEdit(const char *name, const QString &field, const QString &hint)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    edit->setToolTip(hint);
    // Files dropped on a field are meant for the window (the photo).
    edit->setAcceptDrops(false);
    m_controls->Add(edit, field);
    return edit;
}

QComboBox *TfrmDatenblatt::createCombo(const char *name, const QString &field, const QStringList &items, bool editable,
                                       const QString &hint)
{
    auto *box = new QComboBox(this);
    box->setObjectName(QLatin1String(name));
    box->setEditable(editable);
    // NoInsert keeps Enter from appending typed text to the list; stateChanged adds a new class
    // entry instead.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    box->setToolTip(hint);
    box->setAcceptDrops(false);
    // An editable combo has an inner line edit, which would otherwise take drops on its own.
    if (editable)
        box->lineEdit()->setAcceptDrops(false);
    m_controls->Add(box, field);
    return box;
}

QToolButton *TfrmDatenblatt::createNavigatorButton(const char *name, const QString &glyph, const QString &hint)
{
    QToolButton *button = NewToolButton(name, glyph, hint, this);
    button->setFixedSize(30, 26);
    return button;
}

// Loads classes through m_data only when KVAktuell holds none yet; if the list is still empty
// afterwards, nothing is added.
void TfrmDatenblatt::loadClassItems()
{
    TAktuell &current = KVAktuell();
    if (current.Klassen.isEmpty())
        m_data.LoadClasses();
    // Adding items to an empty combo makes the first item current and replaces the edit text, so
    // the typed text is saved and put back.
    const QString typed = cbKlasse->currentText();
    cbKlasse->addItems(current.Klassen);
    cbKlasse->setEditText(typed);
}

// --- keys and drops ---

void TfrmDatenblatt::showEvent(QShowEvent *event)
{
    // The filter is application-wide, so while the sheet is visible every event of every object
    // passes through eventFilter; hideEvent removes it again.
    qApp->installEventFilter(this);
    QDialog::showEvent(event);
}

void TfrmDatenblatt::hideEvent(QHideEvent *event)
{
    qApp->removeEventFilter(this);
    QDialog::hideEvent(event);
}

bool TfrmDatenblatt::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    // Only the first delivery, to the focused control of this window.
    auto *widget = qobject_cast<QWidget *>(watched);
    // QWidget::isAncestorOf only counts widgets in the same window, so a focused field in a dialog
    // opened from here, such as the search prompt, is left alone. The focus check skips later
    // deliveries to parent widgets.
    if (!widget || widget != QApplication::focusWidget() || (widget != this && !isAncestorOf(widget)))
        return QDialog::eventFilter(watched, event);
    // true swallows the key before the focused control sees it; false lets normal delivery go on.
    return handleKey(*static_cast<QKeyEvent *>(event));
}

// Handled function keys return true even when their step is skipped. For example, F4 while editing
// does nothing and still never reaches a control.
bool TfrmDatenblatt::handleKey(const QKeyEvent &key)
{
    QWidget *focus = QApplication::focusWidget();
    // True while focus is anywhere inside the notes editor, where Enter and F1 have other
    // meanings.
    const bool inNotes = reNotizen->isAncestorOf(focus);
    switch (key.key()) {
    case Qt::Key_F4:
        if (!isEditing() && canModify())
            insertRecord();
        return true;
    case Qt::Key_F7:
        searchPupil();
        return true;
    case Qt::Key_F8:
        if (!isEditing() && canModify())
            editRecord();
        return true;
    case Qt::Key_F9:
        if (isEditing())
            saveRecord();
        return true;
    case Qt::Key_Escape:
        // While editing, Esc goes on to the focused control. If it reaches the window,
        // keyPressEvent swallows it, so the sheet stays open.
        if (isEditing())
            return false;
        reject();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter moves to the next control like Tab, except in the notes, where it breaks the line.
        if (inNotes)
            return false;
        focusNextChild();
        return true;
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
        // A combo keeps PageUp and PageDown for its own list. Elsewhere PageDown shows the next
        // pupil and PageUp the previous one.
        if (qobject_cast<QComboBox *>(focus))
            return false;
        movePupil(key.key() == Qt::Key_PageDown);
        return true;
    case Qt::Key_F1:
        // F1 opens the text module picker only from the notes; elsewhere the key passes on.
        if (!inNotes)
            return false;
        insertTextModules();
        return true;
    default:
        return false;
    }
}

void TfrmDatenblatt::keyPressEvent(QKeyEvent *event)
{
    // Esc closes only while browsing, and that is decided before the controls.
    if (event->key() == Qt::Key_Escape)
        event->accept();
    else
        QDialog::keyPressEvent(event);
}

void TfrmDatenblatt::dragEnterEvent(QDragEnterEvent *event)
{
    // Only drags carrying URLs are accepted; anything else is ignored, and dropEvent checks the
    // rest.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TfrmDatenblatt::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // Drops are ignored when read-only, while the notes page is shown, or when there are no URLs.
    // Only the first URL is used. A non-file URL gives an empty path, which dropPhoto rejects as
    // no valid file.
    if (KVProg().ReadOnly || pcDatenblatt->currentWidget() != tsSchuelerdaten || urls.isEmpty())
        return;
    event->acceptProposedAction();
    dropPhoto(urls.first().toLocalFile());
}

// --- record state ---

bool TfrmDatenblatt::isEditing() const
{
    const TKVTableState state = m_data.tbDaten().State();
    // A newly inserted record counts as editing, as does an edited one.
    return state == TKVTableState::Edit || state == TKVTableState::Insert;
}

bool TfrmDatenblatt::canModify() const
{
    return !KVProg().ReadOnly;
}

// Copies the shown record into the shared KVSchueler before refreshing the caption and buttons.
// Geschlecht keeps one character, so a stored "weiblich" becomes "w" and an empty value stays
// empty.
void TfrmDatenblatt::recordShown()
{
    const TKVTable &table = m_data.tbDaten();
    TKVSchueler &pupil = KVSchueler();
    pupil.Name = field(table, "Name");
    pupil.Vorname = field(table, "Vorname");
    pupil.Geschlecht = field(table, "Geschlecht").left(1);
    pupil.Klasse = field(table, "Klasse");
    updateCaption();
    updateNavigator();
}

void TfrmDatenblatt::stateChanged()
{
    // A newly typed class can be picked again for the next pupil.
    const QString klasse = cbKlasse->currentText();
    // findText matches exactly and case-sensitively by default. With 5a already listed, a typed 5A
    // is added as a second entry; an empty class is never added.
    if (!klasse.isEmpty() && cbKlasse->findText(klasse) < 0)
        cbKlasse->addItem(klasse);
    updateNavigator();
}

// Three forms. An empty Name gives " ** Neuer Schüler ", even if Vorname is filled. SNR 17, Name
// A, Vorname B and Klasse 5a give " 17   A, B    5a"; without SNR it is " A, B    5a". Read-only
// mode appends a note in every case.
void TfrmDatenblatt::updateCaption()
{
    const TKVTable &table = m_data.tbDaten();
    const QString name = field(table, "Name");
    const QString snr = field(table, "SNR");
    QString text;
    if (name.isEmpty())
        text = QStringLiteral(" ** Neuer Schüler ");
    else if (!snr.isEmpty())
        text = QLatin1Char(' ') + snr + QStringLiteral("   ") + name + QStringLiteral(", ") + field(table, "Vorname")
            + QStringLiteral("    ") + field(table, "Klasse");
    else
        text = QLatin1Char(' ') + name + QStringLiteral(", ") + field(table, "Vorname") + QStringLiteral("    ")
            + field(table, "Klasse");
    if (KVProg().ReadOnly)
        text += QStringLiteral("  (schreibgeschützt)");
    setWindowTitle(text);
}

void TfrmDatenblatt::updateNavigator()
{
    const TKVTable &table = m_data.tbDaten();
    const bool editing = isEditing();
    // With three records, row 0 disables only nvPrior and row 2 only nvNext. Delete needs a record
    // but not the editing state.
    nvPrior->setEnabled(table.CurrentRow() > 0);
    nvNext->setEnabled(table.CurrentRow() < table.RecordCount() - 1);
    nvInsert->setEnabled(canModify() && !editing);
    nvDelete->setEnabled(canModify() && !table.IsEmpty());
    nvPost->setEnabled(canModify() && editing);
    nvCancel->setEnabled(canModify() && editing);
}

// --- table steps ---

bool TfrmDatenblatt::saveRecord()
{
    // Short-circuits: when the typed values cannot be written back, Post is not tried and false is
    // returned.
    return m_controls->UpdateRecord() && m_data.tbDaten().Post();
}

void TfrmDatenblatt::insertRecord()
{
    // The typed values of the record being left go into it first; if that fails, no new record is
    // inserted.
    if (m_controls->UpdateRecord())
        m_data.tbDaten().Insert();
}

void TfrmDatenblatt::newPupil()
{
    // The page switch and focus happen whether or not the insert did.
    insertRecord();
    pcDatenblatt->setCurrentWidget(tsSchuelerdaten);
    edName->setFocus();
}

void TfrmDatenblatt::editRecord()
{
    // Unlike insert and browsing, editing, cancelling and deleting do not write typed values back
    // first.
    m_data.tbDaten().Edit();
}

void TfrmDatenblatt::cancelRecord()
{
    m_data.tbDaten().Cancel();
}

void TfrmDatenblatt::deleteRecord()
{
    if (KVPrompt().question(QStringLiteral("Datensatz löschen?"), TKVButtons::YesNo) == TKVAnswer::Yes)
        m_data.tbDaten().Delete();
}

void TfrmDatenblatt::movePupil(bool next)
{
    // If the typed values are rejected, the cursor stays on this pupil.
    if (!m_controls->UpdateRecord())
        return;
    TKVTable &table = m_data.tbDaten();
    if (next)
        table.Next();
    else
        table.Prior();
}

// A pending edit is saved first, because the change writes the table directly. If that save or
// Edit fails, change never runs and false is returned.
bool TfrmDatenblatt::changeAndSave(const std::function<void()> &change)
{
    TKVTable &table = m_data.tbDaten();
    if (!saveRecord() || !table.Edit())
        return false;
    change();
    return table.Post();
}

// --- commands ---

void TfrmDatenblatt::searchPupil()
{
    if (!m_controls->UpdateRecord())
        return;
    if (const std::optional<QString> text = TfrmDBSearch::Execute({}, this))
        SearchStudent(m_data, *text);
    // The caption is refreshed even when the prompt was cancelled.
    updateCaption();
}

void TfrmDatenblatt::takeGuardiansFromName()
{
    TKVTable &table = m_data.tbDaten();
    // Name is read inside the change, after the pending edit was saved, so a surname typed just
    // now is used. Guardian 1 becomes Herr and guardian 2 Frau; first names stay as they are.
    changeAndSave([&table] {
        const QString name = field(table, "Name");
        table.SetFieldValue(QStringLiteral("EB1Anrede"), QStringLiteral("Herr"));
        table.SetFieldValue(QStringLiteral("EB1Name"), name);
        table.SetFieldValue(QStringLiteral("EB2Anrede"), QStringLiteral("Frau"));
        table.SetFieldValue(QStringLiteral("EB2Name"), name);
    });
}

void TfrmDatenblatt::chooseState()
{
    const QString code = ChooseNationality(edStaat->text(), this);
    // An empty code means no state was chosen, and the record is left alone.
    if (code.isEmpty())
        return;
    TKVTable &table = m_data.tbDaten();
    // Capturing code by reference is fine because change runs before changeAndSave returns.
    changeAndSave([&table, &code] { table.SetFieldValue(QStringLiteral("Staat"), code); });
}

void TfrmDatenblatt::choosePhoto()
{
    const QString fileName = KVPrompt().openFileName(QStringLiteral("Bilddatei auswählen"), QString(),
                                                     QStringLiteral("JPEG-Grafikdatei (*.jpg)"));
    // With no file name, nothing happens.
    if (fileName.isEmpty())
        return;
    // A file that cannot be read changes nothing.
    const QByteArray photo = KVPupilPhoto::FromChosenFile(fileName);
    if (photo.isEmpty())
        return;
    TKVTable &table = m_data.tbDaten();
    changeAndSave([&table, &photo] { table.SetFieldValue(QStringLiteral("Bild"), photo); });
}

void TfrmDatenblatt::dropPhoto(const QString &fileName)
{
    // The path must name an existing file whose name IsDropFileName accepts; otherwise a message
    // says it is no valid image. A file that passes but yields no data changes nothing, with no
    // message.
    if (!QFileInfo(fileName).isFile() || !KVPupilPhoto::IsDropFileName(fileName)) {
        KVPrompt().message(QStringLiteral("Keine gültige Grafikdatei"));
        return;
    }
    const QByteArray photo = KVPupilPhoto::FromDroppedFile(fileName);
    if (photo.isEmpty())
        return;
    TKVTable &table = m_data.tbDaten();
    changeAndSave([&table, &photo] { table.SetFieldValue(QStringLiteral("Bild"), photo); });
}

void TfrmDatenblatt::deletePhoto()
{
    TKVTable &table = m_data.tbDaten();
    // An invalid QVariant clears the field.
    changeAndSave([&table] { table.SetFieldValue(QStringLiteral("Bild"), QVariant()); });
}

void TfrmDatenblatt::mailParents()
{
    // Saving first means an address typed just now is the one used.
    if (!saveRecord())
        return;
    const TKVTable &table = m_data.tbDaten();
    const QString address = field(table, "EMail");
    if (address.isEmpty()) {
        KVPrompt().beep();
        KVPrompt().message(QStringLiteral("Keine E-Mailadresse angegeben"));
        return;
    }
    // For Vorname B, Name A and Klasse 5a, the body reads "Hallo," and then "B A, 5a" on the next
    // line, with CR LF line ends.
    const QString body = QStringLiteral("Hallo,\r\n") + field(table, "Vorname") + QLatin1Char(' ') + field(table, "Name")
        + QStringLiteral(", ") + field(table, "Klasse") + QStringLiteral("\r\n");
    const int result = SendMail(address, QStringLiteral("Post aus dem Schulbüro"), body);
    // Any nonzero result from SendMail is shown with its number.
    if (result != 0)
        KVPrompt().message(QStringLiteral("Fehler beim Sendern der E-Mail (") + QString::number(result) + QLatin1Char('.'),
                           QString(), TKVPromptIcon::Error);
}

void TfrmDatenblatt::deleteNotes()
{
    if (KVPrompt().question(QStringLiteral("Möchten Sie den Text im Feld \"Notizen\" wirklich löschen?"), TKVButtons::YesNo,
                            KVProg().ProductName, TKVPromptIcon::Question)
        != TKVAnswer::Yes)
        return;
    TKVTable &table = m_data.tbDaten();
    changeAndSave([&table] { table.SetFieldValue(QStringLiteral("Notizen"), QVariant()); });
    PlaySignal(QStringLiteral("signal"));
}

void TfrmDatenblatt::printNotes()
{
    QPrinter printer(QPrinter::HighResolution);
    // Margins in millimetres: 25 left and 20 top, right and bottom.
    printer.setPageMargins(QMarginsF(25, 20, 20, 20), QPageLayout::Millimeter);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Laid out in pages of the printer, so that its margins are the only ones.
    std::unique_ptr<QTextDocument> copy(reNotizen->textEdit()->document()->clone());
    copy->documentLayout()->setPaintDevice(&printer);
    // The page size is the printer's printable area in device pixels, so the text wraps to the
    // paper width.
    copy->setPageSize(printer.pageRect(QPrinter::DevicePixel).size());
    QTextFrameFormat frame = copy->rootFrame()->frameFormat();
    frame.setMargin(0);
    copy->rootFrame()->setFrameFormat(frame);
    copy->print(&printer);
}

void TfrmDatenblatt::previewForm()
{
    // The form is shown only when the record could be saved.
    if (saveRecord())
        ShowFormTemplate(RecommendationFormFile(KVProg().FormsFolder()), this);
}

void TfrmDatenblatt::insertTextModules()
{
    // An empty choice inserts nothing. Either way, the window is activated and the notes get focus
    // back after the picker closes.
    const TKVTBChoice choice = PickModules(KVTextbausteine(), true, this);
    if (!choice.text.isEmpty())
        reNotizen->insertText(choice.text);
    activateWindow();
    reNotizen->textEdit()->setFocus();
}

// --- closing ---

void TfrmDatenblatt::reject()
{
    // While only browsing, nothing is asked. Override cursors stack and each restore removes only
    // one, so the loop below runs until none is left.
    TKVTable &table = m_data.tbDaten();
    if (isEditing()) {
        KVPrompt().beep();
        const TKVSaveChoice choice = AskToSave(QStringLiteral("Möchten Sie die geänderten Daten speichern?"), QStringLiteral("Datenbank"));
        // "Abbrechen" and a failed save keep the window open with everything typed.
        if (choice == TKVSaveChoice::Stay || (choice == TKVSaveChoice::Save && !saveRecord()))
            return;
        // Discard throws the changes away before closing; a successful Save falls through to
        // closing.
        if (choice == TKVSaveChoice::Discard)
            table.Cancel();
    }
    // An hourglass left by a failed step must not outlive the window.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    QDialog::reject();
}

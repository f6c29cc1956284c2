#include "entry/fEmpfehlung.h"

#include "core/KVProg.h"
#include "core/KVPrompt.h"
#include "core/KVSound.h"
#include "core/KVWaitCursor.h"
#include "core/db/KVDbError.h"
#include "document/KVRechtschreibung.h"
#include "document/KVSpellChecker.h"
#include "document/widgets/KVRichTextEditor.h"
#include "entry/KVJustificationCheck.h"
#include "entry/KVPupilLabel.h"
#include "entry/KVSchoolYearLists.h"
#include "entry/fUpdateDataFields.h"
#include "entry/fZeugnisdaten.h"
#include "entry/widgets/KVDialogParts.h"
#include "entry/widgets/KVPhotoView.h"
#include "entry/widgets/KVRecordControls.h"
#include "forms/KVFormReport.h"
#include "forms/fSTextReport.h"
#include "model/Data.h"
#include "model/KVAktuell.h"
#include "model/kvSchueler.h"
#include "safety/fOptions.h"
#include "textmodules/KVTBListModel.h"
#include "textmodules/KVTextbau.h"
#include "textmodules/fTBEdit.h"
#include "textmodules/fTBNummer.h"
#include "textmodules/fTBSelectWPT.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kCodeWidth = 60;
constexpr int kDateWidth = 86;
constexpr int kPhotoWidth = 105;
constexpr int kPhotoHeight = 135; // the proportions of a passport photo

const QString kBeurteilung = QStringLiteral("Beurteilung");

QString field(const TKVTable &table, const char *name)
{
    return table.FieldValue(QLatin1String(name)).toString();
}

QLabel *rowLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setMinimumWidth(label->sizeHint().width());
    return label;
}

} // namespace

void TfrmEmpfehlung::Execute(QWidget *parent)
{
    TdmData &data = dmData();
    if (!data.tbDaten().Active() || data.tbDaten().IsEmpty())
        return;
    TfrmEmpfehlung window(data, parent);
    window.exec();
    KVProg().TextZoom = window.reBeurteilung->zoom();
}

TfrmEmpfehlung::TfrmEmpfehlung(TdmData &data, QWidget *parent)
    : QDialog(parent)
    , m_data(data)
    , m_controls(new TKVRecordControls(data.tbDaten(), this))
{
    setObjectName(QStringLiteral("frmEmpfehlung"));
    setWindowTitle(QStringLiteral("Deredozidivozidivevirev"));
    setSizeGripEnabled(true);
    setMinimumSize(640, 400);

    reBeurteilung = new KVRichTextEditor(this);
    reBeurteilung->setObjectName(QStringLiteral("reBeurteilung"));
    reBeurteilung->setZoom(KVProg().TextZoom);
    reBeurteilung->setDefaultTabStop(851); // 1.5 cm
    reBeurteilung->setParagraphMarksVisible(true);
    useSpellChecking();

    // What the check of the justification found; the user may ignore it.
    lbHinweise = new QLabel(this);
    lbHinweise->setObjectName(QStringLiteral("lbHinweise"));
    lbHinweise->setWordWrap(true);
    lbHinweise->setStyleSheet(QStringLiteral("background: #FFF3A0; color: black; padding: 3px;"));
    lbHinweise->hide();
    m_checkTimer = new QTimer(this);
    m_checkTimer->setSingleShot(true);
    m_checkTimer->setInterval(400); // while the user types, the bar does not flicker
    connect(m_checkTimer, &QTimer::timeout, this, &TfrmEmpfehlung::checkJustification);
    connect(reBeurteilung->textEdit()->document(), &QTextDocument::contentsChanged, m_checkTimer,
            qOverload<>(&QTimer::start));

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    layout->addLayout(createTopBar());
    layout->addWidget(createResultPanel());
    layout->addWidget(lbHinweise);
    layout->addWidget(reBeurteilung, 1);
    layout->addLayout(createBottomBar());
    createShortcuts();

    connect(m_controls, &TKVRecordControls::recordShown, this, [this] {
        // A school name longer than its box shows from its start.
        for (QComboBox *box : pnErgebnisse->findChildren<QComboBox *>())
            if (box->isEditable())
                box->lineEdit()->setCursorPosition(0);
        updateNavigation();
    });
    applyReadOnly();
    loadPupil();
    resize(QSize(900, 700).boundedTo(screen() ? screen()->availableSize() : QSize(900, 700)));
    reBeurteilung->textEdit()->setFocus();
}

TfrmEmpfehlung::~TfrmEmpfehlung() = default;

QLayout *TfrmEmpfehlung::createTopBar()
{
    btVorheriger = NewToolButton("btVorheriger", QString(), QStringLiteral("vorheriger Schüler"), this);
    btVorheriger->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    btNaechster = NewToolButton("btNaechster", QString(), QStringLiteral("nächster Schüler"), this);
    btNaechster->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    connect(btVorheriger, &QToolButton::clicked, this, [this] { movePupil(false); });
    connect(btNaechster, &QToolButton::clicked, this, [this] { movePupil(true); });

    lbName = new QLabel(this);
    lbName->setObjectName(QStringLiteral("lbName"));
    QFont nameFont = lbName->font();
    nameFont.setBold(true);
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.3);
    lbName->setFont(nameFont);

    cbSchuljahr = new QComboBox(this);
    cbSchuljahr->setObjectName(QStringLiteral("cbSchuljahr"));
    cbSchuljahr->addItems(FixedSchoolYears());
    cbSchuljahr->setFocusPolicy(Qt::ClickFocus); // the Tab key passes it by
    m_controls->Add(cbSchuljahr, QStringLiteral("Schuljahr"));

    auto *bar = new QHBoxLayout;
    bar->addWidget(btVorheriger);
    bar->addWidget(btNaechster);
    bar->addWidget(lbName, 1);
    bar->addWidget(new QLabel(QStringLiteral("Schuljahr"), this));
    bar->addWidget(cbSchuljahr);
    return bar;
}

QWidget *TfrmEmpfehlung::createResultPanel()
{
    pnErgebnisse = new QWidget(this);
    pnErgebnisse->setObjectName(QStringLiteral("pnErgebnisse"));
    auto *grid = new QGridLayout(pnErgebnisse);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(3);
    enum Column { Label, Code, Date, Star, SchoolLabel, School, Photo };

    const QString schoolHint = QStringLiteral("Gesamtschule");
    auto addStage = [&](int row, const QString &label, const char *listName, const QString &codeField,
                        const QStringList &codes, const QString &hint, const char *dateName, const QString &dateField) {
        grid->addWidget(rowLabel(label, pnErgebnisse), row, Label);
        grid->addWidget(createCodeList(listName, codeField, codes, hint), row, Code);
        if (dateName)
            grid->addWidget(createEdit(dateName, dateField), row, Date);
    };
    auto addSchool = [&](int row, const char *name, const QString &schoolField) {
        grid->addWidget(rowLabel(QStringLiteral("Schule"), pnErgebnisse), row, SchoolLabel);
        grid->addWidget(createSchoolBox(name, schoolField), row, School);
    };
    auto starButton = [&](const char *name) {
        QPushButton *button = NewButton(name, QStringLiteral("*"), QStringLiteral("Konferenzdatum für alle Schüler eintragen"), this);
        button->setFixedWidth(24);
        connect(button, &QPushButton::clicked, this, &TfrmEmpfehlung::enterConferenceDates);
        return button;
    };

    const QString hsRsGy = QStringLiteral("HS = Hauptschule\r\nRS = Realschule\r\nGY = Gymnasium\r\n");
    addStage(0, QStringLiteral("Trendkonferenz [TK] "), "cbHJ_SF", QStringLiteral("HJ_SF"),
             {QStringLiteral("--"), QStringLiteral("HS"), QStringLiteral("RS"), QStringLiteral("GY"), QStringLiteral("HR"),
              QStringLiteral("RG"), QStringLiteral("GE"), QStringLiteral("OS"), QStringLiteral("FÖ")},
             hsRsGy + QStringLiteral("HR = Hauptschule oder Realschule\r\nRG = Realschule oder Gymnasium\r\n"
                                     "GE = Gesamtschule\r\nOS = Oberschule\r\nFÖ = Förderschule"),
             "edHJ_Datum", QStringLiteral("HJ_Datum"));
    btHJ_Datum = starButton("btHJ_Datum");
    grid->addWidget(btHJ_Datum, 0, Star);

    grid->addWidget(rowLabel(QStringLiteral("Elterngespräch am"), pnErgebnisse), 1, Label);
    grid->addWidget(createEdit("edEG_Datum", QStringLiteral("EG_Datum")), 1, Date);
    grid->addWidget(rowLabel(QStringLiteral("Uhrzeit"), pnErgebnisse), 1, SchoolLabel);
    QLineEdit *time = createEdit("edEG_Zeit", QStringLiteral("EG_Zeit"), QStringLiteral("Uhrzeit\r\n\r\n(hh:mm)"));
    time->setFixedWidth(kCodeWidth);
    grid->addWidget(time, 1, School, Qt::AlignLeft);

    addStage(2, QStringLiteral("Elternwunsch [EW] "), "cbEW_SF", QStringLiteral("EW_SF"),
             {QStringLiteral("--"), QStringLiteral("HS"), QStringLiteral("RS"), QStringLiteral("GY"), QStringLiteral("GE"),
              QStringLiteral("OS"), QStringLiteral("FÖ")},
             hsRsGy + QStringLiteral("GE = Gesamtschule oder sonstige\r\nOS = Oberschule\r\nFÖ = Förderschule"),
             "edEW_Datum", QStringLiteral("EW_Datum"));
    addSchool(2, "cbEW_Schule", QStringLiteral("EW_Schule"));

    addStage(3, QStringLiteral("Schulempfehlung [SE]"), "cbEM_SF", QStringLiteral("EM_SF"),
             {QStringLiteral("--"), QStringLiteral("HS"), QStringLiteral("RS"), QStringLiteral("GY"), QStringLiteral("OS"),
              QStringLiteral("OE"), QStringLiteral("GE"), QStringLiteral("FÖ")},
             hsRsGy + QStringLiteral("OS = Oberschule\r\nOE = ohne Empfehlung\r\nGE = Gesamtschule\r\nFÖ = Förderschule"),
             "edEM_Datum", QStringLiteral("EM_Datum"));
    btEM_Datum = starButton("btEM_Datum");
    grid->addWidget(btEM_Datum, 3, Star);
    addSchool(3, "cbEM_Schule", QStringLiteral("EM_Schule"));

    addStage(4, QStringLiteral("Übergang [ÜG] "), "cbAM_SF", QStringLiteral("AM_SF"),
             {QStringLiteral("--"), QStringLiteral("HS"), QStringLiteral("RS"), QStringLiteral("GY"), QStringLiteral("OS"),
              QStringLiteral("GE"), QStringLiteral("WH"), QStringLiteral("FÖ")},
             hsRsGy + QStringLiteral("OS = Oberschule\r\nGE = Gesamtschule oder sonstige\r\nWH = Wiederholung\r\nFÖ = Förderschule"),
             "edAM_Datum", QStringLiteral("AM_Datum"));
    addSchool(4, "cbAM_Schule", QStringLiteral("AM_Schule"));

    addStage(5, QStringLiteral("Kontrollmeldung [KM] "), "cbRM_SF", QStringLiteral("RM_SF"),
             {QStringLiteral("--"), QStringLiteral("V7"), QStringLiteral("W5"), QStringLiteral("W6"), QStringLiteral("HS"),
              QStringLiteral("RS"), QStringLiteral("GY"), QStringLiteral("OS"), QStringLiteral("GE"), QStringLiteral("FÖ"),
              QStringLiteral("SO")},
             QStringLiteral("(Rückmeldung der weiterführenden Schule zum Schulerfolg)\r\n\r\n"
                            "V7 = Versetzung in Klasse 7\r\nW5 = Wiederholung Klasse 5\r\nW6 = Wiederholung Klasse 6\r\n"
                            "HS, RS, GY, OS, GE, FÖ = Wechsel in diese Schulform\r\nSO = sonstiges"),
             nullptr, QString());
    pnErgebnisse->findChild<QComboBox *>(QStringLiteral("cbRM_SF"))->setFocusPolicy(Qt::ClickFocus);

    imgBild = new TKVPhotoView(pnErgebnisse);
    imgBild->setObjectName(QStringLiteral("imgBild"));
    imgBild->setFixedSize(kPhotoWidth, kPhotoHeight);
    m_controls->Add(imgBild, QStringLiteral("Bild"));
    grid->addWidget(imgBild, 0, Photo, 6, 1, Qt::AlignTop | Qt::AlignRight);
    grid->setColumnStretch(School, 1);
    return pnErgebnisse;
}

QLayout *TfrmEmpfehlung::createBottomBar()
{
    auto wordingButton = [this](const char *name, const QString &code) {
        QPushButton *button = NewButton(name, code,
                                        QStringLiteral("Standardformulierung für ") + code
                                            + QStringLiteral("\r\n\r\n(Textbaustein mit Kürzel \"") + code
                                            + QStringLiteral("\")"),
                                        this);
        button->setFixedWidth(40);
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(button, &QPushButton::clicked, this, [this, code] { insertStandardWording(code); });
        connect(button, &QPushButton::customContextMenuRequested, this, [this, code] { editStandardWording(code); });
        return button;
    };
    btHS = wordingButton("btHS", QStringLiteral("HS"));
    btRS = wordingButton("btRS", QStringLiteral("RS"));
    btGY = wordingButton("btGY", QStringLiteral("GY"));

    btTBListe = NewButton("btTBListe", QStringLiteral("Textbausteine"),
                          QStringLiteral("Textbausteinliste anzeigen (F11-Taste)\r\n\r\n(Textbausteine können auch durch "
                                         "Drücken der F12-Taste\r\nund Eingabe ihres Kürzels eingefügt werden)"),
                          this);
    connect(btTBListe, &QPushButton::clicked, this, &TfrmEmpfehlung::showPicker);
    btZeugnis = NewButton("btZeugnis", QStringLiteral(" Zeugnis F8"), QStringLiteral("Zeugnisnoten Klasse 3+4 anzeigen"), this);
    connect(btZeugnis, &QPushButton::clicked, this, &TfrmEmpfehlung::showGrades);
    btVorschau = NewButton("btVorschau", QString(), QStringLiteral("Druckvorschau"), this);
    btVorschau->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    connect(btVorschau, &QPushButton::clicked, this, &TfrmEmpfehlung::showPreview);
    btLoeschen = NewButton("btLoeschen", QString(), QStringLiteral("Textfeld \"Begründung\" löschen"), this);
    btLoeschen->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    connect(btLoeschen, &QPushButton::clicked, this, &TfrmEmpfehlung::deleteJustification);
    btOptionen = NewButton("btOptionen", QString(), QStringLiteral("Allgemeine Einstellungen zur Deredozidivozidivevirev"), this);
    btOptionen->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    connect(btOptionen, &QPushButton::clicked, this, [this] { TfrmOptions::Run(KVProg(), this); });
    btSpeichern = NewButton("btSpeichern", QStringLiteral("Speichern"), QStringLiteral("Daten speichern"), this);
    connect(btSpeichern, &QPushButton::clicked, this, [this] {
        hidePicker();
        if (saveData(false))
            PlaySignal(QStringLiteral("signal"));
    });
    btSchliessen = NewButton("btSchliessen", QStringLiteral("Schließen"), QStringLiteral("Fenster schließen"), this);
    connect(btSchliessen, &QPushButton::clicked, this, &TfrmEmpfehlung::reject);

    auto *bar = new QHBoxLayout;
    bar->setSpacing(4);
    for (QPushButton *button : {btHS, btRS, btGY, btTBListe})
        bar->addWidget(button);
    bar->addSpacing(8);
    bar->addWidget(btZeugnis);
    bar->addWidget(btVorschau);
    bar->addWidget(btLoeschen);
    bar->addWidget(btOptionen);
    bar->addStretch();
    bar->addWidget(btSpeichern);
    bar->addWidget(btSchliessen);
    return bar;
}

QComboBox *TfrmEmpfehlung::createCodeList(const char *name, const QString &field, const QStringList &codes,
                                          const QString &hint)
{
    auto *box = new QComboBox(pnErgebnisse);
    box->setObjectName(QLatin1String(name));
    box->addItems(codes);
    box->setToolTip(hint);
    box->setFixedWidth(kCodeWidth);
    m_controls->Add(box, field);
    return box;
}

QComboBox *TfrmEmpfehlung::createSchoolBox(const char *name, const QString &field)
{
    auto *box = new QComboBox(pnErgebnisse);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert); // a typed name is stored as typed, the list stays the school's
    box->addItems(KVAktuell().WFSchulen);
    box->setMinimumWidth(120);
    m_controls->Add(box, field);
    return box;
}

QLineEdit *TfrmEmpfehlung::createEdit(const char *name, const QString &field, const QString &hint)
{
    auto *edit = new QLineEdit(pnErgebnisse);
    edit->setObjectName(QLatin1String(name));
    edit->setToolTip(hint);
    edit->setFixedWidth(kDateWidth);
    m_controls->Add(edit, field);
    return edit;
}

void TfrmEmpfehlung::createShortcuts()
{
    // The keys work wherever the focus is in this window, the editor included.
    auto key = [this](Qt::Key key, auto slot) {
        auto *action = new QAction(this);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, slot);
        addAction(action);
        return action;
    };
    key(Qt::Key_F8, &TfrmEmpfehlung::showGrades);
    for (QAction *editing : {key(Qt::Key_F5, &TfrmEmpfehlung::insertFirstName), key(Qt::Key_F11, &TfrmEmpfehlung::showPicker),
                             key(Qt::Key_F12, &TfrmEmpfehlung::insertCodes)})
        editing->setEnabled(!KVProg().ReadOnly);
}

void TfrmEmpfehlung::applyReadOnly()
{
    if (!KVProg().ReadOnly)
        return;
    setWindowTitle(windowTitle() + QStringLiteral("  (schreibgeschützt)"));
    cbSchuljahr->setEnabled(false);
    pnErgebnisse->setEnabled(false);
    for (QWidget *button : std::initializer_list<QWidget *>{btSpeichern, btLoeschen, btHS, btRS, btGY, btZeugnis, btHJ_Datum, btEM_Datum})
        button->hide();
    btTBListe->setEnabled(false);
    reBeurteilung->setReadOnly(true);
}

// The names of the school's pupils are spelt as they are.
void TfrmEmpfehlung::useSpellChecking()
{
    KVSpellChecker &checker = KVRechtschreibung();
    try {
        checker.setIgnoredNames(m_data.PupilNames());
    } catch (const TKVDbError &) {
        // the names are then checked like any word
    }
    reBeurteilung->setSpellChecker(&checker);
}

// --- the pupil ---

void TfrmEmpfehlung::loadPupil()
{
    const TKVTable &table = m_data.tbDaten();
    KVSchueler().FillPupilFromRecord(m_data.CurrentRecordReader());
    m_loadedId = field(table, "ID");
    // A text that cannot be read leaves the editor empty; the record keeps it until the user saves.
    reBeurteilung->setContent(table.FieldValue(kBeurteilung).toString());
    updateNavigation();
    checkJustification();
}

void TfrmEmpfehlung::checkJustification()
{
    m_checkTimer->stop();
    const TKVTable &table = m_data.tbDaten();
    const QString year = field(table, "Schuljahr");
    if (!m_check || year != m_checkYear) {
        try {
            m_check = std::make_unique<TKVJustificationCheck>(SchoolYearFirstNames(m_data.Database(), year));
        } catch (const TKVDbError &) {
            m_check = std::make_unique<TKVJustificationCheck>(QStringList());
        }
        m_checkYear = year;
    }
    QStringList messages;
    const QList<TKVJustificationFinding> findings = m_check->Check(reBeurteilung->textEdit()->toPlainText(),
                                                                   field(table, "Geschlecht"), field(table, "Vorname"));
    for (const TKVJustificationFinding &finding : findings)
        messages << finding.Message();
    lbHinweise->setText(QStringLiteral("Bitte prüfen: ") + messages.join(QStringLiteral(";  ")));
    lbHinweise->setVisible(!messages.isEmpty());
}

bool TfrmEmpfehlung::isDirty() const
{
    return m_data.tbDaten().State() != TKVTableState::Browse || reBeurteilung->isModified();
}

bool TfrmEmpfehlung::saveData(bool ask)
{
    TKVTable &table = m_data.tbDaten();
    if (KVProg().ReadOnly || !isDirty())
        return true;
    if (ask) {
        switch (AskToSavePupil(lbName->text())) {
        case TKVSaveChoice::Stay:
            return false;
        case TKVSaveChoice::Discard:
            // Not saving means not saving: a step to the next pupil would store the result fields otherwise.
            table.Cancel();
            return true;
        case TKVSaveChoice::Save:
            break;
        }
    }
    if (!m_controls->UpdateRecord())
        return false;

    // The editor holds the text of the pupil it was loaded for, and only that record gets it.
    const bool writeText = reBeurteilung->isModified() && field(table, "ID") == m_loadedId;
    bool saved = false;
    {
        TKVWaitCursor wait;
        try {
            if (table.State() != TKVTableState::Browse || table.Edit()) {
                if (writeText)
                    table.SetFieldValue(kBeurteilung, reBeurteilung->content());
                saved = table.Post();
            }
        } catch (const TKVDbError &) {
            // reported below
        }
    }
    if (!saved) {
        KVPrompt().message(QStringLiteral("Daten konnten nicht gespeichert werden."), KVProg().ProductName, TKVPromptIcon::Error);
        return false;
    }
    if (writeText)
        reBeurteilung->setModified(false);
    PlaySignal(QStringLiteral("signal"));
    return true;
}

void TfrmEmpfehlung::movePupil(bool next)
{
    if (!saveData(true))
        return;
    TKVTable &table = m_data.tbDaten();
    if (next)
        table.Next();
    else
        table.Prior();
    loadPupil();
}

void TfrmEmpfehlung::updateNavigation()
{
    const TKVTable &table = m_data.tbDaten();
    lbName->setText(PupilLabel(table));
    btVorheriger->setVisible(table.CurrentRow() > 0);
    btNaechster->setVisible(table.CurrentRow() < table.RecordCount() - 1);
}

// Another window may have moved the table: the editor follows only when the pupil changed.
void TfrmEmpfehlung::followTable()
{
    if (field(m_data.tbDaten(), "ID") != m_loadedId)
        loadPupil();
    else
        updateNavigation();
}

// --- text modules ---

void TfrmEmpfehlung::insertStandardWording(const QString &code)
{
    const TKVTextbausteine &collection = KVTextbausteine();
    const QString text = collection.HasCode(code) ? TKVTextbausteine::ExpandPlaceholders(collection.TextOfCode(code)) : QString();
    if (text.isEmpty()) {
        KVPrompt().message(QStringLiteral("Es existiert kein Textbaustein mit dem Kürzel ") + code);
        return;
    }
    insertIntoEditor(text);
    PlaySignal(QStringLiteral("signal"));
}

void TfrmEmpfehlung::editStandardWording(const QString &code)
{
    if (KVProg().ReadOnly)
        return;
    TKVTextbausteine &collection = KVTextbausteine();
    // A school without the standard wording writes it here for the first time.
    const bool created = !collection.HasCode(code);
    if (created)
        collection.AddOrReplace(code, QString(), 0, QString());
    collection.SetCurrentModule(&collection.Module(collection.IndexOfCode(code)));
    if (EditCurrentModule(collection, true, this))
        collection.Save();
    else if (created)
        collection.Delete(collection.IndexOfCode(code));
}

void TfrmEmpfehlung::insertCodes()
{
    const TKVTBChoice choice = EnterCodes(KVTextbausteine(), this);
    if (!choice.text.isEmpty())
        insertIntoEditor(choice.text);
    FocusEditor();
}

void TfrmEmpfehlung::insertFirstName()
{
    insertIntoEditor(field(m_data.tbDaten(), "Vorname") + QLatin1Char(' '));
}

void TfrmEmpfehlung::showPicker()
{
    if (KVProg().ReadOnly)
        return;
    TKVTextbausteine &collection = KVTextbausteine();
    // The recommendation's own modules are in "ZAD"; a collection without
    // them opens where the list shows something, else on all modules.
    const QString recommendation = QStringLiteral("ZAD");
    if (AnyModulePasses(collection, recommendation, collection.CurrentLevel))
        collection.CurrentArea = recommendation;
    else if (!AnyModulePasses(collection, collection.CurrentArea, collection.CurrentLevel)) {
        collection.CurrentArea.clear();
        collection.CurrentLevel = 0;
    }
    if (m_picker && m_picker->isVisible()) {
        m_picker->Refill();
        m_picker->activateWindow();
        return;
    }
    if (!m_picker) {
        m_picker = new TfrmTBSelectWPT(collection, this);
        m_picker->SetTarget(this);
    }
    m_picker->show();
}

void TfrmEmpfehlung::hidePicker()
{
    if (m_picker && m_picker->isVisible())
        m_picker->hide();
}

void TfrmEmpfehlung::InsertModuleText(const QString &text)
{
    insertIntoEditor(text);
}

void TfrmEmpfehlung::FocusEditor()
{
    activateWindow();
    reBeurteilung->textEdit()->setFocus();
}

void TfrmEmpfehlung::insertIntoEditor(const QString &text)
{
    if (KVProg().ReadOnly)
        return;
    // A module typed after a sentence starts with its own blank, as the modules among themselves do.
    QTextCursor at = reBeurteilung->textEdit()->textCursor();
    at.setPosition(at.selectionStart());
    const QString before = at.block().text().left(at.positionInBlock());
    const bool joined = !before.isEmpty() && !before.back().isSpace() && !text.isEmpty() && !text.front().isSpace();
    reBeurteilung->insertText(joined ? QLatin1Char(' ') + text : text);
    reBeurteilung->setModified(true);
    FocusEditor();
}

void TfrmEmpfehlung::deleteJustification()
{
    hidePicker();
    if (KVPrompt().question(QStringLiteral("Möchten Sie den Text im Feld \"Begründung\" wirklich löschen?"), TKVButtons::YesNo,
                            KVProg().ProductName)
        != TKVAnswer::Yes)
        return;
    reBeurteilung->clear();
    reBeurteilung->setModified(true); // the field is emptied by the next save
    PlaySignal(QStringLiteral("signal"));
}

// --- other windows ---

void TfrmEmpfehlung::showPreview()
{
    hidePicker();
    if (!saveData(true))
        return;
    ShowFormTemplate(RecommendationFormFile(KVProg().FormsFolder()), this);
    followTable(); // the preview steps through the pupils
}

void TfrmEmpfehlung::showGrades()
{
    hidePicker();
    // The grades window moves the shared cursor: what is typed here is saved (or
    // dropped) first, and the editor follows the pupil the cursor is left on.
    if (!saveData(true))
        return;
    btVorheriger->hide();
    btNaechster->hide();
    TfrmZeugnisdaten::Execute(this, &m_gradesPosition);
    followTable();
}

void TfrmEmpfehlung::enterConferenceDates()
{
    hidePicker();
    // The dates are written by one statement over many records; a pending edit would clash with it.
    if (!saveData(true))
        return;
    if (TfrmUpdateDataFields::Execute(this))
        m_data.tbDaten().Refresh();
    followTable();
}

// --- closing ---

void TfrmEmpfehlung::reject()
{
    hidePicker();
    if (!saveData(true))
        return;
    reBeurteilung->clear();
    QDialog::reject();
}

// The form editor and its neighbours on the sample school: the field dialogs
// and the names the editor offers for form fields.

#include "KVModalDialogs.h"
#include "KVSampleSchoolFixture.h"
#include "KVScriptedPrompts.h"
#include "KVTestFiles.h"
#include "document/KVDocument.h"
#include "document/KVDocumentIO.h"
#include "document/KVFields.h"
#include "document/KVListStyle.h"
#include "document/widgets/KVDocumentEditor.h"
#include "forms/Formulardaten.h"
#include "forms/KVEditorFields.h"
#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "document/widgets/KVPageView.h"
#include "core/KVZip.h"
#include "forms/KVFormCollection.h"
#include "forms/fFormulareAnpassen.h"
#include "forms/fFormularkopf.h"
#include "forms/fKVWPFormularEdit.h"
#include "forms/fKVWPTWatermark.h"
#include "forms/fSTextReportPrint.h"
#include "forms/KVFormPdf.h"
#include "core/KVProgress.h"
#include "core/KVGermanLanguage.h"
#include "core/Progini.h"
#include "document/fWPStilvorlagen.h"
#include "document/fWPSymbol.h"
#include "document/fWPZeichen.h"
#include "document/KVClipboardData.h"
#include "document/KVMerge.h"
#include "KVPdfText.h"
#include "KVTestImages.h"
#include "document/KVPdfExport.h"
#include "document/KVTextFieldValue.h"
#include "document/KVTextProperty.h"
#include "forms/fFormulareInstallieren.h"
#include "forms/KVFormCollectionDownload.h"
#include "KVTestHttpServer.h"
#include "core/KVSettingsStore.h"
#include "forms/fWPDatenfeld.h"
#include "forms/fWPTextFormularsammlung.h"
#include "forms/fWPFormularfeld.h"
#include "model/Data.h"

#include <QCheckBox>
#include <QClipboard>
#include <QMimeData>
#include <QTableWidget>
#include <QTextTable>
#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPdfDocument>
#include <QPrinter>
#include <QSpinBox>
#include <QTextBlock>
#include <QToolBar>
#include <QTextLayout>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>

namespace {

QList<KVFieldRange> fieldsOf(const KVDocument &document, KVFieldKind kind)
{
    QList<KVFieldRange> found;
    for (const KVFieldRange &field : KVFields::collect(document)) {
        if (field.kind == kind)
            found.append(field);
    }
    return found;
}

QString bodyText(const KVDocument &document)
{
    return document.body()->toPlainText().remove(QChar::ObjectReplacementCharacter);
}

bool writeTemplate(const QString &file, const QString &text)
{
    KVDocument document;
    QTextCursor(document.body()).insertText(text);
    return ForceFolder(QFileInfo(file).absolutePath())
           && KVDocumentIO::saveFile(document, file, KVDocumentFormat::Native);
}

QStringList texts(QTreeWidget *tree, QTreeWidgetItem *parent = nullptr)
{
    QStringList result;
    const int count = parent ? parent->childCount() : tree->topLevelItemCount();
    for (int i = 0; i < count; ++i)
        result << (parent ? parent->child(i) : tree->topLevelItem(i))->text(0);
    return result;
}

// A collection file with the given comment and entries (name → text).
QString writeCollection(const QString &folder, const QString &comment, const QList<QPair<QString, QString>> &entries)
{
    const QString file = JoinPath(folder, QStringLiteral("DAZ1-12.kvz"));
    TKVZipWriter zip(file);
    for (const auto &[name, text] : entries)
        zip.addData(name, text.toUtf8());
    zip.setComment(comment);
    return zip.close() ? file : QString();
}

QString fileText(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Where the character at a position of a text is shown in the editor's viewport.
QPoint viewportPoint(KVDocumentEditor &editor, QTextDocument *text, int position)
{
    QGraphicsTextItem *item = nullptr;
    for (QGraphicsItem *candidate : editor.scene()->items()) {
        auto *textItem = dynamic_cast<QGraphicsTextItem *>(candidate);
        if (textItem && textItem->document() == text)
            item = textItem;
    }
    const QTextBlock block = text->findBlock(position);
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    const QPointF blockTop = text->documentLayout()->blockBoundingRect(block).topLeft();
    const qreal x = line.cursorToX(position - block.position()) + 40; // inside the character
    const QPointF local = blockTop + QPointF(x, line.y() + line.height() / 2);
    return editor.mapFromScene(item->mapToScene(local));
}

QString checkBoxState(QTextDocument *text, int position)
{
    QTextCursor cursor(text);
    cursor.setPosition(position + 1);
    return cursor.charFormat().stringProperty(KVTextProperty::CheckBoxState);
}

// The objects of a body in document order: fields with their names, text
// fields, check boxes and pictures, so that a copy can be compared whole.
QStringList objectsOf(const KVDocument &document)
{
    QStringList objects;
    for (QTextBlock block = document.body()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            const QString text = it.fragment().text();
            for (int i = 0; i < text.size(); ++i) {
                switch (format.objectType()) {
                case KVTextObjectType::FieldBegin:
                    objects << QStringLiteral("begin %1 %2%3")
                                   .arg(format.intProperty(KVTextProperty::FieldKind))
                                   .arg(format.stringProperty(KVTextProperty::FieldName),
                                        format.stringProperty(KVTextProperty::ChoiceAlternatives));
                    break;
                case KVTextObjectType::FieldEnd:
                    objects << QStringLiteral("end");
                    break;
                case KVTextObjectType::TextField:
                    objects << QStringLiteral("text field ") + format.stringProperty(KVTextProperty::TextFieldName)
                                   + format.stringProperty(KVTextProperty::CheckBoxState);
                    break;
                case QTextFormat::ImageObject:
                    objects << (document.pictures().contains(format.toImageFormat().name()) ? QStringLiteral("picture")
                                                                                            : QStringLiteral("lost picture"));
                    break;
                default:
                    break;
                }
            }
        }
    }
    return objects;
}

// An entry of the window's menus by its caption.
QAction *menuEntry(QWidget *window, const QString &caption)
{
    for (const QMenu *menu : window->findChildren<QMenu *>()) {
        for (QAction *action : menu->actions()) {
            if (action->text() == caption)
                return action;
        }
    }
    return nullptr;
}

// Screenshots for the documentation: written only when KV_SCREENSHOTS names a folder.
void screenshot(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("KV_SCREENSHOTS");
    if (!folder.isEmpty())
        widget->window()->grab().save(JoinPath(folder, name + QStringLiteral(".png")));
}

// A printout kept for the documentation beside the screenshots.
void keepForScreenshots(const QString &pdf, const QString &name)
{
    const QString folder = qEnvironmentVariable("KV_SCREENSHOTS");
    if (!folder.isEmpty()) {
        QFile::remove(JoinPath(folder, name));
        QFile::copy(pdf, JoinPath(folder, name));
    }
}

} // namespace

class TestFormEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void collectFormFieldNames();
    void pickerNamesAreKnownToTheResolver();
    void dataFieldPickerInsertsAtTheCursor();
    void formFieldDialogInsertsNamedOrDefaultField();
    void headerWindowSamplesAndHeaderFile();
    void headerWindowCloseBoxKeepsTheSetting();
    void headerWindowAsksBeforeLosingChanges();
    void headerWindowTakesALogo();
    void chooserTreeAndPreview();
    void collectionInstallsFormsAndLetterheads();
    void collectionReplacesOnlyWhenAgreed();
    void collectionDownload();
    void collectionRefused_data();
    void collectionRefused();
    void editorLoadsAndSavesUnderANewName();
    void editorMissingFile();
    void editorSavesByExtension_data();
    void editorSavesByExtension();
    void editorKeepsChangedDeliveredTemplate();
    void editorAsksBeforeClosing();
    void editorInsertsFileAsSection();
    void clickTogglesCheckBoxKeepingItsWords();
    void choicePopupReplacesTheVisibleText();
    void backgroundDialogIsReadBackAndPainted();
    void teacherAdaptsF3b();
    void editorPrintsACopyWithoutMarkers();
    void editorInsertsPictureIntoTheDocument();
    void formatBarTogglesLists();
    void copiedFormPrintsLikeTheOriginal();
    void copiedF3bPrintsLikeTheDeliveredOne();
    void draggedParagraphKeepsItsFields();
    void textBesideAFieldStaysText();
    void saveAsTakesTheChosenType_data();
    void saveAsTakesTheChosenType();
    void saveQuestionProposesANewName();
    void saveAsKeepsTheSchoolsDataFiles();
    void customizeFormsLeadsToTheEditor();

private:
    // The pages of the document printed for the current pupil, as text.
    QStringList printedPages(const KVDocument &document, const QString &folder);

    TKVSampleSchoolFixture m_school;
};

QStringList TestFormEditor::printedPages(const KVDocument &document, const QString &folder)
{
    const QString pdf = JoinPath(folder, QStringLiteral("druck.pdf"));
    TKVNoProgress progress;
    TKVFormPdf writer(document);
    if (!writer.Write(m_school.data().tbDaten(), m_school.data().CurrentRecordReader(), pdf, m_school.prog().ProductName, progress))
        return {};
    return PdfPageTexts(pdf);
}

void TestFormEditor::initTestCase()
{
    UseGermanLanguage(*QCoreApplication::instance()); // as the program does: "Abbrechen", not "Cancel"
    QVERIFY(m_school.Open());
    m_school.data().SetStudentFilter(QStringLiteral("SNR=1")); // Greta Schröder, 4a
}

void TestFormEditor::collectFormFieldNames()
{
    KVDocument f1;
    QVERIFY(KVDocumentIO::loadFile(QStringLiteral(":/forms/F1 Halbjahresmitteilung.stv"), f1));
    QVERIFY(!KVFields::collect(f1).isEmpty());
    QCOMPARE(KVEditorFields::CollectFormFieldNames(f1), QStringList()); // F1 has data fields only

    // Prefixes are exact and case-sensitive; headers and footers count;
    // repeats stay; choice texts are no named fields.
    KVDocument form;
    QTextCursor header(form.section(0).ensureHeader(KVPageRange::AllPages));
    KVFields::insertFormField(header, QStringLiteral("Kurs_1"));
    QTextCursor body(form.body());
    for (const char *name : {"Text_Lob", "text_klein", "Text", "Note_De", "Fach_Mathe", "Text_Lob", "Klasse@schueler"})
        KVFields::insertDataField(body, QString::fromUtf8(name), QStringLiteral("x"));
    KVFields::insertChoiceText(body, QStringLiteral("ja"), QStringLiteral("Text_a,Text_b"));
    QTextCursor footer(form.section(0).ensureFooter(KVPageRange::FirstPage));
    KVFields::insertFormField(footer, QStringLiteral("Note_Ma"));
    QCOMPARE(KVEditorFields::CollectFormFieldNames(form),
             QStringList({"Text_Lob", "Note_De", "Fach_Mathe", "Text_Lob", "Kurs_1", "Note_Ma"}));
}

// Every name the picker offers for the school and the report card is one the
// program fills; a typo in the list would leave the field unfilled.
void TestFormEditor::pickerNamesAreKnownToTheResolver()
{
    TKVFormFieldResolver resolver(m_school.data().CurrentRecordReader());
    QCOMPARE(KVEditorFields::dataFieldSources(), QStringList({"schule", "schueler", "zeugnis"}));
    for (const QString &source : {QStringLiteral("schule"), QStringLiteral("zeugnis")}) {
        const QStringList names = KVEditorFields::dataFieldNames(source);
        QVERIFY(!names.isEmpty());
        for (const QString &name : names) {
            if (name.startsWith(QLatin1String("Unterschrift")))
                continue; // an empty signature line keeps the template's text
            const QString full = name + QLatin1Char('@') + source;
            QVERIFY2(resolver.answerFor(full, QStringLiteral("\x01")).kind != KVFieldAnswer::Kind::Unknown,
                     qPrintable(full));
        }
    }
    QCOMPARE(KVEditorFields::dataFieldNames(QStringLiteral("schueler")).size(), 68);
    QVERIFY(KVEditorFields::dataFieldNames(QStringLiteral("brief")).isEmpty());
}

void TestFormEditor::dataFieldPickerInsertsAtTheCursor()
{
    TKVFormFieldResolver resolver(m_school.data().CurrentRecordReader());
    KVDocument document;
    QTextCursor(document.body()).insertText(QStringLiteral("Klasse: ."));
    KVDocumentEditor editor;
    editor.setDocument(&document);
    QTextCursor at = editor.textCursor();
    at.setPosition(8);
    editor.setTextCursor(at);

    TfrmWPDatenfeld picker(editor, &resolver);
    auto *source = child<QComboBox>(&picker, "cbDatenquelle");
    auto *name = child<QComboBox>(&picker, "cbFeldname");
    QCOMPARE(source->currentText(), QStringLiteral("schueler"));
    QCOMPARE(name->currentText(), QStringLiteral("SNR"));
    source->setCurrentText(QStringLiteral("schule"));
    QCOMPARE(name->currentText(), QStringLiteral("Schuljahr"));
    QCOMPARE(name->count(), 20);

    source->setCurrentText(QStringLiteral("schueler"));
    name->setCurrentText(QStringLiteral("Klasse"));
    QVERIFY(!editor.isModified());
    QTest::mouseClick(child<QPushButton>(&picker, "btEinfuegen"), Qt::LeftButton);
    const QList<KVFieldRange> fields = fieldsOf(document, KVFieldKind::Data);
    QCOMPARE(fields.size(), 1);
    QCOMPARE(fields[0].name, QStringLiteral("Klasse@schueler"));
    QCOMPARE(fields[0].content(), QStringLiteral("4a"));
    QCOMPARE(editor.textCursor().position(), fields[0].end + 1);
    QVERIFY(editor.isModified());
    editor.undo(); // the insertion is one step
    QCOMPARE(KVFields::collect(document).size(), 0);
    QCOMPARE(document.body()->toPlainText(), QStringLiteral("Klasse: ."));

    name->setCurrentText(QString()); // no name: the field "Feld"
    QTest::mouseClick(child<QPushButton>(&picker, "btEinfuegen"), Qt::LeftButton);
    QCOMPARE(fieldsOf(document, KVFieldKind::Data).value(0).name, QStringLiteral("Feld"));
    editor.undo();

    // A field without a value for this pupil shows its name, not an empty "[]".
    source->setCurrentText(QStringLiteral("zeugnis"));
    name->setCurrentText(QStringLiteral("Ausstellungsort"));
    QTest::mouseClick(child<QPushButton>(&picker, "btEinfuegen"), Qt::LeftButton);
    QCOMPARE(fieldsOf(document, KVFieldKind::Data).value(0).content(), QStringLiteral("Ausstellungsort"));

    editor.setReadOnly(true);
    QTest::mouseClick(child<QPushButton>(&picker, "btEinfuegen"), Qt::LeftButton);
    QCOMPARE(KVFields::collect(document).size(), 1);
}

void TestFormEditor::formFieldDialogInsertsNamedOrDefaultField()
{
    KVDocument document;
    KVDocumentEditor editor;
    editor.setDocument(&document);
    TfrmWPFormularfeld dialog(editor);
    dialog.setNames({QStringLiteral("Text_1"), QStringLiteral("Note_De")});
    auto *name = child<QComboBox>(&dialog, "cbFeldname");
    QCOMPARE(name->currentIndex(), -1);
    QCOMPARE(name->count(), 2);
    dialog.Einfuegen();
    name->setCurrentIndex(1);
    dialog.Einfuegen();
    const QList<KVFieldRange> fields = fieldsOf(document, KVFieldKind::Form);
    QCOMPARE(fields.size(), 2);
    QCOMPARE(fields[0].name, QStringLiteral("Feld"));
    QCOMPARE(fields[1].name, QStringLiteral("Note_De"));
    QVERIFY(fieldsOf(document, KVFieldKind::Data).isEmpty());
}

void TestFormEditor::headerWindowSamplesAndHeaderFile()
{
    TKVProg &prog = m_school.prog();
    QFile::remove(prog.FormHeaderFile);
    prog.OwnFormHeader = false;
    bool closed = false;
    RunInWindow([&] { closed = EditFormHeader(prog); }, [&](QDialog *window) {
        auto *header = static_cast<TfrmFormularkopf *>(window);
        KVDocument *document = header->Editor().document();
        QCOMPARE(document->section(0).pageSetup().marginTop, 0);
        header->LoadSample(QStringLiteral("formularkopf_c")); // names are not case-sensitive
        document = header->Editor().document();
        QVERIFY(bodyText(*document).contains(QStringLiteral("Schule des Landkreises Musterhausen")));
        screenshot(window, QStringLiteral("briefkopf"));
        QVERIFY(header->Uebernehmen());
        header->Loeschen();
        QCOMPARE(bodyText(*header->Editor().document()), QStringLiteral("Schulname"));
        child<QCheckBox>(window, "cbEigenerKopf")->setChecked(true);
        TKVPromptScope prompts;
        prompts->answer(QStringLiteral("No")); // the deleted letterhead is not taken over
        QTest::mouseClick(child<QPushButton>(window, "btSchliessen"), Qt::LeftButton);
        QCOMPARE(prompts->unexpected(), 0);
    });
    QVERIFY(closed);
    QVERIFY(prog.OwnFormHeader);
    KVDocument stored; // the sample as taken over; deleting afterwards did not touch the file
    QVERIFY(KVDocumentIO::loadFile(prog.FormHeaderFile, stored));
    QVERIFY(bodyText(stored).contains(QStringLiteral("Schule des Landkreises Musterhausen")));

    // The window starts with the header file.
    RunInWindow([&] { EditFormHeader(prog); }, [&](QDialog *window) {
        auto *header = static_cast<TfrmFormularkopf *>(window);
        QVERIFY(bodyText(*header->Editor().document()).contains(QStringLiteral("Musterhausen")));
    });
}

void TestFormEditor::headerWindowCloseBoxKeepsTheSetting()
{
    TKVProg &prog = m_school.prog();
    prog.OwnFormHeader = false;
    bool closed = true;
    RunInWindow([&] { closed = EditFormHeader(prog); }, [](QDialog *window) {
        child<QCheckBox>(window, "cbEigenerKopf")->setChecked(true);
        window->close();
    });
    QVERIFY(!closed);
    QVERIFY(!prog.OwnFormHeader);
}

// Unsaved changes are never lost by a key: Escape at the question
// ("Abbrechen") keeps the window and the text; "Ja" takes the letterhead over.
void TestFormEditor::headerWindowAsksBeforeLosingChanges()
{
    TKVProg &prog = m_school.prog();
    QFile::remove(prog.FormHeaderFile);
    RunInWindow([&] { EditFormHeader(prog); }, [&](QDialog *window) {
        auto *header = static_cast<TfrmFormularkopf *>(window);
        QTextCursor cursor = header->Editor().textCursor();
        cursor.insertText(QStringLiteral("Grundschule am Deich"));
        header->Editor().setTextCursor(cursor);
        TKVPromptScope prompts;
        prompts->answer(QStringLiteral("Cancel"));
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(window->isVisible());
        QCOMPARE(prompts->shown().size(), 1);
        QCOMPARE(prompts->shown()[0].kind, QStringLiteral("question"));
        QCOMPARE(bodyText(*header->Editor().document()), QStringLiteral("Grundschule am Deich"));
        prompts->answer(QStringLiteral("Yes"));
        window->close();
        QVERIFY(!window->isVisible());
        QCOMPARE(prompts->unexpected(), 0);
    });
    KVDocument stored;
    QVERIFY(KVDocumentIO::loadFile(prog.FormHeaderFile, stored));
    QCOMPARE(bodyText(stored), QStringLiteral("Grundschule am Deich"));
}

// The school logo goes into the letterhead at the cursor or onto the page,
// through the format menu's "Bild einfügen".
void TestFormEditor::headerWindowTakesALogo()
{
    QTemporaryDir dir;
    const QString logo = JoinPath(dir.path(), QStringLiteral("logo.png"));
    QFile file(logo);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(ImageBytes(40, 30, Qt::blue)) > 0);
    file.close();
    TKVProg &prog = m_school.prog();
    RunInWindow([&] { EditFormHeader(prog); }, [&](QDialog *window) {
        auto *header = static_cast<TfrmFormularkopf *>(window);
        QVERIFY(window->findChild<QToolBar *>(QStringLiteral("FormatBar")));
        QVERIFY(window->findChild<QWidget *>(QStringLiteral("LinealHorizontal")));
        TKVPromptScope prompts;
        for (const char *entry : {"an aktueller Textposition", "auf Seite"}) {
            prompts->answer(logo);
            QTimer::singleShot(0, window, [window, entry] {
                auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                QVERIFY(menu);
                for (QAction *action : menu->actions()) {
                    if (action->menu()) {
                        for (QAction *picture : action->menu()->actions()) {
                            if (picture->text() == QString::fromUtf8(entry))
                                picture->trigger();
                        }
                    }
                }
                menu->close();
            });
            QTest::mouseClick(child<QPushButton>(window, "btFormat"), Qt::LeftButton);
        }
        const KVDocument &letterhead = *header->Editor().document();
        QCOMPARE(letterhead.pictures().names().size(), 1);
        QCOMPARE(letterhead.section(0).pagePictures().size(), 1);
        QVERIFY(letterhead.body()->toPlainText().contains(QChar::ObjectReplacementCharacter));
        QVERIFY(header->Uebernehmen());
        QCOMPARE(prompts->unexpected(), 0);
        screenshot(window, QStringLiteral("briefkopf-logo"));
    });
    KVDocument stored;
    QVERIFY(KVDocumentIO::loadFile(prog.FormHeaderFile, stored));
    QCOMPARE(stored.pictures().names().size(), 1);

    // F1 printed with the letterhead shows the logo on its first page.
    KVDocument f1;
    QVERIFY(KVDocumentIO::loadFile(QStringLiteral(":/forms/F1 Halbjahresmitteilung.stv"), f1));
    f1.replaceFirstPageHeader(stored);
    const QString pdf = JoinPath(dir.path(), QStringLiteral("F1.pdf"));
    TKVNoProgress progress;
    TKVFormPdf writer(f1);
    QVERIFY(writer.Write(m_school.data().tbDaten(), m_school.data().CurrentRecordReader(), pdf, prog.ProductName, progress));
    keepForScreenshots(pdf, QStringLiteral("f1-mit-logo.pdf"));
    QPdfDocument printed;
    QCOMPARE(printed.load(pdf), QPdfDocument::Error::None);
    const QImage page = printed.render(0, QSize(600, 848));
    int blue = 0;
    for (int y = 0; y < page.height() / 3; ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor pixel = page.pixelColor(x, y);
            blue += pixel.blue() > 200 && pixel.red() < 60 && pixel.green() < 60;
        }
    }
    QVERIFY2(blue > 20, qPrintable(QString::number(blue)));
}

void TestFormEditor::chooserTreeAndPreview()
{
    QTemporaryDir dir;
    const QString base = JoinPath(dir.path(), QStringLiteral("Formulare"));
    const QString own = JoinPath(dir.path(), QStringLiteral("Eigene Vorlagen"));
    for (const char *file : {"B.stv", "A.stv", "Brief.alt.stv", "anpassen/X.stv", "Sub/C.stv", "Sub/anpassen/Y.stv"})
        QVERIFY(writeTemplate(JoinPath(base, QString::fromUtf8(file)), QString::fromUtf8(file)));
    QVERIFY(writeTemplate(JoinPath(own, QStringLiteral("F1 Halbjahresmitteilung.stv")), QStringLiteral("eigen")));

    TfrmWPTextFormularsammlung chooser(base, false, own);
    auto *tree = child<QTreeWidget>(&chooser, "tvFormulare");
    auto *ok = child<QPushButton>(&chooser, "btOK");
    auto *preview = child<KVPageView>(&chooser, "Vorschau");
    QCOMPARE(texts(tree), QStringList({"A", "B", "Brief", "Sub", "Eigene Vorlagen"}));
    QCOMPARE(tree->currentItem()->text(0), QStringLiteral("A"));
    QVERIFY(ok->isEnabled());
    QVERIFY(!preview->isHidden());
    QCOMPARE(bodyText(*preview->document()), QStringLiteral("A.stv"));

    QTreeWidgetItem *sub = tree->topLevelItem(3);
    QCOMPARE(texts(tree, sub), QStringList({"Leeres Blatt"}));
    tree->setCurrentItem(sub->child(0));
    QCOMPARE(chooser.Choice().path, QStringLiteral("Neu"));
    QVERIFY(preview->isHidden());
    tree->setCurrentItem(sub);
    QVERIFY(!ok->isEnabled());
    sub->setExpanded(true); // one level down "anpassen" is an ordinary folder
    QCOMPARE(texts(tree, sub), QStringList({"anpassen", "C"}));

    tree->setCurrentItem(tree->topLevelItem(2)); // the file itself, dots and all
    QCOMPARE(chooser.Choice().path, JoinPath(base, QStringLiteral("Brief.alt.stv")));
    QCOMPARE(bodyText(*preview->document()), QStringLiteral("Brief.alt.stv"));

    QTreeWidgetItem *ownFolder = tree->topLevelItem(4);
    ownFolder->setExpanded(true);
    tree->setCurrentItem(ownFolder->child(0));
    QCOMPARE(chooser.Choice().path, JoinPath(own, QStringLiteral("F1 Halbjahresmitteilung.stv")));
    chooser.show();
    screenshot(&chooser, QStringLiteral("formularauswahl"));

    WhenShown([](QDialog *dialog) { dialog->reject(); });
    QVERIFY(!ChooseFormTemplate(base, false, own));
    WhenShown([](QDialog *dialog) { QTest::mouseClick(child<QPushButton>(dialog, "btOK"), Qt::LeftButton); });
    QCOMPARE(ChooseFormTemplate(base, false, own).value().path, JoinPath(base, QStringLiteral("A.stv")));
}

void TestFormEditor::collectionInstallsFormsAndLetterheads()
{
    QTemporaryDir dir;
    TKVProg &prog = m_school.prog();
    prog.SetFormsFolder(JoinPath(dir.path(), QStringLiteral("Formulare")));
    const QString schoolFolder = QFileInfo(prog.FormHeaderFile).absolutePath();
    QFile::remove(prog.FormHeaderFile);
    QFile::remove(JoinPath(schoolFolder, QStringLiteral("Briefkopf.stv")));
    prog.OwnFormHeader = false;
    const QString file = writeCollection(dir.path(), QStringLiteral("DAZ1-Formulare#12"),
                                         {{"Sammlung/Neu1.stv", "eins"}, {"Neu2.stv", "zwei"}, {"Sammlung\\Neu3.stv", "drei"},
                                          {"Sammlung/Formularkopf.stv", "kopf"}, {"Briefkopf.stv", "brief"}});
    QVERIFY(!file.isEmpty());

    TKVPromptScope prompts;
    prompts->answer(file);
    TfrmFormulareInstallieren window(prog);
    window.Auswaehlen();
    QCOMPARE(prompts->unexpected(), 0);
    const QList<TKVShownPrompt> &shown = prompts->shown();
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[1].text, QStringLiteral("Ein Formularkopf wurde installiert und steht unter\r\"Extras>Formulare "
                                           "anpassen>Formularkopf bearbeiten\"\rzur Verfügung."));
    QCOMPARE(shown[2].text, QStringLiteral("4 neue Formulare wurden installiert und stehen in der Formular-Auswahl zur Verfügung."));
    QVERIFY(prog.OwnFormHeader);
    QCOMPARE(fileText(prog.FormHeaderFile), QStringLiteral("kopf"));
    QCOMPARE(fileText(JoinPath(schoolFolder, QStringLiteral("Briefkopf.stv"))), QStringLiteral("brief"));
    QCOMPARE(QDir(prog.FormsFolder()).entryList(QDir::Files),
             QStringList({"Briefkopf.stv", "Neu1.stv", "Neu2.stv", "Neu3.stv"}));
    QFile::remove(prog.FormHeaderFile);
    QFile::remove(JoinPath(schoolFolder, QStringLiteral("Briefkopf.stv")));
}

// "Download": the collection comes from the server into the download folder,
// its templates are installed and the user is told where the file is kept. A
// collection the server does not have installs nothing and leaves no file.
void TestFormEditor::collectionDownload()
{
    QTemporaryDir dir;
    TKVProg &prog = m_school.prog();
    prog.SetFormsFolder(JoinPath(dir.path(), QStringLiteral("Formulare")));
    const QString collection = writeCollection(dir.path(), QStringLiteral("DAZ1-Formulare#12"), {{"Sammlung/Geladen.stv", "da"}});
    QFile source(collection);
    QVERIFY(source.open(QIODevice::ReadOnly));
    TKVTestHttpServer server;
    QVERIFY(server.Start());
    server.Serve(QStringLiteral("/software/download/fm_daz1/DAZ1-12.kvz"), source.readAll());
    {
        TKVUserSettings settings(prog.ProductName);
        settings.WriteString(QStringLiteral("Update"), QStringLiteral("Server"), server.Url(QStringLiteral("/")).toString());
        QVERIFY(settings.Flush());
    }
    const QString folder = FormDownloadFolder(prog);
    const QString downloaded = JoinPath(folder, QStringLiteral("DAZ1-12.kvz"));
    const QString missing = JoinPath(folder, QStringLiteral("DAZ1-13.kvz"));
    QFile::remove(downloaded);

    TfrmFormulareInstallieren window(prog);
    auto *number = window.findChild<QLineEdit *>(QStringLiteral("edFormularNr"));
    auto *button = window.findChild<QPushButton *>(QStringLiteral("btDownload"));
    QVERIFY(!button->isEnabled());
    QTest::keyClicks(number, QStringLiteral("1/../2"));
    QCOMPARE(number->text(), QStringLiteral("12")); // a number never becomes a path
    QVERIFY(button->isEnabled());
    {
        TKVPromptScope prompts;
        button->click();
        QCOMPARE(prompts->unexpected(), 0);
        const QList<TKVShownPrompt> &shown = prompts->shown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].text, QStringLiteral("1 neue Formulare wurden installiert und stehen in der Formular-Auswahl zur Verfügung."));
        QVERIFY(shown[1].text.startsWith(QStringLiteral("Hinweis:\r\rDie heruntergeladenen Formulardateien befinden sich "
                                                        "auf der Festplatte im Ordner\r")
                                         + folder));
    }
    QCOMPARE(fileText(JoinPath(prog.FormsFolder(), QStringLiteral("Geladen.stv"))), QStringLiteral("da"));
    QVERIFY(QFileInfo::exists(downloaded));
    QVERIFY(server.UserAgents().value(0).startsWith(QStringLiteral("KVS")));

    TKVPromptScope prompts;
    window.Download(QStringLiteral("13"));
    QCOMPARE(prompts->shown().size(), 1);
    QCOMPARE(prompts->shown()[0].text, QStringLiteral("Die gewünschte Formularsammlung wurde nicht gefunden."));
    QVERIFY(!QFileInfo::exists(missing));
    QCOMPARE(QDir(prog.FormsFolder()).entryList(QDir::Files), QStringList({"Geladen.stv"}));
    QFile::remove(downloaded);
}

void TestFormEditor::collectionReplacesOnlyWhenAgreed()
{
    QTemporaryDir dir;
    const QString forms = JoinPath(dir.path(), QStringLiteral("Formulare"));
    QVERIFY(ForceFolder(forms));
    QFile old(JoinPath(forms, QStringLiteral("Alt.stv")));
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("alt") == 3);
    old.close();
    const QString file = writeCollection(dir.path(), QStringLiteral("DAZ1-Formulare"), {{"Alt.stv", "neu"}, {"Neu.stv", "neu"}});
    for (const char *answer : {"No", "Yes"}) {
        TKVPromptScope prompts;
        prompts->answer(QString::fromUtf8(answer));
        TKVFormCollection collection;
        QVERIFY(collection.Open(file));
        QCOMPARE(collection.InstallForms(forms), answer == QByteArray("No") ? 1 : 2);
        QCOMPARE(prompts->shown()[0].kind, QStringLiteral("question"));
        QVERIFY(prompts->shown()[0].text.contains(QStringLiteral("Alt.stv")));
        QCOMPARE(fileText(JoinPath(forms, QStringLiteral("Alt.stv"))), answer == QByteArray("No") ? "alt" : "neu");
    }
}

void TestFormEditor::collectionRefused_data()
{
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QString>("entry");
    QTest::newRow("other comment") << "DAZ2-Formulare" << "F.stv";
    QTest::newRow("no comment") << "" << "F.stv";
    QTest::newRow("parent folder") << "DAZ1-Formulare" << "../F.stv";
    QTest::newRow("parent inside") << "DAZ1-Formulare" << "a/../../F.stv";
    QTest::newRow("absolute") << "DAZ1-Formulare" << "/tmp/F.stv";
    QTest::newRow("drive letter") << "DAZ1-Formulare" << "C:\\F.stv";
}

// A refused collection installs nothing, not even its harmless entries.
void TestFormEditor::collectionRefused()
{
    QFETCH(QString, comment);
    QFETCH(QString, entry);
    QTemporaryDir dir;
    const QString forms = JoinPath(dir.path(), QStringLiteral("Formulare"));
    const QString file = writeCollection(dir.path(), comment, {{"Gut.stv", "gut"}, {entry, "böse"}, {"Formularkopf.stv", "k"}});
    QVERIFY(!file.isEmpty());
    TKVPromptScope prompts;
    TKVFormCollection collection;
    QVERIFY(!collection.Open(file));
    QCOMPARE(prompts->shown().size(), 1);
    QCOMPARE(prompts->shown()[0].text, QStringLiteral("Die ausgewählte Formularsammlung enthält keine gültigen Formulare"));
    bool own = false;
    QCOMPARE(collection.InstallForms(forms), 0);
    QCOMPARE(collection.InstallLetterheads(forms, own), 0);
    QVERIFY(!own);
    QVERIFY(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot) == QStringList({"DAZ1-12.kvz"}));
    QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/F.stv")));
}

void TestFormEditor::editorLoadsAndSavesUnderANewName()
{
    QTemporaryDir dir;
    const QString f3b = JoinPath(dir.path(), QStringLiteral("F3b Deredozidivozidivevirev.stv"));
    QVERIFY(QFile::copy(QStringLiteral(":/forms/F3b Deredozidivozidivevirev.stv"), f3b));
    TfrmKVWPFormularEdit editor(dir.path(), {}, nullptr);
    editor.LoadForm(f3b);
    QCOMPARE(editor.windowTitle(), QStringLiteral("Formular bearbeiten  [F3b Deredozidivozidivevirev.stv]"));
    QVERIFY(!editor.Editor().isModified());

    QTextCursor cursor = editor.Editor().textCursor();
    cursor.movePosition(QTextCursor::Start);
    cursor.insertText(QStringLiteral("Geänderter Satz. "));
    editor.Editor().setTextCursor(cursor);
    QVERIFY(editor.Editor().isModified());

    const QString mine = JoinPath(dir.path(), QStringLiteral("F3b eigene Fassung"));
    TKVPromptScope prompts;
    prompts->answer(mine); // without extension: that of the open file
    QVERIFY(editor.SaveFormAs());
    QCOMPARE(prompts->shown()[0].title, QStringLiteral("Formulardatei speichern unter"));
    QCOMPARE(editor.windowTitle(), QStringLiteral("Formular bearbeiten  [F3b eigene Fassung.stv]"));
    QVERIFY(!editor.Editor().isModified());
    KVDocument saved;
    QVERIFY(KVDocumentIO::loadFile(mine + QStringLiteral(".stv"), saved));
    QVERIFY(bodyText(saved).startsWith(QStringLiteral("Geänderter Satz. ")));
    KVDocument original; // the delivered template stays as it was
    QVERIFY(KVDocumentIO::loadFile(f3b, original));
    QVERIFY(!bodyText(original).contains(QStringLiteral("Geänderter Satz.")));
}

void TestFormEditor::editorMissingFile()
{
    TfrmKVWPFormularEdit editor(QDir::tempPath(), {}, nullptr);
    TKVPromptScope prompts;
    prompts->answer(QStringLiteral("OK"));
    editor.LoadForm(QStringLiteral("/nirgends/Weg.stv"));
    QCOMPARE(prompts->shown().size(), 1);
    QCOMPARE(prompts->shown()[0].instruction, QStringLiteral("Formular nicht vorhanden"));
    QVERIFY(prompts->shown()[0].text.contains(QStringLiteral("<b>/nirgends/Weg.stv</b>")));
    QCOMPARE(editor.windowTitle(), QStringLiteral("Formular bearbeiten [Neu]"));
    QVERIFY(editor.Document().body()->isEmpty());
}

void TestFormEditor::editorSavesByExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format");
    QTest::newRow("stv") << "a.stv" << int(KVDocumentFormat::Native);
    QTest::newRow("szl") << "a.szl" << int(KVDocumentFormat::Native);
    QTest::newRow("rtf") << "a.rtf" << int(KVDocumentFormat::Rtf);
    QTest::newRow("htm") << "a.htm" << int(KVDocumentFormat::Html);
    QTest::newRow("TXT") << "a.TXT" << int(KVDocumentFormat::PlainText);
}

void TestFormEditor::editorSavesByExtension()
{
    QFETCH(QString, name);
    QFETCH(int, format);
    QTemporaryDir dir;
    TfrmKVWPFormularEdit editor(dir.path(), {}, nullptr);
    QTextCursor cursor = editor.Editor().textCursor();
    cursor.insertText(QStringLiteral("Hallo <Welt>"));
    editor.Editor().setTextCursor(cursor);
    TKVPromptScope prompts;
    prompts->answer(JoinPath(dir.path(), name));
    QVERIFY(editor.SaveForm()); // a new document is saved as
    QFile file(JoinPath(dir.path(), name));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(int(KVDocumentIO::detect(file.readAll())), format);
}

// The forms folder gets the delivered templates back at every start; the
// school keeps its changed version.
void TestFormEditor::editorKeepsChangedDeliveredTemplate()
{
    QTemporaryDir dir;
    const QString forms = JoinPath(dir.path(), QStringLiteral("Formulare"));
    const QString school = JoinPath(dir.path(), QStringLiteral("Schule"));
    QVERIFY(ForceFolder(forms));
    const QString f1 = JoinPath(forms, QStringLiteral("F1 Halbjahresmitteilung.stv"));
    QVERIFY(QFile::copy(QStringLiteral(":/forms/F1 Halbjahresmitteilung.stv"), f1));
    QFile::setPermissions(f1, QFile::ReadOwner | QFile::WriteOwner);
    TfrmKVWPFormularEdit editor(forms, school, nullptr);
    editor.LoadForm(f1);
    QTextCursor cursor = editor.Editor().textCursor();
    cursor.insertText(QStringLiteral("Schulintern: "));
    editor.Editor().setTextCursor(cursor);
    QVERIFY(editor.SaveForm());
    KVDocument kept;
    QVERIFY(KVDocumentIO::loadFile(JoinPath(school, QStringLiteral("Eigene Vorlagen/F1 Halbjahresmitteilung.stv")), kept));
    QVERIFY(bodyText(kept).startsWith(QStringLiteral("Schulintern: ")));

    // An own file name needs no second copy.
    TKVPromptScope prompts;
    prompts->answer(JoinPath(forms, QStringLiteral("Mein F1.stv")));
    QVERIFY(editor.SaveFormAs());
    QVERIFY(!QFileInfo::exists(JoinPath(school, QStringLiteral("Eigene Vorlagen/Mein F1.stv"))));
}

void TestFormEditor::editorAsksBeforeClosing()
{
    QTemporaryDir dir;
    TfrmKVWPFormularEdit editor(dir.path(), {}, nullptr);
    editor.show();
    QTextCursor cursor = editor.Editor().textCursor();
    cursor.insertText(QStringLiteral("ungesichert"));
    editor.Editor().setTextCursor(cursor);

    TKVPromptScope prompts;
    prompts->answer(QStringLiteral("Abbrechen"));
    editor.reject();
    QVERIFY(editor.isVisible());
    QCOMPARE(prompts->shown()[0].buttons, QStringList({"Als neues Formular speichern", "Vorhandenes Formular ersetzen",
                                                       "Nicht speichern", "Abbrechen"}));
    // A save-as that is cancelled keeps the window and the changes.
    prompts->answer(QStringLiteral("Als neues Formular speichern"));
    prompts->answer(QString());
    editor.reject();
    QVERIFY(editor.isVisible());
    prompts->answer(QStringLiteral("Nicht speichern"));
    editor.reject();
    QVERIFY(!editor.isVisible());
    QCOMPARE(prompts->unexpected(), 0);
}

void TestFormEditor::editorInsertsFileAsSection()
{
    QTemporaryDir dir;
    const QString other = JoinPath(dir.path(), QStringLiteral("Quer.stv"));
    KVDocument landscape;
    KVPageSetup setup;
    std::swap(setup.paperWidth, setup.paperHeight);
    landscape.section(0).setPageSetup(setup);
    QTextCursor(landscape.body()).insertText(QStringLiteral("zweiter Teil"));
    QVERIFY(KVDocumentIO::saveFile(landscape, other, KVDocumentFormat::Native));

    TfrmKVWPFormularEdit editor(dir.path(), {}, nullptr);
    QTextCursor cursor = editor.Editor().textCursor();
    cursor.insertText(QStringLiteral("erster Teil"));
    editor.Editor().setTextCursor(cursor);
    TKVPromptScope prompts;
    prompts->answer(other);
    editor.InsertFile();
    QCOMPARE(editor.Document().sectionCount(), 2);
    QVERIFY(editor.Document().section(1).pageSetup().isLandscape());
    QCOMPARE(editor.Document().section(1).body()->toPlainText(), QStringLiteral("zweiter Teil"));
    QCOMPARE(editor.Editor().pageCount(), 2);
    QVERIFY(editor.Editor().isModified());
}

void TestFormEditor::clickTogglesCheckBoxKeepingItsWords()
{
    KVDocument document;
    QTextCursor cursor(document.body());
    for (const char *state : {"on", "yes", "TRUE", "nein"}) {
        KVFields::insertCheckBox(cursor, QString::fromLatin1(state));
        cursor.insertText(QStringLiteral("     "));
    }
    KVDocumentEditor editor;
    editor.resize(800, 600);
    editor.setDocument(&document);
    editor.setZoom(100);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    const QStringList toggled{"off", "no", "false", "true"};
    for (int box = 0; box < 4; ++box) {
        const int position = box * 6;
        QTest::mouseClick(editor.viewport(), Qt::LeftButton, {}, viewportPoint(editor, document.body(), position));
        QCOMPARE(checkBoxState(document.body(), position), toggled[box]);
    }
    QVERIFY(editor.isModified());
    editor.undo(); // each toggle is one step
    QCOMPARE(checkBoxState(document.body(), 18), QStringLiteral("nein"));
    QCOMPARE(checkBoxState(document.body(), 12), QStringLiteral("false"));
}

void TestFormEditor::choicePopupReplacesTheVisibleText()
{
    KVDocument document;
    QTextCursor cursor(document.body());
    cursor.insertText(QStringLiteral("Anrede: "));
    KVFields::insertChoiceText(cursor, QStringLiteral("Guten Tag"), QStringLiteral("Hallo,Tach,\"Moin Moin\""));
    KVDocumentEditor editor;
    editor.resize(800, 600);
    editor.setDocument(&document);
    editor.setZoom(100);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    // Teal with a double underline on screen, red under the mouse.
    const auto pixels = [&editor](const QColor &colour) {
        const QImage shown = editor.viewport()->grab().toImage();
        int count = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x)
                count += shown.pixelColor(x, y) == colour;
        }
        return count;
    };
    QVERIFY(pixels(QColor(0x00, 0x80, 0x80)) > 20);
    const int markersOnly = pixels(Qt::red);
    const QPoint over = viewportPoint(editor, document.body(), 11);
    QMouseEvent move(QEvent::MouseMove, over, editor.viewport()->mapToGlobal(over), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(editor.viewport(), &move);
    QVERIFY(pixels(Qt::red) > markersOnly + 20);
    QCOMPARE(pixels(QColor(0x00, 0x80, 0x80)), 0);

    QStringList offered;
    connect(&editor, &KVDocumentEditor::choiceMenuAboutToShow, this, [&offered](QMenu *menu) {
        for (QAction *action : menu->actions())
            offered << action->text();
        QTimer::singleShot(0, menu, [menu] {
            menu->actions().at(2)->trigger();
            menu->close();
        });
    });
    QTest::mouseClick(editor.viewport(), Qt::LeftButton, {}, viewportPoint(editor, document.body(), 11));
    QTRY_COMPARE(offered, QStringList({"Hallo", "Tach", "Moin Moin"}));
    const QList<KVFieldRange> choices = fieldsOf(document, KVFieldKind::Choice);
    QCOMPARE(choices.size(), 1);
    QTRY_COMPARE(fieldsOf(document, KVFieldKind::Choice)[0].content(), QStringLiteral("Moin Moin"));
    QCOMPARE(fieldsOf(document, KVFieldKind::Choice)[0].alternatives, QStringLiteral("Hallo,Tach,\"Moin Moin\""));
}

void TestFormEditor::backgroundDialogIsReadBackAndPainted()
{
    QTemporaryDir dir;
    QFile picture(JoinPath(dir.path(), QStringLiteral("bild.png")));
    QVERIFY(picture.open(QIODevice::WriteOnly) && picture.write(ImageBytes(40, 40, Qt::blue)) > 0);
    picture.close();
    const QString form = JoinPath(dir.path(), QStringLiteral("Hintergrund.stv"));
    KVDocument document;
    QTextCursor(document.body()).insertText(QStringLiteral("Text"));
    QVERIFY(KVDocumentIO::saveFile(document, form, KVDocumentFormat::Native));
    document.setFileName(form);

    TfrmKVWPTWatermark dialog(document);
    dialog.show();
    screenshot(&dialog, QStringLiteral("hintergrund-dialog"));
    auto *pictures = child<QComboBox>(&dialog, "cbBild");
    QCOMPARE(pictures->currentText(), QStringLiteral("<kein>"));
    pictures->setCurrentText(QStringLiteral("bild.png"));
    const QList<QPair<const char *, int>> values{{"seX", 400}, {"seY", 600}, {"seB", 500}, {"seH", 300},
                                                 {"seRahmen0", 100}, {"seRahmen1", 150}, {"seRahmen2", 100}, {"seRahmen3", 150}};
    for (const auto &[name, value] : values)
        child<QSpinBox>(&dialog, name)->setValue(value);
    dialog.Apply(document);
    QCOMPARE(document.ReadDocumentVariable(QStringLiteral("HG")), QStringLiteral("bild.png;400;600;500;300"));
    QCOMPARE(document.ReadDocumentVariable(QStringLiteral("RM4")), QStringLiteral("100;150;100;150"));
    QVERIFY(KVDocumentIO::saveFile(document, form, KVDocumentFormat::Native));

    KVDocument read;
    QVERIFY(KVDocumentIO::loadFile(form, read));
    const QString pdf = JoinPath(dir.path(), QStringLiteral("hg.pdf"));
    KVPdfExport writer(pdf, QStringLiteral("KVS"));
    QVERIFY(writer.addDocument(read));
    QVERIFY(writer.finish());
    QPdfDocument printed;
    QCOMPARE(printed.load(pdf), QPdfDocument::Error::None);
    const QImage page = printed.render(0, QSize(595, 842)); // one pixel per point
    const auto at = [&page](double xMm, double yMm) { return page.pixelColor(qRound(xMm / 25.4 * 72), qRound(yMm / 25.4 * 72)); };
    const auto blue = [](QColor c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; };
    QVERIFY(blue(at(65, 75))); // the middle of the picture: 40 + 25 mm, 60 + 15 mm
    QVERIFY(!blue(at(30, 75)));
    // A line near a point; the paper itself stays transparent.
    const auto inkNear = [&page](double xMm, double yMm) {
        const QPoint centre(qRound(xMm / 25.4 * 72), qRound(yMm / 25.4 * 72));
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy) {
                const QColor c = page.pixelColor(centre + QPoint(dx, dy));
                if (c.alpha() > 100 && c.lightness() < 160)
                    return true;
            }
        return false;
    };
    QVERIFY(inkNear(10, 150));  // the frame's left side, 10 mm in
    QVERIFY(inkNear(105, 15));  // its top, 15 mm down
    QVERIFY(inkNear(105, 282)); // its bottom, 15 mm above the edge
    QVERIFY(!inkNear(20, 150));

    // Removing both: "<kein>" and a frame side of 0.
    TfrmKVWPTWatermark again(read);
    QCOMPARE(child<QComboBox>(&again, "cbBild")->currentText(), QStringLiteral("bild.png"));
    QCOMPARE(child<QSpinBox>(&again, "seRahmen1")->value(), 150);
    child<QComboBox>(&again, "cbBild")->setCurrentIndex(0);
    child<QSpinBox>(&again, "seRahmen3")->setValue(0);
    again.Apply(read);
    QVERIFY(read.documentVariables().isEmpty());
}

// A teacher opens F3b, changes a sentence, makes it bold, adds the class,
// saves it under a name of her own and prints it for a pupil.
void TestFormEditor::teacherAdaptsF3b()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QTemporaryDir dir;
    TKVProg &prog = m_school.prog();
    prog.SetFormsFolder(JoinPath(dir.path(), QStringLiteral("Formulare")));
    InstallStandardForms(prog);
    TKVFormFieldResolver resolver(m_school.data().CurrentRecordReader());
    TfrmKVWPFormularEdit editor(prog.FormsFolder(), QFileInfo(prog.FormHeaderFile).absolutePath(), &resolver);
    editor.resize(1100, 760);
    editor.LoadForm(JoinPath(prog.FormsFolder(), QStringLiteral("F3b Deredozidivozidivevirev.stv")));
    editor.CollectFormFieldNames();
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));

    // The status bar names the data field under the mouse, and the one the cursor is in.
    auto *fieldPanel = editor.findChild<QLabel *>(QStringLiteral("lbFeld"));
    auto *view = editor.findChild<KVDocumentEditor *>();
    const KVFieldRange klasse = [&] {
        for (const KVFieldRange &field : KVFields::collect(editor.Document().body()))
            if (field.name == QStringLiteral("Klasse@schueler"))
                return field;
        return KVFieldRange();
    }();
    QVERIFY(klasse.end > klasse.begin);
    const auto moveTo = [&](const QPoint &point) {
        QMouseEvent move(QEvent::MouseMove, point, view->viewport()->mapToGlobal(point), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &move);
    };
    moveTo(viewportPoint(*view, editor.Document().body(), klasse.begin + 1));
    QCOMPARE(fieldPanel->text(), QStringLiteral("Maus über Datenfeld  Klasse@schueler"));
    moveTo(QPoint(2, 2));
    QCOMPARE(fieldPanel->text(), QString());
    QTextCursor inField(editor.Document().body());
    inField.setPosition(klasse.begin + 2);
    view->setTextCursor(inField);
    QCOMPARE(fieldPanel->text(), QStringLiteral("Cursor in Datenfeld  Klasse@schueler"));

    const QString old = QStringLiteral("Wechsel von der Grundschule in eine der weiterführenden Schulformen");
    const QString changed = QStringLiteral("Wechsel von der Grundschule an eine weiterführende Schule");
    QTextCursor sentence = editor.Document().body()->find(old);
    QVERIFY(!sentence.isNull());
    sentence.insertText(changed);
    sentence.setPosition(sentence.position() - int(changed.size()), QTextCursor::KeepAnchor);
    editor.Editor().setTextCursor(sentence);
    WhenShown([](QDialog *dialog) {
        child<QCheckBox>(dialog, "cbFett")->setChecked(true);
        screenshot(dialog, QStringLiteral("zeichen-dialog"));
        dialog->accept();
    });
    QVERIFY(TfrmWPZeichen::Execute(editor.Editor(), &editor));

    QTextCursor behind = editor.Editor().textCursor();
    behind.setPosition(behind.selectionEnd());
    behind.insertText(QStringLiteral(", Klasse "));
    editor.Editor().setTextCursor(behind);
    editor.ShowDataFieldPicker();
    auto *picker = editor.findChild<TfrmWPDatenfeld *>();
    QVERIFY(picker);
    child<QComboBox>(picker, "cbFeldname")->setCurrentText(QStringLiteral("Klasse"));
    screenshot(picker, QStringLiteral("datenfeld-dialog"));
    picker->Einfuegen();
    picker->close();
    editor.Editor().ensureCursorVisible();
    QTest::qWait(50);
    screenshot(&editor, QStringLiteral("formulareditor"));

    TKVPromptScope prompts;
    prompts->answer(JoinPath(prog.FormsFolder(), QStringLiteral("F3b eigene Fassung")));
    QVERIFY(editor.SaveFormAs());
    QCOMPARE(prompts->unexpected(), 0);
    const QString mine = JoinPath(prog.FormsFolder(), QStringLiteral("F3b eigene Fassung.stv"));
    QCOMPARE(editor.windowTitle(), QStringLiteral("Formular bearbeiten  [F3b eigene Fassung.stv]"));

    KVDocument saved;
    QVERIFY(KVDocumentIO::loadFile(mine, saved));
    const QTextCursor found = saved.body()->find(changed);
    QVERIFY(!found.isNull());
    QCOMPARE(found.charFormat().fontWeight(), int(QFont::Bold));
    const QString pdf = JoinPath(dir.path(), QStringLiteral("F3b eigene Fassung.pdf"));
    TKVNoProgress progress;
    TKVFormPdf writer(saved);
    QVERIFY(writer.Write(m_school.data().tbDaten(), m_school.data().CurrentRecordReader(), pdf, prog.ProductName, progress));
    const QString page = PdfPageTexts(pdf).value(0);
    QVERIFY2(page.contains(changed + QStringLiteral(", Klasse 4a")), qPrintable(page));
    QVERIFY(page.contains(QStringLiteral("Greta")));
}

void TestFormEditor::editorPrintsACopyWithoutMarkers()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QTemporaryDir dir;
    const QString pdf = JoinPath(dir.path(), QStringLiteral("druck.pdf"));
    const TKVPrinterSetup previous = InstallPrinterSetup([pdf](QPrinter &printer, QWidget *) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    TfrmKVWPFormularEdit editor(dir.path(), {}, nullptr);
    QTextCursor cursor = editor.Editor().textCursor();
    cursor.insertText(QStringLiteral("Klasse: "));
    KVFields::insertDataField(cursor, QStringLiteral("Klasse@schueler"), QStringLiteral("4b"));
    editor.Editor().setTextCursor(cursor);
    const int steps = editor.Document().body()->availableUndoSteps();
    editor.PrintForm();
    InstallPrinterSetup(previous);
    QCOMPARE(PdfPageTexts(pdf), QStringList({"Klasse: 4b"}));
    QVERIFY(editor.Document().fieldMarkersVisible());
    QCOMPARE(editor.Document().body()->availableUndoSteps(), steps);
}

void TestFormEditor::editorInsertsPictureIntoTheDocument()
{
    QTemporaryDir dir;
    const QString picture = JoinPath(dir.path(), QStringLiteral("logo.jpg"));
    QFile file(picture);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(ImageBytes(30, 20, Qt::red, "JPG")) > 0);
    file.close();
    const QString broken = JoinPath(dir.path(), QStringLiteral("kaputt.jpg"));
    QFile junk(broken);
    QVERIFY(junk.open(QIODevice::WriteOnly) && junk.write("kein Bild") > 0);
    junk.close();

    TfrmKVWPFormularEdit editor(dir.path(), {}, nullptr);
    TKVPromptScope prompts;
    prompts->answer(picture);
    editor.InsertPicture();
    QCOMPARE(editor.Document().pictures().names().size(), 1);
    QVERIFY(editor.Editor().isModified());
    prompts->answer(broken);
    editor.InsertPicture();
    QCOMPARE(prompts->shown().last().kind, QStringLiteral("message"));
    QCOMPARE(editor.Document().pictures().names().size(), 1);

    const std::unique_ptr<KVDocument> copy = std::make_unique<KVDocument>();
    QVERIFY(KVDocumentIO::read(KVDocumentIO::write(editor.Document(), KVDocumentFormat::Native), *copy));
    QCOMPARE(copy->pictures().names().size(), 1);
}

void TestFormEditor::formatBarTogglesLists()
{
    QTemporaryDir dir;
    TfrmKVWPFormularEdit editor(dir.path(), {}, nullptr);
    QHash<QString, QAction *> actions;
    for (QAction *action : editor.findChild<QToolBar *>(QStringLiteral("FormatBar"))->actions())
        actions.insert(action->toolTip(), action);
    QVERIFY(actions.value(QStringLiteral("Aufzählung")) && actions.value(QStringLiteral("Nummerierung")));
    bool inMenu = false;
    for (const QMenu *menu : editor.findChildren<QMenu *>())
        for (const QAction *action : menu->actions())
            inMenu = inMenu || action->text() == QStringLiteral("Nummerierung und Aufzählung...");
    QVERIFY(inMenu);

    editor.Editor().textCursor().insertText(QStringLiteral("Deutsch"));
    const QTextBlock block = editor.Document().body()->firstBlock();
    actions.value(QStringLiteral("Aufzählung"))->trigger();
    QCOMPARE(KVListStyle::markerText(block), QStringLiteral("•"));
    actions.value(QStringLiteral("Nummerierung"))->trigger();
    QCOMPARE(KVListStyle::markerText(block), QStringLiteral("1."));
    actions.value(QStringLiteral("Nummerierung"))->trigger();
    QVERIFY(!block.textList());
}

// A form of every kind of object copied whole into a new form, saved natively
// and as RTF and printed for a pupil: every field is filled, no page is lost
// and the picture is there.
void TestFormEditor::copiedFormPrintsLikeTheOriginal()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QTemporaryDir dir;
    TfrmKVWPFormularEdit original(dir.path(), {}, nullptr);
    original.resize(900, 700);
    original.show();
    QVERIFY(QTest::qWaitForWindowExposed(&original));
    QTextCursor cursor = original.Editor().textCursor();
    cursor.insertText(QStringLiteral("Liebe Eltern von "));
    KVFields::insertDataField(cursor, QStringLiteral("Vorname@schueler"), QStringLiteral("Platzhalter1"));
    cursor.insertText(QStringLiteral(" "));
    KVFields::insertDataField(cursor, QStringLiteral("Name@schueler"), QStringLiteral("Platzhalter2"));
    cursor.insertText(QStringLiteral(", Bemerkung: "));
    KVFields::insertFormField(cursor, QStringLiteral("Text_Bemerkung"), QStringLiteral("frei"));
    cursor.insertText(QStringLiteral(" Anrede: "));
    KVFields::insertChoiceText(cursor, QStringLiteral("Guten Tag"), QStringLiteral("Hallo,Tach"));
    cursor.insertText(QStringLiteral(" Seite "));
    KVFields::insertTextField(cursor, QStringLiteral("PAGE"));
    cursor.insertText(QStringLiteral(" "));
    KVFields::insertCheckBox(cursor);
    cursor.insertBlock();
    QVERIFY(original.Document().insertPicture(cursor, ImageBytes(60, 40, Qt::darkGreen)));
    QTextTable *table = cursor.insertTable(1, 2);
    table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("Klasse"));
    QTextCursor cell = table->cellAt(0, 1).firstCursorPosition();
    KVFields::insertDataField(cell, QStringLiteral("Klasse@schueler"), QStringLiteral("Platzhalter3"));
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("Ende der ersten Seite"));
    original.Editor().setTextCursor(cursor);
    menuEntry(&original, QStringLiteral("Seitenwechsel"))->trigger();
    cursor = original.Editor().textCursor();
    cursor.insertText(QStringLiteral("Zweite Seite für "));
    KVFields::insertDataField(cursor, QStringLiteral("Vorname@schueler"), QStringLiteral("Platzhalter4"));
    original.Editor().setTextCursor(cursor);

    const QStringList objects = objectsOf(original.Document());
    QCOMPARE(objects.count(QStringLiteral("end")), 6);
    QVERIFY(objects.contains(QStringLiteral("picture")));
    const QStringList originalPages = printedPages(original.Document(), dir.path());
    QCOMPARE(originalPages.size(), 2);

    menuEntry(&original, QStringLiteral("Alles &markieren"))->trigger();
    QTest::keyClick(&original.Editor(), Qt::Key_C, Qt::ControlModifier);
    TfrmKVWPFormularEdit copy(dir.path(), {}, nullptr);
    copy.resize(900, 700);
    copy.show();
    QVERIFY(QTest::qWaitForWindowExposed(&copy));
    QTest::keyClick(&copy.Editor(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(objectsOf(copy.Document()), objects);
    copy.Editor().setZoom(100);
    screenshot(&copy, QStringLiteral("formatierungszeichen-gitterlinien"));

    for (const QString &name : {QStringLiteral("Kopie.stv"), QStringLiteral("Kopie.rtf")}) {
        TKVPromptScope prompts;
        prompts->answer(JoinPath(dir.path(), name));
        QVERIFY(copy.SaveFormAs());
        KVDocument saved;
        QVERIFY(KVDocumentIO::loadFile(JoinPath(dir.path(), name), saved));
        QCOMPARE(objectsOf(saved), objects);
        const QStringList pages = printedPages(saved, dir.path());
        QCOMPARE(pages.size(), originalPages.size());
        QVERIFY2(pages[0].contains(QStringLiteral("Liebe Eltern von Greta Schröder")), qPrintable(pages[0]));
        QVERIFY2(pages[0].contains(QStringLiteral("Klasse 4a")), qPrintable(pages[0]));
        QVERIFY2(pages[1].contains(QStringLiteral("Zweite Seite für Greta")), qPrintable(pages[1]));
        QVERIFY(!pages.join(QString()).contains(QStringLiteral("Platzhalter")));
    }
}

// The delivered F3b copied whole into a new form and saved without typing an
// extension: a template of its own that prints for a pupil as F3b does.
void TestFormEditor::copiedF3bPrintsLikeTheDeliveredOne()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QTemporaryDir dir;
    const QString f3b = JoinPath(dir.path(), QStringLiteral("F3b Deredozidivozidivevirev.stv"));
    QVERIFY(QFile::copy(QStringLiteral(":/forms/F3b Deredozidivozidivevirev.stv"), f3b));
    TfrmKVWPFormularEdit original(dir.path(), {}, nullptr);
    original.LoadForm(f3b);
    original.resize(1100, 760);
    original.show();
    QVERIFY(QTest::qWaitForWindowExposed(&original));
    menuEntry(&original, QStringLiteral("Alles &markieren"))->trigger();
    menuEntry(&original, QStringLiteral("&Kopieren"))->trigger();

    TfrmKVWPFormularEdit copy(dir.path(), {}, nullptr);
    copy.resize(1100, 760);
    copy.show();
    QVERIFY(QTest::qWaitForWindowExposed(&copy));
    // The paper is set up as F3b's (the page dialog's work); the copy brings the text.
    copy.Document().section(0).setPageSetup(original.Document().section(0).pageSetup());
    menuEntry(&copy, QStringLiteral("&Einfügen"))->trigger();
    QCOMPARE(objectsOf(copy.Document()), objectsOf(original.Document()));
    screenshot(&copy, QStringLiteral("f3b-kopie-formatierungszeichen"));

    TKVPromptScope prompts;
    prompts->answer(JoinPath(dir.path(), QStringLiteral("Meine Empfehlung")));
    menuEntry(&copy, QStringLiteral("Formular speichern &unter..."))->trigger();
    const QString saved = JoinPath(dir.path(), QStringLiteral("Meine Empfehlung.stv"));
    QVERIFY(QDir(dir.path()).entryList({QStringLiteral("*.stv")}).contains(QStringLiteral("Meine Empfehlung.stv")));
    KVDocument mine;
    QVERIFY(KVDocumentIO::loadFile(saved, mine));
    // What was copied: F3b's body on its paper, without its headers and footers.
    KVDocument delivered;
    QVERIFY(KVDocumentIO::loadFile(f3b, delivered));
    KVDocument body;
    body.setDefaultFont(delivered.defaultFont());
    body.setDefaultTabStop(delivered.defaultTabStop());
    body.section(0).setPageSetup(delivered.section(0).pageSetup());
    body.body()->copyFrom(*delivered.body());
    const QStringList expected = printedPages(body, dir.path());
    keepForScreenshots(JoinPath(dir.path(), QStringLiteral("druck.pdf")), QStringLiteral("f3b-original.pdf"));
    const QStringList pages = printedPages(mine, dir.path());
    keepForScreenshots(JoinPath(dir.path(), QStringLiteral("druck.pdf")), QStringLiteral("f3b-kopie.pdf"));
    QCOMPARE(pages.size(), expected.size());
    QCOMPARE(pages.value(0), expected.value(0));
    QVERIFY(pages.value(0).contains(QStringLiteral("Greta")));
}

// Moving a paragraph with the mouse moves its fields with it, in one undo step.
void TestFormEditor::draggedParagraphKeepsItsFields()
{
    KVDocument document;
    QTextCursor cursor(document.body());
    cursor.insertText(QStringLiteral("Erster Absatz"));
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("Für "));
    KVFields::insertDataField(cursor, QStringLiteral("Vorname@schueler"), QStringLiteral("Platzhalter1"));
    cursor.insertText(QStringLiteral(" "));
    KVFields::insertDataField(cursor, QStringLiteral("Name@schueler"), QStringLiteral("Platzhalter2"));
    cursor.insertText(QStringLiteral("."));
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("Letzter Absatz"));
    KVDocumentEditor editor;
    editor.resize(800, 600);
    editor.setDocument(&document);
    editor.setZoom(100);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    const QStringList objects = objectsOf(document);

    const QTextBlock second = document.body()->firstBlock().next();
    QTextCursor moved(document.body());
    moved.setPosition(second.position());
    moved.setPosition(second.next().position(), QTextCursor::KeepAnchor);
    editor.setTextCursor(moved);
    const std::unique_ptr<QMimeData> dragged(KVClipboardData::fromSelection(moved));
    QVERIFY(!editor.dropText(dragged.get(), viewportPoint(editor, document.body(), second.position() + 2), moved));
    QVERIFY(editor.dropText(dragged.get(), viewportPoint(editor, document.body(), 0), moved));

    QCOMPARE(bodyText(document), QStringLiteral("Für Platzhalter1 Platzhalter2.\nErster Absatz\nLetzter Absatz"));
    QCOMPARE(objectsOf(document), objects);
    TKVFormFieldResolver resolver(m_school.data().CurrentRecordReader());
    KVDocument merged;
    QVERIFY(KVDocumentIO::read(KVDocumentIO::write(document, KVDocumentFormat::Native), merged));
    MergeDataFields(merged, resolver);
    QCOMPARE(merged.body()->firstBlock().text().remove(QChar::ObjectReplacementCharacter),
             QStringLiteral("Für Greta Schröder."));
    editor.undo();
    QCOMPARE(bodyText(document), QStringLiteral("Erster Absatz\nFür Platzhalter1 Platzhalter2.\nLetzter Absatz"));
}

// Typing, a symbol, a style and pasted text next to a field are text, not
// further markers that printing and saving would lose.
void TestFormEditor::textBesideAFieldStaysText()
{
    QTemporaryDir dir;
    TfrmKVWPFormularEdit editor(dir.path(), {}, nullptr);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    KVDocumentEditor &view = editor.Editor();
    QTextCursor cursor = view.textCursor();
    KVFields::insertDataField(cursor, QStringLiteral("Name@schueler"), QStringLiteral("Name"));
    cursor.insertText(QStringLiteral("!"), KVFields::plainFormat(cursor.charFormat()));
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("Fließtext"));
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, 6); // behind the end marker
    view.setTextCursor(cursor);
    QCOMPARE(view.textCursor().charFormat().objectType(), int(KVTextObjectType::FieldEnd));
    const QStringList objects = objectsOf(editor.Document());

    QTest::keyClicks(&view, QStringLiteral("ab"));
    QVERIFY(RunDialog([&] { return TfrmWPSymbol::Execute(view, &editor); }, [](QDialog *dialog) {
        auto *table = child<QTableWidget>(dialog, "tbZeichen");
        table->setCurrentItem(table->findItems(QStringLiteral("§"), Qt::MatchExactly).value(0));
    }));
    QGuiApplication::clipboard()->setText(QStringLiteral("kopiert"));
    view.paste();
    TfrmWPStilvorlagen styles(view, &editor);
    QVERIFY(styles.Neu(QStringLiteral("Neben dem Feld"), true));
    QTextCursor text(editor.Document().body()->lastBlock());
    QVERIFY(editor.Document().applyStyle(text, QStringLiteral("Neben dem Feld")));

    QCOMPARE(objectsOf(editor.Document()), objects);
    QCOMPARE(bodyText(editor.Document()), QStringLiteral("Nameab§kopiert!\nFließtext"));
    KVDocument saved;
    QVERIFY(KVDocumentIO::read(KVDocumentIO::write(editor.Document(), KVDocumentFormat::Native), saved));
    QCOMPARE(bodyText(saved), bodyText(editor.Document()));
}

// A name typed without extension gets that of the type chosen in the dialog;
// a new form is offered as a template (".stv"), the type the choosers list.
void TestFormEditor::saveAsTakesTheChosenType_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("saved");
    QTest::newRow("offered") << QString() << "Elternbrief.stv";
    QTest::newRow("document") << "Schultext-Dokument (*.stt)" << "Elternbrief.stt";
    QTest::newRow("rtf") << "Rich-Text-Format (*.rtf)" << "Elternbrief.rtf";
    QTest::newRow("web page") << "Webseite (*.html)" << "Elternbrief.html";
}

void TestFormEditor::saveAsTakesTheChosenType()
{
    QFETCH(QString, filter);
    QFETCH(QString, saved);
    QTemporaryDir dir;
    TfrmKVWPFormularEdit editor(dir.path(), {}, nullptr);
    editor.Editor().textCursor().insertText(QStringLiteral("Liebe Eltern"));
    TKVPromptScope prompts;
    prompts->answer(JoinPath(dir.path(), QStringLiteral("Elternbrief")));
    if (!filter.isEmpty())
        prompts->chooseFilter(filter);
    QVERIFY(editor.SaveFormAs());
    QCOMPARE(prompts->shown()[0].text, JoinPath(dir.path(), QStringLiteral("*.stv")));
    QCOMPARE(prompts->shown()[0].instruction, QStringLiteral("Schultext-Dokumentvorlage (*.stv)"));
    QVERIFY(QFileInfo::exists(JoinPath(dir.path(), saved)));
    QCOMPARE(editor.windowTitle(), QStringLiteral("Formular bearbeiten  [") + saved + QLatin1Char(']'));
}

// "Als neues Formular speichern" offers a name of its own beside the form;
// the question names the forms' file type.
void TestFormEditor::saveQuestionProposesANewName()
{
    QTemporaryDir dir;
    const QString form = JoinPath(dir.path(), QStringLiteral("Brief.stv"));
    QVERIFY(writeTemplate(form, QStringLiteral("Liebe Eltern")));
    QVERIFY(writeTemplate(JoinPath(dir.path(), QStringLiteral("Brief - Kopie.stv")), QStringLiteral("alt")));
    TfrmKVWPFormularEdit editor(dir.path(), {}, nullptr);
    editor.LoadForm(form);
    editor.Editor().textCursor().insertText(QStringLiteral("Geändert: "));
    TKVPromptScope prompts;
    prompts->answer(QStringLiteral("Als neues Formular speichern"));
    prompts->answer(QString()); // the save dialog is cancelled: nothing is lost, nothing is closed
    QVERIFY(!editor.AskSaveChanges());
    QVERIFY(prompts->shown()[0].text.contains(QStringLiteral("(Dateiendung *.stv)")));
    QCOMPARE(prompts->shown()[1].text, JoinPath(dir.path(), QStringLiteral("Brief - Kopie (2).stv")));
    QVERIFY(editor.Editor().isModified());

    // Escape (or the close box) at the question means "Abbrechen".
    editor.show();
    prompts->answer(QString());
    QTest::keyClick(&editor, Qt::Key_Escape);
    QVERIFY(editor.isVisible());
    QVERIFY(bodyText(editor.Document()).startsWith(QStringLiteral("Geändert: ")));
    prompts->answer(QStringLiteral("Nicht speichern"));
    editor.close();
    QVERIFY(!editor.isVisible());
}

// Forms and the letterhead belong in the school's folder, its data files do
// not take their place: the save dialog says why and comes again.
void TestFormEditor::saveAsKeepsTheSchoolsDataFiles()
{
    const QString school = JoinPath(m_school.prog().DataFolder(), QStringLiteral("Musterschule"));
    const QString database = m_school.data().TableFileOf(school);
    const QString settings = JoinPath(school, QStringLiteral("schule.ini"));
    const QByteArray databaseBytes = readFile(database);
    const QByteArray settingsBytes = readFile(settings);
    QVERIFY(!databaseBytes.isEmpty() && !settingsBytes.isEmpty());
    const auto checkRefusedThenSaved = [](const TKVScriptedPrompts &prompts, const QString &refused) {
        const QList<TKVShownPrompt> &shown = prompts.shown();
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[1].kind, QStringLiteral("message"));
        QCOMPARE(shown[1].icon, TKVPromptIcon::Warning);
        QVERIFY2(shown[1].text.contains(QStringLiteral("enthält die Daten der Schule \"Musterschule\"")), qPrintable(shown[1].text));
        QCOMPARE(shown[2].kind, QStringLiteral("save"));
        QCOMPARE(shown[2].text, refused);
    };

    TfrmKVWPFormularEdit editor(m_school.prog().FormsFolder(), school, nullptr);
    editor.Editor().textCursor().insertText(QStringLiteral("Liebe Eltern"));
    {
        TKVPromptScope prompts;
        prompts->answer(database);
        prompts->answer(JoinPath(school, QStringLiteral("Eigene Vorlagen/Elternbrief.stv")));
        QVERIFY(editor.SaveFormAs());
        checkRefusedThenSaved(*prompts, database);
    }
    QVERIFY(QFileInfo::exists(JoinPath(school, QStringLiteral("Eigene Vorlagen/Elternbrief.stv"))));

    const QString letterhead = JoinPath(school, QStringLiteral("Briefkopf.stv"));
    RunInWindow([&] { EditFormHeader(m_school.prog()); }, [&](QDialog *window) {
        TKVPromptScope prompts;
        prompts->answer(settings);
        prompts->answer(letterhead);
        QTest::mouseClick(child<QPushButton>(window, "btSpeichern"), Qt::LeftButton);
        checkRefusedThenSaved(*prompts, settings);
        window->close();
    });
    QVERIFY(QFileInfo::exists(letterhead));
    QCOMPARE(readFile(database), databaseBytes);
    QCOMPARE(readFile(settings), settingsBytes);
}

void TestFormEditor::customizeFormsLeadsToTheEditor()
{
    QTemporaryDir dir;
    TKVProg &prog = m_school.prog();
    prog.SetFormsFolder(JoinPath(dir.path(), QStringLiteral("Formulare")));
    InstallStandardForms(prog);
    TKVPromptScope prompts;
    prompts->answer(QStringLiteral("Abbrechen"));
    CustomizeForms(prog, nullptr);
    QCOMPARE(prompts->shown().size(), 1);
    QCOMPARE(prompts->shown()[0].instruction, QStringLiteral("Formulare bearbeiten"));
    QCOMPARE(prompts->shown()[0].buttons, QStringList({"Formulare bearbeiten...", "Briefkopf bearbeiten...",
                                                       "Formularordner öffnen", "KVS Formular-Service", "Abbrechen"}));
    QVERIFY(prompts->shown()[0].text.contains(prog.FormsFolder()));

    QString editorTitle;
    prompts->answer(QStringLiteral("Formulare bearbeiten..."));
    WhenShown([&editorTitle](QDialog *chooser) {
        auto *tree = child<QTreeWidget>(chooser, "tvFormulare");
        tree->setCurrentItem(tree->findItems(QStringLiteral("F3b Deredozidivozidivevirev"), Qt::MatchExactly).value(0));
        WhenShown([&editorTitle](QDialog *editor) {
            editorTitle = editor->windowTitle();
            editor->reject(); // unchanged: closes without asking
        });
        QTest::mouseClick(child<QPushButton>(chooser, "btOK"), Qt::LeftButton);
    });
    CustomizeForms(prog, nullptr);
    QCOMPARE(editorTitle, QStringLiteral("Formular bearbeiten  [F3b Deredozidivozidivevirev.stv]"));
    QCOMPARE(prompts->unexpected(), 0);
}

QTEST_MAIN(TestFormEditor)
#include "tst_formeditor.moc"

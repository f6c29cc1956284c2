/*
 * Implements the command-line command "pdf". writePdf parses the arguments into PdfOptions, finds
 * and loads the template, and opens the named school. It optionally replaces the first page's
 * header, then filters and orders the pupils. Finally it hands the table to TKVFormPdf for one PDF
 * file, or to TKVPupilPdfZip for a ZIP of per-pupil files. A failing step writes a German message
 * to the error stream and returns ExitUsage for bad arguments and ExitFailure otherwise.
 * RegisterFormCommands makes the command known with its argument summary, description and handler.
 */
#include "forms/KVFormCommands.h"

#include "core/KVCommandLine.h"
#include "core/KVGermanLanguage.h"
#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/KVProgress.h"
#include "core/db/KVDbError.h"
#include "document/KVDocument.h"
#include "document/KVDocumentIO.h"
#include "entry/KVFilterText.h"
#include "forms/KVFormPdf.h"
#include "forms/KVPupilPdfZip.h"
#include "model/Data.h"
#include "model/KVAktuell.h"
#include "model/KVDataCommands.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace {

const char *const kUsage = "Aufruf: laufbahnempfehlung pdf --school NAME --template VORLAGE -o DATEI "
                           "[--year SCHULJAHR] [--class KLASSE] [--marked] [--own-header] [--per-pupil]\n"
                           "Mit --per-pupil wird DATEI eine ZIP-Datei mit einer PDF-Datei je Schüler.\n";

struct PdfOptions
{
    QString school;
    QString templateName;
    QString output;
    QString year; // empty: the school's current school year
    QString klasse;
    bool marked = false;
    bool ownHeader = false;
    bool perPupil = false; // one PDF file per pupil, in a ZIP file
};

// Empty text when the arguments can be understood, else what is wrong.
QString parseOptions(const QStringList &arguments, PdfOptions &options)
{
    // Maps each option that takes a value to the PdfOptions member it sets, so a single branch
    // handles all five. A repeated option overwrites its earlier value.
    const QHash<QString, QString PdfOptions::*> values{
        {QStringLiteral("--school"), &PdfOptions::school},   {QStringLiteral("--template"), &PdfOptions::templateName},
        {QStringLiteral("-o"), &PdfOptions::output},         {QStringLiteral("--year"), &PdfOptions::year},
        {QStringLiteral("--class"), &PdfOptions::klasse},
    };
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--marked")) {
            options.marked = true;
        } else if (argument == QLatin1String("--own-header")) {
            options.ownHeader = true;
        } else if (argument == QLatin1String("--per-pupil")) {
            options.perPupil = true;
        } else if (values.contains(argument)) {
            // The value is simply the next argument, whatever it looks like: "--school --marked"
            // makes "--marked" the school name. Only a missing last value is an error.
            if (i + 1 >= arguments.size())
                return QStringLiteral("Nach ") + argument + QStringLiteral(" fehlt der Wert.");
            // The pre-increment consumes the value, so the loop does not read it again as an
            // option.
            options.*values.value(argument) = arguments[++i];
        } else {
            return QStringLiteral("Unbekannte Option: ") + argument;
        }
    }
    // The required fields are checked only after every argument is read. Year and class may stay
    // empty.
    if (options.school.isEmpty() || options.templateName.isEmpty() || options.output.isEmpty())
        return QStringLiteral("Schule, Formularvorlage und PDF-Datei müssen angegeben werden.");
    return QString();
}

// A name in the forms folder (letter case aside, ".stv" may be left out) or a path.
QString templateFile(const QString &name, const QString &formsFolder)
{
    // Candidates are tried inside the forms folder first. For "F3b" both "F3b" and "F3b.stv" are
    // tried, while "F3b.txt" is tried only as written. An empty result from RealFileName skips the
    // candidate.
    if (!formsFolder.isEmpty()) {
        QStringList candidates{name};
        if (QFileInfo(name).suffix().isEmpty())
            candidates << name + QStringLiteral(".stv");
        for (const QString &candidate : candidates) {
            const QString real = RealFileName(JoinPath(formsFolder, candidate));
            if (!real.isEmpty() && QFileInfo(JoinPath(formsFolder, real)).isFile())
                return JoinPath(formsFolder, real);
        }
    }
    // Falls back to the name as an ordinary path, which may be relative to the working directory.
    // An empty result means not found.
    return QFileInfo(name).isFile() ? name : QString();
}

// The pupils of the school year (all for "<alle>"), class and mark, by class and name.
void selectPupils(TdmData &data, const PdfOptions &options)
{
    // The conditions are collected first and set on the student table once, as a single filter
    // text.
    TKVFilterText filter;
    if (options.marked)
        filter.Add(QStringLiteral("M=True"));
    // With no --year, the current school year from KVAktuell is used. AllSchoolYears drops the
    // year condition altogether.
    const QString year = options.year.isEmpty() ? KVAktuell().Schuljahr : options.year;
    if (year != AllSchoolYears)
        filter.AddEquals(QStringLiteral("Schuljahr"), year);
    if (!options.klasse.isEmpty())
        filter.AddEquals(QStringLiteral("Klasse"), options.klasse);
    data.SetStudentFilter(filter.Text());
    // The index is set after the filter; it decides the order in which the writers see the pupils.
    data.tbDaten().SetIndexName(QStringLiteral("ixKlasse"));
}

int writePdf(const QStringList &arguments, TKVCommandContext &context)
{
    PdfOptions options;
    // Argument errors print the usage text as well and return ExitUsage, which is kept apart from
    // ExitFailure for errors at run time.
    if (const QString error = parseOptions(arguments, options); !error.isEmpty()) {
        context.err << error << "\n" << kUsage;
        return ExitUsage;
    }
    TKVProg &prog = context.prog;
    const QString formFile = templateFile(options.templateName, prog.FormsFolder());
    if (formFile.isEmpty()) {
        context.err << "Die Formularvorlage wurde nicht gefunden.\n" << options.templateName << "\n";
        return ExitFailure;
    }
    KVDocument form;
    if (!KVDocumentIO::loadFile(formFile, form)) {
        context.err << "Die Formularvorlage kann nicht gelesen werden: " << QDir::toNativeSeparators(formFile) << "\n";
        return ExitFailure;
    }
    TdmData data(prog);
    // When the school cannot be opened, nothing further is written here; the command just ends
    // with ExitFailure.
    if (!OpenCommandLineSchool(data, options.school, context))
        return ExitFailure;
    // The header replaces the template's first page header before any pupil is filled in, so every
    // pupil's copy carries it.
    if (options.ownHeader) {
        KVDocument header; // a missing or unreadable header file leaves the first page without one
        KVDocumentIO::loadFile(prog.FormHeaderFile, header);
        form.replaceFirstPageHeader(header);
    }
    // Only database errors raised while filtering are caught and reported. Other exceptions pass
    // on to the caller.
    try {
        selectPupils(data, options);
    } catch (const TKVDbError &error) {
        context.err << error.Message() << "\n";
        return ExitFailure;
    }
    // The count is taken after filtering and is reported in the success line. Zero pupils is a
    // failure rather than an empty file.
    const int pupils = data.tbDaten().RecordCount();
    if (pupils == 0) {
        context.err << "Keine Schüler ausgewählt.\n";
        return ExitFailure;
    }

    TKVNoProgress progress;
    // With --per-pupil the output file is the ZIP. The success line takes the number of files from
    // the zip writer, not from the pupil count.
    if (options.perPupil) {
        TKVPupilPdfZip zip(form);
        if (!zip.Write(data.tbDaten(), data.CurrentRecordReader(), options.output, prog.ProductName, progress)) {
            context.err << zip.ErrorString() << "\n";
            return ExitFailure;
        }
        context.out << pupils << " Schüler, " << zip.FileCount() << " PDF-Dateien: "
                    << QDir::toNativeSeparators(options.output) << "\n";
        return ExitSuccess;
    }
    TKVFormPdf pdf(form);
    if (!pdf.Write(data.tbDaten(), data.CurrentRecordReader(), options.output, prog.ProductName, progress)) {
        context.err << pdf.ErrorString() << "\n";
        return ExitFailure;
    }
    // The page count comes from the PDF writer after all pupils have been written.
    context.out << pupils << " Schüler, " << CountedNoun(pdf.PageCount(), QStringLiteral("Seite"), QStringLiteral("Seiten"))
                << ": " << QDir::toNativeSeparators(options.output) << "\n";
    return ExitSuccess;
}

} // namespace

void RegisterFormCommands()
{
    // The entry holds the command name, its argument summary, its description and the handler that
    // receives the arguments.
    RegisterCommand({QStringLiteral("pdf"),
                     QStringLiteral("--school NAME --template VORLAGE -o DATEI [--year SJ] [--class K] [--marked] [--own-header] [--per-pupil]"),
                     QStringLiteral("ein Formular für die ausgewählten Schüler als eine PDF-Datei schreiben "
                                    "(mit --per-pupil: eine ZIP-Datei mit einer PDF-Datei je Schüler)"),
                     writePdf});
}

/*
 * Builds a five-page wizard on a QStackedWidget and steers it with one row of six buttons, of
 * which showPage leaves visible only those a page needs. Start runs TKVUpdater::Check and fills
 * the version page, Weiter lists the offered files, Update runs TKVUpdater::Install with two
 * progress bars, and Neu starten records the restart that Execute reports. The updater is borrowed
 * by reference and must outlive the dialog. While Install runs, m_downloading turns every reject
 * into a cancel request, which the progress objects hand back to Install through m_cancelled.
 */
#include "updates/fOnlineUpdate.h"

#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/KVProgress.h"
#include "core/KVPrompt.h"
#include "core/KVWaitCursor.h"
#include "core/widgets/KVHeadingLabel.h"
#include "updates/KVUpdater.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("Online-Update");

// A progress bar of the wizard; its "Abbruch" button sets the flag it reads.
class TKVWizardProgress : public TKVProgress
{
public:
    TKVWizardProgress(QProgressBar &bar, const bool &cancelled)
        : m_bar(bar)
        , m_cancelled(cancelled)
    {
    }
    void start(const QString &, int maximum) override
    {
        // At least 1, because a QProgressBar with a range of 0 to 0 shows a busy indicator instead
        // of a bar.
        m_bar.setRange(0, qMax(1, maximum));
        m_bar.setValue(0);
    }
    bool step(int position, const QString & = {}) override
    {
        // Positions past the end are clamped, and the return value is what Install reads: false
        // once Abbruch has set the flag.
        m_bar.setValue(qMin(position, m_bar.maximum()));
        return !m_cancelled;
    }
    void finish() override { m_bar.setValue(m_bar.maximum()); }

private:
    QProgressBar &m_bar;
    const bool &m_cancelled;
};

QPushButton *button(const QString &text, const char *name, QWidget *parent)
{
    auto *result = new QPushButton(text, parent);
    result->setObjectName(QLatin1String(name));
    return result;
}

} // namespace

TfrmOnlineUpdate::TfrmOnlineUpdate(TKVUpdater &updater, const QString &installedVersion, bool packageManaged, QWidget *parent)
    : QDialog(parent)
    , m_updater(updater)
    , m_installedVersion(installedVersion)
    , m_packageManaged(packageManaged)
{
    setObjectName(QStringLiteral("frmOnlineUpdate"));
    setWindowTitle(kCaption);
    setMinimumSize(480, 360);

    // The pages are created before the buttons, and showPage touches both, so its first call comes
    // after both exist.
    pages = new QStackedWidget(this);
    pgStart = createStartPage();
    pgVersion = createVersionPage();
    pgKomponenten = createComponentsPage();
    pgDownload = createDownloadPage();
    pgFertig = createDonePage();
    for (QWidget *page : {pgStart, pgVersion, pgKomponenten, pgDownload, pgFertig})
        pages->addWidget(page);

    btStart = button(QStringLiteral("Start"), "btStart", this);
    btWeiter = button(QStringLiteral("Weiter"), "btWeiter", this);
    btUpdate = button(QStringLiteral("Update"), "btUpdate", this);
    btNeuStarten = button(QStringLiteral("Neu starten"), "btNeuStarten", this);
    btVerlassen = button(QStringLiteral("Verlassen"), "btVerlassen", this);
    btAbbruch = button(QStringLiteral("Abbruch"), "btAbbruch", this);
    connect(btStart, &QPushButton::clicked, this, &TfrmOnlineUpdate::startCheck);
    connect(btWeiter, &QPushButton::clicked, this, &TfrmOnlineUpdate::showComponents);
    connect(btUpdate, &QPushButton::clicked, this, &TfrmOnlineUpdate::install);
    connect(btNeuStarten, &QPushButton::clicked, this, &TfrmOnlineUpdate::confirmRestart);
    // Verlassen and Abbruch both go through reject, which the override below turns into a cancel
    // during a download.
    connect(btVerlassen, &QPushButton::clicked, this, &QDialog::reject);
    connect(btAbbruch, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *item : {btStart, btWeiter, btUpdate, btNeuStarten, btVerlassen, btAbbruch})
        buttons->addWidget(item);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages, 1);
    layout->addLayout(buttons);
    // The wizard opens on the start page with Start as the default button.
    showPage(pgStart, {btStart, btAbbruch});
}

QWidget *TfrmOnlineUpdate::createStartPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(NewHeadingLabel(kCaption, page));
    layout->addWidget(new QLabel(QStringLiteral("Klicken Sie auf Start, um mit der Updateprüfung zu beginnen..."), page));
    layout->addStretch();
    return page;
}

QWidget *TfrmOnlineUpdate::createVersionPage()
{
    auto *page = new QWidget(this);
    lbStatus = NewHeadingLabel(QString(), page);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    lbAktuelleVersion = new QLabel(page);
    lbNeueVersion = new QLabel(page);
    lbPaketquelle = new QLabel(page);
    lbPaketquelle->setObjectName(QStringLiteral("lbPaketquelle"));
    lbPaketquelle->setWordWrap(true);
    lbPaketquelle->setOpenExternalLinks(true);
    meWasIstNeu = new QPlainTextEdit(page);
    meWasIstNeu->setObjectName(QStringLiteral("meWasIstNeu"));
    meWasIstNeu->setReadOnly(true);
    meWasIstNeu->setContextMenuPolicy(Qt::CustomContextMenu);
    // The news context menu replaces the standard one with a single entry that opens the text in
    // an external program.
    connect(meWasIstNeu, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Anzeigen in Notepad"), this, &TfrmOnlineUpdate::showNewsInEditor);
        menu.exec(meWasIstNeu->mapToGlobal(at));
    });

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(lbStatus);
    layout->addWidget(lbAktuelleVersion);
    layout->addWidget(lbNeueVersion);
    layout->addWidget(lbPaketquelle);
    layout->addWidget(new QLabel(QStringLiteral("Was ist neu?"), page));
    layout->addWidget(meWasIstNeu, 1);
    return page;
}

QWidget *TfrmOnlineUpdate::createComponentsPage()
{
    auto *page = new QWidget(this);
    lsKomponenten = new QListWidget(page);
    lsKomponenten->setObjectName(QStringLiteral("lsKomponenten"));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(NewHeadingLabel(QStringLiteral("Verfügbare Anwendungskomponenten"), page));
    layout->addWidget(lsKomponenten, 1);
    return page;
}

QWidget *TfrmOnlineUpdate::createDownloadPage()
{
    auto *page = new QWidget(this);
    lbDownload = NewHeadingLabel(QStringLiteral("Lade Dateien"), page);
    lbDownload->setObjectName(QStringLiteral("lbDownload"));
    pbDatei = new QProgressBar(page);
    pbDatei->setObjectName(QStringLiteral("pbDatei"));
    pbUpdate = new QProgressBar(page);
    pbUpdate->setObjectName(QStringLiteral("pbUpdate"));
    lbFehler = new QLabel(page);
    lbFehler->setObjectName(QStringLiteral("lbFehler"));
    lbFehler->setWordWrap(true);
    lbFehler->hide();
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(lbDownload);
    layout->addWidget(lbFehler);
    layout->addWidget(new QLabel(QStringLiteral("Verlauf Dateidownload"), page));
    layout->addWidget(pbDatei);
    layout->addWidget(new QLabel(QStringLiteral("Verlauf Update"), page));
    layout->addWidget(pbUpdate);
    layout->addStretch();
    return page;
}

QWidget *TfrmOnlineUpdate::createDonePage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(NewHeadingLabel(QStringLiteral("Update ist komplett ..."), page));
    layout->addStretch();
    return page;
}

void TfrmOnlineUpdate::showPage(QWidget *page, const QList<QPushButton *> &buttons)
{
    pages->setCurrentWidget(page);
    for (QPushButton *item : {btStart, btWeiter, btUpdate, btNeuStarten, btVerlassen, btAbbruch})
        item->setVisible(buttons.contains(item));
    // Every button not listed is hidden, and the first listed one becomes the default, so Enter
    // triggers it.
    if (!buttons.isEmpty())
        buttons.first()->setDefault(true);
}

void TfrmOnlineUpdate::showError(const QString &instruction, const QString &reason)
{
    TKVTaskDialog dialog;
    dialog.title = kCaption;
    dialog.icon = TKVPromptIcon::Error;
    dialog.instruction = instruction;
    dialog.content = reason;
    KVPrompt().taskDialog(dialog);
}

void TfrmOnlineUpdate::startCheck()
{
    bool found = false;
    {
        // The block limits the wait and the disabled Start button to the Check call, which runs
        // inside this method until it returns.
        TKVWaitCursor wait;
        btStart->setEnabled(false);
        found = m_updater.Check();
        btStart->setEnabled(true);
    }
    // On failure the wizard stays on the start page, so Start can be tried again.
    if (!found) {
        showError(m_updater.Error().instruction, m_updater.Error().reason);
        return;
    }
    const TKVUpdateOffer &offer = m_updater.Offer();
    const bool newer = m_updater.OffersNewerThan(m_installedVersion);
    lbStatus->setText(newer ? QStringLiteral("Neue Version gefunden") : QStringLiteral("Keine neue Version verfügbar."));
    lbAktuelleVersion->setText(QStringLiteral("Aktuelle Version: ") + m_installedVersion);
    // The offer date appears in parentheses as dd.MM.yyyy only when it is valid.
    lbNeueVersion->setText((newer ? QStringLiteral("Neue Version verfügbar: ") : QStringLiteral("Neue Version: "))
                           + offer.version.toString()
                           + (offer.date.isValid() ? QStringLiteral(" (") + offer.date.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(')')
                                                   : QString()));
    meWasIstNeu->setPlainText(offer.news);
    // The system's package manager installs this program; the wizard only says where the new version is.
    const bool fromPackage = newer && m_packageManaged;
    lbPaketquelle->setVisible(fromPackage);
    if (fromPackage)
        lbPaketquelle->setText(QStringLiteral("Dieses Programm wurde mit der Paketverwaltung des Systems installiert und wird auch dort aktualisiert. "
                                              "Die neue Version erhalten Sie über die Paketverwaltung oder unter <a href=\"%1\">%1</a>.")
                                   .arg(offer.packageSource.toHtmlEscaped()));
    // Only a newer version on an installation that updates its own files leads on to Weiter;
    // otherwise the wizard ends with Verlassen.
    if (newer && !m_packageManaged)
        showPage(pgVersion, {btWeiter, btAbbruch});
    else
        showPage(pgVersion, {btVerlassen});
}

void TfrmOnlineUpdate::showComponents()
{
    lsKomponenten->clear();
    for (const TKVUpdateFile &file : m_updater.Offer().files)
        lsKomponenten->addItem(QStringLiteral("%1 (%2 KB)").arg(file.Name()).arg((file.size + 1023) / 1024));
    showPage(pgKomponenten, {btUpdate, btAbbruch});
}

void TfrmOnlineUpdate::install()
{
    showPage(pgDownload, {btAbbruch});
    // The flag is reset on each run, and m_downloading makes reject set it only while Install
    // runs.
    m_cancelled = false;
    m_downloading = true;
    TKVWizardProgress fileProgress(*pbDatei, m_cancelled);
    TKVWizardProgress updateProgress(*pbUpdate, m_cancelled);
    const bool installed = m_updater.Install(fileProgress, updateProgress);
    // Cleared after Install returns, so that Verlassen closes the wizard afterwards.
    m_downloading = false;
    if (installed) {
        showPage(pgFertig, {btNeuStarten, btVerlassen});
        return;
    }
    // On failure the download page stays visible with the reason beneath its heading, and only
    // Verlassen is left.
    lbDownload->setText(m_updater.Error().instruction);
    lbFehler->setText(m_updater.Error().reason);
    lbFehler->show();
    showPage(pgDownload, {btVerlassen});
    showError(m_updater.Error().instruction, m_updater.Error().reason);
}

void TfrmOnlineUpdate::confirmRestart()
{
    // Only an explicit OK sets m_restart; cancelling leaves the wizard open on the done page.
    if (KVPrompt().question(QStringLiteral("Bestätigen Sie den Neustart."), TKVButtons::OkCancel, kCaption) != TKVAnswer::Ok)
        return;
    m_restart = true;
    accept();
}

void TfrmOnlineUpdate::reject()
{
    // During the download "Abbruch" ends it; the wizard closes once the files are given up.
    if (m_downloading) {
        // The wizard stays open, and Install returns at the next step call of either progress that
        // reads the flag.
        m_cancelled = true;
        return;
    }
    QDialog::reject();
}

void TfrmOnlineUpdate::showNewsInEditor()
{
    // The news is written as UTF-8 to WasIstNeu.txt in the temp folder, overwriting any earlier
    // copy, and then handed to RunProgram.
    const QString file = JoinPath(KVProg().TempFolder, QStringLiteral("WasIstNeu.txt"));
    ForceFolder(KVProg().TempFolder);
    QFile out(file);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(meWasIstNeu->toPlainText().toUtf8());
    out.close();
    RunProgram(file);
}

bool TfrmOnlineUpdate::Execute(TKVUpdater &updater, const QString &installedVersion, bool packageManaged, QWidget *parent)
{
    TfrmOnlineUpdate wizard(updater, installedVersion, packageManaged, parent);
    wizard.exec();
    // m_restart is read after exec returns, so the dialog's result code plays no part.
    return wizard.m_restart;
}

// A picture of the XML import's closing message, for docs/screenshots/exchange
// (the export's progress window is saved by tst_exchangedialogs with KV_SCREENSHOT_DIR):
//
//   kvexchangeshots FOLDER      (run under a real display, e.g. Xvfb)

#include "KVSampleSchoolFixture.h"
#include "core/KVProgress.h"
#include "core/widgets/KVWidgetPrompts.h"
#include "exchange/KVXmlExport.h"
#include "exchange/widgets/KVExchangeMenu.h"
#include "model/Data.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The real message boxes, each saved as a picture and closed; the file dialogs answered.
class TKVShotPrompts : public TKVWidgetPrompts
{
public:
    TKVShotPrompts(const QString &folder, const QString &file) : m_folder(folder), m_file(file) {}
    void message(const QString &text, const QString &title, TKVPromptIcon icon) override
    {
        const QString picture = m_folder + QStringLiteral("/xml-import-counts.png");
        QTimer::singleShot(300, [picture] {
            if (QWidget *box = QApplication::activeModalWidget()) {
                box->grab().save(picture);
                box->close();
            }
        });
        TKVWidgetPrompts::message(text, title, icon);
    }
    QString openFileName(const QString &, const QString &, const QString &) override { return m_file; }
    QString saveFileName(const QString &, const QString &, const QString &, QString *) override { return m_file; }

private:
    QString m_folder, m_file;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (app.arguments().size() != 2)
        return 2;
    TKVSampleSchoolFixture school;
    if (!school.Open())
        return 1;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("schule.xml"));
    TKVNoProgress quiet;
    ExportXml(school.data(), QStringLiteral("2003/2004"), file, quiet);
    InstallPrompts(std::make_unique<TKVShotPrompts>(app.arguments()[1], file));
    RunExchangeCommand(TKVExchangeCommand::Xml, school.data(), nullptr);
    return 0;
}

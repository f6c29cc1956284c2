// Exchange runs that the tests kill or starve, on the sample school:
//
//   kvexchangechild export-class FILE STEP   writes class 4a of 2003/2004 and dies by SIGKILL once
//                                            the ZIP file's progress reaches STEP (0 to 100)
//   kvexchangechild export-xml FOLDER        writes FOLDER/schule.xml onto a full disk: a tmpfs of
//                                            16 KiB mounted there in a mount namespace of its own
//
// The XML export prints the German error it got and exits with 1; 3 when
// no mount namespace can be had here.

#include "KVSampleSchoolFixture.h"
#include "core/KVProgress.h"
#include "exchange/KVClassFile.h"
#include "exchange/KVExchangeError.h"
#include "exchange/KVXmlExport.h"
#include "model/Data.h"

#include <QCoreApplication>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

namespace {

class DieAtStep : public TKVNoProgress
{
public:
    explicit DieAtStep(int step) : m_step(step) {}
    bool step(int position, const QString &) override
    {
        if (position >= m_step)
            std::raise(SIGKILL);
        return true;
    }

private:
    int m_step;
};

// Before any thread starts: the mount is seen by this process alone.
bool mountFullDisk(const char *folder)
{
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || mount("tmpfs", folder, "tmpfs", 0, "size=16k") != 0) {
        std::fprintf(stderr, "no mount namespace: %s\n", std::strerror(errno));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3 && argc != 4)
        return 2;
    const bool xml = std::strcmp(argv[1], "export-xml") == 0;
    if (xml && !mountFullDisk(argv[2]))
        return 3;
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    TKVSampleSchoolFixture school;
    if (!school.Open())
        return 2;
    try {
        if (xml) {
            TKVNoProgress progress;
            ExportXml(school.data(), QStringLiteral("<alle>"), args[1] + QStringLiteral("/schule.xml"), progress);
            return 0;
        }
        if (args[0] == QLatin1String("export-class") && args.size() == 3) {
            DieAtStep progress(args[2].toInt());
            ExportClassFile(school.data(), QStringLiteral("2003/2004"), QStringLiteral("4a"), args[1], progress);
            return 0;
        }
    } catch (const TKVExchangeError &error) {
        QTextStream(stdout) << error.Message() << Qt::endl;
        return 1;
    }
    return 2;
}

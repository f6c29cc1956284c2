#include "core/KVGermanLanguage.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <initializer_list>

bool UseGermanLanguage(QCoreApplication &app)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto *translator = new QTranslator(&app);
    const QStringList folders{QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                              QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"))};
    for (const QString &folder : folders) {
        if (translator->load(QStringLiteral("qtbase_de"), folder))
            return app.installTranslator(translator);
    }
    delete translator;
    return false;
}

void UseGermanSystemDates()
{
#ifdef Q_OS_UNIX
    const QByteArray all = qgetenv("LC_ALL");
    QByteArray time = all;
    if (time.isEmpty())
        time = qgetenv("LC_TIME");
    if (time.isEmpty())
        time = qgetenv("LANG");
    if (time.startsWith("de"))
        return;
    if (!all.isEmpty()) {
        for (const char *category : {"LANG", "LC_CTYPE", "LC_NUMERIC", "LC_COLLATE", "LC_MONETARY", "LC_MESSAGES",
                                     "LC_PAPER", "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT",
                                     "LC_IDENTIFICATION"})
            qputenv(category, all);
        qunsetenv("LC_ALL");
    }
    qputenv("LC_TIME", "de_DE.UTF-8");
#endif
}

QString CountedNoun(qsizetype count, const QString &singular, const QString &plural)
{
    return QString::number(count) + QLatin1Char(' ') + (count == 1 ? singular : plural);
}

QString AdministratorWord()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Windows-Administrator");
#else
    return QStringLiteral("Administrator");
#endif
}

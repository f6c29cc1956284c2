#pragma once
// What the database benchmarks share: names as a German school has them
// (with umlauts and names from elsewhere), a justification, the school forms
// and the process's peak memory.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

inline const QStringList kSurnames = QString::fromUtf8(
    "Müller Schmidt Schneider Fischer Weber Meyer Wagner Becker Schulz Hoffmann Schäfer Koch Bauer Richter Klein "
    "Wolf Schröder Neumann Schwarz Zimmermann Braun Krüger Hofmann Hartmann Lange Schmitt Werner Schmitz Krause "
    "Meier Lehmann Schmid Schulze Maier Köhler Herrmann König Walter Mayer Huber Kaiser Fuchs Peters Lang Scholz "
    "Möller Weiß Jung Hahn Schubert Vogel Friedrich Keller Günther Frank Berger Winkler Roth Beck Lorenz Baumann "
    "Franke Albrecht Schuster Simon Ludwig Böhm Winter Kraus Martin Schumacher Krämer Vogt Stein Jäger Otto Sommer "
    "Groß Seidel Heinrich Brandt Haas Schreiber Graf Schulte Dietrich Ziegler Kuhn Kühn Pohl Engel Horn Busch "
    "Bergmann Thomas Voigt Sauer Arnold Wolff Pfeiffer Özdemir Yılmaz Öztürk Ağaoğlu Çelik Åberg Øster").split(' ');
inline const QStringList kFirstNames = QString::fromUtf8(
    "Ben Paul Jonas Elias Leon Finn Noah Luis Lukas Felix Maximilian Henry Emil Anton Jakob Theo Moritz Jan Tim "
    "Mia Emma Hannah Sofia Anna Emilia Lina Marie Lea Mila Clara Leni Ella Frieda Ida Lotta Amélie Zoé Jürgen "
    "Sören Björn Jörg Uwe Özge Ümit Aylin Merve Chloé Renée Ängla").split(' ');

// A justification of a realistic length and the school forms a recommendation names.
inline const QString kJustification = QString::fromUtf8(
    "Die Schülerin arbeitet konzentriert und ausdauernd, ihre Leistungen in Deutsch und Mathematik sind "
    "überdurchschnittlich. Sie beteiligt sich rege am Unterricht und übernimmt Verantwortung in der Klasse. ")
                                          .repeated(3);
inline const QStringList kSchoolForms{"HS", "RS", "GY", "GE", "OS"};

// The largest resident size so far, in KiB (Linux); -1 where unknown.
inline qint64 peakMemoryKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

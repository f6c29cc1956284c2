// Live spell checking of a two-page justification (about 1000 words, a few
// of them misspelt) in the rich-text editor. A new sentence is typed letter by
// letter into a middle paragraph, with and without spell checking; each key
// is timed with the repaint. Also timed: loading the text with its first
// marking (empty cache) and handing over the names of 100 000 pupils. Target: a keystroke under 30 ms (median).

#include "document/KVSpellChecker.h"
#include "document/widgets/KVRichTextEditor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Typed once without and once with spell checking; different words, so that
// the second run does not find the first one's words in the cache.
const QString kTypedWithout = QStringLiteral(
    " Außerdem hat sie im Chor mitgesungen und beim Sommerfest der Schule die Begrüßung übernommen, was ihr "
    "sichtlich Freude bereitet hat; dabei zeigte sie Mut und Gelassenheit.");
const QString kTypedWith = QStringLiteral(
    " Während der Projektwoche baute Lena mit zwei Freundinnen ein Modell unseres Dorfes, wobei sie die Häuser "
    "maßstabsgetreu zeichnete und die Straßen sorgfältig beschriftete.");
constexpr int kLoads = 5;
constexpr double kTargetMs = 30.0;

const char *const kParagraphs[] = {
    "Lena besucht seit dem Sommer 2021 unsere Grundschule und hat sich in der Klassengemeinschaft gut eingelebt. "
    "Im Unterricht arbeitet sie überwiegend aufmerksam und konzentriert mit. Sie beteiligt sich regelmäßig mit "
    "eigenen Beiträgen am Unterrichtsgespräch und bringt dabei häufig gute Ideen ein. Arbeitsaufträge erfasst sie "
    "zügig und setzt sie selbstständig und sorgfältig um. Ihre Hausaufgaben erledigt sie zuverlässig und vollständig. "
    "Bei Schwierigkeiten fragt sie gezielt nach und lässt sich durch Rückschläge nicht entmutigen.",
    "Im Fach Deutsch zeigt Lena sehr gute Leistungen. Sie liest flüssig, sinnbetont und mit gutem Textverständnis. "
    "Ihre Texte sind einfallsreich, gut gegliedert und sprachlich ansprechend gestaltet. Die Regeln der "
    "Rechtschreibung wendet sie weitgehend sicher an, nur bei schwierigen Wörtern unterlaufen ihr gelegentlich "
    "Fehler. Beim Überarbeiten eigener Texte geht sie gründlich vor und nutzt das Wörterbuch selbstständig. "
    "In Gesprächen äußert sie sich zusammenhängend und hört anderen aufmerksam zu.",
    "In Mathematik erfasst Lena neue Inhalte schnell und kann sie sicher anwenden. Das schriftliche Rechnen in allen "
    "vier Grundrechenarten beherrscht sie fehlerfrei. Sachaufgaben löst sie überlegt, indem sie die wichtigen "
    "Angaben herausarbeitet und einen passenden Lösungsweg wählt. Im Bereich Geometrie arbeitet sie genau und "
    "sauber. Bei Knobelaufgaben zeigt sie Ausdauer und Freude am Problemlösen; ihre Lösungswege kann sie anderen "
    "verständlich erklären. Größen und Maßeinheiten wandelt sie sicher um.",
    "Im Sachunterricht interessiert sich Lena besonders für naturwissenschaftliche Themen. Versuche plant und "
    "beobachtet sie sorgfältig und beschreibt ihre Ergebnisse in eigenen Worten. Ihr Vortrag über die Entwicklung "
    "der Kartoffel war gut vorbereitet und anschaulich gestaltet. Sie kann Informationen aus Sachtexten, Karten und "
    "Tabellen entnehmen und sinnvoll ordnen. In Gruppenarbeiten übernimmt sie Verantwortung und achtet darauf, dass "
    "alle Kinder beteiligt werden.",
    "Lenas Arbeitsverhalten ist vorbildlich. Sie arbeitet zielstrebig, ausdauernd und ordentlich. Ihre Hefte und "
    "Mappen führt sie übersichtlich und vollständig. Auch bei umfangreicheren Aufgaben behält sie den Überblick und "
    "teilt sich ihre Zeit sinnvoll ein. Freiarbeitsphasen nutzt sie, um ihr Wissen zu vertiefen, und wählt dabei "
    "gerne anspruchsvolle Aufgaben. Sie kontrolliert ihre Ergebnisse selbstständig und verbessert Fehler ohne "
    "Aufforderung. Ihre Leistungsbereitschaft ist hoch und gleichbleibend.",
    "Im Sozialverhalten zeigt sich Lena hilfsbereit, freundlich und rücksichtsvoll. Sie hält sich an die vereinbarten "
    "Regeln und erinnert auch andere Kinder daran. Konflikte löst sie überwiegend im Gespräch und ist bereit, "
    "Kompromisse einzugehen. In der Klasse ist sie beliebt und wird als Partnerin bei Gruppenarbeiten gern gewählt. "
    "Jüngeren Kindern hilft sie in der Pause und übernimmt zuverlässig Dienste für die Klasse. Kritik nimmt sie an "
    "und setzt Hinweise um.",
    "In Englisch beteiligt sich Lena gern an Liedern, Reimen und kleinen Rollenspielen. Sie versteht einfache "
    "Arbeitsanweisungen und kurze Texte und kann sich in vertrauten Situationen verständigen. Im Fach Kunst "
    "gestaltet sie ihre Bilder fantasievoll und mit Liebe zum Detail. Im Sport ist sie geschickt und ausdauernd; "
    "sie zeigt Fairness im Spiel und ermutigt schwächere Mitspielerinnen und Mitspieler. Im Musikunterricht singt "
    "sie gern und mit Freude.",
    "Die Eltern wurden im Elterngespräch am 12. Januar ausführlich über den Leistungsstand informiert. Sie wünschen "
    "für ihre Tochter den Besuch des Gymnasiums. Die Klassenkonferenz schließt sich diesem Wunsch an. Nach den "
    "bisher gezeigten Leistungen, ihrem Arbeitsverhalten und ihrer Lernentwicklung ist zu erwarten, dass Lena den "
    "Anforderungen des Gymnasiums gewachsen sein wird. Wichtig ist, dass sie ihre Lernfreude und ihre "
    "Selbstständigkeit beibehält und weiterhin gefördert wird.",
    "Zusammenfassend lässt sich feststellen, dass Lena eine leistungsstarke und sehr motivierte Schülerin ist. "
    "Sie verfügt über ein gutes Abstraktionsvermögen, arbeitet sorgfältig und kann Gelerntes auf neue Aufgaben "
    "übertragen. Ihre Schuhle hat sie stets gern besucht, und sie geht offen auf neue Herausforderungen zu. "
    "Die Lehrkräfte empfehlen daher den Besuch des Gymnasiums und wünschen Lena für ihren weiteren Bildungsweg "
    "alles Gute und viel Erfolg.",
    "Ergänzend sei erwähnt, dass Lena in der Arbeitsgemeinschaft Schach mit großer Begeisterung mitwirkt und im "
    "vergangenen Jahr am Lesewettbewerb der Schule teilgenommen hat. Dort erreichte sie einen guten zweiten Platz. "
    "Ihre Mahtematik-Kenntnisse setzt sie auch bei der Planung von Klassenfesten ein, etwa bei der Berechnung der "
    "Kosten. Sie übernimmt gern Aufgaben im Klassenrat und vertritt die Anliegen ihrer Mitschülerinnen und "
    "Mitschüler sachlich und überzeugend. Ihre Arbiet im Schulgarten war sehr zuverlässig.",
    "Im Religionsunterricht bringt Lena eigene Gedanken zu Fragen des Zusammenlebens ein und zeigt Achtung vor "
    "den Überzeugungen anderer. Sie hört biblischen Geschichten aufmerksam zu und kann deren Inhalte mit eigenen "
    "Erfahrungen verknüpfen. Im Werkunterricht arbeitet sie geduldig und genau; ihr Vogelhaus aus Holz wurde in der "
    "Schulausstellung gezeigt. Beim Umgang mit Werkzeugen beachtet sie die Sicherheitsregeln zuverlässig und hilft "
    "Mitschülern, wenn diese Unterstützung brauchen.",
    "Beim Lesen wählt Lena gern umfangreichere Bücher aus der Klassenbücherei und stellt sie der Klasse in kurzen "
    "Buchvorstellungen vor. Dabei spricht sie frei, deutlich und in angemessenem Tempo. Sie kann die Handlung "
    "zusammenfassen, Figuren beschreiben und ihre Meinung begründen. Im Lesetagebuch hält sie ihre Gedanken "
    "regelmäßig fest. Ihre Lesemotivation ist hoch, und sie nutzt auch Sachbücher, um sich über Themen zu "
    "informieren, die sie besonders interessieren, etwa Tiere, Planeten und fremde Länder.",
    "Im Umgang mit dem Computer und dem Tablet zeigt Lena sichere Grundkenntnisse. Sie kann Texte schreiben, "
    "formatieren und speichern sowie im Internet unter Anleitung gezielt Informationen suchen. Dabei geht sie "
    "verantwortungsvoll mit Quellen um und gibt an, woher ihre Informationen stammen. Bei der Erstellung eines "
    "Plakates zum Thema Wasser hat sie Texte, Bilder und Diagramme sinnvoll miteinander verbunden und das Ergebnis "
    "der Klasse überzeugend präsentiert.",
    "Bei Ausflügen und Unterrichtsgängen verhält sich Lena umsichtig und hält sich an die Absprachen. Auf der "
    "Klassenfahrt in den Harz hat sie sich selbstständig um ihre Sachen gekümmert und andere Kinder getröstet, die "
    "Heimweh hatten. Im Schulalltag ist sie pünktlich, gut vorbereitet und bringt ihre Arbeitsmaterialien "
    "vollständig mit. Ihre Fehlzeiten sind gering. Insgesamt hat sie sich in den vier Grundschuljahren sehr "
    "erfreulich entwickelt und ist deutlich selbstbewusster geworden.",
    "Für die weitere Entwicklung wäre es wünschenswert, dass Lena ihre Rechtschreibsicherheit bei Fremdwörtern "
    "weiter ausbaut und sich bei Präsentationen noch mehr zutraut. Sie sollte ihre Stärken im mündlichen Bereich "
    "bewusst einsetzen. Mit ihrer Neugier, ihrer Ausdauer und ihrer Bereitschaft, Verantwortung zu übernehmen, "
    "bringt sie sehr gute Voraussetzungen für den Übergang in die weiterführende Schule mit.",
};

// The justification as it is stored: plain paragraphs, CR LF between them.
QString justification()
{
    QStringList paragraphs;
    for (const char *paragraph : kParagraphs)
        paragraphs.append(QString::fromUtf8(paragraph));
    return paragraphs.join(QStringLiteral("\r\n"));
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double elapsedMs(const std::function<void()> &step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    QCoreApplication::processEvents(); // the repaint belongs to the answer
    return double(timer.nsecsElapsed()) / 1e6;
}

void press(QWidget *target, int key, const QString &text)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &up);
}

struct Keystrokes
{
    double median = 0;
    double slowest = 0;
};

// Types a new sentence letter by letter into the middle of the middle
// paragraph, so that most keystrokes leave a word the checker has not seen.
Keystrokes typeSentence(KVRichTextEditor &editor, const QString &sentence)
{
    QTextEdit *edit = editor.textEdit();
    const QTextBlock middle = edit->document()->findBlockByNumber(edit->document()->blockCount() / 2);
    const int sentenceEnd = int(middle.text().indexOf(QLatin1String(". "), middle.length() / 2)) + 1;
    QTextCursor cursor(middle);
    cursor.setPosition(middle.position() + sentenceEnd);
    edit->setTextCursor(cursor);
    std::vector<double> times;
    for (const QChar letter : sentence)
        times.push_back(elapsedMs([&] { press(edit, Qt::Key_A, letter); }));
    return {median(times), *std::max_element(times.begin(), times.end())};
}

std::unique_ptr<KVSpellChecker> systemChecker(const QTemporaryDir &dir)
{
    return std::make_unique<KVSpellChecker>(QStringList{QStringLiteral("/usr/share/hunspell/")},
                                            dir.filePath(QStringLiteral("bench_sp.adl")), nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString text = justification();
    std::printf("text: %lld words in %d paragraphs\n", qlonglong(text.split(QLatin1Char(' ')).size()),
                int(std::size(kParagraphs)));

    QElapsedTimer timer;
    timer.start();
    auto checker = systemChecker(dir);
    std::printf("dictionary loaded:                 %7.1f ms\n", double(timer.nsecsElapsed()) / 1e6);
    if (!checker->isAvailable()) {
        std::fprintf(stderr, "the German dictionary (hunspell-de-de) is not installed\n");
        return 1;
    }

    KVRichTextEditor editor;
    editor.resize(900, 700);
    editor.show();
    std::vector<double> plainLoads;
    std::vector<double> checkedLoads;
    for (int run = 0; run < kLoads; ++run) {
        editor.setSpellChecker(nullptr);
        plainLoads.push_back(elapsedMs([&] { editor.setContent(text); }));
        checker = systemChecker(dir); // an empty cache: every word goes to the dictionary
        editor.setSpellChecker(checker.get());
        checkedLoads.push_back(elapsedMs([&] { editor.setContent(text); }));
    }
    std::printf("loading the text, no spell check:  %7.1f ms\n", median(plainLoads));
    std::printf("loading and marking the text:      %7.1f ms (first marking, empty cache)\n", median(checkedLoads));

    editor.setSpellChecker(nullptr);
    const Keystrokes plain = typeSentence(editor, kTypedWithout);
    editor.setSpellChecker(checker.get());
    QCoreApplication::processEvents();
    const Keystrokes checked = typeSentence(editor, kTypedWith);
    std::printf("keystroke, no spell check:         %7.2f ms median, %6.2f ms slowest (%lld keys)\n", plain.median,
                plain.slowest, qlonglong(kTypedWithout.size()));
    std::printf("keystroke with live spell check:   %7.2f ms median, %6.2f ms slowest (%lld keys)\n", checked.median,
                checked.slowest, qlonglong(kTypedWith.size()));

    // The recommendation window hands over the names of all pupils of the school.
    QStringList names;
    for (int pupil = 0; pupil < 100000; ++pupil)
        names.append(QStringLiteral("Vorname%1-Zweitname Nachname%2").arg(pupil % 5000).arg(pupil));
    std::printf("ignoring 100 000 pupil names:      %7.1f ms (with marking the text anew)\n",
                elapsedMs([&] { checker->setIgnoredNames(names); }));

    const bool ok = checked.median < kTargetMs;
    std::printf("%s (target: a keystroke under %.0f ms)\n", ok ? "OK" : "MISSED", kTargetMs);
    return ok ? 0 : 1;
}

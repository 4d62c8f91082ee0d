/*
 * Draws a small timed program on a sheet, block by block and then link by link, and later reads or
 * types its timer's delay and runs the program check. Link ends come from the images kept of each
 * drop, and the links are dragged once the five blocks are placed. Dialogs follow one pattern: the
 * answer is registered with WhenModalShows before the gesture that opens the dialog, and its
 * outcome, left in a local variable, counts only if ModalsAnswered agrees afterwards.
 */
#include "TimedProgramSteps.h"

#include <utility>

#include <QLineEdit>
#include <QWidget>

#include "Journey.h"
#include "ProgramSteps.h"

namespace journey {

namespace {

const QString kTimers = QStringLiteral("Temporisateurs");
const QString kOnDelay = QStringLiteral("Retard MARCHE");

// Where the blocks are dropped: the inputs on the terminals of I1 and I2,
// the output on that of O1, which ties them to the controller's inputs and
// output; the gate and the timer on the sheet between them.
constexpr QPoint kInput1(90, 88);
constexpr QPoint kInput2(90, 175);
constexpr QPoint kOutput1(637, 88);
constexpr QPoint kGatePlace(250, 250);
constexpr QPoint kTimerPlace(420, 250);

// Drops the timers' wizard and chooses the on-delay timer in its dialog.
std::optional<PlacedBlock> PlaceOnDelayTimer(Workshop& workshop, QWidget& sheet, QPoint at)
{
    // Stays false when the dialog lacks the timer's text or its OK cannot be clicked, and the
    // placed block is then discarded.
    bool chosen = false;
    workshop.WhenModalShows([&](QWidget& dialog) {
        if (QWidget* timer = workshop.WithText(QStringLiteral("Fonction A-C : Temporisateur"), &dialog)) {
            workshop.Click(timer);
            chosen = ClickButton(workshop, dialog, QStringLiteral("OK"));
        }
    });
    std::optional<PlacedBlock> placed = PlaceAndSee(workshop, sheet, kTimers, at);
    return chosen && workshop.ModalsAnswered() ? placed : std::nullopt;
}

}  // namespace

std::optional<TimedSheet> NewTimedProgram(Workshop& workshop)
{
    if (!NewProgram(workshop))
        return std::nullopt;
    Widen(workshop);
    QWidget* sheet = Sheet(workshop);
    std::optional<TimedProgram> program = sheet ? DrawTimedProgram(workshop, *sheet) : std::nullopt;
    if (!program)
        return std::nullopt;
    return TimedSheet{sheet, std::move(*program)};
}

std::optional<TimedProgram> DrawTimedProgram(Workshop& workshop, QWidget& sheet)
{
    TimedProgram program;
    const auto place = [&](PlacedBlock& block, const QString& name, QPoint at) {
        std::optional<PlacedBlock> placed = PlaceAndSee(workshop, sheet, name, at);
        if (placed)
            block = *placed;
        return placed.has_value();
    };
    const QString input = QStringLiteral("Entrée TOR");
    const QString output = QStringLiteral("Sortie TOR");
    const QString gate = QStringLiteral("Et");
    // The chain stops at its first failure, and the tab comes first because place finds a block by
    // the tooltip its open tab shows.
    if (!OpenPaletteTab(workshop, QStringLiteral("Entrées et sorties"), input) ||
        !place(program.input1, input, kInput1) || !place(program.input2, input, kInput2) ||
        !place(program.output, output, kOutput1))
        return std::nullopt;
    if (!OpenPaletteTab(workshop, QStringLiteral("Fonctions logiques"), gate) || !place(program.gate, gate, kGatePlace))
        return std::nullopt;
    if (!OpenPaletteTab(workshop, QStringLiteral("Temporisations et compteurs"), kTimers))
        return std::nullopt;
    // Not placed through the lambda above, since this drop also has a dialog to answer.
    std::optional<PlacedBlock> timer = PlaceOnDelayTimer(workshop, sheet, kTimerPlace);
    if (!timer)
        return std::nullopt;
    program.timer = *timer;

    // These points are in sheet coordinates as of each drop, so they hold only while the sheet
    // does not scroll and the blocks stay where they are.
    const QList<QPoint> gateInputs = Pins(program.gate, Side::Inputs);
    const QList<QPoint> timerInputs = Pins(program.timer, Side::Inputs);
    const QList<QPoint> timerOutputs = Pins(program.timer, Side::Outputs);
    const QList<QPoint> outputInputs = Pins(program.output, Side::Inputs);
    const QList<QPoint> input1 = Pins(program.input1, Side::Outputs);
    const QList<QPoint> input2 = Pins(program.input2, Side::Outputs);
    const QList<QPoint> gateOutputs = Pins(program.gate, Side::Outputs);
    // The gate needs two input pins because both are indexed below; the other lists need just a
    // first entry.
    if (gateInputs.size() < 2 || timerInputs.isEmpty() || timerOutputs.isEmpty() || outputInputs.isEmpty() ||
        input1.isEmpty() || input2.isEmpty() || gateOutputs.isEmpty())
        return std::nullopt;
    workshop.Drag(&sheet, input1.front(), &sheet, gateInputs[0]);
    workshop.Drag(&sheet, input2.front(), &sheet, gateInputs[1]);
    workshop.Drag(&sheet, gateOutputs.front(), &sheet, timerInputs.front());
    workshop.Drag(&sheet, timerOutputs.front(), &sheet, outputInputs.front());
    ClickEmptyCorner(workshop, sheet);
    return program;
}

QString OnDelay(Workshop& workshop, QWidget& sheet, const PlacedBlock& timer, const QString& typed)
{
    QString shown = QStringLiteral("<no dialog>");
    workshop.WhenModalShows([&](QWidget& dialog) {
        QLineEdit* field = FieldAfter(workshop, dialog, kOnDelay);
        if (!field) {
            ClickButton(workshop, dialog, QStringLiteral("Annuler"));
            return;
        }
        if (!typed.isEmpty())
            TypeOver(workshop, *field, typed);
        // Read before the button is clicked, while the dialog is still open, and taken from the
        // field, so it is what the field made of the typing.
        shown = field->text();
        // With nothing typed the dialog was only read, so it is cancelled.
        ClickButton(workshop, dialog, typed.isEmpty() ? QStringLiteral("Annuler") : QStringLiteral("OK"));
    });
    workshop.DoubleClick(&sheet, timer.box.center());
    return workshop.ModalsAnswered() ? shown : QStringLiteral("<no dialog>");
}

bool CheckProgram(Workshop& workshop)
{
    QString title;
    workshop.WhenModalShows([&](QWidget& window) {
        title = window.windowTitle();
        // Tries OK first, and Fermer only when ClickButton reports that OK was not clicked.
        if (!ClickButton(workshop, window, QStringLiteral("OK")))
            ClickButton(workshop, window, QStringLiteral("Fermer"));
    });
    workshop.ChooseMenu({QStringLiteral("Contrôleur"), QStringLiteral("Vérifier le programme")});
    // An answered window is not enough: one with another title, such as an error message, gives
    // false.
    return workshop.ModalsAnswered() && title == QStringLiteral("Résultats de compilation");
}

}  // namespace journey

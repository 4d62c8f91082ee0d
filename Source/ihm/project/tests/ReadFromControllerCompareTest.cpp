// A program written to the controller emulator from a file that is then
// gone, read back and built automatically, is the controller's program: the
// comparison finds it identical and debugging starts on it. One case per
// kind of block, and the whole program of a plant. Programs of macros come
// back with the same macros: the same inner blocks and links, copies sharing
// their definition, no definition left empty.
#include "ReadFromControllerFixture.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "fct/FctBlocksOf.h"
#include "fct/FctGraphe.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroDef.h"
#include "project/ControllerCommands.h"
#include "project/WorkingMode.h"
#include "views/IhmEditViewMacroCreate.h"

namespace read_from_controller_compare_test {

// Block type numbers as the program model stores them. The enum is unscoped with a 16-bit base, so
// its values convert without a cast to the type parameter of Block, Input and ChainPlace.
enum : std::uint16_t {
    kCompare = 4,
    kCounter = 5,
    kDelay = 6,
    kDisplay = 7,
    kFlasher = 8,
    kHourMeter = 10,
    kNot = 23,
    kOneShot = 24,
    kPulse = 26,
    kSetReset = 28,
    kTimeSwitch = 29,
    kUpDownCounter = 30,
    kAnalogueInput = 33,
    kOutputTor = 38,
    kResettableInitialStep = 42,
    kInitialStep = 43,
    kStep = 44,
    kStepDivergenceOr = 45,
    kConvergenceOr = 46,
    kDivergenceAnd = 47,
    kStepConvergenceAnd = 48,
    kDelay2 = 91,
    kFlasher2 = 92,
    kText = 98,
};

// Pins by their index in the block's model.
namespace step {  // types 43 and 44
// Inputs and outputs are counted apart, which is why values repeat: kTransition and kEntry1 are
// inputs 0 and 1, kState and kExit are outputs 0 and 1. In Link the number after the source is an
// output, the one after the destination an input.
constexpr int kTransition = 0, kEntry1 = 1, kState = 0, kExit = 1;
}
namespace resettable {  // type 42
// The reset takes input 0 here, so the transition and the entry sit one input further than on a
// plain step; using the step constants on this block would wire the transition's signal to the
// reset.
constexpr int kReset = 0, kTransition = 1, kEntry1 = 2, kExit = 1;
}

// Drawing helpers on top of the fixture. Each hands out the next free place from a counter, so a
// case only names types and links and never positions.
struct ReadBackCompare : ReadDrawnProgram {
    // The input terminal n of the sheet, from the top.
    static BasePoint InputTerminal(int n) { return {86, 70 + 88 * (n - 1)}; }
    // An input block on the next free terminal of the sheet.
    CGfxObjet* Input(std::uint16_t type = kInputTor) { return PlaceOnTerminal(InputTerminal(++inputs), type); }
    // A block in the next free place of the sheet's grid.
    CGfxObjet* Block(std::uint16_t type)
    {
        const int place = blocks++;
        return Place(type, {300 + 180 * (place % 5), 100 + 150 * (place / 5)});
    }

    // The on-delay timer, the flasher, the counter and the SR latch, each
    // driving the transition of a step of a loop that a resettable initial
    // step opens; a compare of the analogue input I7 and a display of it.
    void DrawPlant()
    {
        CGfxObjet* delay = Block(kDelay);
        Link(Input(), 0, delay, 0);
        // The flasher is left without an input link; only its output is used, as the transition of
        // the first step.
        CGfxObjet* flasher = Block(kFlasher);
        CGfxObjet* counter = Block(kCounter);
        Link(Input(), 0, counter, 0);
        CGfxObjet* latch = Block(kSetReset);
        Link(Input(), 0, latch, 0);
        Link(Input(), 0, latch, 1);
        CGfxObjet* initial = Block(kResettableInitialStep);
        CGfxObjet* first = Block(kStep);
        CGfxObjet* second = Block(kStep);
        // The three links close the loop: initial, first, second and back to the initial step,
        // whose entry is input 2 because of its reset.
        Link(initial, resettable::kExit, first, step::kEntry1);
        Link(first, step::kExit, second, step::kEntry1);
        Link(second, step::kExit, initial, resettable::kEntry1);
        Link(latch, 0, initial, resettable::kReset);
        Link(delay, 0, initial, resettable::kTransition);
        Link(flasher, 0, first, step::kTransition);
        Link(counter, 0, second, step::kTransition);
        Link(first, step::kState, Block(kOutputTor), 0);
        // The four calls of Input() above fill terminals 1 to 4, so terminal 7 is still free. The
        // one analogue output feeds two blocks, and both take it on input 1.
        CGfxObjet* analogue = PlaceOnTerminal(InputTerminal(7), kAnalogueInput);
        CGfxObjet* compare = Block(kCompare);
        Link(analogue, 0, compare, 1);
        Link(compare, 0, Block(kOutputTor), 0);
        Link(analogue, 0, Block(kDisplay), 1);
    }

    // One chain of NOT blocks from an input to an output, made into macros
    // as it grows: macro m holds `firstSize` + m blocks, `between` plain
    // blocks follow each. With `copies`, every third macro is followed by a
    // second macro block of its definition.
    void DrawChainOfMacros(int macros, int firstSize, int between, bool copies)
    {
        // This first NOT stays outside the macros, so the first macro too is fed by a plain block
        // and not directly by the input.
        CGfxObjet* previous = NextInChain(Input());
        for (int m = 0; m < macros; ++m) {
            std::vector<CGfxObjet*> inside;
            // Each macro is one block longer than the one before, so no two definitions of a
            // program have the same body and an exchange of two of them shows in the comparison.
            for (int k = 0; k < firstSize + m; ++k)
                inside.push_back(previous = NextInChain(previous));
            for (int k = 0; k < between; ++k)
                previous = NextInChain(previous);
            // The macro is made of whatever is selected, so marks left from the previous round
            // must go first. The blocks that follow are already linked by now, so the chain
            // crosses the selection's edge on both sides.
            view->ClearSelection(false, nullptr);
            for (CGfxObjet* block : inside)
                view->AddSelectionMark(block);
            CGfxObjet* macro = CreateMacroFromSelection(*view, true, 0);
            ASSERT_NE(macro, nullptr) << "macro " << m;
            if (copies && m % 3 == 0) {
                CGfxObjet* copy = CopyOfMacro(macro);
                ASSERT_NE(copy, nullptr) << "copy of macro " << m;
                // The chain enters and leaves a macro once, so the copy is joined by input 0 and
                // output 0 like a NOT block. It becomes `previous`, and the next block hangs on
                // it.
                Link(previous, 0, copy, 0);
                previous = copy;
            }
        }
        Link(previous, 0, ChainPlace(kOutputTor), 0);
    }
    // A wider grid than Block's, for long chains: 40 to a row, 120 apart both ways, so place 45 is
    // at (900, 220). It shares the counter `blocks`; places of blocks that went into a macro are
    // not used again.
    CGfxObjet* ChainPlace(std::uint16_t type)
    {
        const int place = blocks++;
        return Place(type, {300 + 120 * (place % 40), 100 + 120 * (place / 40)});
    }
    CGfxObjet* NextInChain(CGfxObjet* previous)
    {
        CGfxObjet* block = ChainPlace(kNot);
        Link(previous, 0, block, 0);
        return block;
    }
    // A second macro block of that macro's definition, as a paste of it
    // leaves one: a number of its own, the definition's blocks and links.
    CGfxObjet* CopyOfMacro(CGfxObjet* graphic)
    {
        auto* macro = dynamic_cast<CFctMacro*>(static_cast<CGfxFonction*>(graphic)->GetGraphicBlock());
        CFctMacro* copy = macro && macro->GetMacroDef() ? macro->GetMacroDef()->CreateMacro(0) : nullptr;
        if (!copy)
            return nullptr;
        // The copy joins the program's list before its inner links are built and before it is
        // drawn; its graphic takes the next place of the chain's grid.
        static_cast<CFctGestFonction*>(project->GetBlockList())->InsertFonction(copy, true, 0);
        copy->BuildInnerLinks();
        const int place = blocks++;
        CGfxObjet* drawn = AsGfx(view->CreateBlockGraphic(copy, 300 + 120 * (place % 40), 100 + 120 * (place / 40)));
        view->AddGraphic(drawn);
        return drawn;
    }

    // Both counters belong to one sheet. The tests draw several sheets on one fixture object, so
    // they set both to 0 before each.
    int inputs = 0;
    int blocks = 0;
};

// A macro's inner blocks (low byte of the number, type) and the links among
// them, sorted.
struct MacroBody {
    // Only the low byte of a number is kept, since the higher bits differ from one macro to
    // another; that lets a copy's body equal its definition's. Equality is member by member, so
    // both vectors must be sorted.
    std::vector<std::array<int, 2>> blocks;
    std::vector<std::array<int, 5>> links;  // source, pin, group, destination, input
    bool operator==(const MacroBody&) const = default;
};

// GoogleTest finds this by the argument's namespace and prints both bodies when a comparison
// fails. Two linked NOT blocks numbered 1 and 2 read "2 blocks: 1/23 2/23; 1 links: 1.0/0->2.0".
void PrintTo(const MacroBody& body, std::ostream* os)
{
    *os << body.blocks.size() << " blocks:";
    for (const auto& [number, type] : body.blocks)
        *os << ' ' << number << '/' << type;
    *os << "; " << body.links.size() << " links:";
    for (const auto& l : body.links)
        *os << ' ' << l[0] << '.' << l[1] << '/' << l[2] << "->" << l[3] << '.' << l[4];
}

// Takes a macro's inner list and a definition alike, so the two can be compared directly.
MacroBody BodyOf(CFctGestFonction& list)
{
    MacroBody body;
    for (CFctBase* block : BlocksOf(list)) {
        const int source = block->GetNumber() & 0xFF;
        body.blocks.push_back({source, block->GetType()});
        block->VisitOutputLinks(&list, [&](std::uint8_t pin, std::uint8_t group, CFctBase& destination,
                                           std::uint8_t input) {
            body.links.push_back({source, pin, group, destination.GetNumber() & 0xFF, input});
        });
    }
    // Sorting removes the order in which the list and its links are walked, which may differ
    // between a drawn program and one read back.
    std::sort(body.blocks.begin(), body.blocks.end());
    std::sort(body.links.begin(), body.links.end());
    return body;
}

// The macros of a program: each macro's body by its number, the macro
// numbers that share each definition, and the definitions left without a
// block. Every macro's body is its definition's.
struct ProgramMacros {
    std::map<int, MacroBody> bodies;
    // A set of sets, so the order of the definitions does not count. A macro with one copy gives a
    // set of two numbers, a macro alone a set of one.
    std::set<std::set<int>> sharing;
    // Counted apart because `sharing` merges equal sets: several definitions without any macro
    // would leave a single empty set there.
    int emptyDefinitions = 0;
};

// Returns plain values that hold no pointer into the document, so the result for the drawn program
// can still be used once that document has been replaced.
ProgramMacros MacrosOf(CIhmFrameProjetDoc& document)
{
    ProgramMacros program;
    auto* graph = dynamic_cast<CFctGraphe*>(document.GetBlockList());
    if (!graph) {
        ADD_FAILURE() << "no program graph";
        return program;
    }
    for (CFctMacroDef* definition : graph->MacroDefs()) {
        program.emptyDefinitions += definition->GetCount() == 0 ? 1 : 0;
        std::set<int> numbers;
        // The bits above the low byte of a macro block's number tell the macros apart; the same
        // shift keys `bodies`.
        for (CFctMacro* macro : definition->CollectMacroInstances())
            numbers.insert(macro->GetNumber() >> 8);
        program.sharing.insert(numbers);
    }
    for (CFctMacro* macro : graph->Macros()) {
        const int number = macro->GetNumber() >> 8;
        // Two macros with the same number would overwrite each other here, and the count of bodies
        // would come out short.
        program.bodies[number] = BodyOf(macro->GetInnerList());
        EXPECT_NE(macro->GetMacroDef(), nullptr) << "macro " << number;
        if (macro->GetMacroDef()) {
            EXPECT_EQ(program.bodies[number], BodyOf(*macro->GetMacroDef())) << "macro " << number;
        }
    }
    return program;
}

// The `draw` function expects a new sheet and both counters at 0; `kind` names the case in a
// failure's trace.
struct KindCase {
    const char* kind;
    std::function<void(ReadBackCompare&)> draw;
};

const KindCase kKinds[] = {
    {"a loop of steps from a resettable initial step",
     [](ReadBackCompare& t) {
         CGfxObjet* initial = t.Block(kResettableInitialStep);
         CGfxObjet* first = t.Block(kStep);
         CGfxObjet* second = t.Block(kStep);
         t.Link(initial, resettable::kExit, first, step::kEntry1);
         t.Link(first, step::kExit, second, step::kEntry1);
         t.Link(second, step::kExit, initial, resettable::kEntry1);
         t.Link(t.Input(), 0, initial, resettable::kReset);
         t.Link(t.Input(), 0, initial, resettable::kTransition);
         t.Link(t.Input(), 0, first, step::kTransition);
         t.Link(t.Input(), 0, second, step::kTransition);
         t.Link(first, step::kState, t.Block(kOutputTor), 0);
     }},
    {"a loop of steps from an initial step",
     [](ReadBackCompare& t) {
         CGfxObjet* initial = t.Block(kInitialStep);
         CGfxObjet* first = t.Block(kStep);
         CGfxObjet* second = t.Block(kStep);
         t.Link(initial, step::kExit, first, step::kEntry1);
         t.Link(first, step::kExit, second, step::kEntry1);
         t.Link(second, step::kExit, initial, step::kEntry1);
         t.Link(t.Input(), 0, initial, step::kTransition);
         t.Link(t.Input(), 0, first, step::kTransition);
         t.Link(t.Input(), 0, second, step::kTransition);
     }},
    {"an OR divergence and convergence",
     [](ReadBackCompare& t) {
         CGfxObjet* initial = t.Block(kInitialStep);
         CGfxObjet* divergence = t.Block(kStepDivergenceOr);
         CGfxObjet* left = t.Block(kStep);
         CGfxObjet* right = t.Block(kStep);
         CGfxObjet* convergence = t.Block(kConvergenceOr);
         // The divergence has a transition for each branch on inputs 0 and 1, so the step before
         // it enters on input 2. Its branches leave on outputs 1 and 2 and meet on inputs 0 and 2
         // of the convergence.
         t.Link(initial, step::kExit, divergence, 2);
         t.Link(divergence, 1, left, step::kEntry1);
         t.Link(divergence, 2, right, step::kEntry1);
         t.Link(left, step::kExit, convergence, 0);
         t.Link(right, step::kExit, convergence, 2);
         t.Link(convergence, 0, initial, step::kEntry1);
         t.Link(t.Input(), 0, initial, step::kTransition);
         t.Link(t.Input(), 0, divergence, 0);
         t.Link(t.Input(), 0, divergence, 1);
         t.Link(t.Input(), 0, left, step::kTransition);
         t.Link(t.Input(), 0, right, step::kTransition);
     }},
    {"an AND divergence and convergence",
     [](ReadBackCompare& t) {
         CGfxObjet* initial = t.Block(kInitialStep);
         CGfxObjet* divergence = t.Block(kDivergenceAnd);
         CGfxObjet* left = t.Block(kStep);
         CGfxObjet* right = t.Block(kStep);
         CGfxObjet* convergence = t.Block(kStepConvergenceAnd);
         // Unlike the OR form, the divergence gets no transition of its own. The branches meet on
         // inputs 1 and 3 of the convergence, whose input 0 takes the fifth signal's place in the
         // wiring and whose output 2 leads back to the initial step.
         t.Link(initial, step::kExit, divergence, 0);
         t.Link(divergence, 0, left, step::kEntry1);
         t.Link(divergence, 1, right, step::kEntry1);
         t.Link(left, step::kExit, convergence, 1);
         t.Link(right, step::kExit, convergence, 3);
         t.Link(convergence, 2, initial, step::kEntry1);
         t.Link(t.Input(), 0, initial, step::kTransition);
         t.Link(t.Input(), 0, left, step::kTransition);
         t.Link(t.Input(), 0, right, step::kTransition);
         t.Link(t.Input(), 0, convergence, 0);
     }},
    {"timers",
     [](ReadBackCompare& t) {
         // Six types take terminals 1 to 6, the most inputs any of these cases uses.
         for (const std::uint16_t type : {kDelay, kFlasher, kOneShot, kPulse, kDelay2, kFlasher2})
             t.Link(t.Input(), 0, t.Block(type), 0);
     }},
    {"counters",
     [](ReadBackCompare& t) {
         for (const std::uint16_t type : {kCounter, kUpDownCounter, kHourMeter})
             t.Link(t.Input(), 0, t.Block(type), 0);
     }},
    {"a compare of an analogue input",
     [](ReadBackCompare& t) {
         CGfxObjet* compare = t.Block(kCompare);
         t.Link(t.PlaceOnTerminal(ReadBackCompare::InputTerminal(7), kAnalogueInput), 0, compare, 1);
         t.Link(compare, 0, t.Block(kOutputTor), 0);
     }},
    {"a display", [](ReadBackCompare& t) { t.Link(t.Input(), 0, t.Block(kDisplay), 0); }},
    {"a text", [](ReadBackCompare& t) { t.Link(t.Input(), 0, t.Block(kText), 0); }},
    {"a time switch", [](ReadBackCompare& t) { t.Link(t.Block(kTimeSwitch), 0, t.Block(kOutputTor), 0); }},
    {"an SR latch",
     [](ReadBackCompare& t) {
         CGfxObjet* latch = t.Block(kSetReset);
         t.Link(t.Input(), 0, latch, 0);
         t.Link(t.Input(), 0, latch, 1);
         t.Link(latch, 0, t.Block(kOutputTor), 0);
     }},
    {"a macro",
     [](ReadBackCompare& t) {
         CGfxObjet* first = t.Block(kNot);
         CGfxObjet* second = t.Block(kNot);
         t.Link(t.Input(), 0, first, 0);
         t.Link(first, 0, second, 0);
         t.Link(second, 0, t.Block(kOutputTor), 0);
         // Input, blocks and output are linked before the two NOT blocks are selected, so the
         // macro is made with one link crossing its edge on each side.
         t.view->ClearSelection(false, nullptr);
         t.view->AddSelectionMark(first);
         t.view->AddSelectionMark(second);
         EXPECT_NE(CreateMacroFromSelection(*t.view, true, 0), nullptr);
     }},
    {"the program of a plant", [](ReadBackCompare& t) { t.DrawPlant(); }},
};

TEST_F(ReadBackCompare, AProgramBuiltFromTheControllerIsTheControllersAndDebuggingStartsOnIt)
{
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE(c.kind);
        inputs = blocks = 0;
        ASSERT_TRUE(NewSheet());
        c.draw(*this);
        // Taken before the read, because the document checked afterwards is another one, got from
        // Only().
        const auto drawn = project->GetDocGraph()->GetBlocks().size();
        const auto before = host.shown().size();
        ASSERT_TRUE(WrittenForReading(folder.filePath(QStringLiteral("Gone.pk7")), false));
        {
            // The hook lives only inside these braces, so it answers the dialogs of the read and
            // none of the comparison's.
            k52::ui::ModalHookScope hook(BuildAutomatically);
            EXPECT_TRUE(Run(kCmdReadFromController));
        }
        // Only messages shown since `before` count. Joining them into one string puts their text
        // in the failure report.
        ASSERT_EQ(Shown().mid(static_cast<int>(before)).join(u'|').toStdString(), "") << "written and read";
        CIhmFrameProjetDoc* rebuilt = Only();
        ASSERT_TRUE(rebuilt);
        EXPECT_EQ(rebuilt->GetDocGraph()->GetBlocks().size(), drawn);

        // Equal only if the comparison shows this one message and nothing else.
        EXPECT_EQ(CompareFromTheMenu().join(u'|').toStdString(), Text(38032).toStdString());
        {
            // A dialog that reaches the lambda is cancelled, so a question about differing
            // programs could not be accepted and let debugging start anyway; the check below also
            // wants no message at all.
            k52::ui::ModalHookScope hook{RunningWaitsToTheirEnd([](QDialog&) { return int(k52::ui::kIdCancel); })};
            const auto asked = host.shown().size();
            EXPECT_TRUE(Run(kCmdModeDebugging));
            EXPECT_EQ(Shown().mid(static_cast<int>(asked)).join(u'|').toStdString(), "");
        }
        EXPECT_EQ(rebuilt->GetMode(), kDocModeDebug);
        EXPECT_TRUE(Run(kCmdModeEdition));
        EXPECT_EQ(rebuilt->GetMode(), kDocModeEdition);
        // The rebuilt document is closed before the next case draws its sheet; clearing the
        // modified flag keeps the closing from treating it as unsaved work.
        rebuilt->SetModifiedFlag(false);
        ASSERT_TRUE(workshop->FileCommands().CloseDocumentsForOpen());
    }
}

struct MacroProgramCase {
    const char* name;
    int macros;
    int firstSize;
    int between;
    bool copies;
};

const MacroProgramCase kMacroPrograms[] = {
    {"three macros", 3, 4, 1, false},
    {"macros and a copy of one", 3, 4, 1, true},
    // The size that showed it: 28 macros of 10 to 37 blocks, 857 blocks in all.
    {"a large program of 28 macros", 28, 10, 7, false},
    {"a large program with copies of macros", 24, 10, 7, true},
};

TEST_F(ReadBackCompare, AProgramOfMacrosComesBackWithTheSameMacros)
{
    for (const MacroProgramCase& c : kMacroPrograms) {
        SCOPED_TRACE(c.name);
        inputs = blocks = 0;
        ASSERT_TRUE(NewSheet());
        DrawChainOfMacros(c.macros, c.firstSize, c.between, c.copies);
        const ProgramMacros drawn = MacrosOf(*project);
        // The division rounds up, as macro 0 is copied too: 3 macros give (3 + 2) / 3 = 1 copy, 4
        // bodies in all. This also stops the test when the drawing broke off early.
        ASSERT_EQ(drawn.bodies.size(), static_cast<std::size_t>(c.macros + (c.copies ? (c.macros + 2) / 3 : 0)));
        const auto before = host.shown().size();
        ASSERT_TRUE(WrittenForReading(folder.filePath(QStringLiteral("Gone.pk7")), false));
        {
            k52::ui::ModalHookScope hook(BuildAutomatically);
            EXPECT_TRUE(Run(kCmdReadFromController));
        }
        ASSERT_EQ(Shown().mid(static_cast<int>(before)).join(u'|').toStdString(), "") << "written and read";
        CIhmFrameProjetDoc* rebuilt = Only();
        ASSERT_TRUE(rebuilt);

        const ProgramMacros read = MacrosOf(*rebuilt);
        EXPECT_EQ(read.emptyDefinitions, 0);
        EXPECT_EQ(read.sharing, drawn.sharing);
        EXPECT_EQ(read.bodies.size(), drawn.bodies.size());
        // Macros are matched by number, so the read must keep the numbers as well as the contents.
        // With the sizes equal, finding each drawn macro also rules out extra ones.
        for (const auto& [number, body] : drawn.bodies) {
            const auto found = read.bodies.find(number);
            ASSERT_NE(found, read.bodies.end()) << "macro " << number;
            EXPECT_EQ(found->second, body) << "macro " << number;
        }
        EXPECT_EQ(CompareFromTheMenu().join(u'|').toStdString(), Text(38032).toStdString());
        rebuilt->SetModifiedFlag(false);
        ASSERT_TRUE(workshop->FileCommands().CloseDocumentsForOpen());
    }
}

}  // namespace read_from_controller_compare_test

// A program drawn in the window, written to the controller and read back
// from it through the menu: `k52emu`, a program of its own on free loopback
// ports, holds what the workshop wrote, and the program the workshop builds
// from what it reads has the drawn program's blocks, block by block.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "ControllerState.h"
#include "ControllerSteps.h"
#include "Journey.h"
#include "ProgramSteps.h"
#include "SheetSteps.h"
#include "TimedProgramSteps.h"
#include "dialogs/IhmDlgAttenteProgress.h"
#include "doc/IhmProjetDoc.h"
#include "fct/FctBase.h"
#include "fct/FctBlocksOf.h"
#include "fct/FctGestFonction.h"

using journey::Workshop;
using namespace journey;

// Named: the journeys compile in one batch, and the other journeys have
// helpers of these names too.
namespace read_back_journey {

const QString kWritten = QStringLiteral("Ecriture dans le contrôleur réussie.");
// Not the timer's default: a delay that only the write can have given the
// controller.
const QString kDelay = QStringLiteral("7");

// What feeds an input: the source block's number and its output's index.
struct Source {
    std::uint16_t block = 0;
    int output = -1;
    friend bool operator==(const Source&, const Source&) = default;
};

// A block as the program holds it: its type, its programmed parameters and
// where each of its inputs comes from.
struct Block {
    std::uint16_t type = 0;
    std::vector<std::int32_t> parameters;
    // The values the block's parameter outputs start with (a timer's delay).
    std::vector<std::int32_t> parameterOutputs;
    std::vector<std::optional<Source>> inputs;
    friend bool operator==(const Block&, const Block&) = default;
};

// The program's blocks by number.
using Blocks = std::map<std::uint16_t, Block>;

void PrintTo(const Block& block, std::ostream* out)
{
    *out << "type " << block.type << ", parameters [";
    for (std::int32_t value : block.parameters)
        *out << ' ' << value;
    *out << " ], parameter outputs [";
    for (std::int32_t value : block.parameterOutputs)
        *out << ' ' << value;
    *out << " ], inputs [";
    for (const std::optional<Source>& input : block.inputs) {
        if (input)
            *out << " B" << input->block << '.' << input->output;
        else
            *out << " -";
    }
    *out << " ]";
}

std::ostream& operator<<(std::ostream& out, const Blocks& blocks)
{
    for (const auto& [number, block] : blocks) {
        out << "\n  B" << number << ": ";
        PrintTo(block, &out);
    }
    return out;
}

// The source of an input: the block whose output record it reads.
std::optional<Source> SourceOf(const E_CNX* cell, const std::vector<CFctBase*>& blocks)
{
    if (!cell || !cell->SourceS)
        return std::nullopt;
    for (CFctBase* block : blocks) {
        const BlockInstance* instance = block->GetInstance();
        for (int output = 0; instance && output < instance->Nb_s; ++output)
            if (block->GetOutputRecord(output) == cell->SourceS)
                return Source{block->GetNumber(), output};
    }
    return Source{};
}

// The blocks of the program the window shows, read from its document.
std::optional<Blocks> ShownProgram(Workshop& workshop)
{
    CIhmProjetDoc* document = ShownDocument(workshop);
    auto* list = document ? dynamic_cast<CFctGestFonction*>(document->GetBlockList()) : nullptr;
    if (!list)
        return std::nullopt;
    const std::vector<CFctBase*> blocks = BlocksOf(*list);
    Blocks program;
    for (CFctBase* block : blocks) {
        const BlockInstance* instance = block->GetInstance();
        Block seen;
        seen.type = block->GetType();
        for (int i = 0; i < block->GetInstanceParamCount(); ++i)
            seen.parameters.push_back(block->GetParamValue(i));
        for (int i = 0; instance && i < instance->Nb_ps; ++i)
            seen.parameterOutputs.push_back(block->GetPsValue(i));
        for (int i = 0; instance && i < instance->Nb_e; ++i)
            seen.inputs.push_back(SourceOf(block->GetInputCell(i), blocks));
        program[block->GetNumber()] = seen;
    }
    return program;
}

// The program is written, or read, from the menu; the windows that show are
// answered as a person who goes on does, the question whether to save the
// drawn program before the read closes it answered No.
QStringList Run(Workshop& workshop, const QString& command)
{
    QStringList said;
    workshop.WhenAnyModalShows([&workshop, &said](QWidget& window) {
        auto* box = qobject_cast<QMessageBox*>(&window);
        if (box && box->text().contains(QStringLiteral("enregistrer"), Qt::CaseInsensitive)) {
            said << box->text();
            if (ClickButton(workshop, window, QStringLiteral("Non")) || ClickButton(workshop, window, QStringLiteral("No")))
                return;
        }
        AnswerWindowGoingOn(workshop, said, window);
    });
    workshop.ChooseMenu({QStringLiteral("Contrôleur"), command});
    EXPECT_TRUE(Workshop::WaitFor([] { return !Workshop::ActiveModal(); }));
    workshop.WhenAnyModalShows({});
    return said;
}

// The write's options with a password to protect the program: the box
// ticked, the password typed twice, the save first left out; OK. The step
// that found no widget, empty when each did.
std::string ProtectWith(Workshop& workshop, QWidget& options, const QString& password)
{
    auto* protect = qobject_cast<QCheckBox*>(workshop.WithText(
        QStringLiteral("Mot de passe de protection du programme : transfert de ou vers le PC ou vers la mémoire, "
                       "debugging, configuration sur le contrôleur."),
        &options));
    if (!protect)
        return "the protection box";
    workshop.Click(protect, QPoint(protect->height() / 2, protect->height() / 2));
    for (const QString& caption : {QStringLiteral("Indiquer le mot de passe"), QStringLiteral("Confirmer le mot de passe")})
        if (!TypeInto(workshop, FieldRightOf(workshop.WithText(caption, &options)), password))
            return "the field " + caption.toStdString();
    if (auto* saveFirst = qobject_cast<QCheckBox*>(
            workshop.WithText(QStringLiteral("Enregistrer les modifications avant l'écriture."), &options));
        saveFirst && saveFirst->isChecked())
        workshop.Click(saveFirst, QPoint(saveFirst->height() / 2, saveFirst->height() / 2));
    if (!ClickButton(workshop, options, QStringLiteral("OK")))
        return "the OK button";
    return {};
}

// What a person reads on the password window: its title, then each text
// shown on it (labels and buttons), in the order they were made.
QStringList ReadOnPasswordWindow(Workshop& workshop, QWidget& window)
{
    QStringList read{window.windowTitle()};
    for (QWidget* widget : workshop.ShownWidgets(&window)) {
        if (auto* label = qobject_cast<QLabel*>(widget))
            read << label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            read << PlainText(button->text());
    }
    return read;
}

// The transfer progress windows on screen.
int ShownProgressWindows()
{
    int shown = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && qobject_cast<CIhmDlgAttenteProgress*>(window))
            ++shown;
    return shown;
}

}  // namespace read_back_journey

namespace rb = read_back_journey;

// Two inputs on I1 and I2, an AND gate, an on-delay timer with a delay of
// its own and an output on O1 are drawn, written to the controller, and
// read back through the menu into a new program: the same blocks, with the
// same types, parameters and links.
TEST(ReadBackJourney, AProgramReadBackFromTheControllerHasTheDrawnBlocksParametersAndLinks)
{
    ASSERT_TRUE(journey::RunWorkshop([&](Workshop& workshop) {
        ASSERT_TRUE(UseTestCertificates(workshop));
        // The controller a new program is made for: the wizard's first.
        EmulatorProgram emulator(true, QStringLiteral("1"));
        ASSERT_TRUE(emulator.Listening());
        ASSERT_EQ(AddAndChoose(workshop, emulator), "");

        const std::optional<journey::TimedSheet> made = journey::NewTimedProgram(workshop);
        ASSERT_TRUE(made) << "no new program, or a block or a link could not be drawn";
        QWidget* sheet = made->sheet;
        const TimedProgram* drawing = &made->program;
        ASSERT_EQ(OnDelay(workshop, *sheet, drawing->timer, rb::kDelay), rb::kDelay);
        const std::optional<rb::Blocks> drawn = rb::ShownProgram(workshop);
        ASSERT_TRUE(drawn);
        ASSERT_EQ(drawn->size(), 5u) << *drawn;
        // The delay typed is among what the comparison covers.
        const auto timer = std::find_if(drawn->begin(), drawn->end(), [](const auto& numbered) {
            const std::vector<std::int32_t>& values = numbered.second.parameterOutputs;
            return std::find(values.begin(), values.end(), rb::kDelay.toInt()) != values.end();
        });
        ASSERT_NE(timer, drawn->end()) << *drawn;
        // The drawn program's sheet: gone once its document is closed.
        const QPointer<QWidget> drawnSheet(sheet);

        const QStringList written = rb::Run(workshop, QStringLiteral("Ecrire vers le contrôleur"));
        ASSERT_TRUE(written.contains(rb::kWritten)) << written.join(u'|').toStdString();

        const int beforeRead = emulator.Requests();
        const QStringList read = rb::Run(workshop, QStringLiteral("Lire dans le contrôleur"));
        EXPECT_GT(emulator.Requests(), beforeRead) << "the read reached the controller";
        // The drawn program closed; the one the window shows now was built
        // from what the controller holds.
        ASSERT_TRUE(Workshop::WaitFor([&] { return drawnSheet.isNull(); })) << read.join(u'|').toStdString();
        const std::optional<rb::Blocks> readBack = rb::ShownProgram(workshop);
        ASSERT_TRUE(readBack) << "no program shows after the read; " << read.join(u'|').toStdString();
        EXPECT_EQ(*readBack, *drawn) << "read back:" << *readBack << "\ndrawn:" << *drawn << "\nwindows: "
                                     << read.join(u'|').toStdString();
    }));
}

// A controller fresh from the factory holds no program: reading it from the
// menu says so, and no program opens. It is slow to answer the program's
// read: the read's progress window shows while it waits, and goes when the
// box that says there is no program shows, instead of standing under it with
// a Cancel that no longer answers. The controller holds that answer until the
// progress window has shown. The workshop reads the controller's clock beside
// the program; the controller holds the program's read only when it comes
// after the clock's, and a read that reached the controller first may end
// before the progress is due.
TEST(ReadBackJourney, ReadingAControllerThatHoldsNoProgramSaysSoAndOpensNothing)
{
    ASSERT_TRUE(journey::RunWorkshop([&](Workshop& workshop) {
        ASSERT_TRUE(UseTestCertificates(workshop));
        EmulatorProgram emulator(true, QStringLiteral("1"),
                                 {QStringLiteral("--hold-read"), QString::number(k52emu::kConfigTable),
                                  QStringLiteral("--hold-after"), QString::number(k52emu::kClock)});
        ASSERT_TRUE(emulator.Listening());
        ASSERT_EQ(AddAndChoose(workshop, emulator), "");

        const int beforeRead = emulator.Requests();
        bool progressSeen = false;
        QStringList said;
        int progressUnderTheBox = -1;
        workshop.WhenAnyModalShows([&](QWidget& window) {
            // The progress window ends by itself, once the controller answers.
            if (qobject_cast<CIhmDlgAttenteProgress*>(&window)) {
                progressSeen = true;
                emulator.ReleaseHeldReply();
                return;
            }
            if (qobject_cast<QMessageBox*>(&window))
                progressUnderTheBox = rb::ShownProgressWindows();
            AnswerWindowGoingOn(workshop, said, window);
        });
        workshop.ChooseMenu({QStringLiteral("Contrôleur"), QStringLiteral("Lire dans le contrôleur")});
        EXPECT_TRUE(Workshop::WaitFor([] { return !Workshop::ActiveModal(); }));
        workshop.WhenAnyModalShows({});
        EXPECT_GT(emulator.Requests(), beforeRead) << "the read reached the controller";
        // The loader's own report: the text, then its error number.
        ASSERT_EQ(said.size(), 1) << said.join(u'|').toStdString();
        EXPECT_TRUE(said.front().startsWith(kNoProgram)) << said.front().toStdString();
        const QList<std::uint32_t> requested = emulator.RequestedAddresses().mid(beforeRead);
        const qsizetype clock = requested.indexOf(k52emu::kClock);
        if (clock >= 0 && requested.indexOf(k52emu::kConfigTable, clock) > clock) {
            EXPECT_TRUE(progressSeen) << "the read's progress showed while the controller held its answer";
        }
        EXPECT_EQ(progressUnderTheBox, 0) << "no progress window stands under the box";
        EXPECT_EQ(rb::ShownProgressWindows(), 0);
        EXPECT_EQ(ShownDocument(workshop), nullptr) << "a program opened";
    }));
}

// A program written with a password: reading it back asks for the password
// in a window that says why it asks and, after a wrong one, that it was
// wrong and which attempt this is; the right one reads the program.
TEST(ReadBackJourney, AProtectedProgramIsReadBackOnceItsPasswordIsGivenInAWindowThatSaysWhy)
{
    ASSERT_TRUE(journey::RunWorkshop([&](Workshop& workshop) {
        ASSERT_TRUE(UseTestCertificates(workshop));
        EmulatorProgram emulator(true, QStringLiteral("1"));
        ASSERT_TRUE(emulator.Listening());
        ASSERT_EQ(AddAndChoose(workshop, emulator), "");
        const std::optional<journey::TimedSheet> made = journey::NewTimedProgram(workshop);
        ASSERT_TRUE(made) << "no new program, or a block or a link could not be drawn";
        const std::optional<rb::Blocks> drawn = rb::ShownProgram(workshop);
        ASSERT_TRUE(drawn);
        const QPointer<QWidget> drawnSheet(made->sheet);
        const QString password = QStringLiteral("K52PWD");

        QStringList said;
        std::string missed = "the write's options never showed";
        workshop.WhenAnyModalShows([&](QWidget& window) {
            if (workshop.WithText(QStringLiteral("Protection"), &window)) {
                missed = rb::ProtectWith(workshop, window, password);
                return;
            }
            AnswerWindowGoingOn(workshop, said, window);
        });
        workshop.ChooseMenu({QStringLiteral("Contrôleur"), QStringLiteral("Ecrire vers le contrôleur")});
        ASSERT_TRUE(Workshop::WaitFor([] { return !Workshop::ActiveModal(); }));
        workshop.WhenAnyModalShows({});
        ASSERT_EQ(missed, "");
        ASSERT_TRUE(said.contains(rb::kWritten)) << said.join(u'|').toStdString();

        // Asked twice: a wrong password first, then the right one.
        QList<QStringList> asked;
        said.clear();
        workshop.WhenAnyModalShows([&](QWidget& window) {
            auto* box = qobject_cast<QMessageBox*>(&window);
            if (box && box->text().contains(QStringLiteral("enregistrer"), Qt::CaseInsensitive)) {
                ClickButton(workshop, window, QStringLiteral("Non")) || ClickButton(workshop, window, QStringLiteral("No"));
                return;
            }
            const QList<QLineEdit*> fields = workshop.Shown<QLineEdit>(&window);
            if (fields.size() == 1 && fields.front()->echoMode() == QLineEdit::Password) {
                asked << rb::ReadOnPasswordWindow(workshop, window);
                TypeInto(workshop, fields.front(), asked.size() == 1 ? QStringLiteral("WRONG1") : password);
                ClickButton(workshop, window, QStringLiteral("OK"));
                return;
            }
            AnswerWindowGoingOn(workshop, said, window);
        });
        workshop.ChooseMenu({QStringLiteral("Contrôleur"), QStringLiteral("Lire dans le contrôleur")});
        EXPECT_TRUE(Workshop::WaitFor([] { return !Workshop::ActiveModal(); }));
        workshop.WhenAnyModalShows({});

        ASSERT_EQ(asked.size(), 2) << said.join(u'|').toStdString();
        const QStringList first{QStringLiteral("Mot de passe"),
                                QStringLiteral("Le programme du contrôleur est protégé par un mot de passe."),
                                QStringLiteral("Tapez 6 caractères alphanumériques."),
                                QStringLiteral("Indiquer le mot de passe"), QStringLiteral("OK"),
                                QStringLiteral("Annuler")};
        for (const QString& text : first)
            EXPECT_TRUE(asked[0].contains(text)) << text.toStdString() << " not in: " << asked[0].join(u'|').toStdString();
        EXPECT_TRUE(asked[1].contains(QStringLiteral("Mot de passe erroné."))) << asked[1].join(u'|').toStdString();
        EXPECT_TRUE(std::any_of(asked[1].begin(), asked[1].end(),
                                [](const QString& text) {
                                    return text.startsWith(QStringLiteral("Indiquer le mot de passe")) &&
                                           text.endsWith(QStringLiteral("(seconde tentative)"));
                                }))
            << asked[1].join(u'|').toStdString();

        ASSERT_TRUE(Workshop::WaitFor([&] { return drawnSheet.isNull(); })) << said.join(u'|').toStdString();
        const std::optional<rb::Blocks> readBack = rb::ShownProgram(workshop);
        ASSERT_TRUE(readBack) << said.join(u'|').toStdString();
        EXPECT_EQ(*readBack, *drawn);
    }));
}

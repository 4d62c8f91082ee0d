// The read from the controller on the workshop's window, connected to the
// controller emulator: projects written to it from their files, and the
// controller the read takes.
#pragma once

#include "WorkshopEmulator.h"

#include <memory>

#include <QFile>
#include <QPushButton>
#include <QTest>

#include "app/BlockLibraryRegistration.h"
#include "base/BaseAbonne.h"
#include "dev/DevVexa.h"
#include "dialogs/IhmDlgCompilation.h"
#include "dialogs/IhmDlgContructionProg.h"
#include "fct/FctBase.h"
#include "fct/FctGestFonction.h"
#include "gfx/GfxConnexion.h"
#include "gfx/GfxFonction.h"
#include "gfx/GfxKinds.h"
#include "instru/exec/InstruMessages.h"
#include "project/ReadFromController.h"
#include "views/IhmEditView.h"

struct ReadFromController : CatalogueConnectedWorkshop {
    static constexpr unsigned kCmdCompare = 32928;
    CReadFromController& Read() { return *workshop->ReadFromController(); }
    // The active project saved as `path` from the menu.
    bool SaveAs(const QString& path)
    {
        k52::ui::SetFileChooser([path](k52::ui::FileChoice& choice) {
            choice.fileName = path;
            return true;
        });
        const bool saved = Run(CIhmFrameProjetDoc::kCmdFileSaveAs);
        k52::ui::SetFileChooser(nullptr);
        return saved;
    }
    // The active project saved as `path`, written to the emulated controller
    // and closed. The application's silent mode, which the frame enters
    // around replayed messages, is not there without the application: the
    // test holds it from here until it pops it.
    bool SaveWriteAndClose(const QString& path)
    {
        const bool saved = SaveAs(path);
        BasePushSilentMode(1);
        const bool written = SendFromExecutor(Frame(), kInstruMsgUploadProgram) == 0;
        return saved && written && workshop->FileCommands().CloseDocumentsForOpen() && Documents().empty();
    }
    // A new project on the catalogue controller of that reference (the
    // first choice when none), which the emulated controller identifies as.
    CIhmFrameProjetDoc* NewEmulatedProject(const char* reference = nullptr)
    {
        CIhmFrameProjetDoc* project = NewProject();
        if (project && reference) {
            auto* chosen = dynamic_cast<CDevVexa*>(catalogue.FindDevice(QString::fromLatin1(reference), 0));
            if (!chosen || !project->ApplyController(*chosen, false))
                return nullptr;
        }
        if (project) {
            IdentifyAs(*project->GetController());
            emulated.Assign(*project->GetController());
        }
        return project;
    }
    // The active project saved as `path`, written and closed, the file
    // removed unless kept; the read that follows takes the project's
    // controller and waits for its worker without a window.
    bool WrittenForReading(const QString& path, bool keepFile)
    {
        const bool written = SaveWriteAndClose(path) && (keepFile || QFile::remove(path));
        BasePopSilentMode();
        DescribeAs(emulated);
        Read().Services().waitDialog = [](const QString&, k52::platform::Event& done) {
            done.Wait();
            return true;
        };
        return written;
    }
    // The comparison with the controller's program run as the menu runs it,
    // the compilation's results accepted; what it said.
    QStringList CompareFromTheMenu()
    {
        k52::ui::ModalHookScope hook{RunningWaitsToTheirEnd([](QDialog& shown) {
            if (auto* results = dynamic_cast<CIhmDlgCompilation*>(&shown)) {
                QTest::mouseClick(results->Item<QPushButton>(k52::ui::kIdOk), Qt::LeftButton);
                return results->result();
            }
            return int(k52::ui::kIdCancel);
        })};
        const auto before = host.shown().size();
        Run(kCmdCompare);
        return Shown().mid(static_cast<int>(before));
    }

    // The construction dialog answered with the automatic construction. The
    // comparison that may follow shows its wait when it outlasts its first
    // check, as on a busy machine: the wait runs to its end, where
    // cancelling it would give the comparison up.
    static int BuildAutomatically(QDialog& shown) { return RunningWaitsToTheirEnd(AutomaticConstruction)(shown); }
    static int AutomaticConstruction(QDialog& shown)
    {
        auto* construction = dynamic_cast<CIhmDlgContructionProg*>(&shown);
        if (!construction)
            return int(k52::ui::kIdCancel);
        QTest::mouseClick(construction->Item<QPushButton>(k52::ui::kIdOk), Qt::LeftButton);
        return construction->result();
    }

    // The read takes the controller for that one (its identity alone does
    // not name a catalogue controller).
    void DescribeAs(const CDevVexa& controller)
    {
        Read().Services().describeController = [&controller](const std::uint8_t*) {
            auto description = std::make_unique<CDevVexa>();
            description->Assign(controller);
            return description;
        };
    }

    CDevVexa emulated;
};

// A program drawn on a new project's sheet with blocks of the workshop's
// library, to be written to the emulated controller and read back.
struct ReadDrawnProgram : ReadFromController {
    static constexpr std::uint16_t kInputTor = 35;
    static constexpr int kOutputs = 0;
    static constexpr int kInputs = 1;

    // A new project on the emulated controller, its edit view the sheet.
    bool NewSheet()
    {
        project = NewEmulatedProject();
        view = project ? dynamic_cast<CIhmEditView*>(project->GetWindowObjectPart(kViewEdit)) : nullptr;
        return view != nullptr;
    }
    CGfxObjet* Place(std::uint16_t type, BasePoint at)
    {
        auto* graph = static_cast<CFctGestFonction*>(project->GetBlockList());
        CFctBase* block = CFctGestFonction::CreateFonction(type);
        block->LoadModel();
        block->TryCreateInstance();
        graph->InsertFonction(block, true, 0);
        CGfxObjet* graphic = AsGfx(view->CreateBlockGraphic(block, at.x, at.y));
        view->AddGraphic(graphic);
        return graphic;
    }
    // An input block of that type dropped on the terminal it is let go over.
    CGfxObjet* PlaceOnTerminal(BasePoint at, std::uint16_t type = kInputTor)
    {
        CGfxObjet* graphic = Place(type, at);
        view->ClearSelection(true, nullptr);
        EXPECT_EQ(view->AttachDroppedBlock(view->AddSelectionMark(graphic)), 1);
        view->ClearSelection(true, nullptr);
        return graphic;
    }
    static CGfxConnexion* Pin(CGfxObjet* graphic, int group, int index)
    {
        CBaseGestObjet points;
        CollectAbonnes(graphic, points, 1, BaseKind::kGfxConnexion);
        for (CBaseObjet* object : points.Elements())
            if (CGfxConnexion* pin = AsConnexion(object); pin && pin->GetGroup() == group && pin->GetIndex() == index)
                return pin;
        return nullptr;
    }
    // A link drawn from an output pin to an input pin, as the editor makes it.
    void Link(CGfxObjet* from, int output, CGfxObjet* to, int input)
    {
        CGfxConnexion* source = Pin(from, kOutputs, output);
        CGfxConnexion* destination = Pin(to, kInputs, input);
        ASSERT_TRUE(source && destination);
        view->SetLinkStart(source);
        ASSERT_TRUE(view->CompleteLink(destination));
    }

    CBlockLibraryRegistration registration;
    CIhmFrameProjetDoc* project = nullptr;
    CIhmEditView* view = nullptr;
};

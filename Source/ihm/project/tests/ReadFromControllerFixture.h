// The read from the controller on the workshop's window, connected to the
// controller emulator: projects written to it from their files, and the
// controller the read takes.
#pragma once

#include "WorkshopEmulator.h"

#include <memory>

#include <QFile>
#include <QPushButton>
#include <QTest>

#include "dev/DevVexa.h"
#include "dialogs/IhmDlgCompilation.h"
#include "dialogs/IhmDlgContructionProg.h"
#include "instru/exec/InstruMessages.h"
#include "project/ReadFromController.h"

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

    // The construction dialog answered with the automatic construction.
    static int BuildAutomatically(QDialog& shown)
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

// A program read from a controller that no project file holds: a new
// document on the read's controller takes the program decompiled from the
// read, and its blocks are laid out on the edit view's sheet.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "CodeImage.h"
#include "ProgramTable.h"
#include "base/BaseUserInteraction.h"
#include "dev/DevCatalogue.h"
#include "dev/DevExtension.h"
#include "dev/DevServices.h"
#include "dev/DevVexa.h"
#include "dll/DllDC45.h"
#include "doc/DocVersionChecks.h"
#include "dll/DllGestDll.h"
#include "project/AppFileCommands.h"
#include "project/IhmFrameProjetDoc.h"
#include "project/ReadFromController.h"
#include "project/WaitCursorScope.h"

namespace {
constexpr std::uint32_t kTextUnknownModel = 37105;
constexpr std::uint32_t kTextReadNotDone = 37069;
// Where the controller's clock answer carries its summer-time rules.
constexpr std::size_t kClockSummerTimeOffset = 7;

// The decompiler's input: the byte count, then the code image read.
std::vector<std::uint8_t> DecompilerInput(const std::vector<std::uint8_t>& program)
{
    constexpr std::uint32_t count = sizeof(CodeImage);
    std::vector<std::uint8_t> input(sizeof count + count, 0);
    std::memcpy(input.data(), &count, sizeof count);
    std::memcpy(input.data() + sizeof count, program.data(), count);
    return input;
}

// The catalogue's reference of an extension block: eight spaces (or zeros)
// mean no extension in that place.
QString ExtensionReference(const ProgramExtensionBlock& block)
{
    char code[sizeof block.Code8];
    std::memcpy(code, block.Code8, sizeof code);
    QString reference = ReferenceToText(code);
    while (reference.endsWith(u' '))
        reference.chop(1);
    return reference;
}

// The read's controller with the extensions the program was written for:
// each one the catalogue knows is copied into its place with the settings
// stored with the program; an unknown one is reported and left out.
std::unique_ptr<CDevVexa> ControllerWithReadExtensions(const CDevVexa& description, const ProgramTableHeader& header)
{
    auto controller = std::make_unique<CDevVexa>();
    controller->Assign(description);
    while (CBaseObjet* attached = controller->GetHead()) {
        controller->Remove(attached);
        delete attached;
    }
    const struct {
        const ProgramExtensionBlock& block;
        int position;
    } places[] = {{header.Ext1, 2}, {header.Ext2, 3}};
    CDevCatalogue* catalogue = GetDevCatalogue();
    for (const auto& place : places) {
        const QString reference = ExtensionReference(place.block);
        if (reference.isEmpty())
            continue;
        const auto* known = catalogue ? dynamic_cast<const CDevExtension*>(
                                            catalogue->FindDevice(reference, kDevKindExtension))
                                      : nullptr;
        if (!known) {
            // Named after its reference, with the versions stored beside it.
            CDevExtension unknown;
            unknown.name = reference;
            const ProgramExtensionBlock& b = place.block;
            DES_X_K5& r = unknown.Record();
            r.HardwareVersion[0] = b.VersHd;
            r.HardwareVersion[2] = b.RelHd;
            r.SoftwareVersion[0] = b.VersFW;
            r.SoftwareVersion[2] = b.RelFW;
            ReportMissingCatalogueEntry(unknown, nullptr, place.position, 8);
            continue;
        }
        auto copy = std::make_unique<CDevExtension>();
        copy->CopyRecord(*known);
        copy->position = place.position;
        copy->SetCommSettings(place.block.InitXTCS);
        copy->SetController(controller.get());
        controller->AddExtension(copy.release());
    }
    return controller;
}
}  // namespace

int CReadFromController::BuildProgramFromController(const ControllerRead& read)
{
    if (read.program.size() < sizeof(CodeImage))
        return 0;
    WaitCursorScope wait;
    if (!read.description) {
        MessageBoxId(kTextUnknownModel, kBaseMbOk);
        return 0;
    }
    CIhmFrameProjetDoc* document = m_files.NewProjectFor(read.description);
    if (!document)
        return 0;
    CIhmProjetDoc& project = *document;
    // A document that could not be built is closed by the read: it must go
    // without asking to save an empty program.
    struct DiscardUnlessBuilt {
        CIhmProjetDoc& project;
        bool built = false;
        ~DiscardUnlessBuilt()
        {
            if (!built)
                project.SetModifiedFlag(false);
        }
    } discard{project};
    // The password of protected macros is not asked while a read opens the
    // program: the macros stay open, as the controller gave them.
    std::uint16_t macroPassword = 0;
    std::memcpy(&macroPassword, read.program.data() + offsetof(ProgramTableHeader, PwdMacro), sizeof macroPassword);
    project.CheckMacroPassword(macroPassword);
    ProgramTableHeader header{};
    std::memcpy(&header, read.program.data(), std::min(sizeof header, sizeof(CodeImage::header)));
    const std::unique_ptr<CDevVexa> controller = ControllerWithReadExtensions(*read.description, header);
    if (!project.ApplyController(*controller, true))
        return 0;
    // The extensions' plug-in blocks from the workshop's libraries, before
    // the program's own blocks come.
    project.SyncMetierBlocks();
    CDllGestDll* libraries = GetGestDll();
    CDllDC45* decompiler = libraries ? libraries->GetDllDecompilateur() : nullptr;
    ProgramTable* table = project.GetProgramTable();
    if (!decompiler || !table)
        return 0;
    // A new document holds no block yet: its table starts empty and takes
    // the header and the instance records of the program read.
    std::memset(table, 0, sizeof(ProgramTable));
    const std::vector<std::uint8_t> input = DecompilerInput(read.program);
    std::int32_t result = 0;
    if (!decompiler->Decompile(table, input.data(), &result))
        return 0;
    // The header read carries the controller's password as the write sent
    // it: a secret the document must not keep, nor save, nor compile.
    std::memset(table->Header.ProtectionPassword, 0, sizeof table->Header.ProtectionPassword);

    // A compilation the person cancelled, or that failed, leaves the program
    // read without a diagram: the read tells it and closes the empty document.
    if (!project.BuildDiagramAuto()) {
        MessageBoxId(kTextReadNotDone, kBaseMbOk);
        return 0;
    }
    project.SetModifiedFlag(true);
    std::array<std::uint8_t, 6> summerTime{};
    std::copy_n(read.clock.begin() + kClockSummerTimeOffset, summerTime.size(), summerTime.begin());
    project.SetSummerTime(summerTime);
    project.UpdateTitle();
    project.RedrawViews(true, false);
    discard.built = true;
    return 1;
}

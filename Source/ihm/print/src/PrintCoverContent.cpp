// What the cover pages show of a project: its information, its controller
// with the extensions in places 2 and 3, its comment and its history.
#include "print/IhmPrintIntroductionView.h"

#include <algorithm>

#include "base/BaseHisto.h"
#include "base/BaseUserInteraction.h"
#include "dev/DevExtension.h"
#include "dev/DevVexa.h"
#include "doc/IhmProjetDoc.h"

namespace {

constexpr std::uint32_t kTextController = 38130;  // "Contrôleur"

// Pairs a caption with two callbacks that measure and draw the device's text. Both hold the device
// by reference, so the device must outlive the content returned to the caller.
PrintCoverDevice DeviceOf(CDevBase& device, const QString& caption)
{
    return {caption + QStringLiteral(" : ") + device.GetName(),
            [&device](IDevDrawContext& dc, QRect& rect) { device.CalcTextRect(dc, rect); },
            [&device](IDevDrawContext& dc, const QRect& rect) { device.DrawText(dc, rect); }};
}

}  // namespace

PrintCoverContent DocumentCoverContent(CIhmProjetDoc& document)
{
    PrintCoverContent content;
    content.author = document.GetAuthor();
    content.projectName = document.GetProjectName();
    content.version = document.GetProjectVersion();
    content.comment = document.GetComment();
    // The history stays empty when the document's object is of another class. Entries are added in
    // rising index order; a minimum below 1 ends the loop at once, and an index without an entry
    // is skipped.
    if (auto* history = dynamic_cast<CBaseGestHisto*>(&document.GetHisto())) {
        for (int index = history->GetMinIndex(); index >= 1 && index <= history->GetMaxIndex(); ++index)
            if (const CBaseHisto* entry = history->FindByIndex(static_cast<std::uint16_t>(index)))
                content.history.push_back(entry->GetTexts());
    }
    // Without a controller no device is listed, extensions included, since these are reached
    // through it.
    if (CDevVexa* controller = document.GetController()) {
        content.devices.push_back(DeviceOf(*controller, LoadResString(kTextController)));
        // Places 2 and 3 first, then any other; one box per extension.
        std::vector<CDevExtension*> extensions;
        for (CDevExtension* extension : {controller->FindExtensionAt2(), controller->FindExtensionAt3()})
            if (extension)
                extensions.push_back(extension);
        for (int i = 0; i < controller->GetCount(); ++i) {
            CDevExtension* extension = controller->GetExtensionByIndex(i);
            // Compares pointers, so an extension already taken from place 2 or 3 is not added
            // again. With A at 2, B at 3 and the index order B, C, A, the boxes come out as A, B,
            // C.
            if (extension && std::find(extensions.begin(), extensions.end(), extension) == extensions.end())
                extensions.push_back(extension);
        }
        for (CDevExtension* extension : extensions)
            content.devices.push_back(DeviceOf(*extension, extension->GetDesignation()));
    }
    return content;
}

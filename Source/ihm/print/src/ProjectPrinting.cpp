/*
 * Connects a project document to printing, preview and the print configuration dialog.
 * DocumentPrintSources supplies the page content as callbacks, which PrintDocument and
 * PreviewDocument hand to a CProjectPrintout together with the document's print info. Without
 * print info these entry points do nothing, and those with a result return false.
 * RunPrintConfiguration edits the same print info and marks the document modified when its stored
 * form has changed.
 */
#include "print/ProjectPrinting.h"

#include <utility>

#include <QDialog>

#include "app/Languages.h"
#include "base/BaseFile.h"
#include "base/BaseFileObjects.h"

#include "doc/IhmProjetDoc.h"
#include "frame/IhmMainFrame.h"
#include "print/IhmDlgPrintConfig.h"
#include "print/IhmDlgPrintEnTete.h"
#include "print/IhmPrintIntroductionView.h"
#include "print/IhmPrintTableauView.h"
#include "print/PrintStatusWindow.h"

PrintoutSources DocumentPrintSources(CIhmProjetDoc& document)
{
    PrintoutSources sources;
    sources.macrosLocked = document.AreMacrosLocked();
    // The callbacks hold the document by reference, so the sources must not outlive it. Content is
    // gathered when a view is made, not when the sources are built.
    sources.makeCover = [&document](double screenDpi) -> std::unique_ptr<IPrintPagedView> {
        return std::make_unique<CIhmPrintIntroductionView>(DocumentCoverContent(document), screenDpi);
    };
    sources.makeTables = [&document](double screenDpi) -> std::unique_ptr<IPrintPagedView> {
        return std::make_unique<CIhmPrintTableauView>(DocumentTableBlocks(document), screenDpi);
    };
    // The dates follow the language the workshop speaks, not the process's
    // locale (often C on a machine set up without a desktop).
    sources.fields = [&document](unsigned page, unsigned count, const QDateTime& now) {
        return MakePrintPageFields(document, page, count, now, CLanguages::InterfaceLocale());
    };
    return sources;
}

bool PrintDocument(CIhmProjetDoc& document, const PrintoutSources& sources, QPrinter& printer, bool direct,
                   QWidget* owner)
{
    CIhmPrintInfo* info = document.GetPrintInfo();
    if (!info)
        return false;
    CProjectPrintout printout(*info, sources);
    CPrintStatusWindow status(owner);
    return k52::ui::RunPrintJob(printout, printer, direct, &status);
}

void PreviewDocument(CIhmProjetDoc& document, const PrintoutSources& sources, QPrinter& printer,
                     CIhmMainFrame* frame)
{
    CIhmPrintInfo* info = document.GetPrintInfo();
    if (!info)
        return;
    CProjectPrintout printout(*info, sources);
    PreviewInFrame(printout, printer, frame);
}

void PreviewInFrame(k52::ui::IPrintable& printout, QPrinter& printer, CIhmMainFrame* frame)
{
    // A dialog marks the frame as previewing and gives it a closer that rejects that dialog. Null
    // undoes both, so that the frame keeps no closer pointing to a dialog that has gone.
    const auto showing = [frame](QDialog* shown) {
        if (!frame)
            return;
        frame->SetPrintPreview(shown != nullptr);
        if (shown)
            frame->SetPreviewCloser([shown] { shown->reject(); });
        else
            frame->SetPreviewCloser({});
    };
    k52::ui::RunPrintPreview(printout, printer, showing, frame);
}

namespace {
// The print choices as the project file stores them, but for the
// supervision window's two, which the configuration's OK always rewrites.
QByteArray StoredForm(CIhmPrintInfo& info)
{
    // Both fields are neutral while Serialize runs and are put back afterwards, so two snapshots
    // never differ because of them and the caller's print info ends up unchanged.
    const std::int32_t sheets = std::exchange(info.m_nSheetsSupervision, 0);
    const bool window = std::exchange(info.m_bSupervisionWindow, false);
    CBaseFile memory(true, true);
    memory.CreateFileObject(CBaseFile::kDefaultGrowth);
    info.Serialize(memory);
    info.m_nSheetsSupervision = sheets;
    info.m_bSupervisionWindow = window;
    return memory.GetMemFile() ? memory.GetMemFile()->GetBytes() : QByteArray();
}
}  // namespace

bool RunPrintConfiguration(CIhmProjetDoc& document, QWidget* parent, const PrintCells& applicationDefaults)
{
    CIhmPrintInfo* info = document.GetPrintInfo();
    if (!info)
        return false;
    // Taken before the dialog can touch the print info, as the reference for the comparison below.
    const QByteArray before = StoredForm(*info);
    CIhmDlgPrintConfig dialog(parent);
    dialog.LoadFromPrintInfo(info);
    dialog.SetMacrosLocked(document.AreMacrosLocked());
    // The callback keeps its own copy of the default cells.
    dialog.SetHeaderFooterRun([parent, applicationDefaults](CIhmPrintInfo& edited) {
        EditDocumentHeaderFooter(edited, parent, applicationDefaults);
    });
    const bool accepted = dialog.DoModal() == k52::ui::kIdOk;
    // The choices are stored with the program: a change is one to save.
    if (StoredForm(*info) != before)
        document.SetModifiedFlag(true);
    // The comparison above does not look at this result: whatever is left changed in the print
    // info marks the document, even after a cancel.
    return accepted;
}

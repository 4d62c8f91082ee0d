#include "print/ProjectPrinting.h"

#include <QDialog>

#include "doc/IhmProjetDoc.h"
#include "frame/IhmMainFrame.h"
#include "print/IhmDlgPrintConfig.h"
#include "print/IhmDlgPrintEnTete.h"
#include "print/IhmPrintIntroductionView.h"
#include "print/IhmPrintTableauView.h"

PrintoutSources DocumentPrintSources(CIhmProjetDoc& document)
{
    PrintoutSources sources;
    sources.macrosLocked = document.AreMacrosLocked();
    sources.makeCover = [&document](double screenDpi) -> std::unique_ptr<IPrintPagedView> {
        return std::make_unique<CIhmPrintIntroductionView>(DocumentCoverContent(document), screenDpi);
    };
    sources.makeTables = [&document](double screenDpi) -> std::unique_ptr<IPrintPagedView> {
        return std::make_unique<CIhmPrintTableauView>(DocumentTableBlocks(document), screenDpi);
    };
    sources.fields = [&document](unsigned page, unsigned count, const QDateTime& now) {
        return MakePrintPageFields(document, page, count, now);
    };
    return sources;
}

bool PrintDocument(CIhmProjetDoc& document, const PrintoutSources& sources, QPrinter& printer, bool direct)
{
    CIhmPrintInfo* info = document.GetPrintInfo();
    if (!info)
        return false;
    CProjectPrintout printout(*info, sources);
    return k52::ui::RunPrintJob(printout, printer, direct);
}

void PreviewDocument(CIhmProjetDoc& document, const PrintoutSources& sources, QPrinter& printer,
                     CIhmMainFrame* frame)
{
    CIhmPrintInfo* info = document.GetPrintInfo();
    if (!info)
        return;
    CProjectPrintout printout(*info, sources);
    k52::ui::RunPrintPreview(printout, printer, [frame](QDialog* shown) {
        if (!frame)
            return;
        frame->SetPrintPreview(shown != nullptr);
        if (shown)
            frame->SetPreviewCloser([shown] { shown->reject(); });
        else
            frame->SetPreviewCloser({});
    });
}

bool RunPrintConfiguration(CIhmProjetDoc& document, QWidget* parent, const PrintCells& applicationDefaults)
{
    CIhmPrintInfo* info = document.GetPrintInfo();
    if (!info)
        return false;
    CIhmDlgPrintConfig dialog(parent);
    dialog.LoadFromPrintInfo(info);
    dialog.SetMacrosLocked(document.AreMacrosLocked());
    dialog.SetHeaderFooterRun([parent, applicationDefaults](CIhmPrintInfo& edited) {
        EditDocumentHeaderFooter(edited, parent, applicationDefaults);
    });
    return dialog.DoModal() == k52::ui::kIdOk;
}

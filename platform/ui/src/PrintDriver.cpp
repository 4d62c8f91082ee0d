#include "platform/ui/PrintDriver.h"

#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

#include "platform/ui/ChosenPrinter.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/ModalRun.h"

namespace k52::ui {

namespace {

constexpr int kMaxUnknownPages = 9999;

// Pages asked for in the print dialog. They stay apart from the last page,
// which the printable may only learn when it begins.
void ApplyPageRange(const QPrinter& printer, PrintJob& job)
{
    if (printer.printRange() != QPrinter::PageRange)
        return;
    job.fromPage = printer.fromPage();
    job.toPage = printer.toPage();
}

// The dialog offers the printout's pages, all of them as the range: the
// known last page, or the dialog's bound while the printable has yet to
// count them.
void OfferPages(QPrintDialog& dialog, const PrintJob& job)
{
    const int last = job.maxPage > 0 ? job.maxPage : kMaxUnknownPages;
    dialog.setMinMax(job.minPage, last);
    dialog.setFromTo(job.minPage, last);
}

bool WithinRange(const PrintJob& job)
{
    return (job.maxPage == 0 || job.currentPage <= job.maxPage) && (job.toPage == 0 || job.currentPage <= job.toPage);
}

// Ends the printout on the printer. One the status window stopped is
// withdrawn where the printer allows it; a file the printer cannot take back
// goes once closed, so that no file passes for the whole printout.
void EndPrintout(QPainter& painter, QPrinter& printer, bool cancelled)
{
    const bool withdrawn = cancelled && printer.abort();
    painter.end();
    if (cancelled && !withdrawn && !printer.outputFileName().isEmpty())
        QFile::remove(printer.outputFileName());
}

// The preview's own close button, as the bar of the preview the workshop's
// commands were made for has: without a window manager the preview has no
// title bar, and Esc is not what a person looks for. It leads the tool bar,
// which hides the buttons a narrow preview has no room for at its end.
void AddCloseButton(QPrintPreviewDialog& dialog)
{
    auto* bar = dialog.findChild<QToolBar*>();
    if (!bar)
        return;
    QAction* first = bar->actions().value(0);
    auto* close = new QAction(GetStandardTexts().closePreview, bar);
    QObject::connect(close, &QAction::triggered, &dialog, &QDialog::reject);
    bar->insertAction(first, close);
    bar->insertSeparator(first);
}

}  // namespace

int PrintPreparedPages(IPrintable& printable, QPainter& painter, PrintJob& job, IPrintStatus* status)
{
    int printed = 0;
    job.currentPage = std::max(job.minPage, job.fromPage);
    job.continuePrinting = true;
    job.cancelled = false;
    printable.OnBeginPrinting(painter, job);
    bool first = true;
    while (job.continuePrinting && WithinRange(job)) {
        painter.save();
        printable.OnPrepareDC(painter, job);
        if (!job.continuePrinting) {
            painter.restore();
            break;
        }
        if (status) {
            // The window shows the page and stays alive; a Cancel pressed
            // during the page before stops the printout here.
            status->ShowPage(job.currentPage, job.maxPage);
            QCoreApplication::processEvents();
            if (status->IsCancelled()) {
                job.cancelled = true;
                painter.restore();
                break;
            }
        }
        if (!first)
            job.printer->newPage();
        first = false;
        printable.OnPrint(painter, job);
        painter.restore();
        ++printed;
        ++job.currentPage;
        // Without a known last page the printable stops the loop; a bound
        // keeps a printable that never does from printing without end.
        if (job.maxPage == 0 && job.currentPage > kMaxUnknownPages)
            break;
    }
    printable.OnEndPrinting(painter, job);
    return printed;
}

bool RunPrintJob(IPrintable& printable, QPrinter& printer, bool direct, IPrintStatus* status)
{
    UseChosenPrinter(printer);
    PrintJob job;
    job.printer = &printer;
    job.direct = direct;
    if (!printable.OnPreparePrinting(job))
        return false;
    if (!direct) {
        QPrintDialog dialog(&printer);
        OfferPages(dialog, job);
        if (RunModal(dialog) != QDialog::Accepted) {
            printable.OnCancelPrinting(job);
            return false;
        }
        KeepChosenPrinter(printer);
        ApplyPageRange(printer, job);
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        printable.OnCancelPrinting(job);
        return false;
    }
    PrintPreparedPages(printable, painter, job, status);
    EndPrintout(painter, printer, job.cancelled);
    if (status)
        status->Close();
    return !job.cancelled;
}

void RunPrintPreview(IPrintable& printable, QPrinter& printer, const std::function<void(QDialog*)>& showing,
                     QWidget* owner)
{
    UseChosenPrinter(printer);
    QPrintPreviewDialog dialog(&printer);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&printable, &dialog](QPrinter* target) {
        PrintJob job;
        job.printer = target;
        job.preview = true;
        job.direct = true;
        // Refused (the printable has said why), or nothing to show: no
        // empty preview stays.
        const auto close = [&dialog] { QMetaObject::invokeMethod(&dialog, &QDialog::reject, Qt::QueuedConnection); };
        if (!printable.OnPreparePrinting(job)) {
            close();
            return;
        }
        QPainter painter;
        if (!painter.begin(target)) {
            printable.OnCancelPrinting(job);
            return;
        }
        const int printed = PrintPreparedPages(printable, painter, job);
        painter.end();
        if (printed == 0)
            close();
    });
    AddCloseButton(dialog);
    if (showing)
        showing(&dialog);
    // The preview's own page setup and orientation buttons choose too.
    if (owner)
        RunModalOverClosable(dialog, *owner);
    else
        RunModal(dialog);
    KeepChosenPrinter(printer);
    if (showing)
        showing(nullptr);
}

}  // namespace k52::ui

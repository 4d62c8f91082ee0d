/*
 * Carries the printer, page size and orientation of one print job over to the next while the
 * program runs: one call records them from a QPrinter, another puts them on a new one, a third
 * drops them.
 */
#include "platform/ui/ChosenPrinter.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QString>

#include <optional>

namespace k52::ui {

namespace {

struct Choice {
    QString printerName;
    QPageSize pageSize;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
};

// Touched from the window's thread only, as every print dialog is.
std::optional<Choice>& LastChoice()
{
    static std::optional<Choice> choice;
    return choice;
}

}  // namespace

void UseChosenPrinter(QPrinter& printer)
{
    const std::optional<Choice>& choice = LastChoice();
    if (!choice)
        return;
    // A printer no longer installed, or a QPrinter that writes to a file, leaves the name alone;
    // page size and orientation still apply.
    if (!choice->printerName.isEmpty() && printer.outputFormat() == QPrinter::NativeFormat
        && !QPrinterInfo::printerInfo(choice->printerName).isNull())
        printer.setPrinterName(choice->printerName);
    if (choice->pageSize.isValid())
        printer.setPageSize(choice->pageSize);
    printer.setPageOrientation(choice->orientation);
}

void KeepChosenPrinter(const QPrinter& printer)
{
    const QPageLayout layout = printer.pageLayout();
    // File output stores an empty name, which UseChosenPrinter takes as no printer to select.
    LastChoice() = Choice{printer.outputFormat() == QPrinter::NativeFormat ? printer.printerName() : QString(),
                          layout.pageSize(), layout.orientation()};
}

void ForgetChosenPrinter()
{
    LastChoice().reset();
}

}  // namespace k52::ui

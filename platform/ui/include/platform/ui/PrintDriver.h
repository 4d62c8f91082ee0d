// The print loop of a view: prepare (the print dialog unless printing
// directly), begin, then for every page prepare and print, and end. The
// preview runs the same loop for each page request of its dialog.
#pragma once

#include <functional>

class QDialog;
class QPainter;
class QPrinter;
class QWidget;

namespace k52::ui {

// What the loop and the printable share during one printout.
struct PrintJob {
    QPrinter* printer = nullptr;
    bool preview = false;
    bool direct = false;       // no print dialog
    int minPage = 1;
    int maxPage = 0;           // the last page; 0 while unknown
    int currentPage = 1;
    bool continuePrinting = true;  // cleared to stop before the current page
};

class IPrintable {
public:
    virtual ~IPrintable() = default;
    // False cancels the printout. Before the print dialog: set maxPage when
    // it is known.
    virtual bool OnPreparePrinting(PrintJob& job) = 0;
    // The dialog was declined or preparing failed afterwards.
    virtual void OnCancelPrinting(PrintJob& job) = 0;
    virtual void OnBeginPrinting(QPainter& painter, PrintJob& job) = 0;
    // Chooses what the current page shows; may stop the printout (the only
    // way a printout without a known last page ends).
    virtual void OnPrepareDC(QPainter& painter, PrintJob& job) = 0;
    virtual void OnPrint(QPainter& painter, PrintJob& job) = 0;
    virtual void OnEndPrinting(QPainter& painter, PrintJob& job) = 0;
};

// Prints on `printer`; false when cancelled (by preparing or the dialog) or
// the printer could not start.
bool RunPrintJob(IPrintable& printable, QPrinter& printer, bool direct = false);

// The preview dialog over `printer`, through the modal hook; `showing` is
// called with the dialog when it opens (to close it from elsewhere) and
// with null when it has closed. Over `owner`, the window's close box still
// reaches the owner while the preview shows (RunModalOverClosable).
void RunPrintPreview(IPrintable& printable, QPrinter& printer, const std::function<void(QDialog*)>& showing = {},
                     QWidget* owner = nullptr);

// The pages of one printout after its preparation, into a painter already
// on the printer (the preview's page requests use this too); the pages
// printed.
int PrintPreparedPages(IPrintable& printable, QPainter& painter, PrintJob& job);

}  // namespace k52::ui

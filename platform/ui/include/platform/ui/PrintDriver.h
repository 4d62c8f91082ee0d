// The print loop of a view: prepare (the print dialog unless printing
// directly), begin, then for every page prepare and print, and end. The
// preview runs the same loop for each page request of its dialog. While it
// prints, a status window shows the page under way; its Cancel stops the
// printout between pages.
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
    // The pages asked for in the print dialog; 0: from the first, to the
    // last. The printable's last page never narrows or widens them.
    int fromPage = 0;
    int toPage = 0;
    int currentPage = 1;
    bool continuePrinting = true;  // cleared to stop before the current page
    bool cancelled = false;        // the status window's Cancel stopped it
};

// The window that shows which page prints and offers to stop.
class IPrintStatus {
public:
    virtual ~IPrintStatus() = default;
    // Page `page` of `lastPage` (0 while unknown) is about to print.
    virtual void ShowPage(int page, int lastPage) = 0;
    virtual bool IsCancelled() const = 0;
    virtual void Close() = 0;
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

// Prints on `printer`; false when cancelled (by preparing, the dialog or the
// status window) or the printer could not start. Without `status` the
// printout cannot be stopped. A printout stopped by the status window is
// aborted: what the printer had not yet sent is dropped, and an output file
// the printer cannot take back is removed, so that no file looks like the
// whole printout.
bool RunPrintJob(IPrintable& printable, QPrinter& printer, bool direct = false, IPrintStatus* status = nullptr);

// The preview dialog over `printer`, through the modal hook; `showing` is
// called with the dialog when it opens (to close it from elsewhere) and
// with null when it has closed. Over `owner`, the window's close box still
// reaches the owner while the preview shows (RunModalOverClosable).
void RunPrintPreview(IPrintable& printable, QPrinter& printer, const std::function<void(QDialog*)>& showing = {},
                     QWidget* owner = nullptr);

// The pages of one printout after its preparation, into a painter already
// on the printer (the preview's page requests use this too); the pages
// printed. With `status`, events are handled before each page, so that its
// Cancel is heard and the windows repaint.
int PrintPreparedPages(IPrintable& printable, QPainter& painter, PrintJob& job, IPrintStatus* status = nullptr);

}  // namespace k52::ui

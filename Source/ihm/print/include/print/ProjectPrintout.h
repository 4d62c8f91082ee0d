// A project's printout: cover pages, the program diagram, one diagram per
// open macro view and the summary tables, in that order, each page with its
// header and footer. It runs on the print driver's loop for printing and
// preview alike; its choices and pagination live in the document's print
// information.
#pragma once

#include <QDateTime>
#include <QFont>

#include <functional>
#include <memory>
#include <vector>

#include "doc/IhmPrintInfo.h"
#include "platform/ui/PrintDriver.h"
#include "print/HeaderFooterPainter.h"
#include "print/PrintLayout.h"
#include "print/PrintSources.h"

struct PrintoutSources {
    IPrintDiagram* program = nullptr;
    std::vector<IPrintDiagram*> macros;  // the open macro views, in order
    bool macrosLocked = false;
    IPrintPagedView* cover = nullptr;
    IPrintPagedView* tables = nullptr;
    // Without a view above, the hidden cover and table views are made when
    // a printout that selects them is prepared, and dropped at its end.
    std::function<std::unique_ptr<IPrintPagedView>(double screenDpi)> makeCover;
    std::function<std::unique_ptr<IPrintPagedView>(double screenDpi)> makeTables;
    // The fields of a page (document name, project, author, version...).
    std::function<PrintPageFields(unsigned page, unsigned count, const QDateTime& now)> fields;
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    double screenDpi = 96;  // the diagrams' logical units per inch
};

class CProjectPrintout : public k52::ui::IPrintable {
public:
    CProjectPrintout(CIhmPrintInfo& info, PrintoutSources sources);

    bool OnPreparePrinting(k52::ui::PrintJob& job) override;
    void OnCancelPrinting(k52::ui::PrintJob& job) override;
    void OnBeginPrinting(QPainter& painter, k52::ui::PrintJob& job) override;
    void OnPrepareDC(QPainter& painter, k52::ui::PrintJob& job) override;
    void OnPrint(QPainter& painter, k52::ui::PrintJob& job) override;
    void OnEndPrinting(QPainter& painter, k52::ui::PrintJob& job) override;

    // The printer's metrics in device pixels, the resolution limited.
    static PrinterMetrics MetricsOf(const QPrinter& printer);
    // Pages the begin step measured (tests: nothing measured when false).
    bool MeasuredAtBegin() const { return m_measuredAtBegin; }

private:
    struct Page {
        IPrintDiagram* diagram = nullptr;
        IPrintPagedView* paged = nullptr;
        bool background = true;
        int pageInSection = 0;
        PageGrid grid;
        DiagramExtent extent;
    };
    void Measure(QPainter& painter);
    bool MeasureHeaderFooter(QPaintDevice& device);
    std::optional<PrintableSize> Printable() const;
    double TitleHeight(QPaintDevice& device, const QString& title) const;
    PageGrid GridOf(IPrintDiagram& diagram, int sheets, int storedColumns, int storedRows, const QRectF& area,
                    QPaintDevice& device) const;
    void DrawTitle(QPainter& painter, const QString& title, const QPointF& at, double width) const;
    QFont TitleFont(QPaintDevice& device) const;
    void Release();
    IPrintPagedView* Cover() const { return m_sources.cover ? m_sources.cover : m_cover.get(); }
    IPrintPagedView* Tables() const { return m_sources.tables ? m_sources.tables : m_tables.get(); }

    CIhmPrintInfo& m_info;
    PrintoutSources m_sources;
    PrinterMetrics m_metrics;
    CHeaderFooterPainter m_headerFooter;
    Page m_page;
    std::unique_ptr<IPrintPagedView> m_cover;
    std::unique_ptr<IPrintPagedView> m_tables;
    int m_lastPage = 0;
    bool m_measuredAtBegin = false;
    bool m_refused = false;
};

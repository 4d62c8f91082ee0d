// The summary tables of a printout: tables of the physical inputs, the
// controller keys, the physical outputs and every parameterisable function,
// then a detail section per block type whose parameters need a drawing. It
// lays out in screen pixels on pages of the printable height; the printout
// scales its pages onto paper.
#pragma once

#include <QFont>

#include <cstdint>
#include <map>
#include <vector>

#include "print/PrintSources.h"
#include "print/PrintTableBlock.h"
#include "print/TableLayout.h"

inline constexpr std::uint32_t kViewKindPrintTables = 0x10000010;

class CIhmPrintTableauView : public IPrintPagedView {
public:
    // Column kinds: 1 physical point, 2 number, 3 symbol, 4 function, 5
    // "Modif", 6 power cut, 7 parameters, 8 comment.
    struct Column {
        int kind = 0;
        QString header;
        int width = 0;
    };

    explicit CIhmPrintTableauView(PrintTableBlocks blocks, double screenDpi = 96);

    int Paginate(const QSizeF& pageSize) override;
    bool HasContent() const override { return !HasNothingToPrint(); }
    void DrawPage(QPainter& painter, int page) override;

    bool HasNothingToPrint() const;
    // The blocks of a list in the program's order, and the lists printed.
    std::vector<IPrintTableBlock*> List(int category) const;
    std::vector<int> PrintedCategories() const;
    // The columns of table 1 to 4 laid out for the view's width.
    std::vector<Column> LayOutColumns(int table) const;
    // A comment cut to a row's height, ending in "...".
    static QString ShortenComment(const QString& comment, const QFont& font, int width, int height);
    QFont CellFont() const { return m_fontCell; }
    int PageHeight() const { return m_nPageHeight; }

private:
    struct Flow;
    int Run(QPainter* painter, int drawPage);
    int RowHeight(IPrintTableBlock& block, const std::vector<Column>& columns) const;
    int HeaderHeight(const std::vector<Column>& columns) const;
    void DrawHeaderRow(QPainter& painter, const std::vector<Column>& columns, int y, int height) const;
    void DrawRow(QPainter& painter, IPrintTableBlock& block, int table, const std::vector<Column>& columns, int y,
                 int height) const;
    QSize DetailBoxSize(IPrintTableBlock& block) const;
    void DrawDetailBox(QPainter& painter, IPrintTableBlock& block, int y) const;

    PrintTableBlocks m_blocks;
    double m_screenDpi;
    QFont m_fontCell;
    QFont m_fontTableTitle;
    int m_nPageHeight = 1;
    int m_nPageWidth = 1;
    std::map<int, std::vector<IPrintTableBlock*>> m_mapLists;
};

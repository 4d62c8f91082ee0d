// The function blocks of a program as a list, one row per block: its
// number, name, label, parameters, retention and modification flags,
// comment and position. The first column shows the block's picture (FBD
// programs), the other cells ask the block for their text each time they
// are drawn. A header click sorts by that column, alternating direction; a
// double click opens the block's parameters or its current values.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <utility>

#include <QRect>

#include "controls/IhmCtrlList.h"

class CFctBase;

class CIhmFonctUtilListCtrl : public CIhmCtrlList {
    Q_OBJECT
public:
    static constexpr int kLogicalColumns = 10;
    static constexpr int kNoColumn = 0;
    static constexpr int kCurrentColumn = 6;
    static constexpr int kPositionColumn = 9;
    // Column sets.
    static constexpr int kFullSet = 0;
    static constexpr int kReducedSet = 1;

    explicit CIhmFonctUtilListCtrl(QWidget* parent = nullptr);

    // The list's fonts as CIhmCtrlList sets them; the cells stay drawn by
    // this list.
    void InitOwnerDraw(int listScale, int headerScale);
    // Chooses the set, inserts its columns with their titles and widths.
    void InitColumns(int columnSet);
    // Appends the block's row: the block takes the row number as its list
    // number, shown "%03d" in the first column.
    void AddFunction(CFctBase& block);
    // Redraws the block's row, or every row for null.
    void RedrawFunction(const CFctBase* block);
    void SetColumnTitle(int displayPosition, const QString& text);
    // Removes the "Position" column (the last one).
    void DeletePositionColumn();
    void MoveTo(const QRect& rect);

    // The first row whose data is the block; the row count when none.
    int FindFunction(const CFctBase* block) const;
    CFctBase* FunctionAt(int row) const;
    // The text drawn in a cell: the block's text for the column's logical
    // number; empty in the first column.
    QString CellTextAt(int row, int displayPosition) const;
    int GetColumnSet() const { return m_columnSet; }
    int GetColumnCount() const { return m_columnCount; }
    int GetTotalWidth() const { return m_totalWidth; }
    int GetSortColumn() const { return m_sortColumn; }
    // The logical column shown at a display position, -1 past the last.
    int LogicalColumnAt(int displayPosition) const;
    // Sorts by the column at that display position (as a header click does).
    void SortByColumn(int displayPosition);
    // What a double click at that point of the list's viewport opens.
    void OpenAt(const QPoint& viewportPoint);
    // How a block's parameters are edited from the list: the owner brackets
    // the block's dialog (an undo step of its program); without one the
    // dialog alone.
    using ParameterEditor = std::function<void(CFctBase& block, std::uint8_t picture)>;
    void SetParameterEditor(ParameterEditor editor) { m_parameterEditor = std::move(editor); }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // A click on the header sorts by its column.
    void SortOnHeaderClicks();
    void WidenColumnsToTitles();
    // The text a block shows in a logical column.
    static QString CellText(CFctBase& block, int logical);
    // The text sorting compares: the row text for "No", replaced by the
    // block's own text for the column when it gives one.
    QString SortText(int row, int logical) const;

    QAbstractItemDelegate* m_cells = nullptr;
    int m_columnSet = kFullSet;
    const int* m_order = nullptr;
    int m_columnCount = -1;
    std::array<int, kLogicalColumns> m_positions{};
    int m_totalWidth = -1;
    std::array<int, kLogicalColumns> m_descending{};
    int m_sortColumn = -1;
    ParameterEditor m_parameterEditor;
};

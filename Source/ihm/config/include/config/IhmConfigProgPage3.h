// The "Historique" page: the program's history in an editable grid, one row
// per entry in index order and a last row that takes a new entry; entries
// can be inserted before a row and deleted. It works on its own copy.
#pragma once

#include <array>
#include <vector>

#include "base/BaseHisto.h"
#include "config/IhmPropertyPage.h"

class CIhmCtrlGrid;

class CIhmConfigProgPage3 : public CIhmPropertyPage {
    Q_OBJECT
public:
    static constexpr int kTemplate = 373;
    static constexpr std::uint32_t kCaption = 41272;
    static constexpr int kInsert = 8605;
    static constexpr int kDelete = 8606;
    static constexpr int kGrid = 8604;

    explicit CIhmConfigProgPage3(QWidget* parent = nullptr);
    ~CIhmConfigProgPage3() override;

    // The copy takes the entries, numbered from 1; the modified flag clears.
    void LoadList(const std::vector<CBaseHisto::Texts>& history);
    // The copy's entries in index order.
    std::vector<CBaseHisto::Texts> StoreList() const;
    bool IsListModified() const { return m_modified != 0; }

    bool OnCommand(int id) override;
    // The column widths for a usable grid width.
    static std::array<int, 5> ColumnWidths(int usableWidth);
    // The least usable width whose columns are at least as wide as given.
    static int NarrowestUsableWidth(const std::array<int, 5>& columnWidths);

protected:
    void CreateControls() override;
    void OnInitPage() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillRow(int row, const CBaseHisto& entry);
    void AddNewEntryRow();
    int NewEntryRow() const;
    std::uint16_t RowIndex(int row) const;
    void SpreadColumns();
    void FitRow(int row);
    void OnEndEdit(int row, int column);
    void Insert();
    void Delete();
    // The grid's focus cell and the keyboard's focus on the grid.
    void FocusCell(int row, int column);

    CBaseGestHisto m_history;
    int m_modified = 0;
    CIhmCtrlGrid* m_grid = nullptr;
};

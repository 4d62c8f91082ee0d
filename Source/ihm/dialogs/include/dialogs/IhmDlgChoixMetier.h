// The list of function-block plug-in libraries: the installer's install and
// uninstall choices, the function bar's choice and the libraries of a
// connected controller. It shows, ticks and reports; the callers act on the
// ticked libraries after OK.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include <QIcon>

#include "dialogs/BaseDialog.h"

class CDllMetier;
class QTableWidget;

// Columns of the list, the check column first: their order in the table.
enum ChoixMetierColumn : int {
    kChoixMetierCheck = 0,
    kChoixMetierName = 1,
    kChoixMetierNumber = 2,
    kChoixMetierVersion = 3,
    kChoixMetierBinaries = 4,
};

// 5 with the binaries column, else 4; one fewer without check boxes.
int ChoixMetierColumnCount(bool binariesColumn, bool checkBoxes);
// Cell texts compared code unit by code unit (so "10" sorts before "9").
bool ChoixMetierTextLess(const QString& left, const QString& right);

class CIhmDlgChoixMetier : public CIhmDlgHelp {
    Q_OBJECT
public:
    static constexpr int kTemplate = 362;
    static constexpr std::int32_t kHelpContext = 10018;
    static constexpr int kList = 1240;
    static constexpr int kAdd = 1241;
    static constexpr int kRemove = 1242;
    static constexpr int kHint = 1244;
    static constexpr int kCompatibility = 1245;
    // State images of the check column.
    static constexpr std::uint32_t kUnticked = 736;
    static constexpr std::uint32_t kTicked = 737;

    // The sort column and each column's direction, kept for the whole run.
    struct SortState {
        int column = -1;  // a ChoixMetierColumn; -1 until one is chosen
        std::array<bool, 5> reversed{};
    };
    static SortState& RunSortState();

    explicit CIhmDlgChoixMetier(QWidget* parent = nullptr);

    // The libraries listed, in order (not owned).
    void SetItems(std::vector<CDllMetier*> items) { m_items = std::move(items); }
    // Receives the ticked libraries; it comes in with those ticked at first.
    void SetTicked(std::vector<CDllMetier*>* ticked) { m_ticked = ticked; }
    // The libraries a connected controller reports; the entries matched with
    // a listed library get block type 0.
    void SetControllerTable(std::span<std::uint8_t> table) { m_controllerTable = table; }
    void SetCaptionText(std::uint32_t number) { m_captionText = number; }
    // 0 hides the text above the list.
    void SetHintText(std::uint32_t number) { m_hintText = number; }
    void SetBinariesColumn(bool shown) { m_binariesColumn = shown; }
    void SetCheckBoxes(bool shown) { m_checkBoxes = shown; }

    int GetColumnCount() const { return m_columnCount; }
    QTableWidget& List() const { return *m_list; }
    // Whether the row shows the ticked image.
    bool IsRowTicked(int row) const;
    // The library of a row, null for a controller's library the workshop lacks.
    CDllMetier* MetierOfRow(int row) const;

    bool OnCommand(int id) override;

protected:
    bool OnInitDialog() override;

private:
    void AddRow(CDllMetier* metier, std::uint16_t type, const QString& version, bool ticked);
    void SetRowTicked(int row, bool ticked);
    void OnRowDoubleClicked(int row);
    void OnCellClicked(int row, int column);
    void OnHeaderClicked(int section);
    void SortList();
    void UpdateButtons();
    // The controllers whose hardware code a binary of the first selected
    // library is for, from a catalogue loaded for that purpose only.
    void ShowCompatibleControllers();
    std::vector<int> SelectedRows() const;
    // The table column of a ChoixMetierColumn in this dialog.
    int TableColumn(int column) const { return m_checkBoxes ? column : column - 1; }

    QIcon m_checkImages[2];
    std::vector<CDllMetier*> m_items;
    std::vector<CDllMetier*>* m_ticked = nullptr;
    QTableWidget* m_list = nullptr;
    std::span<std::uint8_t> m_controllerTable;
    std::uint32_t m_captionText = 0;
    std::uint32_t m_hintText = 0;
    bool m_binariesColumn = true;
    bool m_checkBoxes = true;
    int m_columnCount = 0;
};

// The page of the text block: the controller's display edited as a grid of
// characters with up to four variables (the values on the block's inputs 3
// to 6 and, with a hardware clock, the date, the time and the clock
// calibration), and a choice among the program's text blocks, each edited
// on a copy of its parameters. OK writes only the text block shown.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "display/IhmTextZone.h"
#include "param/IhmPropPage.h"

class CIhmCtrlEditDisplay;
class CIhmCtrlList;
class QCheckBox;
class QComboBox;
class QTreeWidgetItem;

class CIhmParamFbdTexte : public CIhmParamPropPage {
    Q_OBJECT
public:
    static constexpr int kTemplate = 436;
    static constexpr int kCurrentLabel = 34092;
    static constexpr int kBlockList = 1031;
    static constexpr int kVariableList = 8548;
    static constexpr int kDisplay = 8119;
    static constexpr int kModifiableCheck = 34081;
    static constexpr int kFixedItemData = 128;

    // An insertable variable.
    struct VariableItem {
        CFctBase* source = nullptr;
        int input = 0;
        int available = 0;  // 128 available, 0 not
        int kind = 0;
        QString placeholder;
        QString label;
        QString comment;
    };

    explicit CIhmParamFbdTexte(QWidget* parent = nullptr);
    ~CIhmParamFbdTexte() override;

    void LoadParams(ParamBlock params) override;
    void StoreParams(ParamBlock& params) override;
    void OnOK() override;

    void OnTextBlockChanged();
    void OnModifClicked();
    void OnDblClkVariable();
    void OnBeginDragVariable(QTreeWidgetItem* row);
    void OnColumnClick(int column);
    void UpdateModifCheckBox(int show);

    const CIhmTextZone& Zone() const { return m_zone; }
    CIhmCtrlEditDisplay* Editor() const { return m_editor; }
    CIhmCtrlList* VariableList() const { return m_variables; }
    // The zone of an item's variable, ready to be placed.
    void MakeItemZone(int key, CIhmTextZone& zone);

protected:
    void OnInitDialog() override;

private:
    void FillVariableList();
    void RefreshDisplay(int show);
    void ApplyPlaceholders(CIhmTextZone& zone);
    const VariableItem* ItemOfKey(int key) const;
    int RowOfKey(int key) const;
    bool MayModify(const VariableItem& item) const;
    CFctBase* ShownBlock() const;

    QCheckBox* m_modifiable;
    QComboBox* m_blockList;
    CIhmCtrlList* m_variables;
    CIhmCtrlEditDisplay* m_editor;
    std::array<VariableItem, 4> m_valueItems;
    std::array<VariableItem, 4> m_fixedItems;
    std::vector<std::unique_ptr<ParamBlock>> m_copies;
    std::vector<CFctBase*> m_blocks;
    std::array<bool, 4> m_connected{};
    int m_current = -1;
    int m_switching = 0;
    CIhmTextZone m_zone;
    int m_sortColumn = 0;
    int m_ascending = 1;
};

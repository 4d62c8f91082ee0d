// The first page of the controller choice: a controller of the catalogue,
// from a list narrowed by the type boxes and sortable by any column.
#pragma once

#include <array>

#include "controls/IhmCtrlColorPropertyPage.h"
#include "dialogs/ModuleTypeFilter.h"

class CDevCatalogue;
class CDevVexa;
class CIhmChoixModulePicture;
class CIhmCtrlList;
class QCheckBox;

class CIhmChoixModuleK52Page1 : public CIhmCtrlColorPropertyPage {
    Q_OBJECT
public:
    static constexpr int kTemplate = 377;
    static constexpr int kList = 8319;
    static constexpr int kPicture = 8318;
    static constexpr int kSupplyBoxes[] = {2167, 8584, 8585, 2168, 2169};
    static constexpr int kSupply24Vdc = 8584;
    static constexpr int kIoBoxes[] = {2172, 2173};
    static constexpr int kIo26 = 2173;
    static constexpr int kDisplayWith = 2170;
    static constexpr int kDisplayWithout = 2171;
    static constexpr int kTypeFirst = 2183;
    static constexpr int kTypeSecond = 2184;
    static constexpr int kTypeThird = 2185;
    static constexpr int kFinishBoxes[] = {2180, 2174, 2175, 2176};
    static constexpr int kTypeOthers = 2196;

    explicit CIhmChoixModuleK52Page1(CDevCatalogue* catalogue, QWidget* parent = nullptr);

    // The catalogue's controller, null until a row is selected.
    CDevVexa* GetSelected() const { return m_selected; }
    void SetSelected(CDevVexa* controller) { m_selected = controller; }
    CIhmCtrlList* List() const { return m_list; }
    // The direction of the next sort of a column: 1 descending, 0 ascending.
    int SortDirection(int column) const { return m_sortDirection.at(static_cast<std::size_t>(column)); }

    // Empties and refills the list by the type boxes, then selects the
    // selected controller's row, else the first.
    void FillList();
    bool OnSetActive() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCheckBox* AddBox(int id, const QString& text);
    ModuleTypeBoxes ReadTypeBoxes() const;
    void Initialise();
    void OnSupplyOrIoClicked();
    void OnSelectionChanged();
    void OnHeaderClicked(int column);
    // `activating`: the sheet is turning to this page, not yet its active one.
    void UpdateSheetButtons(bool activating = false);

    CDevCatalogue* m_catalogue;
    CDevVexa* m_selected = nullptr;
    CIhmCtrlList* m_list;
    CIhmChoixModulePicture* m_picture;
    std::array<int, 4> m_sortDirection{1, 1, 1, 1};
    bool m_initialised = false;
};

// The column titles and widths of both pages' lists.
void SetChoixModuleColumns(CIhmCtrlList& list);
// Widens the columns whose header or rows would be cut; after every fill.
void FitChoixModuleColumns(CIhmCtrlList& list);

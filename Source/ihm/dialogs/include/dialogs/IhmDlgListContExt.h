// The choice of a controller, or of an extension for a place beside the
// controller, among catalogue devices shown with their reference, type,
// inputs and outputs; optionally with the chosen controller's operating
// mode. Its mandatory form (no Cancel, Escape and the close box ignored)
// replaces a controller that the catalogue does not hold.
#pragma once

#include <cstdint>

#include <QString>

#include "dialogs/BaseDialog.h"

class CBaseGestObjet;
class CDevBase;
class CDevVexa;
class CIhmCtrlList;
class QTreeWidgetItem;

class CIhmDlgListContExt : public CIhmDlgHelp {
    Q_OBJECT
public:
    static constexpr int kTemplate = 347;
    static constexpr int kDeviceList = 1149;
    static constexpr int kModeButton = 8252;
    static constexpr int kModeLabel = 8253;

    CIhmDlgListContExt(bool mandatory, QWidget* parent = nullptr);

    // --- set by the caller
    // The devices to offer (the catalogue or another list), or none.
    const CBaseGestObjet* candidates = nullptr;
    // 0 a controller; 2 or 3 an extension for that place.
    int extensionPosition = 0;
    // A choice category of the catalogue whose references are offered
    // instead of the candidates (controller mode), or 0.
    std::int32_t group = 0;
    bool showMode = false;
    // Replaces the default caption when not empty.
    QString caption;
    // In: the controller to preselect, or whose accepted extensions filter
    // the list. Out (controller mode): the chosen controller.
    CDevVexa* currentDevice = nullptr;

    // --- answered
    // Extension mode: the chosen extension, null when none was selected.
    CDevBase* chosenExtension = nullptr;
    // The operating mode to apply to the chosen controller (0 none).
    std::uint16_t mode = 0;

    CIhmCtrlList* DeviceList() const { return m_list; }
    bool IsMandatory() const { return m_mandatory; }
    bool OnCommand(int id) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    bool IsExtensionMode() const { return extensionPosition != 0; }
    void FillRows();
    void AddRow(CDevBase& device);
    CDevBase* SelectedDevice() const;
    void EnableForSelection();
    void OnSelectionChanged();
    void OnDoubleClick();
    void UpdateModeLine();

    bool m_mandatory;
    CIhmCtrlList* m_list = nullptr;
};

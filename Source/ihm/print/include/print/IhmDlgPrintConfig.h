// The print configuration of a document: which sections print, the zone
// and sheets per page of the program diagram, its background, the page
// setup's margins and the way to the header and footer templates.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "dialogs/BaseDialog.h"

class CIhmPrintInfo;

class CIhmDlgPrintConfig : public CBaseDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 290;
    static constexpr int kSheetsEdit = 1122, kSheetsSupervision = 1121;
    static constexpr int kCoverPage = 1082, kEditWindow = 1081, kSupervisionWindow = 1083;
    static constexpr int kBackgroundEdit = 1086, kBackgroundSupervision = 1084, kSummaryTable = 1085;
    static constexpr int kMacros = 1087;
    static constexpr int kZoneEditGroup = 1089, kZoneEditAll = 1027, kZoneEditVisible = 1028, kZoneEditSelection = 1029;
    static constexpr int kZoneSupervisionGroup = 1090, kZoneSupervisionAll = 1023, kZoneSupervisionVisible = 1024,
                         kZoneSupervisionSelection = 1030;
    static constexpr int kSheetsEditLabel = 1094, kSheetsSupervisionLabel = 1093;
    static constexpr int kHeaderFooter = 1088, kPageSetup = 1096;

    // The page setup's margins in hundredths of a millimetre (left, top,
    // right, bottom); true when the user confirmed them.
    using PageSetupRun = std::function<bool(std::array<double, 4>& margins)>;
    // The header and footer dialog on the info's templates.
    using HeaderFooterRun = std::function<void(CIhmPrintInfo& info)>;

    explicit CIhmDlgPrintConfig(QWidget* parent = nullptr);

    // The choices of the info into the dialog; nothing for a null info.
    void LoadFromPrintInfo(CIhmPrintInfo* info);
    // Locked macros hide and clear the macros choice.
    void SetMacrosLocked(bool locked) { m_macrosLocked = locked; }
    // Without its own, page setup runs the platform's dialog.
    void SetPageSetupRun(PageSetupRun run) { m_pageSetup = std::move(run); }
    void SetHeaderFooterRun(HeaderFooterRun run) { m_headerFooter = std::move(run); }

    // Stored zone to radio index and back.
    static int ZoneToRadio(int zone);
    static int RadioToZone(int radio);

    bool OnCommand(int id) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(k52::ui::DataExchange& exchange) override;

private:
    void EnableControls();
    void RunPageSetup();
    static bool RunPlatformPageSetup(std::array<double, 4>& margins);

    CIhmPrintInfo* m_info = nullptr;
    bool m_macrosLocked = false;
    int m_coverPage = 0, m_editWindow = 0, m_supervisionWindow = 0, m_backgroundEdit = 0;
    int m_backgroundSupervision = 0, m_summaryTable = 0, m_macros = 0;
    int m_zoneEdit = 1, m_zoneSupervision = 1, m_zoneMacros = 1;
    int m_sheetsEdit = 1, m_sheetsSupervision = 1;
    int m_flag = 0;
    std::array<std::uint8_t, 3> m_options{};
    PageSetupRun m_pageSetup;
    HeaderFooterRun m_headerFooter;
};

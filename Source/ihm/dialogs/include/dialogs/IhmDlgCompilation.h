// The results of a compilation: the compiler's verdict, the controller's
// memory zones used and available, the estimated program duration against
// the base cycle, and the numbered warnings about blocks with consequences.
#pragma once

#include <cstdint>

#include "dialogs/BaseDialog.h"

class CIhmCtrlFlexGrid;

class CIhmDlgCompilation : public CIhmDlgHelp {
    Q_OBJECT
public:
    static constexpr int kTemplate = 266;
    static constexpr int kGridMemory = 1060;
    static constexpr int kGridLadder = 8536;
    static constexpr int kDoNotShow = 36135;
    static constexpr int kVerdict = 36019;
    static constexpr int kWarnings = 8251;
    static constexpr int kResultNote = 1255;
    static constexpr int kCycleNote = 1256;
    static constexpr int kHelpButton = 8263;
    static constexpr int kLadderCaption = 36032;
    static constexpr int kIcon = 8264;
    // The height of the second grid, whose place the warnings take.
    static constexpr int kLadderGridHeight = 120;

    // The compile report: 25 little-endian 32-bit fields.
    static constexpr std::size_t kReportBytes = 100;

    // Without `ladder` the second grid and its caption are hidden.
    explicit CIhmDlgCompilation(bool ladder, QWidget* parent = nullptr);

    std::int32_t m_bDoNotShow = 1;
    const std::uint8_t* m_pReport = nullptr;  // not owned
    std::uint16_t m_nCycleFactor = 1;
    std::int32_t m_nResult = 0;
    std::int32_t m_bTimeProg = 0;
    std::int32_t m_nResetInit = 0;
    std::int32_t m_bDisplay = 0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(k52::ui::DataExchange& exchange) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The warnings' text and their number.
    QString BuildWarnings(int& count) const;
    void FillMemoryGrid();
    void FitMemoryGridToTexts();
    std::uint32_t Field(int index) const;

    std::int32_t m_bLadder;
    bool m_warning = false;
    bool m_nonConformity = false;
};

// Gives `to` the column widths of `from`.
void CopyColumnWidths(const CIhmCtrlFlexGrid& from, CIhmCtrlFlexGrid& to);
// The other programming language's grid as the dialogs show it before
// hiding it: the memory grid's column widths, its value cells greyed.
void GreyLadderGrid(CIhmCtrlFlexGrid& ladder, const CIhmCtrlFlexGrid& memory);

// The page of the blocks that exchange a group of eight data through a
// section of the document's network labels: the data-logging block and the
// network variable blocks. The user picks the address range, names the
// eight data (label, initial value, unit, decimals) and, for the data
// logging, sets the period. The Modbus-client pages derive from it and
// override its virtual operations.
#pragma once

#include <array>
#include <vector>

#include "base/FctLabelRecords.h"
#include "param/HmsPeriod.h"
#include "param/IhmPropPage.h"

class CFctBaseReseau;
class CIhmCtrlEdit;
class CIhmSpinButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class RangeChoiceList;
struct RangeChoice_s;

class CIhmParamFbdDatalogging : public CIhmParamPropPage {
    Q_OBJECT
public:
    static constexpr int kTemplate = 310;
    static constexpr int kLines = 8;
    static constexpr int kRecords = 128;
    // Controls.
    static constexpr int kRangeLabel = 8679;
    static constexpr int kRangeList = 8680;
    static constexpr int kPeriodicCheck = 2076;
    static constexpr int kPowerCutCheck = 2077;
    static constexpr int kHoursCaption = 42202;
    static constexpr int kHoursEdit = 42203;
    static constexpr int kMinutesCaption = 42204;
    static constexpr int kMinutesEdit = 42205;
    static constexpr int kSecondsCaption = 42206;
    static constexpr int kSecondsEdit = 42207;
    static constexpr int kPeriodRange = 42208;
    static constexpr int kSecondsSpin = 42209;
    static constexpr int kMinutesSpin = 42210;
    static constexpr int kHoursSpin = 42211;
    static constexpr int kLabelsTitle = 8692;
    static constexpr int kColumnTitles[] = {2215, 2216, 2217, 2218, 2219};
    static constexpr int kLineCaption = 8682;   // + line
    static constexpr int kLabelEdit = 2079;     // + line
    static constexpr int kInitialEdit = 2206;   // + line
    static constexpr int kDecimalsList = 8498;  // + line
    static constexpr int kNote = 2371;
    static constexpr std::uint32_t kTextInvalid = 34252;  // "Paramètre invalide"
    // The unit edit of a line: 2214, then 2222 to 2228.
    static int UnitEdit(int line) { return line == 0 ? 2214 : 2221 + line; }

    explicit CIhmParamFbdDatalogging(int blockType = 0, int isOutput = 1, QWidget* parent = nullptr);

    void SetFonction(CFctBase* block) override;
    void LoadParams(ParamBlock params) override;
    void StoreParams(ParamBlock& params) override;
    void OnOK() override;

    // The rows of the range list and of the Modbus pages' register list:
    // the block's, alive while the dialog runs.
    void SetRangeChoices(const RangeChoiceList& rows);
    void SetRegisterChoices(const RangeChoiceList& rows);
    const std::vector<const RangeChoice_s*>& RangeRows() const { return m_rangeRows; }

    virtual void InitControlTexts();
    virtual void SetPeriodOption(int option) { m_periodOption = option; }
    virtual void SetMessageLink(int on) { m_messageLink = on; }
    virtual void ShowRangeLines();
    virtual void FillDecimalLists();
    virtual void ResetFields(int blockType, int isOutput);
    virtual void EnableAllControls(int enable);
    virtual void OnRangeChanged();
    virtual void OnControlChanged() { UpdateData(true); }
    virtual void OnPeriodChanged() { UpdateData(true); }
    virtual void OnSpinChanged() { UpdateData(true); }
    virtual void OnLineChanged() { UpdateData(true); }
    virtual void ExchangeLabel(int control, int record, bool save);
    virtual void ExchangeInitialValue(int control, int record, bool save);
    virtual void ExchangeUnit(int control, int record, bool save);
    virtual int IsBitSection() const;

    // The fields, for the pages built on this one and for checks.
    const LabelText& Record(int index) const { return m_records[static_cast<std::size_t>(index)]; }
    int RangeNumber() const { return m_rangeNumber; }
    int RangeIndex() const { return m_rangeIndex; }
    const Hms& Period() const { return m_period; }
    const HmsLimits& PeriodLimits() const { return m_limits; }
    int IsPeriodic() const { return m_periodic; }
    int IsPowerCutOn() const { return m_powerCut; }
    int IsLineUsed(int line) const { return m_lineUsed[static_cast<std::size_t>(line)]; }
    // The selected row; null without selection.
    const RangeChoice_s* SelectedRow() const;
    // Its code; 0 without selection.
    int SelectedCode() const;

protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    // Removes the rows other blocks of the type already hold; "?" (the
    // code of no range) stays.
    void DropRangesOfOtherBlocks(int noRangeCode = 0);
    bool ExchangePeriod(bool save);
    // The range row of a code: its number and position (0 and 0 when none).
    void SelectRangeOfCode(int code);
    // The rows into the range list, the loaded range selected.
    void FillRangeList();
    // Line 0..7 with its record: label, unit, initial value and decimals.
    void ExchangeLine(int line, int record, bool save);
    // With the block's network side: its section into the records, the data
    // pins in use, and the records back when a text changed.
    void ReadSectionLabels();
    void ReadUsedLines();
    void WriteSectionLabels();

    std::vector<const RangeChoice_s*> m_rangeRows;
    std::vector<const RangeChoice_s*> m_registerRows;
    int m_periodOption = 1;
    int m_isOutput = 1;
    int m_blockType = 0;
    int m_rangeIndex = 0;
    QComboBox* m_rangeList = nullptr;
    std::array<QComboBox*, kLines> m_decimalLists{};
    std::array<CIhmCtrlEdit*, kLines> m_initialEdits{};
    std::array<QLineEdit*, 3> m_periodEdits{};  // hours, minutes, seconds
    std::array<CIhmSpinButton*, 3> m_spins{};   // hours, minutes, seconds
    int m_rangeNumber = 0;
    Hms m_period;
    HmsLimits m_limits;
    int m_periodic = 0;
    int m_powerCut = 0;
    int m_messageLink = 0;
    std::array<int, kLines> m_lineUsed{};
    CFctBaseReseau* m_network = nullptr;
    std::vector<LabelText> m_records;
    // The section as loaded: it is written back only when a text changed.
    std::vector<LabelText> m_loadedRecords;

private:
    void CreateControls();
    void EnablePeriodControls(bool enable);
};

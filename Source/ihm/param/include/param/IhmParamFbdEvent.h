// The page of the event block: its event number, one of 24 that each serve
// one event block, and the labels the document keeps for that event (its
// own label and, for its two data values, label, unit and decimals). When
// the message page follows, the number chosen is the message's number.
#pragma once

#include <vector>

#include "base/FctLabelRecords.h"
#include "param/IhmPropPage.h"

class CFctBaseReseau;
class QComboBox;
class QLineEdit;
class RangeChoiceList;
struct RangeChoice_s;

class CIhmParamFbdEvent : public CIhmParamPropPage {
    Q_OBJECT
public:
    static constexpr int kTemplate = 312;
    static constexpr int kEvents = 24;
    static constexpr int kLabelLength = 24;
    static constexpr int kUnitLength = 5;
    // Controls.
    static constexpr int kTitle = 2089;
    static constexpr int kEventList = 2090;
    static constexpr int kEventName = 2228;
    static constexpr int kEventLabel = 2229;
    static constexpr int kDataNames[] = {8682, 8683};
    static constexpr int kDataLabels[] = {2079, 2080};
    static constexpr int kDataUnits[] = {2214, 2222};
    static constexpr int kDataDecimals[] = {8498, 8499};
    static constexpr std::uint32_t kTextLabelTooLong = 41848;
    static constexpr std::uint32_t kTextUnitTooLong = 41976;

    explicit CIhmParamFbdEvent(QWidget* parent = nullptr);

    void SetFonction(CFctBase* block) override;
    void SetChoices(const RangeChoiceList& rows);
    void SetMessagePagePresent(int present) { m_messagePagePresent = present; }
    void LoadParams(ParamBlock params) override;
    void StoreParams(ParamBlock& params) override;
    void OnOK() override { UpdateData(true); }

    virtual void OnEventChanged();
    virtual void OnTextChanged();

    const std::vector<const RangeChoice_s*>& Choices() const { return m_choices; }
    const EventLabelText& Record(int event) const { return m_records[static_cast<std::size_t>(event - 1)]; }
    // The number of the choice shown; 0 for "?" or none.
    int ChosenEvent() const;

protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;

private:
    void RefreshEventControls();
    void EnableControls(bool enable);
    void TransferText(int control, QString& text, int length, int& truncated, bool save);

    std::vector<const RangeChoice_s*> m_choices;
    int m_event = 0;
    int m_choiceIndex = 0;
    std::vector<EventLabelText> m_records;
    std::vector<EventLabelText> m_loadedRecords;
    CFctBaseReseau* m_network = nullptr;
    int m_labelTruncated = 0;
    int m_unitTruncated = 0;
    int m_messagePagePresent = 0;
    int m_dataInUse[2] = {0, 0};
};

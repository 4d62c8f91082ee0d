// The network block base: what every block that exchanges values over a link
// shares (network variables of COM 0 to COM 3, Modbus clients, events and
// data logging). Each block belongs to one section (label section type, COM
// number) of the document's network label table, takes one address range of
// its type's range table in P1_ADRESSE, shows the picture of that range,
// numbers its data pins and draws a details panel.
//
//   CFctStandardFBD<N> > CFctFbdReseau<N> (second base CFctBaseReseau) > block class
#pragma once

#include "base/FctLabelRecords.h"
#include "fct/FctBaseFonction.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// One row of an address-range table. In a range table, the code is what
// P1_ADRESSE takes when the row is chosen; in a Modbus second table it is the
// remote start address.
struct RangeChoice_s {
    QString text;
    std::int16_t code = 0;
    std::int32_t rangeNumber = 0;
    std::int32_t order = 0;
    std::int32_t base = 0;
};

// A list of rows handed to pages and details: pointers into the static tables
// of the block classes, or rows made for the list, which it then keeps alive
// until it is destroyed.
class RangeChoiceList {
public:
    void RemoveAll() { m_rows.clear(); }
    void AddTail(const RangeChoice_s* row) { m_rows.push_back(row); }
    // Takes a row made for this list.
    void AddOwned(std::unique_ptr<RangeChoice_s> row);
    const std::vector<const RangeChoice_s*>& Rows() const { return m_rows; }
    int GetCount() const { return static_cast<int>(m_rows.size()); }
    // The first row of that code, or null.
    const RangeChoice_s* FindByCode(int code) const;

private:
    std::vector<const RangeChoice_s*> m_rows;
    std::vector<std::unique_ptr<RangeChoice_s>> m_owned;
};

// The four kinds of network blocks: what they exchange and which way.
enum class NetworkKind { kBitIn, kBitOut, kWordIn, kWordOut };

constexpr bool IsBitKind(NetworkKind kind)
{
    return kind == NetworkKind::kBitIn || kind == NetworkKind::kBitOut;
}

// The label section of a kind: 2 to 5 for the network variables, 6 to 9
// (MBIN, MWIN, MBOUT, MWOUT) for the Modbus clients.
constexpr int NetworkSectionType(NetworkKind kind, bool modbus)
{
    switch (kind) {
    case NetworkKind::kBitIn:
        return modbus ? kLabelMBin : kLabelXBin;
    case NetworkKind::kWordIn:
        return modbus ? kLabelMWin : kLabelXWin;
    case NetworkKind::kBitOut:
        return modbus ? kLabelMBout : kLabelXBout;
    case NetworkKind::kWordOut:
    default:
        return modbus ? kLabelMWout : kLabelXWout;
    }
}

// A data pin of the block: its variable number and whether it is connected.
struct VariableUse {
    std::int32_t number = 0;
    std::int32_t used = 0;
};
using VariableMap = std::map<int, VariableUse*>;

// Parameter names the network blocks read.
inline constexpr const char* kParamAdresse = "P1_ADRESSE";
inline constexpr const char* kParamPeriod = "P2";
inline constexpr const char* kParamRetention = "RECUP_COUPURE_SECT";

class CFctBaseReseau {
public:
    CFctBaseReseau() = default;
    virtual ~CFctBaseReseau();
    CFctBaseReseau(const CFctBaseReseau&) = delete;
    CFctBaseReseau& operator=(const CFctBaseReseau&) = delete;

    virtual int GetLabelSectionType() const = 0;
    virtual int GetComNumber() const = 0;
    virtual int GetLabelCount() const;
    virtual bool IsOutputSection() const;
    virtual bool IsBitSection() const;
    virtual QString GetSectionName() const;
    // The section's labels (GetLabelCount of them); nothing for the EVENT
    // section or without an active document.
    virtual void GetLabels(std::vector<LabelText>& labels, bool withDefaults) const;
    // Stores the labels only when their records differ from the stored ones;
    // with writeXml the section of the label file is rewritten too.
    virtual void SetLabels(const std::vector<LabelText>& labels, bool writeXml);
    virtual void GetEventLabels(std::vector<EventLabelText>& labels, bool withDefaults) const;
    virtual void SetEventLabels(const std::vector<EventLabelText>& labels, bool writeXml);
    virtual void UpdatePicture() = 0;
    // Puts the records of the connected data pins into the map by number;
    // answers how many.
    virtual int GetUsedVariables(VariableMap& used) const;
    virtual int GetAddressIndex() { return 0; }
    virtual const RangeChoice_s* GetRangeChoices() const = 0;
    virtual void BuildVariableMap() = 0;

    int GetRangeChoiceCount() const { return m_rangeChoiceCount; }
    void SetRangeChoiceCount(int count) { m_rangeChoiceCount = count; }
    const VariableMap& GetVariableMap() const { return m_variables; }
    // Empties the map; records handed out before stay valid.
    void ClearVariableMap() { m_variables.clear(); }
    // A new record in the map; the block keeps it until it is destroyed.
    void AddVariable(int number, bool used);

    // --- Modbus client support.
    int GetModbusAddressOffset() const;
    int GetModbusFunctionCode() const;
    // The row's range number + offset - 1 for the first row of that code
    // (offset 0 for the "?" code 64); -1 when no row has the code.
    int GetModbusAddressForCode(int code) const;
    int GetModbusAddress(int value) const;
    // Stores the block's request and its server in the document's
    // daughter-board configuration, replacing the block's earlier one. 0,
    // and nothing changed, when the server is new and 16 are stored; 1
    // otherwise (also without document or configuration).
    int RegisterModbusBlock(const ModbusBlockParams& params);
    // Removes the request stored under the id, and its server when no other
    // request uses it.
    void UnregisterModbusBlock(std::int32_t id);
    // EVENT entries into three label records each (name, data 1, data 2).
    static void EventTextsToRecords(LABEL_RECORD* records, const std::vector<EventLabelText>& texts, int count);

private:
    int m_rangeChoiceCount = 0;
    VariableMap m_variables;
    std::vector<std::unique_ptr<VariableUse>> m_records;
};

// Text 38206, "Voir détails plus loin": the table is in the details.
QString NetworkParamSummary();

// The work of the network template that does not depend on the type number.
namespace fct_reseau {

// Whether output `index` exists and has at least one destination.
bool IsOutputConnected(const CFctBase& block, int index);
// Numbers the data pins from 1: inputs of output sections, else outputs; in
// other than bit sections, logic pins (kind 2) are no data pins.
void BuildVariableMap(CFctBase& block, CFctBaseReseau& network);
// The range of a code of eight labels: 1, 9, 17 -> 1, 2, 3, else 0. It is
// the picture of a variable block and the group of a data-logging block.
int RangeOfCode(std::int32_t code);
// -1 when the values cannot be read; the code's key otherwise.
int GetAddressIndex(const CFctBase& block, const CFctBaseReseau& network);
// Loading: a copy from memory starts without range (`unsetCode`); files of
// version 54 and below carry one string more.
void SerializeSpecific(CFctBase& block, CBaseBuffer& stream, std::int32_t unsetCode);
// Blanks the block's label section when it is the last block of its type.
void ResetSectionOfLastBlock(CFctBase& block, const CFctBaseReseau& network);
// The details panel: range line, period and retention lines, label table.
k52::platform::SurfaceRect MeasureDetails(CFctBase& block, CFctBaseReseau& network, const RangeChoiceList& rows,
                                          k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect);
void DrawDetails(CFctBase& block, CFctBaseReseau& network, const RangeChoiceList& rows,
                 k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect);
// The one network page for the block, titled with choice line 0.
void ShowNetworkPage(CFctBase& block, CFctBaseReseau& network, const RangeChoiceList& rows);

}  // namespace fct_reseau

template <std::uint16_t N>
class CFctFbdReseau : public CFctStandardFBD<N>, public CFctBaseReseau {
public:
    void PostLoad(CBaseBuffer& stream) override
    {
        UpdatePicture();
        CFctStandardFBD<N>::PostLoad(stream);
    }
    void ShowParamDialog(std::uint8_t /*index*/) override
    {
        BuildVariableMap();
        RangeChoiceList rows;
        FillRangeChoices(rows);
        fct_reseau::ShowNetworkPage(*this, *this, rows);
    }
    void SerializeSpecific(CBaseBuffer& stream) override { fct_reseau::SerializeSpecific(*this, stream, 0); }
    QString GetParamSummary() override { return NetworkParamSummary(); }
    k52::platform::SurfaceRect MeasureDetails(k52::platform::IDrawSurface& dc,
                                              const k52::platform::SurfaceRect& rect) override
    {
        RangeChoiceList rows;
        FillRangeChoices(rows);
        return fct_reseau::MeasureDetails(*this, *this, rows, dc, rect);
    }
    void DrawDetails(k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect) override
    {
        RangeChoiceList rows;
        FillRangeChoices(rows);
        fct_reseau::DrawDetails(*this, *this, rows, dc, rect);
    }
    void DeleteAndNotify() override
    {
        fct_reseau::ResetSectionOfLastBlock(*this, *this);
        CFctStandardFBD<N>::DeleteAndNotify();
    }
    int IsConfigured() override { return this->GetEffectiveParamValue(0) != 0; }
    void GetChoiceNameText(std::uint8_t /*index*/, QString& text) override
    {
        CFctStandard<N>::GetChoiceNameText(0, text);
    }

    void UpdatePicture() override
    {
        this->SetPictureIndex(fct_reseau::RangeOfCode(static_cast<std::int16_t>(this->GetParamValue(0))));
    }
    int GetAddressIndex() override { return fct_reseau::GetAddressIndex(*this, *this); }
    void BuildVariableMap() override { fct_reseau::BuildVariableMap(*this, *this); }

    virtual bool IsOutputConnected(int index) const { return fct_reseau::IsOutputConnected(*this, index); }
    // Empties the list, then appends the rows of the type's range table in order.
    virtual void FillRangeChoices(RangeChoiceList& list) = 0;
};

// Empties the list, then appends every row of a static table in order.
template <class Rows>
void FillFromTable(RangeChoiceList& list, const Rows& table)
{
    list.RemoveAll();
    for (const RangeChoice_s& row : table)
        list.AddTail(&row);
}

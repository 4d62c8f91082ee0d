// The Modbus client blocks: each reads (input blocks) or writes (output
// blocks) one group of eight bits or eight registers of a remote Modbus
// device. The COM 0 family works on the RS485 Modbus interface configured as
// master and keeps its request in its own parameters; the COM 3 family works
// as a Modbus TCP client and keeps its request and server in the document's
// daughter-board configuration, under its block key.
//
// P1_ADRESSE holds the code of the chosen row of the range table: 64 ("?")
// for none, 0 to 63 for one of the 64 groups of the Modbus exchange area.
#pragma once

#include "fct/blocks/FctReseau.h"

#include <array>

inline constexpr std::int16_t kModbusNoRange = 64;
inline constexpr int kModbusRangeRows = 17;

// The range table and the second table (the remote groups of a controller of
// this range, with their Modbus start addresses) of a kind.
std::array<RangeChoice_s, kModbusRangeRows> MakeModbusRangeRows(NetworkKind kind);
std::vector<RangeChoice_s> MakeModbusSecondRows(NetworkKind kind);

namespace fct_modbus {

// 1 when the program table forbids the family's link (COM 0: the Modbus
// interface off or slave; COM 3: no Modbus TCP client); 0 without table.
int IsLinkUnavailable(int com);
// The picture of a range code: the matching row's range number, else 0.
int PictureOfCode(const RangeChoice_s* rows, int count, std::int16_t code);
void ShowModbusPage(CFctBase& block, CFctBaseReseau& network, const RangeChoiceList& rows,
                    const RangeChoiceList& second);

}  // namespace fct_modbus

template <std::uint16_t N>
class CFctFbdReseauClientModbus : public CFctFbdReseau<N> {
public:
    CFctFbdReseauClientModbus() { this->SetRangeChoiceCount(0); }

    void DeleteAndNotify() override
    {
        fct_reseau::ResetSectionOfLastBlock(*this, *this);
        ReleaseModbusBlock();
        CFctStandardFBD<N>::DeleteAndNotify();
    }
    virtual void FillSecondChoices(RangeChoiceList& list) = 0;
    // Only the COM 3 family stores a request under its key: a COM 0 block of
    // the same kind has the same keys and must leave that request alone.
    virtual void ReleaseModbusBlock()
    {
        if (this->GetComNumber() == 3)
            this->UnregisterModbusBlock(this->GetAddressIndex());
    }
};

template <std::uint16_t N, NetworkKind Kind, int Com>
class CFctFbdReseauModbus : public CFctFbdReseauClientModbus<N> {
public:
    CFctFbdReseauModbus() { this->SetRangeChoiceCount(kModbusRangeRows); }

    void ShowParamDialog(std::uint8_t /*index*/) override
    {
        this->BuildVariableMap();
        RangeChoiceList rows;
        RangeChoiceList second;
        FillRangeChoices(rows);
        FillSecondChoices(second);
        fct_modbus::ShowModbusPage(*this, *this, rows, second);
    }
    void SerializeSpecific(CBaseBuffer& stream) override
    {
        fct_reseau::SerializeSpecific(*this, stream, kModbusNoRange);
    }
    bool IsUnavailable() override
    {
        return CFctBase::IsUnavailable() || fct_modbus::IsLinkUnavailable(Com);
    }
    int IsConfigured() override { return this->GetEffectiveParamValue(0) != kModbusNoRange; }
    void FillRangeChoices(RangeChoiceList& list) override { FillFromTable(list, Rows()); }
    void FillSecondChoices(RangeChoiceList& list) override { FillFromTable(list, SecondRows()); }

    int GetLabelSectionType() const override { return NetworkSectionType(Kind, true); }
    int GetComNumber() const override { return Com; }
    void UpdatePicture() override
    {
        this->SetPictureIndex(fct_modbus::PictureOfCode(Rows().data(), this->GetRangeChoiceCount(),
                                                        static_cast<std::int16_t>(this->GetParamValue(0))));
    }
    const RangeChoice_s* GetRangeChoices() const override { return Rows().data(); }

private:
    // Built when a block of the kind first shows its tables, not when the
    // program loads: most programs have no Modbus client block.
    static const std::array<RangeChoice_s, kModbusRangeRows>& Rows()
    {
        static const std::array<RangeChoice_s, kModbusRangeRows> rows = MakeModbusRangeRows(Kind);
        return rows;
    }
    static const std::vector<RangeChoice_s>& SecondRows()
    {
        static const std::vector<RangeChoice_s> rows = MakeModbusSecondRows(Kind);
        return rows;
    }
};

#define K52_FCT_MODBUS_CLIENT(Class, Type, Kind, Com) \
    class Class : public CFctFbdReseauModbus<Type, NetworkKind::Kind, Com> {}

K52_FCT_MODBUS_CLIENT(CFctFbdInResBitCom3M, 135, kBitIn, 3);
K52_FCT_MODBUS_CLIENT(CFctFbdOutResBitCom3M, 136, kBitOut, 3);
K52_FCT_MODBUS_CLIENT(CFctFbdInResEntierCom3M, 137, kWordIn, 3);
K52_FCT_MODBUS_CLIENT(CFctFbdOutResEntierCom3M, 138, kWordOut, 3);
K52_FCT_MODBUS_CLIENT(CFctFbdInResBitCom0M, 139, kBitIn, 0);
K52_FCT_MODBUS_CLIENT(CFctFbdOutResBitCom0M, 140, kBitOut, 0);
K52_FCT_MODBUS_CLIENT(CFctFbdInResEntierCom0M, 141, kWordIn, 0);
K52_FCT_MODBUS_CLIENT(CFctFbdOutResEntierCom0M, 142, kWordOut, 0);

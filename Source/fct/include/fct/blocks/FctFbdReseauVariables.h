// The network variable blocks: bits and 16-bit integers exchanged over the
// RS485 Modbus interface working as a slave (COM 0) and over the links COM1
// to COM3. One class per kind and link; each has its own copy of its kind's
// range table and its own label section.
#pragma once

#include "fct/blocks/FctReseau.h"

#include <array>

// The text of range row k (1 to 3) of a kind: its positions on the link.
QString NetworkVariableRangeText(NetworkKind kind, int row);

// A kind's range table: row 0 "?" (no range), then row k with code
// 8 (k - 1) + 1, the first label of the range in the section; range number
// and order k, base 0.
template <int Rows>
std::array<RangeChoice_s, Rows> MakeNetworkVariableRows(NetworkKind kind)
{
    std::array<RangeChoice_s, Rows> rows;
    rows[0] = {QStringLiteral("?"), 0, 0, 0, 0};
    for (int k = 1; k < Rows; ++k)
        rows[static_cast<std::size_t>(k)] = {NetworkVariableRangeText(kind, k), static_cast<std::int16_t>(8 * (k - 1) + 1), k, k, 0};
    return rows;
}

template <std::uint16_t N, NetworkKind Kind, int Com>
class CFctFbdReseauVariable : public CFctFbdReseau<N> {
public:
    static constexpr int kRows = IsBitKind(Kind) ? 3 : 4;

    CFctFbdReseauVariable() { this->SetRangeChoiceCount(kRows); }

    int GetLabelSectionType() const override
    {
        return NetworkSectionType(Kind, false);
    }
    int GetComNumber() const override { return Com; }
    const RangeChoice_s* GetRangeChoices() const override { return Rows().data(); }
    void FillRangeChoices(RangeChoiceList& list) override { FillFromTable(list, Rows()); }

private:
    // Built on first use, as the Modbus clients' tables.
    static const std::array<RangeChoice_s, kRows>& Rows()
    {
        static const std::array<RangeChoice_s, kRows> rows = MakeNetworkVariableRows<kRows>(Kind);
        return rows;
    }
};

#define K52_FCT_NETWORK_VARIABLE(Class, Type, Kind, Com) \
    class Class : public CFctFbdReseauVariable<Type, NetworkKind::Kind, Com> {}

K52_FCT_NETWORK_VARIABLE(CFctFbdInResBit, 100, kBitIn, 0);
K52_FCT_NETWORK_VARIABLE(CFctFbdOutResBit, 101, kBitOut, 0);
K52_FCT_NETWORK_VARIABLE(CFctFbdInResEntier, 102, kWordIn, 0);
K52_FCT_NETWORK_VARIABLE(CFctFbdOutResEntier, 103, kWordOut, 0);
K52_FCT_NETWORK_VARIABLE(CFctFbdInResBitCom1, 107, kBitIn, 1);
K52_FCT_NETWORK_VARIABLE(CFctFbdOutResBitCom1, 108, kBitOut, 1);
K52_FCT_NETWORK_VARIABLE(CFctFbdInResEntierCom1, 109, kWordIn, 1);
K52_FCT_NETWORK_VARIABLE(CFctFbdOutResEntierCom1, 110, kWordOut, 1);
K52_FCT_NETWORK_VARIABLE(CFctFbdInResBitCom2, 111, kBitIn, 2);
K52_FCT_NETWORK_VARIABLE(CFctFbdOutResBitCom2, 112, kBitOut, 2);
K52_FCT_NETWORK_VARIABLE(CFctFbdInResEntierCom2, 113, kWordIn, 2);
K52_FCT_NETWORK_VARIABLE(CFctFbdOutResEntierCom2, 114, kWordOut, 2);
K52_FCT_NETWORK_VARIABLE(CFctFbdInResBitCom3, 115, kBitIn, 3);
K52_FCT_NETWORK_VARIABLE(CFctFbdOutResBitCom3, 116, kBitOut, 3);
K52_FCT_NETWORK_VARIABLE(CFctFbdInResEntierCom3, 117, kWordIn, 3);
K52_FCT_NETWORK_VARIABLE(CFctFbdOutResEntierCom3, 118, kWordOut, 3);

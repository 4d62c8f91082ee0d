// The range tables, availability and page of the Modbus client blocks.
#include "fct/blocks/FctFbdReseauModbus.h"

#include "ProgramTable.h"
#include "fct/FctPages.h"

namespace {

// Offset of the Modbus TCP client flag: byte 18 of the communication settings.
constexpr std::size_t kModbusTcpClientFlag = 585;
constexpr std::uint8_t kModbusMasterBit = 0x80;

struct KindLayout {
    int firstCode;   // code of row 1; rows follow one by one
    int firstText;   // bits: the first position; words: the first word
};

// The first codes lie 16 apart (0, 16, 32, 48), so codes of different kinds stay distinct as long
// as a kind has no more than sixteen ranges. An unlisted kind gets the word output layout.
KindLayout LayoutOf(NetworkKind kind)
{
    switch (kind) {
    case NetworkKind::kBitIn:
        return {16, 229};
    case NetworkKind::kWordIn:
        return {0, 101};
    case NetworkKind::kBitOut:
        return {48, 365};
    case NetworkKind::kWordOut:
    default:
        return {32, 237};
    }
}

}  // namespace

std::array<RangeChoice_s, kModbusRangeRows> MakeModbusRangeRows(NetworkKind kind)
{
    const KindLayout layout = LayoutOf(kind);
    std::array<RangeChoice_s, kModbusRangeRows> rows;
    // Row 0 is the unset choice; real ranges start at row 1, so a row's index equals its
    // rangeNumber.
    rows[0] = {QStringLiteral("?"), kModbusNoRange, 0, 0, 0};
    for (int k = 1; k < kModbusRangeRows; ++k) {
        RangeChoice_s& row = rows[static_cast<std::size_t>(k)];
        row.code = static_cast<std::int16_t>(layout.firstCode + k - 1);
        row.rangeNumber = k;
        row.order = k;
        if (IsBitKind(kind)) {
            // Two groups of eight bits per position: "229-1", "229-2", "230-1" ...
            row.text = QStringLiteral("%1-%2").arg(layout.firstText + (k - 1) / 2).arg((k - 1) % 2 + 1);
            row.base = k;
        } else {
            // A word row spans eight words: for kWordIn, k = 2 gives 101 + 8 = 109, the text
            // "109-116", base 109 and code 1.
            const int first = layout.firstText + 8 * (k - 1);
            row.text = QStringLiteral("%1-%2").arg(first).arg(first + 7);
            row.base = first;
        }
    }
    return rows;
}

// Input kinds pair with XBOUT and XWOUT texts, output kinds with XBIN and XWIN. Codes advance by
// eight within a kind, as in 26, 34, 42, and the %d placeholders are returned unformatted.
std::vector<RangeChoice_s> MakeModbusSecondRows(NetworkKind kind)
{
    switch (kind) {
    case NetworkKind::kBitIn:
        return {{QStringLiteral("XBOUT 50-1 %d"), 1016, 1, 0, 0}, {QStringLiteral("XBOUT 50-2 %d"), 1024, 1, 1, 0}};
    case NetworkKind::kWordIn:
        return {{QStringLiteral("XWOUT %0d"), 26, 26, 0, 0},
                {QStringLiteral("XWOUT %0d"), 34, 34, 1, 0},
                {QStringLiteral("XWOUT %0d"), 42, 42, 2, 0}};
    case NetworkKind::kBitOut:
        return {{QStringLiteral("XBIN 25-1 %d"), 1000, 1, 0, 0}, {QStringLiteral("XBIN 25-2 %d"), 1008, 1, 1, 0}};
    case NetworkKind::kWordOut:
    default:
        return {{QStringLiteral("XWIN %0d"), 1, 1, 0, 0},
                {QStringLiteral("XWIN %0d"), 9, 9, 1, 0},
                {QStringLiteral("XWIN %0d"), 17, 17, 2, 0}};
    }
}

namespace fct_modbus {

int IsLinkUnavailable(int com)
{
    IFctDocument* document = GetActiveProjetDoc();
    IFctBlockList* list = document ? document->GetBlockList() : nullptr;
    const ProgramTable* table = list ? list->GetProgramTable() : nullptr;
    // With no project, block list or program table there is nothing to check, and the link counts
    // as available.
    if (!table)
        return 0;
    const ProgramTableHeader& header = table->Header;
    // A result of 1 means unavailable. Com 0 needs both MdbsActif and the top bit of MdbsMode:
    // mode 0x83 passes, 0x03 does not.
    if (com == 0)
        return header.MdbsActif != 0 && (header.MdbsMode & kModbusMasterBit) ? 0 : 1;
    // The flag is read by raw byte offset, so a layout change in ProgramTableHeader must be
    // matched in kModbusTcpClientFlag.
    return reinterpret_cast<const std::uint8_t*>(&header)[kModbusTcpClientFlag] != 0 ? 0 : 1;
}

// The first matching row wins. A null table, an empty one and an unknown code give 0, the number
// that row 0 of MakeModbusRangeRows also carries.
int PictureOfCode(const RangeChoice_s* rows, int count, std::int16_t code)
{
    for (int i = 0; rows && i < count; ++i) {
        if (rows[i].code == code)
            return rows[i].rangeNumber;
    }
    return 0;
}

void ShowModbusPage(CFctBase& block, CFctBaseReseau& network, const RangeChoiceList& rows,
                    const RangeChoiceList& second)
{
    FctPageSettings settings;
    settings.block = &block;
    settings.network = &network;
    settings.typeNumber = block.GetType();
    settings.outputSection = network.IsOutputSection();
    // The settings hold pointers, not copies, so both lists must stay alive for as long as the
    // dialog uses them.
    settings.rangeChoices = &rows;
    settings.secondChoices = &second;
    RunBlockParamDialog(block, {{network.GetComNumber() == 0 ? kPageModbusCom0 : kPageModbus, settings}},
                        block.GetChoiceTitle(0));
}

}  // namespace fct_modbus

// The communication target command: the dialog edits a copy of the first
// 847 bytes of the program table; on OK one undo step, cancelled when
// neither the bytes nor the daughter-board image changed.
#include "doc/IhmProjetDoc.h"

#include "dev/DevVexa.h"

#include <cstring>

namespace {

constexpr std::uint32_t kUndoCommunication = 41869;

bool InRange(std::uint16_t type, std::uint16_t first, std::uint16_t last)
{
    return type >= first && type <= last;
}

}  // namespace

void CIhmProjetDoc::OnCommunicationTarget()
{
    ProgramTable* table = GetProgramTable();
    IDocCommandHost* host = GetDocCommandHost();
    if (m_mode != kDocModeEdition || !table || !host)
        return;
    static_assert(sizeof(ProgramTableHeader) >= kDocCommHeaderBytes);
    auto* header = reinterpret_cast<std::uint8_t*>(&table->Header);

    DocCommTarget data;
    std::memcpy(data.header.data(), header, kDocCommHeaderBytes);
    data.commVariant = m_controller ? m_controller->GetCommVariant() : 0;
    const bool ethernet = m_controller && m_controller->IsEthernetVariant();
    if (m_graph) {
        for (IDocBlock* block : m_graph->GetBlocks()) {
            const std::uint16_t type = block->GetType();
            data.hasModbusBlocks |= InRange(type, 100, 103);
            data.hasModbusTcpBlocks |= InRange(type, 139, 142);
            data.hasModbusIpBlocks |= ethernet && InRange(type, 135, 138);
        }
    }
    const DocCommTarget before = data;
    if (!host->RunCommunicationTarget(*this, data))
        return;

    const int position = BeginUndoStep(kUndoCommunication);
    std::memcpy(header, data.header.data(), kDocCommHeaderBytes);
    // The image is written inside the step: a step kept only for it lets
    // undo take those changes back too.
    const bool boardChanged = host->StoreDaughterBoardSettings(*this);
    // Each block of the three groups is crossed out, or no longer, as the
    // new settings rule.
    if (m_graph) {
        BlockList ruledOut, allowed;
        for (IDocBlock* block : m_graph->GetBlocks()) {
            if (IsCommRuledType(block->GetType()))
                (IsRuledOutByComm(table->Header, block->GetType()) ? ruledOut : allowed).push_back(block);
        }
        SetCrossedOutBlocks(allowed, false);
        SetCrossedOutBlocks(ruledOut, true);
    }
    host->UpdateMessageModes(*this);
    const bool changed = before.header != data.header || boardChanged;
    if (changed) {
        SetModifiedFlag();
        RefreshFunctionBars();
    }
    EndUndoStep(position, !changed);
}

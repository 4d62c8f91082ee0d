// CFctGestFonction: searches, operations on every block, numbering of a
// whole list, clones and the links between the list's blocks.
#include "fct/FctGestFonction.h"

#include "FctBaseDetail.h"
#include "fct/FctBase.h"
#include "fct/FctLien.h"

#include <algorithm>
#include <set>
#include <vector>

using namespace fct_detail;

namespace {

constexpr std::uint32_t kFamilyUserBar = 0x1010;
constexpr int kStoredNameSearchMax = 100;

CFctBase* AsBlock(CBaseObjet* object)
{
    return dynamic_cast<CFctBase*>(object);
}

std::vector<CFctBase*> Blocks(const CBaseGestObjet& list)
{
    std::vector<CFctBase*> blocks;
    for (CBaseObjet* element : list.Elements()) {
        if (CFctBase* block = AsBlock(element))
            blocks.push_back(block);
    }
    return blocks;
}

bool SameNumber(std::uint16_t a, std::uint16_t b, std::uint16_t mask)
{
    return (a & mask) == (b & mask);
}

// A pin whose stored name equals the text, case ignored; the stored name is
// read as at most 100 characters.
bool StoredNameIs(const char* stored, const QString& name)
{
    return stored && DecodeName(stored, kStoredNameSearchMax).compare(name, Qt::CaseInsensitive) == 0;
}

}  // namespace

// --- By number, type, family -------------------------------------------------------------

CFctBase* CFctGestFonction::FindFonction(std::uint16_t number, std::uint16_t mask)
{
    return FindOtherFonction(number, mask, nullptr);
}

CFctBase* CFctGestFonction::FindOtherFonction(std::uint16_t number, std::uint16_t mask, const CFctBase* except)
{
    for (CFctBase* block : Blocks(*this)) {
        if (block != except && SameNumber(block->GetNumber(), number, mask))
            return block;
    }
    return nullptr;
}

CFctBase* CFctGestFonction::FindByNumber(CBaseGestObjet& list, std::uint16_t number, std::uint16_t mask,
                                         std::uint32_t family)
{
    for (CFctBase* block : Blocks(list)) {
        if (SameNumber(block->GetNumber(), number, mask) && (family == 0 || block->GetFamily() == family))
            return block;
    }
    return nullptr;
}

CFctBase* CFctGestFonction::FindByType(std::uint16_t type)
{
    for (CFctBase* block : Blocks(*this)) {
        if (block->GetType() == type)
            return block;
    }
    return nullptr;
}

void CFctGestFonction::CollectByType(CBaseGestObjet& out, std::uint16_t type)
{
    for (CFctBase* block : Blocks(*this)) {
        if (block->GetType() == type)
            out.Add(block);
        if (block->GetFamily() == kFamilyMacro) {
            if (auto* inner = dynamic_cast<CFctGestFonction*>(block->GetInnerBlockList()); inner && inner != this)
                inner->CollectByType(out, type);
        }
    }
}

void CFctGestFonction::CollectByFamily(CBaseGestObjet& out, std::uint32_t family)
{
    for (CFctBase* block : Blocks(*this)) {
        const std::uint32_t own = block->GetFamily();
        if (family == 0 ? own != kFamilyMacro : own == family)
            out.Add(block);
    }
}

void CFctGestFonction::CollectByBar(CBaseGestObjet& out, CBaseObjet* tab, bool standardBarTab)
{
    for (CFctBase* block : Blocks(*this)) {
        if (!block->HasOwner(tab))
            continue;
        if (block->GetFamily() == kFamilyUserBar && standardBarTab)
            continue;
        out.Add(block);
    }
}

// --- By cell, record or name ------------------------------------------------------------

CFctBase* CFctGestFonction::FindByInputCell(const E_CNX* cell, int* index)
{
    if (!cell)
        return nullptr;
    for (CFctBase* block : Blocks(*this)) {
        for (int i = 0; i < kInstanceMaxInputs; ++i) {
            if (block->GetInputCell(i) == cell) {
                if (index)
                    *index = i;
                return block;
            }
        }
    }
    return nullptr;
}

CFctBase* CFctGestFonction::FindByOutputRecord(const S_CNX* record, int* index)
{
    if (!record)
        return nullptr;
    for (CFctBase* block : Blocks(*this)) {
        for (int i = 0; i < kInstanceMaxOutputs; ++i) {
            if (block->GetOutputRecord(i) == record) {
                if (index)
                    *index = i;
                return block;
            }
        }
    }
    return nullptr;
}

CFctBase* CFctGestFonction::FindByPsRecord(const PS_CNX* record, int* index)
{
    if (!record)
        return nullptr;
    for (CFctBase* block : Blocks(*this)) {
        for (int i = 0; i < kInstanceMaxPs; ++i) {
            if (block->GetPsRecord(i) == record) {
                if (index)
                    *index = i;
                return block;
            }
        }
    }
    return nullptr;
}

bool CFctGestFonction::FindOutputByName(const QString& name, int* index, CFctBase** found)
{
    for (CFctBase* block : Blocks(*this)) {
        for (int i = 0; i < kInstanceMaxOutputs && block->GetOutputRecord(i); ++i) {
            if (StoredNameIs(block->GetPinName(i, kPinGroupOutput), name)) {
                if (index)
                    *index = i;
                if (found)
                    *found = block;
                return true;
            }
        }
    }
    return false;
}

bool CFctGestFonction::FindPsByName(const QString& name, int* index, CFctBase** found)
{
    for (CFctBase* block : Blocks(*this)) {
        for (int i = 0; i < kInstanceMaxPs && block->GetPsRecord(i); ++i) {
            if (StoredNameIs(block->GetPinName(i, kPinGroupPs), name)) {
                if (index)
                    *index = i;
                if (found)
                    *found = block;
                return true;
            }
        }
    }
    return false;
}

CFctBase* CFctGestFonction::FindByInstance(const BlockInstance* record)
{
    if (!record || !record->ObjectId)
        return nullptr;
    return AsBlock(CBaseObjet::FindById(static_cast<std::uint32_t>(*record->ObjectId)));
}

CFctBase* CFctGestFonction::FindInExtList(std::uint16_t type, std::uint8_t index)
{
    for (CFctBase* block : Blocks(m_extList)) {
        if (block->GetType() == type && static_cast<std::uint8_t>(block->GetParamValue(0)) == index)
            return block;
    }
    return nullptr;
}

void CFctGestFonction::PurgeExtList()
{
    if (!m_document)
        return;
    for (CFctBase* block : Blocks(m_extList)) {
        const auto index = static_cast<std::uint8_t>(block->GetParamValue(0));
        if (m_document->FindMetierType(block->GetType(), index))
            continue;
        RemoveFonction(block);
        delete block;
    }
}

// --- Every block ------------------------------------------------------------------------

void CFctGestFonction::ClearAllOutputValues()
{
    for (CFctBase* block : Blocks(*this))
        block->ClearOutputValues();
}

void CFctGestFonction::CommitAllParamValues()
{
    for (CFctBase* block : Blocks(*this))
        block->CommitParamValues();
}

bool CFctGestFonction::HasPendingChanges()
{
    const std::vector<CFctBase*> blocks = Blocks(*this);
    return std::any_of(blocks.begin(), blocks.end(), [](CFctBase* block) { return block->HasPendingChanges(); });
}

void CFctGestFonction::SetAllShowComment(bool on)
{
    for (CFctBase* block : Blocks(*this))
        block->SetShowComment(on);
}

void CFctGestFonction::SetAllShowNumber(bool on)
{
    for (CFctBase* block : Blocks(*this)) {
        block->SetShowBlockNumber(on);
        block->NotifyGfxChanged();
    }
}

void CFctGestFonction::CallOnListNotifyAll()
{
    for (CFctBase* block : Blocks(*this))
        block->OnListNotify();
}

void CFctGestFonction::NotifyAllViews()
{
    for (CFctBase* block : Blocks(*this))
        block->NotifyViews(3, 1);
}

CFctBase* CFctGestFonction::CloneFonction(CFctBase* block)
{
    if (!block)
        return nullptr;
    CFctBase* clone = CreateFonction(block->GetType());
    if (!clone)
        return nullptr;
    clone->TryCreateInstance();
    clone->CopyFrom(*block);
    clone->SetNumber(block->GetNumber());
    return clone;
}

int CFctGestFonction::CopyInto(CFctGestFonction& target)
{
    for (CFctBase* block : Blocks(*this)) {
        CFctBase* clone = CloneFonction(block);
        if (!clone)
            return 0;
        if (!target.InsertFonction(clone, false, 0)) {
            delete clone;
            return 0;
        }
    }
    return 1;
}

void CFctGestFonction::RenumberBlocks()
{
    std::uint16_t plain = 0;
    std::uint16_t macro = 1;
    for (CFctBase* block : Blocks(*this)) {
        if (block->GetFamily() == kFamilyMacro) {
            block->SetNumber(static_cast<std::uint16_t>(macro++ << 8));
            block->RenumberInnerBlocks();
        } else {
            block->SetNumber(plain++);
        }
    }
    m_nextBlock = static_cast<std::uint8_t>(plain);
}

void CFctGestFonction::BuildBitMoveMap()
{
    m_bitMoves.clear();
    for (CFctBase* block : Blocks(*this)) {
        for (int i = 0; i < kInstanceMaxInputs; ++i) {
            const E_CNX* cell = block->GetInputCell(i);
            if (cell && (cell->SourceS || cell->SourcePs)) {
                CFctDeplacementBitInfo& info = m_bitMoves[cell->Dplct];
                info.block = block;
                info.value = 4;
            }
        }
    }
}

// --- Links -------------------------------------------------------------------------------

void CFctGestFonction::BuildAllLinks(const E_CNX* key, CBaseGestObjet* links, bool intoDefinitions)
{
    CBaseGestObjet& target = links ? *links : m_links;
    std::set<IFctBlockList*> definitionsDone;
    for (CFctBase* block : Blocks(*this)) {
        const int found = block->BuildLinks(target, this, key, false);
        if (intoDefinitions && block->GetFamily() == kFamilyMacro) {
            IFctBlockList* definition = block->GetDefinitionBlockList();
            auto* list = dynamic_cast<CFctGestFonction*>(definition);
            if (list && list != this && definitionsDone.insert(definition).second)
                list->BuildAllLinks(key, nullptr, false);
        }
        if (key && found)
            return;
    }
}

// Each link is checked against both blocks before any cell is touched.
void CFctGestFonction::ConnectLinks(CBaseGestObjet& links, bool connect)
{
    for (CBaseObjet* element : std::vector<CBaseObjet*>(links.Elements().begin(), links.Elements().end())) {
        const auto* link = dynamic_cast<const CFctLien*>(element);
        if (!link)
            continue;
        CFctBase* source = FindLinkEnd(link->m_sourceNumber);
        CFctBase* destination = FindLinkEnd(link->m_destinationNumber);
        if (!source || !destination)
            continue;
        E_CNX* cell = destination->GetInputCell(link->m_destinationPin);
        if (!cell)
            continue;
        const int pin = link->m_sourcePin;
        const int input = link->m_destinationPin;
        if (link->m_sourceGroup == kPinGroupOutput) {
            if (!source->GetOutputRecord(pin))
                continue;
            source->Disconnect(pin, kPinGroupOutput, cell);
            destination->Disconnect(input, kPinGroupInput, cell);
            if (connect) {
                if (S_CNX* record = source->AddOutputDestination(cell, pin))
                    destination->SetInputSourceOutput(record, input);
            }
        } else if (link->m_sourceGroup == kPinGroupPs) {
            if (!source->GetPsRecord(pin))
                continue;
            source->Disconnect(pin, kPinGroupPs, cell);
            destination->Disconnect(input, kPinGroupInput, cell);
            if (connect) {
                if (PS_CNX* record = source->AddPsDestination(cell, pin))
                    destination->SetInputSourcePs(record, input);
            }
        }
    }
}

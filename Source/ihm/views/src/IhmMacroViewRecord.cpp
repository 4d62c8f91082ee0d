/*
 * Keeps the graphics of a macro's view while no view is open, and answers questions about the
 * blocks and links drawn in them. On reading, Serialize takes in only the head and the sheet;
 * PostLoad then uses the list ids of that head to fill the object, selection and group lists. From
 * there HandOver moves the contents into a caller's lists, or the destructor deletes what is left.
 * The free functions do the work on a plain vector of graphics, and the record's own queries pass
 * them the result of Graphics.
 */
#include "views/IhmMacroViewRecord.h"

#include "base/BaseAbonne.h"
#include "base/BaseBuffer.h"
#include "base/BaseLoader.h"
#include "base/BaseTypes.h"
#include "fct/FctBase.h"
#include "gfx/GfxConnexion.h"
#include "gfx/GfxLien.h"
#include "gfx/GfxNumBlock.h"

#include <algorithm>

namespace {

// A link between two block pins, with both blocks: the links to the
// macro's own pins join a connection point of another kind.
bool JoinsTwoBlocks(CGfxLien& link)
{
    // A link may have a loose end, so both pointers are tested before their kinds are read.
    CGfxConnexion* source = link.GetSource();
    CGfxConnexion* destination = link.GetDestination();
    return source && destination && source->GetKind() == BaseKind::kGfxConnexion &&
           destination->GetKind() == BaseKind::kGfxConnexion;
}

CGfxLien* LinkOf(CBaseObjet* element)
{
    // The list entry itself must not be null: its kind is read untested.
    return element->GetKind() == BaseKind::kGfxLien ? AsLien(element) : nullptr;
}

}  // namespace

std::vector<MacroViewLink> BlockLinksAmong(const std::vector<CBaseObjet*>& graphics)
{
    std::vector<MacroViewLink> links;
    for (CBaseObjet* element : graphics) {
        CGfxLien* link = LinkOf(element);
        if (!link || !JoinsTwoBlocks(*link))
            continue;
        CFctBase* source = link->GetSource()->GetBlock();
        CFctBase* destination = link->GetDestination()->GetBlock();
        if (!source || !destination)
            continue;
        // Only the low byte of a block number is kept: 261 (0x105) is recorded as 5, the same as
        // block 5 of that type.
        links.push_back({source->GetType(), static_cast<std::uint16_t>(source->GetNumber() & 0xFF),
                         static_cast<std::uint8_t>(link->GetSource()->GetIndex()), destination->GetType(),
                         static_cast<std::uint16_t>(destination->GetNumber() & 0xFF),
                         static_cast<std::uint8_t>(link->GetDestination()->GetIndex())});
    }
    return links;
}

std::vector<CFctBase*> BlocksDrawnAmong(const std::vector<CBaseObjet*>& graphics)
{
    std::vector<CFctBase*> blocks;
    for (CBaseObjet* element : graphics) {
        // A block shown by two graphics is listed once, at its first place. The record's
        // destructor deletes blocks from such a list, so a duplicate would be deleted twice.
        CFctBase* block = element->GetKind() == BaseKind::kGfxFonction ? BlockOfGraphic(element) : nullptr;
        if (block && std::find(blocks.begin(), blocks.end(), block) == blocks.end())
            blocks.push_back(block);
    }
    return blocks;
}

void BindBlockLinksAmong(const std::vector<CBaseObjet*>& graphics)
{
    for (CBaseObjet* element : graphics)
        if (CGfxLien* link = LinkOf(element); link && JoinsTwoBlocks(*link))
            link->Connect();
}

std::vector<CBaseObjet*> GraphicsOfRead(const CBaseGestObjet& objects, std::uint32_t loadedListId)
{
    const CBaseGestObjet* graphics = &objects;
    // Before PostLoad the record's list is still empty, so the list read under this id is looked
    // up instead. If there is none of the right kind, the result is empty.
    if (graphics->GetCount() == 0) {
        auto* read = dynamic_cast<CBaseGestObjet*>(FindLoadedObject(loadedListId));
        if (read && read->GetKind() == BaseKind::kGfxGestObjet)
            graphics = read;
    }
    return {graphics->Elements().begin(), graphics->Elements().end()};
}

CIhmMacroViewRecord::CIhmMacroViewRecord()
{
    SetKind(BaseKind::kMacroView);
    // No view: nothing to route around nor to repaint.
    m_objects.SetMaskFlag(false);
    m_objects.SetRedrawFlag(false);
}

CIhmMacroViewRecord::~CIhmMacroViewRecord()
{
    // Blocks that no list holds came with the record alone (a record that no
    // definition took, or drawing more than its definition took): they go too.
    std::vector<CFctBase*> alone = BlocksDrawnAmong(Graphics());
    // Blocks held by a list stay with it. The choice is made now because the graphics it is drawn
    // from are deleted below.
    std::erase_if(alone, [](const CFctBase* block) { return block->GetGestFonction() != nullptr; });
    // Groups leave the selection first, so that the second DeleteAll does not meet objects the
    // first has already deleted.
    m_selection.RemoveList(m_groups);
    m_groups.SetOwnsChildren(true);
    m_groups.DeleteAll();
    m_selection.SetOwnsChildren(true);
    m_selection.DeleteAll();
    // The block graphics let go of their blocks first: the blocks are the
    // definition's, which may be going too.
    for (CBaseObjet* element : std::vector<CBaseObjet*>(m_objects.Elements().begin(), m_objects.Elements().end()))
        if (element->GetKind() == BaseKind::kGfxFonction)
            UnsubscribeAbonneEverywhere(static_cast<CBaseAbonne*>(element));
    DeleteViewGraphics(m_objects);
    for (CFctBase* block : alone)
        delete block;
}

bool CIhmMacroViewRecord::Serialize(CBaseBuffer& stream)
{
    // Reading ends here, without the base class call that storing makes; the lists are filled
    // later by PostLoad.
    if (!stream.IsStoring()) {
        ReadViewRecordHead(stream, m_head, m_sheet);
        return true;
    }
    CBaseObjet::Serialize(stream);
    WriteViewRecordHead(stream, m_head, {&m_objects, &m_selection, &m_groups}, m_sheet);
    WriteViewGraphics(stream, m_objects, m_selection, m_groups);
    return true;
}

void CIhmMacroViewRecord::PostLoad(CBaseBuffer&)
{
    TakeLoadedViewLists(m_head.listIds, m_objects, m_selection, m_groups);
}

void CIhmMacroViewRecord::HandOver(CBaseGestObjet& objects, CBaseGestObjet& selection, CBaseGestObjet& groups)
{
    const auto move = [](CBaseGestObjet& from, CBaseGestObjet& to) {
        // The elements are copied before RemoveAll empties the source, then added in the same
        // order behind whatever the target already holds.
        const std::vector<CBaseObjet*> elements(from.Elements().begin(), from.Elements().end());
        from.RemoveAll();
        for (CBaseObjet* element : elements)
            to.Add(element);
    };
    move(m_objects, objects);
    move(m_selection, selection);
    move(m_groups, groups);
}

void CIhmMacroViewRecord::ForgetDefinition()
{
    // The record must have been made with new, and the caller must not touch it after this call.
    delete this;
}

std::vector<CBaseObjet*> CIhmMacroViewRecord::Graphics() const
{
    return GraphicsOfRead(m_objects, m_head.listIds[0]);
}

std::vector<MacroViewLink> CIhmMacroViewRecord::CollectBlockLinks()
{
    return BlockLinksAmong(Graphics());
}

std::vector<CFctBase*> CIhmMacroViewRecord::CollectShownBlocks()
{
    return BlocksDrawnAmong(Graphics());
}

void CIhmMacroViewRecord::BindBlockLinks()
{
    BindBlockLinksAmong(Graphics());
}

void RegisterMacroViewRecordCreator()
{
    RegisterObjectCreator(BaseKind::kMacroView, [](const BaseCreateArgs&) { return new CIhmMacroViewRecord; });
}

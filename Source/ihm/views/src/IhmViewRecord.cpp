/*
 * Stores and reloads the persistent part of a view. A head holds the frame placement, three list
 * ids, the wiring byte and the sheet; the graphics lists and their elements are written
 * separately. On loading, the head yields ids only, and TakeLoadedViewLists then moves the
 * elements of the loaded lists into the view's own. The head has no field tags, so reader and
 * writer must keep the same field order. Records of two view kinds are read just to get past them.
 */
#include "views/IhmViewRecord.h"

#include "base/BaseAbonne.h"
#include "base/BaseBuffer.h"
#include "base/BaseGestObjet.h"
#include "base/BaseLoader.h"
#include "base/BaseTypes.h"
#include "gfx/GfxGestVue.h"
#include "gfx/IhmGrille.h"

#include <memory>
#include <vector>

namespace {
// Views stored by format versions up to this one carry two more bytes.
constexpr std::uint8_t kLastOldViewFormat = 39;
// The frame's placement, the one size a view reads.
constexpr std::uint32_t kPlacementSize = 44;
}  // namespace

void ReadViewRecordHead(CBaseBuffer& stream, ViewRecordHead& head, CIhmGrille& sheet)
{
    std::uint32_t length = 0;
    stream.ReadDword(length);
    head.placement.clear();
    if (length == kPlacementSize) {
        head.placement.resize(kPlacementSize);
        // A file cut short inside it keeps no placement.
        if (stream.ReadRaw(head.placement.data(), kPlacementSize) != kPlacementSize)
            head.placement.clear();
    } else {
        // A placement of another size is stepped over whole, so the fields after it still line up;
        // the head then has no placement.
        stream.Skip(length);
    }
    // Version 39 still skips the two bytes, version 40 does not.
    if (stream.GetFormatVersion() <= kLastOldViewFormat)
        stream.Skip(2);
    for (std::uint32_t& id : head.listIds)
        stream.ReadDword(id);
    stream.ReadByte(head.wiring);
    sheet.Serialize(stream);
}

// The lists must be non-null and in the order objects, selection, groups, because
// TakeLoadedViewLists tells them apart by position alone. An empty placement is written as length
// 0, which the reader skips.
void WriteViewRecordHead(CBaseBuffer& stream, const ViewRecordHead& head, const CBaseGestObjet* const (&lists)[3],
                         CIhmGrille& sheet)
{
    stream.WriteDword(static_cast<std::uint32_t>(head.placement.size()));
    stream.WriteRaw(head.placement.constData(), static_cast<std::uint32_t>(head.placement.size()));
    for (const CBaseGestObjet* list : lists)
        stream.WriteDword(list->GetId());
    stream.WriteByte(head.wiring);
    sheet.Serialize(stream);
}

void WriteViewGraphics(CBaseBuffer& stream, CBaseGestObjet& objects, CBaseGestObjet& selection,
                       CBaseGestObjet& groups)
{
    if (!stream.IsStoring())
        return;
    objects.Serialize(stream);
    selection.Serialize(stream);
    groups.Serialize(stream);
    objects.SerializeElements(stream, 0);
    selection.SerializeElements(stream, 0);
    // A group frame that is also selected is written once, with the selection.
    for (CBaseObjet* group : groups.Elements())
        if (!selection.Find(group)) {
            group->Serialize(stream);
            SerializeListAbonne(stream, group, 0);
        }
}

void TakeLoadedViewLists(const std::uint32_t (&ids)[3], CBaseGestObjet& objects, CBaseGestObjet& selection,
                         CBaseGestObjet& groups)
{
    static constexpr std::uint32_t kExpected[3] = {BaseKind::kGfxGestObjet, BaseKind::kGfxGestSelection,
                                                   BaseKind::kGfxGestSelection};
    CBaseGestObjet* targets[3] = {&objects, &selection, &groups};
    for (int i = 0; i < 3; ++i) {
        CBaseObjet* found = FindLoadedObject(ids[i]);
        // An id that finds nothing fails the cast too. The first misfit ends the loop: if the
        // second id is wrong, the objects are taken but selection and groups receive nothing.
        if (!dynamic_cast<CBaseGestObjet*>(found) || found->GetKind() != kExpected[i])
            break;
        // From here this function owns the list object, which is deleted at the end of the pass.
        std::unique_ptr<CBaseObjet> loaded(DetachLoadedObject(ids[i]));
        auto* list = static_cast<CBaseGestObjet*>(loaded.get());
        // Ownership is given up first, so that emptying and deleting the list leaves its elements
        // alive for their new list.
        list->SetOwnsChildren(false);
        const std::vector<CBaseObjet*> elements(list->Elements().begin(), list->Elements().end());
        list->RemoveAll();
        for (CBaseObjet* element : elements)
            targets[i]->Add(element);
    }
}

void DeleteViewGraphics(CGfxGestVue& objects)
{
    const bool keptMask = objects.GetMaskFlag();
    objects.SetMaskFlag(false);
    // Iterates over a copy, since deleting a graphic can change the list itself. Links go in the
    // first pass, the other graphics in the second.
    const std::vector<CBaseObjet*> graphics(objects.Elements().begin(), objects.Elements().end());
    // A graphic may take others with it, hence the Find.
    for (const bool links : {true, false})
        for (CBaseObjet* object : graphics)
            if (objects.Find(object) && (object->GetKind() == BaseKind::kGfxLien) == links)
                delete object;
    objects.RemoveAll();
    objects.SetMaskFlag(keptMask);
}

CIhmDroppedViewRecord::CIhmDroppedViewRecord(std::uint32_t kind)
{
    SetKind(kind);
}

// Reads into locals that are thrown away; the gain is that the stream ends up just after the head.
// Storing is refused.
bool CIhmDroppedViewRecord::Serialize(CBaseBuffer& stream)
{
    if (stream.IsStoring())
        return false;
    ViewRecordHead head;
    CIhmGrille sheet;
    ReadViewRecordHead(stream, head, sheet);
    return true;
}

void RegisterDroppedViewRecordCreators()
{
    for (const std::uint32_t kind : {BaseKind::kPreviewView, BaseKind::kLdParamView})
        RegisterObjectCreator(kind, [kind](const BaseCreateArgs&) { return new CIhmDroppedViewRecord(kind); });
}

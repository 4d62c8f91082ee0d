// A diagram view's record: what it holds before its graphics (the frame's
// placement, the ids of its three lists, its wiring mode and its sheet),
// then its lists and graphics. The views and the records that stand for a
// view share its reading and writing here.
//
// View records that a project may hold but that leave no view behind: the
// preview view's, which the workshop never keeps, and a block-list view's
// when the document has no such view. The record is read within the stream
// and dropped, so that the records after it load as usual.
#pragma once

#include <QByteArray>

#include <cstdint>

#include "base/BaseObjet.h"

class CBaseBuffer;
class CBaseGestObjet;
class CGfxGestVue;
class CIhmGrille;

// What a view's record holds before its graphics.
struct ViewRecordHead {
    // The frame's placement as stored; empty when it was not of the one
    // size a view reads.
    QByteArray placement;
    // The object list, the selection and the groups.
    std::uint32_t listIds[3] = {0, 0, 0};
    std::uint8_t wiring = 0;
};

// Reads the head and the sheet.
void ReadViewRecordHead(CBaseBuffer& stream, ViewRecordHead& head, CIhmGrille& sheet);
// Writes the head, its list ids taken from the lists, and the sheet.
void WriteViewRecordHead(CBaseBuffer& stream, const ViewRecordHead& head, const CBaseGestObjet* const (&lists)[3],
                         CIhmGrille& sheet);

// The lists and graphics after the head: the three lists, the graphics,
// the selected frames, then the group frames that are not selected, each
// with the list of what follows it.
void WriteViewGraphics(CBaseBuffer& stream, CBaseGestObjet& objects, CBaseGestObjet& selection,
                       CBaseGestObjet& groups);
// After a read, the lists the head named leave the loader: their elements
// join `objects`, `selection` and `groups`. A list that is missing or of
// another kind stays with the loader, and the lists after it too.
void TakeLoadedViewLists(const std::uint32_t (&ids)[3], CBaseGestObjet& objects, CBaseGestObjet& selection,
                         CBaseGestObjet& groups);
// Deletes every graphic of the list: the links first, which let go of the
// pins they join while these are still there, then the rest. The routing
// mask is not kept meanwhile: a pin's block may already have gone with its
// own graphic.
void DeleteViewGraphics(CGfxGestVue& objects);

class CIhmDroppedViewRecord : public CBaseObjet {
public:
    explicit CIhmDroppedViewRecord(std::uint32_t kind);
    // Reading only; a dropped record is never written.
    bool Serialize(CBaseBuffer& stream) override;
};

// The object factory's creators of kinds 0x10010000 (preview view) and
// 0x10000100 (block-list view).
void RegisterDroppedViewRecordCreators();

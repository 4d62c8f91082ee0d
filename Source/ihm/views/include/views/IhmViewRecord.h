// View records that a project may hold but that leave no view behind: the
// preview view's, which the workshop never keeps, and a block-list view's
// when the document has no such view. The record is read within the stream
// (the frame's placement, the list ids, the wiring mode and the sheet) and
// dropped, so that the records after it load as usual.
#pragma once

#include <cstdint>

#include "base/BaseObjet.h"

class CIhmDroppedViewRecord : public CBaseObjet {
public:
    explicit CIhmDroppedViewRecord(std::uint32_t kind);
    // Reading only; a dropped record is never written.
    bool Serialize(CBaseBuffer& stream) override;
};

// The object factory's creators of kinds 0x10010000 (preview view) and
// 0x10000100 (block-list view).
void RegisterDroppedViewRecordCreators();

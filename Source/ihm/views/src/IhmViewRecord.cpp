#include "views/IhmViewRecord.h"

#include "base/BaseBuffer.h"
#include "base/BaseLoader.h"
#include "base/BaseTypes.h"
#include "gfx/IhmGrille.h"

namespace {
// Views stored by format versions up to this one carry two more bytes.
constexpr std::uint8_t kLastOldViewFormat = 39;
constexpr int kListIds = 3;
}  // namespace

CIhmDroppedViewRecord::CIhmDroppedViewRecord(std::uint32_t kind)
{
    SetKind(kind);
}

bool CIhmDroppedViewRecord::Serialize(CBaseBuffer& stream)
{
    if (stream.IsStoring())
        return false;
    std::uint32_t length = 0;
    stream.ReadDword(length);
    // The frame's placement (44 bytes), or whatever length an older file gave.
    stream.Skip(length);
    if (stream.GetFormatVersion() <= kLastOldViewFormat)
        stream.Skip(2);
    for (int i = 0; i < kListIds; ++i) {
        std::uint32_t id = 0;
        stream.ReadDword(id);
    }
    std::uint8_t wiring = 0;
    stream.ReadByte(wiring);
    CIhmGrille sheet;
    return sheet.Serialize(stream);
}

void RegisterDroppedViewRecordCreators()
{
    for (const std::uint32_t kind : {BaseKind::kPreviewView, BaseKind::kLdParamView})
        RegisterObjectCreator(kind, [kind](const BaseCreateArgs&) { return new CIhmDroppedViewRecord(kind); });
}

/*
 * Steps over the front-face bar's record in old streams so that reading resumes right behind it,
 * keeps none of its contents, and registers the creator for that kind of object.
 */
#include "sim/IhmFaceAvantRecord.h"

#include "base/BaseBuffer.h"
#include "base/BaseLoader.h"
#include "base/BaseTypes.h"
#include "gfx/IhmGrille.h"

namespace {
constexpr std::uint8_t kLastVersionWithRecord = 4;
constexpr std::uint8_t kFirstMinorWithoutRecord = 50;
constexpr std::uint8_t kLastMinorWithExtraBytes = 39;
}  // namespace

bool ReadOldFaceAvantRecord(CBaseBuffer& stream)
{
    // Storing, a version above 4 or a minor of 50 or more succeeds without consuming a byte.
    if (stream.IsStoring() || stream.GetFormatVersion() > kLastVersionWithRecord
        || stream.GetReleaseMinor() >= kFirstMinorWithoutRecord)
        return true;
    std::uint32_t placement = 0;
    stream.RequireBytes(sizeof placement);
    stream.ReadDword(placement);
    // The length comes from the file: it is bounded by what the stream holds.
    stream.RequireBytes(placement);
    stream.Skip(placement);
    // Minor 39 still has these two bytes; minors 40 to 49 go straight on to the 13 below.
    if (stream.GetReleaseMinor() <= kLastMinorWithExtraBytes) {
        stream.RequireBytes(2);
        stream.Skip(2);
    }
    stream.RequireBytes(3 * 4 + 1);
    stream.Skip(3 * 4 + 1);
    CIhmGrille grid;
    // The grid is read into a local just to move the stream past it; its result becomes the
    // record's.
    return grid.Serialize(stream);
}

CIhmFaceAvantRecord::CIhmFaceAvantRecord()
{
    SetKind(BaseKind::kFaceAvantBar);
}

bool CIhmFaceAvantRecord::Serialize(CBaseBuffer& stream)
{
    return ReadOldFaceAvantRecord(stream);
}

void RegisterFaceAvantRecord()
{
    RegisterObjectCreator(BaseKind::kFaceAvantBar, [](const BaseCreateArgs&) -> CBaseObjet* {
        return new CIhmFaceAvantRecord;
    });
}

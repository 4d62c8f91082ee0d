// The typed streams and the object loader with the block lists' creators:
// a project body (file medium) or a clipboard or undo snapshot (memory
// medium), chosen by the first byte.
#include "base/BaseFile.h"
#include "base/BaseLoader.h"
#include "fct/FctGestFonction.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The records are read and the references rebuilt, then everything the load
// made is released as a refused load releases it: that walks every list a
// stream built, so a list the stream made hold itself or share a member is
// caught here. The post-load passes need a document and are left out.
void Load(CBaseBuffer& stream)
{
    try {
        LoadObjects(stream, 0, nullptr);
    } catch (...) {
        // As the document and the wizard reader do: a record's own refusal
        // (a bad macro descriptor) is not a stream error, and ends the load too.
    }
    CleanupLoadedObjects();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool registered = [] {
        CFctGestFonction::RegisterLoaderCreators();
        return true;
    }();
    (void)registered;
    if (size < 1)
        return 0;
    const bool file = data[0] & 1;
    const std::uint8_t version = data[0] >> 1;  // older layouts too
    QByteArray body(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    ResetLoadContextForTests();
    if (file) {
        CBaseFile stream(false, true);
        stream.CreateFileObject(CBaseFile::kDefaultGrowth);
        stream.GetMemFile()->SetBytes(body);
        stream.SetHeaderBytes(1, 4, 0, 4, version);
        Load(stream);
    } else {
        CBaseBuffer stream(false, kBaseMediumTransfer);
        stream.Attach(body.data(), static_cast<std::uint32_t>(body.size()));
        stream.SetHeaderBytes(1, 4, 0, 4, version);
        Load(stream);
    }
    return 0;
}

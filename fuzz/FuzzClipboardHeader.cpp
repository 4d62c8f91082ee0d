// The header of a transfer record from the clipboard or a drop, as a paste
// reads it: the size, instance and window fields and the short header, the
// format check, then the source window, source kind and purpose.
#include "FuzzDocHosts.h"

#include "base/BaseBuffer.h"
#include "base/BaseException.h"
#include "doc/DocVersionChecks.h"
#include "fct/FctMacroList.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace {

// The medium of the records a view reads.
constexpr std::uint32_t kRecordMedium = 128;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = (fuzz::InstallDocumentHosts(), true);
    (void)quiet;
    QByteArray block(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CBaseBuffer stream(false, kRecordMedium);
    try {
        sFctTransferHeader header;
        if (!ReadTransferHeader(stream, block, header))
            return 0;
        if (!CheckFileVersion(stream.GetFamily(), stream.GetFormatVersion()))
            return 0;
        ReadTransferSource(stream, header);
    } catch (const CBaseException&) {
    } catch (const CBaseError&) {
    }
    return 0;
}

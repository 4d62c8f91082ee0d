/*
 * Reads the start of a transfer block in two steps. ReadTransferHeader attaches the stream to the
 * block and reads the leading fields, and ReadTransferSource goes on from the position it leaves,
 * so both must run in that order on the same stream.
 */
#include "fct/FctMacroList.h"

#include "base/BaseBuffer.h"

#include <QByteArray>
#include <QtEndian>

#include <algorithm>
#include <cstring>

bool ReadTransferHeader(CBaseBuffer& stream, QByteArray& block, sFctTransferHeader& header)
{
    header = {};
    const auto blockSize = static_cast<std::uint32_t>(std::min<qsizetype>(block.size(), UINT32_MAX));
    std::uint32_t size = blockSize;
    if (blockSize > 4) {
        std::uint32_t claimed = 0;
        std::memcpy(&claimed, block.constData(), sizeof claimed);
        claimed = qFromLittleEndian(claimed);
        // A record that claims more than it carries would make the stream
        // read past the block.
        size = std::min(claimed, blockSize);
        if (size < kTransferFixedHeaderSize)
            return false;
    }
    stream.Attach(block.data(), size);
    std::uint32_t instance = 0;
    stream.ReadDword(header.size);
    stream.ReadDword(instance);  // the writer's module: meaningless here
    stream.ReadDword(header.mainWindow);
    stream.ReadShortHeader();
    // Replaces the writer's claim, read above, with the capped size: 5000 claimed in a 3000-byte
    // block ends as 3000.
    header.size = size;
    return true;
}

void ReadTransferSource(CBaseBuffer& stream, sFctTransferHeader& header)
{
    stream.ReadDword(header.sourceWindow);
    stream.ReadDword(header.sourceKind);
    stream.ReadByte(header.purpose);
}

// A document whose program is of another type than the function-block
// program. The workshop refuses to open such a project, but a document's
// type is whatever its file header names: the header reader is given one
// that names the type.
#pragma once

#include <cstdint>

#include <QByteArray>

#include "base/BaseFile.h"
#include "base/BaseFileObjects.h"
#include "doc/IhmProjetDoc.h"

inline bool TakeProgramType(CIhmProjetDoc& document, std::uint16_t type)
{
    CBaseFile store(true, true);
    store.CreateFileObject(CBaseFile::kDefaultGrowth);
    if (!document.SerializeFileHeader(store))
        return false;
    QByteArray bytes = store.GetMemFile()->GetBytes();
    // The type word follows the tag.
    const qsizetype at = bytes.indexOf(QByteArray("\x02\x00", 2));
    if (at < 0)
        return false;
    bytes[at] = static_cast<char>(type & 0xFF);
    bytes[at + 1] = static_cast<char>(type >> 8);
    CBaseFile load(false, true);
    load.CreateFileObject(CBaseFile::kDefaultGrowth);
    load.GetMemFile()->SetBytes(bytes);
    return document.SerializeFileHeader(load) && document.GetProgramType() == type;
}

// The type number of a ladder program.
inline constexpr std::uint16_t kLadderProgram = 1;

// The front-face bar's record in old project files: a window placement, a
// few settings and a grid, all read and dropped (nothing of it is kept and
// nothing is written any more).
#pragma once

#include "base/BaseObjet.h"

class CBaseBuffer;

// Reads and discards the record when the stream is old enough to hold one
// (format version up to 4, minor version below 50); true when the stream
// was left where the record ends. A record running past the stream throws
// the stream's own exception.
bool ReadOldFaceAvantRecord(CBaseBuffer& stream);

// The face's part of a project file as the loader makes it by kind.
class CIhmFaceAvantRecord : public CBaseObjet {
public:
    CIhmFaceAvantRecord();
    // Reading drops the old record; writing writes nothing.
    bool Serialize(CBaseBuffer& stream) override;
};

// Registers the part's creator with the object loader.
void RegisterFaceAvantRecord();

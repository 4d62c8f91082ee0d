#include "doc/DocBlockParameterBytes.h"

#include "base/BaseFile.h"
#include "base/FctLabelTable.h"
#include "doc/DocFileSections.h"
#include "doc/DocFileText.h"
#include "doc/IhmProjetDoc.h"
#include "fct/FctBase.h"

std::optional<QByteArray> DocBlockParameterBytes(CIhmProjetDoc& document, CFctBase& block)
{
    CBaseFile record(true, true);
    try {
        if (!record.CreateFileObject(CBaseFile::kDefaultGrowth))
            return std::nullopt;
        // In the current format, as an undo step writes the program.
        record.SetHeaderless(true);
        record.SetHeaderBytes(1, 4, 0, kDocFileFamily, kDocFileFormatVersion);
        // The block's part only: a macro block adds its inner blocks through
        // a list made anew, under a new id, at each writing, and its dialog
        // leaves them alone.
        block.CFctBase::Serialize(record);
        if (IDocFileSection* messages = document.GetFileSection(DocSection::kCarteFille))
            messages->Serialize(record);
        if (CFctLabelTable* labels = document.GetLabelTable())
            labels->Serialize(record);
        document.SerializeMetierVariables(record);
    } catch (const CBaseError&) {
        return std::nullopt;
    }
    return record.GetMemFile()->GetBytes();
}

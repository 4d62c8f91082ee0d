#include "app/AppRecipientDirectory.h"

#include "base/BaseDestinataire.h"
#include "base/BaseFile.h"

CBaseAnnuaireDestinataire& GetAppRecipientDirectory()
{
    // Never destroyed: its objects must not outlive the object model's own
    // process-wide tables at exit.
    static auto* directory = new CBaseAnnuaireDestinataire;
    return *directory;
}

void CAppRecipientDirectory::Serialize(CBaseFile& file)
{
    m_directory.Serialize(file);
}

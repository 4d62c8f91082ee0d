/*
 * Compares and copies recipients both ways between m_directory and the document's CProgCarteFille;
 * a document that has none counts as matching, and the two copies then do nothing.
 */
#include "doc/DocRecipients.h"

#include "base/BaseDestinataire.h"
#include "base/ProgCarteFille.h"
#include "doc/IhmProjetDoc.h"

bool CDocRecipients::ProgramMatchesDirectory(CIhmProjetDoc& document)
{
    const CProgCarteFille* image = document.GetCarteFille();
    return !image || image->CompareWithDirectory(m_directory) == 0;
}

void CDocRecipients::DirectoryFromProgram(CIhmProjetDoc& document)
{
    if (const CProgCarteFille* image = document.GetCarteFille())
        image->RecipientsToDirectory(m_directory);
}

void CDocRecipients::ProgramFromDirectory(CIhmProjetDoc& document)
{
    if (CProgCarteFille* image = document.GetCarteFille())
        image->RecipientsFromDirectory(m_directory);
}

// The application's recipient directory, kept for the whole run: read from
// "PhoneBook.ak7" at start, edited by the directory dialogs, written at exit.
#pragma once

#include "app/SessionFiles.h"

class CBaseAnnuaireDestinataire;

// The one directory of the process.
CBaseAnnuaireDestinataire& GetAppRecipientDirectory();

// The session files read and write a directory through this.
class CAppRecipientDirectory : public IRecipientDirectory {
public:
    explicit CAppRecipientDirectory(CBaseAnnuaireDestinataire& directory) : m_directory(directory) {}

    void Serialize(CBaseFile& file) override;

private:
    CBaseAnnuaireDestinataire& m_directory;
};

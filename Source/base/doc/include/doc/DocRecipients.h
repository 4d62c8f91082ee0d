// The recipients of a project (in its daughter-board image) against the
// application's recipient directory: what the document asks when a project
// is opened or its recipients are brought in step.
#pragma once

#include "doc/DocHosts.h"

class CBaseAnnuaireDestinataire;

class CDocRecipients : public IDocRecipients {
public:
    explicit CDocRecipients(CBaseAnnuaireDestinataire& directory) : m_directory(directory) {}

    // A document without an image has nothing to bring in step.
    bool ProgramMatchesDirectory(CIhmProjetDoc& document) override;
    void DirectoryFromProgram(CIhmProjetDoc& document) override;
    void ProgramFromDirectory(CIhmProjetDoc& document) override;

private:
    CBaseAnnuaireDestinataire& m_directory;
};

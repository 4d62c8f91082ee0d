// The window side of the document's communication command: the dialog runs
// on the command's copy of the configuration table; after OK the table's
// pages are stored into that copy and the daughter-board pages keep what
// they validated until the command, inside its undo step, asks for it.
#pragma once

#include <memory>

class CIhmDlgConfigCommCible;
class CIhmProjetDoc;
struct CommPageContext;
struct DocCommTarget;

class CommunicationConfiguration {
public:
    CommunicationConfiguration();
    ~CommunicationConfiguration();

    // True on OK, with the table's pages stored into data.
    bool Run(CIhmProjetDoc& document, DocCommTarget& data);
    // Writes what the e-mail, FTP and data-log pages validated into the
    // document's image; true when the image changed.
    bool StoreBoardSettings(CIhmProjetDoc& document);

private:
    std::unique_ptr<CIhmDlgConfigCommCible> m_pending;
};

// Makes the pages the variant calls for present, loaded from the source.
void LoadCommunicationPages(CIhmDlgConfigCommCible& dialog, CommPageContext& source, int variant);
// After OK: the table's pages into the command's copy of the table.
void StoreCommunicationTable(CIhmDlgConfigCommCible& dialog, CommPageContext& target, int variant);

// The variant codes of the communication daughter board.
bool IsGprsCommVariant(int variant);
bool IsEthernetCommVariant(int variant);

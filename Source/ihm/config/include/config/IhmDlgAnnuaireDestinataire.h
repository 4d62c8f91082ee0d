// The directory dialog: create, modify and delete recipients of a working
// copy of the directory, against a copy of the program's daughter-board
// image so that recipients used by the program are protected and the
// program's references follow a deletion.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "base/BaseDestinataire.h"
#include "base/ProgCarteFille.h"
#include "dialogs/BaseDialog.h"

class CIhmCtrlAnnuaire;
class CIhmProjetDoc;

class CIhmDlgAnnuaireDestinataire : public CIhmDlgHelp {
    Q_OBJECT
public:
    static constexpr int kTemplate = 557;
    static constexpr int kHelpContext = 10016;
    static constexpr int kList = 2171;
    static constexpr int kCreate = 1241;
    static constexpr int kModify = 8578;
    static constexpr int kDelete = 2172;
    static constexpr int kMaxRecipients = 20;
    static constexpr int kMaxAdministrators = 3;

    explicit CIhmDlgAnnuaireDestinataire(QWidget* parent = nullptr);
    ~CIhmDlgAnnuaireDestinataire() override;

    CBaseAnnuaireDestinataire& Directory() { return m_directory; }
    CProgCarteFille& Image() { return m_image; }
    CIhmCtrlAnnuaire& List() const { return *m_list; }
    int phoneAllowed = 1;

    // The reference moves the deletions made on the image copy, in order:
    // (index, -1) for each ShiftRecipientIndex.
    const std::vector<std::pair<std::uint8_t, int>>& Shifts() const { return m_shifts; }

    bool OnCommand(int id) override;
    void OnCreate();
    void OnModify();
    void OnDelete();

protected:
    bool OnInitDialog() override;

private:
    void Refill();
    void UpdateButtons();
    CBaseDestinataire* Selected() const;

    CIhmCtrlAnnuaire* m_list = nullptr;
    CBaseAnnuaireDestinataire m_directory;
    CProgCarteFille m_image;
    std::vector<std::pair<std::uint8_t, int>> m_shifts;
};

// The directory command's dialog side: the application's directory takes
// the document's recipients, the dialog edits copies of both, and after OK
// the directory, the document's image and its recipients take the result
// (an e-mail sender gone or failing its check is cleared). Without a
// document only the directory is edited. Answers the dialog's result.
int RunRecipientDirectory(CBaseAnnuaireDestinataire& appDirectory, CIhmProjetDoc* document,
                          QWidget* parent = nullptr);

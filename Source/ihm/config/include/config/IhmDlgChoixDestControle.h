// The dialog in which a message picks its recipients: the program's
// directory on the left, the message's own list on the right.
#pragma once

#include <cstdint>

#include "base/BaseDestinataire.h"
#include "dialogs/BaseDialog.h"

class CIhmCtrlAnnuaire;

class CIhmDlgChoixDestControle : public CIhmDlgHelp {
    Q_OBJECT
public:
    static constexpr int kTemplate = 559;
    static constexpr int kLeftList = 2177;
    static constexpr int kRightList = 2178;
    static constexpr int kInstruction = 2179;
    static constexpr int kLeftTitle = 2180;
    static constexpr int kRightTitle = 2181;
    static constexpr int kAdd = 8578;
    static constexpr int kDetach = 2172;
    static constexpr int kUp = 8579;
    static constexpr int kDown = 8580;

    explicit CIhmDlgChoixDestControle(QWidget* parent = nullptr);
    ~CIhmDlgChoixDestControle() override;

    // The caller's texts: instruction, left and right titles, add button.
    QString instruction;
    QString leftTitle;
    QString rightTitle;
    QString addText;
    const CBaseAnnuaireDestinataire* source = nullptr;  // the left list's, not owned
    int maxRecipients = 10;
    int showMoveButtons = 1;
    int sortColumn = 0;
    bool sortAscending = true;

    // The right list's recipients: the caller fills it before and reads it after.
    CBaseAnnuaireDestinataire& Chosen() { return m_chosen; }
    CIhmCtrlAnnuaire& LeftList() const { return *m_left; }
    CIhmCtrlAnnuaire& RightList() const { return *m_right; }

    bool OnCommand(int id) override;
    void OnAdd();
    void OnDetach();
    void OnUp();
    void OnDown();

protected:
    bool OnInitDialog() override;

private:
    void RefillRight(const CBaseObjet* select = nullptr);
    void UpdateButtons();
    CBaseDestinataire* SelectedRight() const;

    CBaseAnnuaireDestinataire m_chosen;
    CIhmCtrlAnnuaire* m_left = nullptr;
    CIhmCtrlAnnuaire* m_right = nullptr;
};

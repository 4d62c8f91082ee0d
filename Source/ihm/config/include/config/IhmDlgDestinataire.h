// The dialog that edits one recipient: name, type, phone and e-mail. It
// writes into the recipient only on a successful OK.
#pragma once

#include <cstdint>

#include "dialogs/BaseDialog.h"

class CBaseDestinataire;
class CBaseAnnuaireDestinataire;

class CIhmDlgDestinataire : public CIhmDlgHelp {
    Q_OBJECT
public:
    static constexpr int kTemplate = 558;
    static constexpr int kName = 1014;
    static constexpr int kPhone = 1015;
    static constexpr int kEmail = 1016;
    static constexpr int kType = 8499;
    // One character fewer than the directory's fields: the image keeps the
    // last byte of each for its terminator, so a longer text would be cut.
    static constexpr int kNameLimit = 19;
    static constexpr int kPhoneLimit = 14;
    static constexpr int kEmailLimit = 63;

    explicit CIhmDlgDestinataire(QWidget* parent = nullptr);

    void SetOfferAdministrator(int offer) { m_offerAdministrator = offer; }
    void SetOfferOperator(int offer) { m_offerOperator = offer; }
    void SetOfferUser(int offer) { m_offerUser = offer; }
    // The directory the typed name must not already be in (not owned).
    void SetDirectory(const CBaseAnnuaireDestinataire* directory) { m_directory = directory; }

    CBaseDestinataire* recipient = nullptr;  // edited, not owned
    int phoneAllowed = 1;
    int IsStored() const { return m_stored; }
    bool IsValidating() const { return m_validating; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    // False (message shown) when the type or the name is refused.
    bool ValidateControls();

    int m_offerAdministrator = 1;
    int m_offerOperator = 1;
    int m_offerUser = 1;
    const CBaseAnnuaireDestinataire* m_directory = nullptr;
    int m_stored = 0;
    bool m_validating = false;
};

// The wizard catalogue: every macro wizard of the library folders, each with
// its number (1001 to 4000), kept in the order of their upper-cased titles;
// the timer wizard, added by the palette, stays where it was appended. The
// catalogue does not own its wizards: the palette deletes them.
#pragma once

#include "base/BaseGestObjet.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class CFctBaseWizard;
class CFctWizardMacro;

inline constexpr std::uint16_t kFirstWizardId = 1001;
inline constexpr std::uint16_t kLastWizardId = 4000;
inline constexpr std::uint32_t kTextFileMissing = 37556;    // "Le fichier %s n'existe pas."
inline constexpr std::uint32_t kTextTooManyWizards = 37688;  // "Le nombre maximum de wizard a été atteint"
inline constexpr std::uint32_t kTextWizardInitError = 37687; // "Erreur à l'initialisation du wizard"

class CFctGestWizard : public CBaseGestObjet {
public:
    CFctGestWizard();
    ~CFctGestWizard() override;

    static CFctGestWizard& Instance();

    // Reads every folder "K7Wizard*" (any case) of the library root.
    void LoadAll();
    // Reads one folder; the new wizard's number, 0 when none was made. A
    // folder that cannot be a wizard is named in one box, with every file it
    // lacks.
    std::uint16_t LoadWizard(const QString& folder);
    // While the reports are held (the start-up, before its window shows),
    // the boxes of the folders read wait; shown, each different one shows
    // once, and the next folders read show theirs at once again.
    void HoldReports() { m_holding = true; }
    void ShowHeldReports();

    CFctBaseWizard* FindById(std::uint16_t id) const;
    // The first macro wizard whose ID text equals the name, case ignored.
    CFctWizardMacro* FindByName(const QString& name) const;
    virtual int Contains(const QString& name) const { return FindByName(name) ? 1 : 0; }
    // The smallest free number from 1001 to 4000, 0 when all are taken.
    std::uint16_t NextFreeId() const;

private:
    void MoveToTitlePlace(CFctWizardMacro* wizard);
    void Report(const QString& text);

    bool m_holding = false;
    QStringList m_held;
};

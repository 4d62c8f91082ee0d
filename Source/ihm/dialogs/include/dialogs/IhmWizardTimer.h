// The timer wizard's dialog: one of five timer functions, with or without
// an external setpoint; OK hands the matching block's graphic to the
// receiver in a diagram program.
#pragma once

#include "dialogs/BaseDialog.h"

#include <cstdint>

class CBaseGestObjet;
class CIhmCtrlBitmap;

struct WizardTimerRow {
    int radio;
    std::uint32_t caption;
    std::uint16_t type;
    std::uint16_t typeWithSetpoint;
    std::uint32_t explanation;  // the picture explaining the timer
};

inline constexpr int kWizardTimerCount = 5;
inline constexpr WizardTimerRow kWizardTimers[kWizardTimerCount] = {
    {8669, 41379, 6, 91, 4122},   // A-C timer
    {8670, 41380, 26, 26, 4125},  // pulse on edge: no external setpoint
    {8671, 41381, 8, 92, 4123},   // flasher
    {8672, 41382, 24, 93, 4124},  // B/H timer
    {8673, 41383, 90, 94, 4126},  // totaliser
};

// The block type of a timer row (0 outside the table); the pulse ignores
// the setpoint box.
std::uint16_t WizardTimerType(int index, bool externalSetpoint);

class CIhmWizardTimer : public CIhmDlgHelp {
    Q_OBJECT
public:
    static constexpr int kTemplate = 448;
    static constexpr int kHelpContext = 20000;
    static constexpr int kSetpoint = 8678;
    static constexpr int kOk = 8668;
    static constexpr int kCancel = 8351;
    static constexpr int kGroup = 8674;
    static constexpr int kBlockPicture = 8676;
    static constexpr int kExplanation = 8677;

    CIhmWizardTimer(CBaseGestObjet& receiver, QWidget* parent = nullptr);

    int GetChosenTimer() const { return m_timer; }
    bool HasExternalSetpoint() const { return m_setpoint; }
    CIhmCtrlBitmap& BlockPicture() const { return *m_blockPicture; }
    CIhmCtrlBitmap& ExplanationPicture() const { return *m_explanation; }
    void UpdatePictures();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(int id) override;
    void DoDataExchange(k52::ui::DataExchange& exchange) override;

private:
    CBaseGestObjet& m_receiver;
    int m_timer = 0;
    bool m_setpoint = false;
    CIhmCtrlBitmap* m_blockPicture = nullptr;
    CIhmCtrlBitmap* m_explanation = nullptr;
};

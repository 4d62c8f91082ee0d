// The "Configuration" page: the controller's cycle factor and watchdog
// action, the front panel restriction, the PWM frequency and the password
// that protects the program's macros.
#pragma once

#include <QString>

#include "config/IhmPropertyPage.h"

class CIhmConfigProgPage2 : public CIhmPropertyPage {
    Q_OBJECT
public:
    static constexpr int kTemplate = 372;
    static constexpr std::uint32_t kCaption = 34009;
    static constexpr int kPasswordDigits = 4;
    // The PWM frequencies in the order of their codes.
    static const QStringList& PwmFrequencies();

    explicit CIhmConfigProgPage2(QWidget* parent = nullptr);

    int m_cycleFactor = 1;
    int m_minFactor = 1;
    int m_maxFactor = 1;
    int m_baseCycle = 10;  // ms
    int m_watchdog = 0;
    int m_panelRestricted = 0;
    int m_filter = 2;  // carried unchanged: its controls stay hidden
    int m_pwmCode = 0;
    int m_compileOption = 2;
    int m_protection = 0;
    int m_password = 0;
    int m_confirmation = 0;
    QString m_passwordText;
    QString m_confirmationText;

    // What the document says of itself.
    bool m_hasDocument = false;
    bool m_macrosLocked = false;  // opened without its macro password
    bool m_isFbd = true;
    bool m_hasPwmOutput = false;

    bool OnCommand(int id) override;
    // The data exchange, then the password rules.
    bool OnKillActive() override;

protected:
    void CreateControls() override;
    void OnInitPage() override;
    void DoDataExchange(k52::ui::DataExchange& exchange) override;

private:
    bool PasswordControlsLocked() const { return !m_hasDocument || m_macrosLocked; }
    void ApplyProtection();
    bool RefusePassword(std::uint32_t text, int control);
};

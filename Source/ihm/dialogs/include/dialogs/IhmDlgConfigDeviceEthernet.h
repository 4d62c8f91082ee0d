// "Configuration de la connexion" of one controller: its label and its
// addressing as read from the controller itself. The caller reads the
// settings before and writes them after OK; OK first makes sure the
// controller is stopped, since it only takes new settings when stopped.
#pragma once

#include <functional>

#include "connexion/EthernetSettings.h"
#include "dialogs/BaseDialog.h"

class CIhmDlgConfigDeviceEthernet : public CIhmDlgHelp {
    Q_OBJECT
public:
    static constexpr int kTemplate = 570;
    static constexpr int kHelpTopic = 10020;
    static constexpr int kLabelChars = 18;
    static constexpr int kStoppedState = 22;
    // Controls (shared with the TCP/IP diagnostic page).
    static constexpr int kLabel = 8550;
    static constexpr int kClockRef = 8551;
    static constexpr int kDynamic = 8552;
    static constexpr int kStatic = 8553;
    static constexpr int kIp = 8554;
    static constexpr int kMask = 8555;
    static constexpr int kGateway = 8556;
    static constexpr int kReservedUsed = 8557;
    static constexpr int kReserved = 8558;
    static constexpr int kTimeout = 8559;
    static constexpr int kTimeoutSpin = 8560;
    static constexpr int kTimeoutText = 8561;
    static constexpr int kTimeoutUnit = 8562;
    static constexpr int kAddressGroup = 8563;

    // The controller behind the session without document.
    struct Controller {
        // 1 and the run state (22 stopped), 0 when it could not be read.
        std::function<int(int& state)> readState;
        // 1 once the controller is stopped.
        std::function<int()> stop;
        std::function<void()> closeSession;
    };
    // The session without document, its loader's messages on.
    static Controller WorkshopController();

    explicit CIhmDlgConfigDeviceEthernet(const EthernetSettings& settings, QWidget* parent = nullptr);
    ~CIhmDlgConfigDeviceEthernet() override;
    void SetController(Controller controller) { m_controller = std::move(controller); }

    const EthernetSettings& Settings() const { return m_settings; }

    bool OnCommand(int id) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void DoDataExchange(k52::ui::DataExchange& exchange) override;

private:
    void ApplyRules();
    void FilterLabel();

    EthernetSettings m_settings;
    Controller m_controller;
    bool m_filtering = false;
    bool m_closed = false;
};

// The page's and the dialog's controls of the settings (the labels with
// their texts), laid out on `owner`.
class QWidget;
namespace k52::ui {
class ControlRegistry;
}
void CreateEthernetSettingsControls(QWidget& owner, k52::ui::ControlRegistry& controls);
// Fields to controls or back (time-out in minutes, at most 32767).
void ExchangeEthernetSettings(k52::ui::DataExchange& exchange, k52::ui::ControlRegistry& controls,
                              EthernetSettings& settings);
// Only letters a-z, A-Z, digits and spaces: the text without the others.
QString FilterControllerLabel(const QString& text);

// The TCP/IP page of the controller diagnostic sheet: the controller's own
// Ethernet settings, read-only; with dynamic addressing the addresses the
// controller uses now. Nothing is ever written back.
#pragma once

#include <cstdint>
#include <functional>

#include "connexion/EthernetSettings.h"
#include "controls/IhmCtrlColorPropertyPage.h"

class CIhmDiagnostiqueTCPIPPage : public CIhmCtrlColorPropertyPage {
    Q_OBJECT
public:
    static constexpr int kTemplate = 570;
    static constexpr char kClassName[] = "CIhmDiagnostiqueTCPIPPage";

    // The reads through the session without document (tests give theirs).
    struct Reader {
        std::function<int(EthernetSettings&)> readConfig;
        // Fills kTcpIpDiagnosticBytes bytes.
        std::function<int(std::uint8_t*)> readDiagnostic;
    };

    explicit CIhmDiagnostiqueTCPIPPage(QWidget* parent = nullptr);
    void SetReader(Reader reader) { m_reader = std::move(reader); }

    const EthernetSettings& Settings() const { return m_settings; }
    bool OnSetActive() override;

protected:
    void DoDataExchange(k52::ui::DataExchange& exchange) override;

private:
    void ReadController();

    Reader m_reader;
    EthernetSettings m_settings = DiagnosticPageDefaults();
    bool m_created = false;
};

// The diagnostic sheet makes its pages by class name; null for a name it
// does not know.
CIhmCtrlColorPropertyPage* CreateDiagnosticPage(const QString& className, QWidget* parent = nullptr);

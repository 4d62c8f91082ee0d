// The controller diagnostic: what the connected controller says about
// itself on up to four pages (hardware, application, modem, TCP/IP). The
// controller is identified once when the sheet opens; the program it holds
// is read once, for the first of the application and modem pages shown.
#pragma once

#include <cstdint>
#include <vector>

#include "connexion/IdentiteCible.h"
#include "controls/IhmCtrlColorPropertySheet.h"
#include "dialogs/DiagnosticOrders.h"

class CIhmDiagnostiqueMaterielPage;
class CIhmDiagnostiqueApplicationPage;
class CIhmDiagnostiqueGPRSPage;
class CIhmDiagnostiqueTCPIPPage;

class CIhmDiagnostiqueSheet : public CIhmCtrlColorPropertySheet {
    Q_OBJECT
public:
    static constexpr int kHelpCommand = 57670;
    static constexpr std::size_t kImageBytes = 361300;

    // The orders are not owned and outlive the sheet.
    explicit CIhmDiagnostiqueSheet(IDiagnosticOrders& orders, QWidget* parent = nullptr);
    ~CIhmDiagnostiqueSheet() override;

    // 2 without showing anything when the controller cannot be identified,
    // else the sheet's result.
    int DoModal();
    // The program held by the controller, read once (the pages call it).
    void ReadApplication();

    bool OnCommand(int id) override;

    IDiagnosticOrders& Orders() const { return m_orders; }
    const CIdentiteCible& Identite() const { return m_Identite; }
    const std::vector<std::uint8_t>& Application() const { return m_Application; }

    CIhmDiagnostiqueMaterielPage* m_PageMateriel;
    CIhmDiagnostiqueApplicationPage* m_PageApplication;
    CIhmDiagnostiqueGPRSPage* m_PageGPRS;
    CIhmDiagnostiqueTCPIPPage* m_PageTCPIP;
    std::int32_t m_bHasMateriel = 0;
    std::int32_t m_bHasApplication = 0;
    std::int32_t m_bHasGPRS = 0;
    std::int32_t m_bHasTCPIP = 0;
    std::int32_t m_bApplicationRead = 0;
    std::int32_t m_bIdentified = 0;
    std::int32_t m_bApplicationOk = 0;
    std::int32_t m_nTabMateriel = -1;
    std::int32_t m_nTabApplication = -1;
    std::int32_t m_nTabGPRS = -1;
    std::int32_t m_nTabTCPIP = -1;

protected:
    bool OnInitDialog() override;
    // Centred once its pages have given it its size, inside the screen.
    void showEvent(QShowEvent* event) override;

private:
    bool Identify();
    void AddPages();

    IDiagnosticOrders& m_orders;
    CIdentiteCible m_Identite;
    std::vector<std::uint8_t> m_Application;
    bool m_applicationAsked = false;
};

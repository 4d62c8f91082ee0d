/*
 * Runs the diagnosis of a connected controller and holds the data its pages show. DoModal
 * identifies the controller, adds the pages that suit it and only then opens the sheet; a failed
 * identification ends in a cancel without any window. The program itself is read later, when a
 * page that needs it calls ReadApplication. Identity, image buffer and flags live here, and the
 * pages read them through their reference to the sheet.
 */
#include "dialogs/IhmDiagnostiqueSheet.h"

#include <QTabBar>

#include "app/BaseRessources.h"
#include "app/WindowPlacement.h"
#include "dev/DevVexa.h"
#include "dialogs/DiagnosticValues.h"
#include "dialogs/DialogHelpers.h"
#include "dialogs/IhmDiagnostiquePages.h"
#include "dialogs/IhmDiagnostiqueTCPIPPage.h"
#include "dll/DllCallHost.h"
#include "doc/DocVersionChecks.h"
#include "fct/FctServices.h"
#include "frame/IhmMainFrame.h"

namespace {
constexpr std::uint32_t kTextTitle = 36021;
constexpr std::uint32_t kTextTcpIp = 10006;
constexpr std::uint32_t kTextReading = 41236;
constexpr std::uint32_t kTextNoProgram = 37055;
constexpr std::int32_t kHelpTopic = 10004;
// Loader codes.
constexpr std::int32_t kCodeNoProgram = 17;
// ReadApplication takes this code as a good read, like 0.
constexpr std::int32_t kCodeStopped = 53;
// Status codes of an identification that must not open the sheet.
constexpr std::int32_t kStatusRefused[] = {20, 89};
// Versions of the identification: the controller software's major, minor.
constexpr int kSoftwareMajor = 9;
constexpr int kSoftwareMinor = 10;
constexpr int kVariantWithModem = 6;

// Switches the error display off for a scope and puts the earlier setting back on every way out,
// early returns included. Copying is deleted, as a copy would restore the setting a second time.
class ErrorDisplayOff {
public:
    explicit ErrorDisplayOff(IDiagnosticOrders& orders) : m_orders(orders), m_display(orders.GetErrorDisplay())
    {
        orders.SetErrorDisplay(0);
    }
    ~ErrorDisplayOff() { m_orders.SetErrorDisplay(m_display); }
    ErrorDisplayOff(const ErrorDisplayOff&) = delete;
    ErrorDisplayOff& operator=(const ErrorDisplayOff&) = delete;

private:
    IDiagnosticOrders& m_orders;
    int m_display;
};
}  // namespace

CIhmDiagnostiqueSheet::CIhmDiagnostiqueSheet(IDiagnosticOrders& orders, QWidget* parent)
    : CIhmCtrlColorPropertySheet({}, parent), m_PageMateriel(new CIhmDiagnostiqueMaterielPage(*this)),
      m_PageApplication(new CIhmDiagnostiqueApplicationPage(*this)), m_PageGPRS(new CIhmDiagnostiqueGPRSPage(*this)),
      m_PageTCPIP(new CIhmDiagnostiqueTCPIPPage(this)), m_orders(orders), m_Application(kImageBytes, 0)
{
    // A child widget appears with its parent unless it was hidden. Pages that AddPages leaves out
    // would otherwise show up on the sheet without a tab.
    for (QWidget* page : {static_cast<QWidget*>(m_PageMateriel), static_cast<QWidget*>(m_PageApplication),
                          static_cast<QWidget*>(m_PageGPRS), static_cast<QWidget*>(m_PageTCPIP)})
        page->hide();
}

CIhmDiagnostiqueSheet::~CIhmDiagnostiqueSheet() = default;

bool CIhmDiagnostiqueSheet::Identify()
{
    if (m_orders.Identify(m_Identite) == CIdentiteCible::kNoLink)
        return false;
    // The loader's own code of the status read, kept beside the status word.
    for (const std::int32_t refused : kStatusRefused)
        if (m_Identite.statusCode == refused)
            return false;
    // A controller without a known base still counts as identified: the sheet opens and the
    // hardware page says that it is not described.
    if (m_Identite.base) {
        ErrorDisplayOff quiet(m_orders);
        // Clears the buffer so that a read which fills only part of it leaves no older bytes
        // behind.
        std::fill(m_Application.begin(), m_Application.end(), 0);
        const std::int32_t code = m_orders.ReadConfProg(m_Application.data());
        // Given up meanwhile: no controller to show.
        if (DllCallCancelled())
            return false;
        // With the display off, ReportError serves here for the text it returns, and DiagInform
        // shows it. Having no program does not stop the sheet from opening, and other codes pass
        // without a message.
        if (code == kCodeNoProgram)
            DiagInform(m_orders.ReportError(code));
    }
    m_bIdentified = 1;
    return true;
}

void CIhmDiagnostiqueSheet::AddPages()
{
    int next = 0;
    // Tab numbers follow the order of adding, so they depend on the controller: the TCP/IP page
    // gets tab 2 when there is no modem page and tab 3 when there is one.
    const auto add = [this, &next](k52::ui::PropertyPage* page, std::int32_t& has, std::int32_t& tab) {
        AddPage(page);
        has = 1;
        tab = next++;
    };
    add(m_PageMateriel, m_bHasMateriel, m_nTabMateriel);
    add(m_PageApplication, m_bHasApplication, m_nTabApplication);
    if (const CDevVexa* base = m_Identite.base) {
        if (base->IsGprsVariant() || base->GetCommVariant() == kVariantWithModem)
            add(m_PageGPRS, m_bHasGPRS, m_nTabGPRS);
        if (base->IsEthernetVariant()) {
            // The page was built with text number 0, so its title is given here, before it is
            // added.
            m_PageTCPIP->setWindowTitle(LoadShellString(kTextTcpIp));
            add(m_PageTCPIP, m_bHasTCPIP, m_nTabTCPIP);
        }
    }
}

int CIhmDiagnostiqueSheet::DoModal()
{
    {
        // The block ends the wait cursor before the modal loop starts; without it the cursor would
        // last as long as the sheet is open.
        CFctWaitCursor wait;
        if (!Identify()) {
            // An identification given up by the user with a status code of 0 closes without a
            // message.
            if (m_Identite.statusCode != 0)
                m_orders.ReportError(m_Identite.statusCode);
            return k52::ui::kIdCancel;
        }
        AddPages();
    }
    return CIhmCtrlColorPropertySheet::DoModal();
}

bool CIhmDiagnostiqueSheet::OnInitDialog()
{
    CFctWaitCursor wait;
    CIhmCtrlColorPropertySheet::OnInitDialog();
    setWindowTitle(LoadShellString(kTextTitle));
    HideApplyButton();
    HideCancelButton();
    return true;
}

void CIhmDiagnostiqueSheet::showEvent(QShowEvent* event)
{
    CIhmCtrlColorPropertySheet::showEvent(event);
    // Before it shows, the sheet does not know its size yet: centred then,
    // it reached below the screen's bottom.
    CenterWindowOnScreen(*this);
    // Comes after the centring, so that it corrects the final position.
    KeepInsideScreen(*this);
}

bool CIhmDiagnostiqueSheet::OnCommand(int id)
{
    if (id == kHelpCommand || id == k52::ui::kIdHelp) {
        if (CIhmMainFrame* frame = GetMainFrame())
            frame->ShowHelp(kHelpTopic);
        return true;
    }
    return CIhmCtrlColorPropertySheet::OnCommand(id);
}

// Three flags tell how far the read went: m_applicationAsked that it was tried, m_bApplicationRead
// that it ran to its end, m_bApplicationOk that the image can be used. The pages look at the last
// two.
void CIhmDiagnostiqueSheet::ReadApplication()
{
    const CDevVexa* base = m_Identite.base;
    // Asked once per sheet: a refused version or password is not asked again
    // when the other page shows.
    if (!m_bIdentified || !base || m_bApplicationRead || m_applicationAsked)
        return;
    m_applicationAsked = true;
    std::uint8_t major = 0;
    std::uint8_t minor = 0;
    base->GetModeFirmwareVersion(major, minor);
    // A program version that does not pass against the controller's software ends the attempt
    // before the buffer is touched.
    if (!CheckUploadedProgramVersion(major, minor, m_Identite.baseVersions[kSoftwareMajor],
                                     m_Identite.baseVersions[kSoftwareMinor]))
        return;
    std::fill(m_Application.begin(), m_Application.end(), 0);
    if (!m_orders.HasMainFrame())
        return;
    // Declared outside the block so that the result survives it while the error display comes back
    // on: ReportError below needs the display, the password check and the transfer must not use
    // it. An empty value means cancelled.
    std::optional<std::int32_t> read;
    {
        ErrorDisplayOff quiet(m_orders);
        if (!m_orders.CheckTargetPassword())
            return;
        read = m_orders.ReadProgram(m_Application.data(), *base, LoadShellString(kTextReading), this);
    }
    // Cancelled, the read is given up as a refused password gives it up:
    // whatever the worker left is nobody's, and nothing is said.
    if (!read) {
        std::fill(m_Application.begin(), m_Application.end(), 0);
        return;
    }
    // Set whatever the code is. With code 17 the read counts as done but not as good: a message
    // appears, the application page shows "?" and the modem page still uses the image.
    m_bApplicationRead = 1;
    const std::int32_t code = *read;
    if (code == 0 || code == kCodeStopped)
        m_bApplicationOk = 1;
    else if (code == kCodeNoProgram)
        DiagInform(LoadShellString(kTextNoProgram));
    else
        m_orders.ReportError(code);
}

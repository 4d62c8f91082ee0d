/*
 * Runs the two-page sheet in which a controller is chosen on page 1 and its extensions on page 2.
 * The sheet decides when to change page: it hands page 1's selection to page 2, and skips page 2
 * for a controller without catalogue extensions. The pages keep the choice itself. After the
 * dialog closes, the caller asks for the chosen controller and then takes over the extensions.
 */
#include "dialogs/IhmChoixModuleK52.h"

#include <QGuiApplication>
#include <QScreen>

#include "app/BaseRessources.h"
#include "dev/DevCatalogue.h"
#include "dev/DevExtension.h"
#include "dev/DevVexa.h"
#include "dialogs/IhmChoixModuleK52Page1.h"
#include "dialogs/IhmChoixModuleK52Page2.h"
#include "frame/IhmMainFrame.h"
#include "platform/ui/DataExchange.h"

namespace {

constexpr std::uint32_t kTextCaption = 36288;
constexpr std::uint32_t kTextOk = 36060;
constexpr std::uint32_t kTextCancel = 36016;
constexpr std::uint32_t kTextNext = 36422;
constexpr std::uint32_t kTextPrevious = 36423;
constexpr int kSmallScreenWidth = 800;
constexpr int kSmallScreenHeight = 600;

}  // namespace

CIhmChoixModuleK52::CIhmChoixModuleK52(QWidget* parent, CDevCatalogue* catalogue, const CDevVexa* current,
                                       const CDevVexa* preset, int, int option)
    : k52::ui::PropertySheet(LoadShellString(kTextCaption), parent, true),
      m_page1(new CIhmChoixModuleK52Page1(catalogue)),
      m_page2(new CIhmChoixModuleK52Page2(catalogue)),
      m_option(option)
{
    AddPage(m_page1);
    AddPage(m_page2);
    // The current controller is looked up again by reference and kind, because page 1 must select
    // the catalogue's own object and not the one passed in.
    if (current && catalogue)
        m_page1->SetSelected(dynamic_cast<CDevVexa*>(catalogue->FindDevice(current->GetReference(), current->GetKind())));
    if (current && preset)
        m_page2->PresetExtensions(*preset);
    GetDlgItem(k52::ui::kIdHelp)->show();
}

CIhmChoixModuleK52::~CIhmChoixModuleK52() = default;

void CIhmChoixModuleK52::SetStartPage(int page)
{
    // Kept apart from the base sheet's start page, which OnInitDialog sets to 0 before it looks at
    // this value. Once the dialog is initialised, the change takes effect at once.
    m_startPage = page;
    k52::ui::PropertySheet::SetStartPage(page);
    if (m_initialised && page == 1)
        ShowPage2();
    else if (m_initialised)
        SetActivePage(0);
}

bool CIhmChoixModuleK52::OnInitDialog()
{
    setWindowTitle(LoadShellString(kTextCaption));
    k52::ui::SetControlText(*this, k52::ui::kIdFinish, LoadShellString(kTextOk));
    k52::ui::SetControlText(*this, k52::ui::kIdCancel, LoadShellString(kTextCancel));
    k52::ui::SetControlText(*this, k52::ui::kIdNext, LoadShellString(kTextNext));
    k52::ui::SetControlText(*this, k52::ui::kIdBack, LoadShellString(kTextPrevious));
    // Page 2 shows the controller of page 1: it starts from the list's
    // selection (the current controller's row, else the first).
    k52::ui::PropertySheet::SetStartPage(0);
    k52::ui::PropertySheet::OnInitDialog();
    // Filling the list settles the selection that ShowPage2 passes on, so it must come first.
    m_page1->FillList();
    if (m_startPage == 1)
        ShowPage2();
    // On a small screen the sheet goes to the top, centred across.
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        const QSize size = sizeHint();
        // On an 800 x 600 area a sheet 700 wide is moved 50 pixels in from the left.
        if (area.width() <= kSmallScreenWidth && area.height() <= kSmallScreenHeight && area.width() > size.width())
            move(area.left() + (area.width() - size.width()) / 2, area.top());
    }
    m_initialised = true;
    return true;
}

void CIhmChoixModuleK52::DropRefusedExtensions()
{
    if (CDevVexa* controller = m_page1->GetSelected())
        m_page2->DropIncompatible(*controller);
}

// The controller must be set before the page is activated: page 2 cancels the whole sheet when it
// is activated without one.
bool CIhmChoixModuleK52::ShowPage2()
{
    m_page2->SetController(m_page1->GetSelected());
    return SetActivePage(1);
}

// On page 2, Next acts as Finish. On page 1 it first drops the extensions that the selected
// controller refuses, then opens page 2 or finishes directly.
void CIhmChoixModuleK52::OnNext()
{
    if (GetActiveIndex() == 1) {
        OnFinish();
        return;
    }
    CDevVexa* controller = m_page1->GetSelected();
    DropRefusedExtensions();
    if (!controller)
        return;
    if (controller->CountCatalogueExtensions() != 0)
        ShowPage2();
    else
        OnFinish();
}

void CIhmChoixModuleK52::OnBack()
{
    if (GetActiveIndex() == 1) {
        SetActivePage(0);
        return;
    }
    if (const CDevVexa* controller = m_page1->GetSelected(); controller && controller->CountCatalogueExtensions() != 0)
        ShowPage2();
}

// Without a selected controller nothing happens and the sheet stays open.
void CIhmChoixModuleK52::OnFinish()
{
    CDevVexa* controller = m_page1->GetSelected();
    if (!controller)
        return;
    // On page 1 the selection may have changed since the extensions were chosen, so they are
    // checked against it once more.
    if (GetActiveIndex() == 0)
        DropRefusedExtensions();
    controller->SelectOperatingMode(kChosenMode);
    EndDialog(k52::ui::kIdOk);
}

bool CIhmChoixModuleK52::OnCommand(int id)
{
    switch (id) {
    case k52::ui::kIdNext:
        OnNext();
        return true;
    case k52::ui::kIdBack:
        OnBack();
        return true;
    case k52::ui::kIdFinish:
    case k52::ui::kIdOk:
        OnFinish();
        return true;
    case k52::ui::kIdHelp:
        if (CIhmMainFrame* frame = GetMainFrame())
            frame->ShowHelp(kHelpTopic);
        return true;
    default:
        return k52::ui::PropertySheet::OnCommand(id);
    }
}

// Gives null unless the sheet was closed with OK. The controller still belongs to the catalogue.
CDevVexa* CIhmChoixModuleK52::GetChosenController() const
{
    return result() == k52::ui::kIdOk ? m_page1->GetSelected() : nullptr;
}

// Hands ownership to the caller and leaves page 2 without extensions, so a second call returns an
// empty vector.
std::vector<std::unique_ptr<CDevExtension>> CIhmChoixModuleK52::TakeChosenExtensions()
{
    return m_page2->TakeExtensions();
}

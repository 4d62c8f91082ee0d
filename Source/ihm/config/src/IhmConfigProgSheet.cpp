/*
 * Assembles the property pages of a tabbed dialog. Five pages are added at construction, while
 * five extension pages are created hidden and join the tabs through AddExtensionPage. OnInitDialog
 * then names the tabs and opens the requested page, so pages should be added before it runs. Help
 * and Cancel are handled here for the sheet as a whole.
 */
#include "config/IhmConfigProgSheet.h"

#include <QTabBar>

#include "app/BaseRessources.h"
#include "config/IhmConfigExtAnaPage.h"
#include "config/IhmConfigExtEthPage.h"
#include "config/IhmConfigExtPage.h"
#include "config/IhmConfigProgPage1.h"
#include "config/IhmConfigProgPage2.h"
#include "config/IhmConfigProgPage3.h"
#include "config/IhmConfigProgPage4.h"
#include "config/IhmReglageFormatDatePage.h"
#include "frame/IhmMainFrame.h"

namespace {

constexpr std::uint32_t kTextCaption = 36370;

// The tab text of a page: its caption text without its '&'.
QString TabText(std::uint32_t number)
{
    return LoadShellString(number).remove(QLatin1Char('&'));
}

}  // namespace

CIhmConfigProgSheet::CIhmConfigProgSheet(QWidget* parent)
    : CIhmCtrlColorPropertySheet({}, parent), m_properties(new CIhmConfigProgPage1(this)),
      m_configuration(new CIhmConfigProgPage2(this)),
      m_history(new CIhmConfigProgPage3(this)), m_dateFormat(new CIhmReglageFormatDatePage(this)), m_display(new CIhmConfigProgPage4(this)),
      m_analog(new CIhmConfigExtAnaPage(this)),
      m_ethernet2(new CIhmConfigExtEthPage(CIhmConfigExtEthPage::kCaptionAt2, this)),
      m_ethernet3(new CIhmConfigExtEthPage(CIhmConfigExtEthPage::kCaptionAt3, this)),
      m_modbus2(new CIhmConfigExtPage(CIhmConfigExtPage::kCaptionAt2, this)),
      m_modbus3(new CIhmConfigExtPage(CIhmConfigExtPage::kCaptionAt3, this))
{
    // The order of these calls is the order of the tabs.
    AddPage(m_properties);
    AddPage(m_configuration);
    AddPage(m_history);
    AddPage(m_dateFormat);
    AddPage(m_display);
    // Added to the tabs only when their extension is present.
    for (QWidget* page : std::initializer_list<QWidget*>{m_analog, m_ethernet2, m_ethernet3, m_modbus2, m_modbus3})
        page->hide();
}

// Adding a page that already has a tab does nothing, so repeated calls give no duplicate.
void CIhmConfigProgSheet::AddExtensionPage(CIhmPropertyPage& page)
{
    if (!HasPage(page))
        AddPage(&page);
}

bool CIhmConfigProgSheet::HasPage(const CIhmPropertyPage& page) const
{
    for (int index = 0; index < GetPageCount(); ++index)
        if (GetPage(index) == &page)
            return true;
    return false;
}

bool CIhmConfigProgSheet::OnInitDialog()
{
    CIhmCtrlColorPropertySheet::OnInitDialog();
    setWindowTitle(LoadShellString(kTextCaption));
    for (int index = 0; index < GetPageCount(); ++index) {
        // The cast gives null for a page of another type, whose tab keeps its text.
        if (auto* page = qobject_cast<CIhmPropertyPage*>(GetPage(index)))
            TabBar()->setTabText(index, TabText(page->CaptionNumber()));
    }
    HideApplyButton();
    if (QWidget* help = GetDlgItem(k52::ui::kIdHelp))
        help->show();
    for (int index = 0; index < GetPageCount(); ++index) {
        // If m_firstPage matches none of the added pages, the active page is left as it is.
        if (GetPage(index) == m_firstPage)
            SetActivePage(index);
    }
    return true;
}

bool CIhmConfigProgSheet::OnCommand(int id)
{
    if (id == k52::ui::kIdHelp) {
        if (CIhmMainFrame* frame = GetMainFrame())
            frame->ShowHelp(kHelpTopic);
        // Handled even when there is no main frame to show the help.
        return true;
    }
    return CIhmCtrlColorPropertySheet::OnCommand(id);
}

// Passes the cancel on to the pages that have a tab before closing; an extension page that was not
// added is not told.
void CIhmConfigProgSheet::OnCancel()
{
    for (int index = 0; index < GetPageCount(); ++index)
        GetPage(index)->OnCancel();
    EndDialog(kCancelled);
}

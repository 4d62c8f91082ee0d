/*
 * Owns the communication pages and shows as tabs those marked present. The pages are created with
 * the sheet, so settings can be loaded into them before a tab exists. AddPresentPages puts the
 * marked pages into m_added and the tab set in position order; OnInitDialog, to be run after that,
 * picks the start page and names the tabs.
 */
#include "config/IhmDlgConfigCommCibleSheet.h"

#include <QTabBar>

#include "app/BaseRessources.h"
#include "config/IhmDlgConfigCommDataLog.h"
#include "config/IhmDlgConfigCommEthernet.h"
#include "config/IhmDlgConfigCommFTP.h"
#include "config/IhmDlgConfigCommGprs.h"
#include "config/IhmDlgConfigCommModbus.h"
#include "config/IhmDlgConfigCommModbusIp.h"
#include "config/IhmDlgConfigCommSMTP.h"
#include "config/IhmDlgConfigCommTsla.h"

namespace {

constexpr std::uint32_t kTextCaption = 41870;

}  // namespace

CIhmDlgConfigCommCibleSheet::CIhmDlgConfigCommCibleSheet(QWidget* parent)
    : CIhmCtrlColorPropertySheet({}, parent), m_modbus(new CIhmDlgConfigCommModbus(this)),
      m_gprs(new CIhmDlgConfigCommGprs(this)), m_tsla(new CIhmDlgConfigCommTsla(this)),
      m_smtp(new CIhmDlgConfigCommSMTP(this)), m_ftp(new CIhmDlgConfigCommFTP(this)),
      m_dataLog(new CIhmDlgConfigCommDataLog(this)), m_ethernet(new CIhmDlgConfigCommEthernet(this)),
      m_modbusIp(new CIhmDlgConfigCommModbusIp(this))
{
    // A child of the dialog, without buttons of its own.
    setWindowFlags(Qt::Widget);
    for (int id : {k52::ui::kIdOk, k52::ui::kIdCancel, k52::ui::kIdApply, k52::ui::kIdHelp})
        if (QWidget* button = GetDlgItem(id))
            button->hide();
    // A child widget appears with its parent unless it was hidden explicitly, so pages that never
    // become tabs would otherwise show over the sheet.
    for (int position = 0; position < kPositions; ++position)
        PageAt(position)->hide();
}

CIhmDlgConfigCommPageBase* CIhmDlgConfigCommCibleSheet::PageAt(int position) const
{
    switch (position) {
    case kModbus: return m_modbus;
    case kGprs: return m_gprs;
    case kTsla: return m_tsla;
    case kSmtp: return m_smtp;
    case kFtp: return m_ftp;
    case kDataLog: return m_dataLog;
    case kEthernet: return m_ethernet;
    case kModbusIp: return m_modbusIp;
    default: return nullptr;
    }
}

void CIhmDlgConfigCommCibleSheet::AddPresentPages()
{
    for (int position = 0; position < kPositions; ++position) {
        // Pages already in m_added are passed over, so a second call adds no duplicate tab.
        if (m_present[position] != 1 || m_added.count(position))
            continue;
        CIhmDlgConfigCommPageBase* page = PageAt(position);
        m_added[position] = page;
        page->setWindowTitle(page->GetTitle());
        AddPage(page);
        if (!m_first)
            m_first = page;
    }
}

bool CIhmDlgConfigCommCibleSheet::OnInitDialog()
{
    // Index 0 stands when no page was added.
    int first = 0;
    for (int index = 0; index < GetPageCount(); ++index)
        if (GetPage(index) == m_first)
            first = index;
    SetStartPage(first);
    CIhmCtrlColorPropertySheet::OnInitDialog();
    HideApplyButton();
    HideCancelButton();
    if (QWidget* ok = GetDlgItem(k52::ui::kIdOk))
        ok->hide();
    setWindowTitle(LoadShellString(kTextCaption));
    // The rank counts tabs, not positions: if just two pages were added, they get ranks 0 and 1
    // wherever they stand in the enumeration. It relies on m_added being walked in the order the
    // pages were added.
    int rank = 0;
    for (const auto& [position, page] : m_added)
        TabBar()->setTabText(rank++, page->GetTitle());
    return true;
}

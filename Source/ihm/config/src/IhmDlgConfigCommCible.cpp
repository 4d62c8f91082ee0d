/*
 * Hosts the communication settings pages in one dialog: a page sheet on the left, with OK, Cancel
 * and Help beside it. A Set method marks its page as present in the sheet and fills it,
 * CreateSheet then turns the marked pages into tabs, and a Get method writes a page back to the
 * caller's context. Call the Set methods before CreateSheet, since a page marked later gets no tab
 * from it. OK closes the dialog only if the added pages validate; Cancel has them revert first.
 */
#include "config/IhmDlgConfigCommCible.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/BaseRessources.h"
#include "config/IhmDlgConfigCommCibleSheet.h"
#include "platform/ui/DataExchange.h"

namespace {

constexpr std::uint32_t kTextCaption = 41870;
constexpr std::uint32_t kTextOk = 36060;
constexpr std::uint32_t kTextCancel = 36016;
constexpr std::uint32_t kTextHelp = 36271;
using Sheet = CIhmDlgConfigCommCibleSheet;

}  // namespace

CIhmDlgConfigCommCible::CIhmDlgConfigCommCible(QWidget* parent)
    : CIhmDlgHelp(kTemplate, parent), m_sheet(new CIhmDlgConfigCommCibleSheet(this))
{
    SetHelpId(kHelpTopic);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 6, 6);
    layout->addWidget(m_sheet, 0, Qt::AlignLeft | Qt::AlignTop);
    auto* buttons = new QVBoxLayout;
    for (int id : {k52::ui::kIdOk, k52::ui::kIdCancel, k52::ui::kIdHelp}) {
        auto* button = new QPushButton(this);
        SetControl(id, button);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
}

CIhmDlgConfigCommCible::~CIhmDlgConfigCommCible() = default;

void CIhmDlgConfigCommCible::Load(int position, CommPageContext& source)
{
    // The position must be one that PageAt maps to a page, because PageAt gives null for others.
    // Until OnInitDialog has run, the refresh is left to its own UpdateData call.
    m_sheet->SetPresent(position);
    m_sheet->PageAt(position)->LoadSettings(source);
    if (m_initialised)
        UpdateData(false);
}

void CIhmDlgConfigCommCible::Store(int position, CommPageContext& target)
{
    m_sheet->PageAt(position)->StoreSettings(target);
}

void CIhmDlgConfigCommCible::SetModbusSettings(CommPageContext& source) { Load(Sheet::kModbus, source); }
void CIhmDlgConfigCommCible::SetGprsSettings(CommPageContext& source) { Load(Sheet::kGprs, source); }
void CIhmDlgConfigCommCible::SetSmtpSettings(CommPageContext& source) { Load(Sheet::kSmtp, source); }
void CIhmDlgConfigCommCible::SetFtpSettings(CommPageContext& source) { Load(Sheet::kFtp, source); }
void CIhmDlgConfigCommCible::SetDatalogSettings(CommPageContext& source) { Load(Sheet::kDataLog, source); }
void CIhmDlgConfigCommCible::SetModbusIpSettings(CommPageContext& source) { Load(Sheet::kModbusIp, source); }
void CIhmDlgConfigCommCible::SetEthernetSettings(CommPageContext& source) { Load(Sheet::kEthernet, source); }
void CIhmDlgConfigCommCible::GetModbusSettings(CommPageContext& target) { Store(Sheet::kModbus, target); }
void CIhmDlgConfigCommCible::GetGprsSettings(CommPageContext& target) { Store(Sheet::kGprs, target); }
void CIhmDlgConfigCommCible::GetSmtpSettings(CommPageContext& target) { Store(Sheet::kSmtp, target); }
void CIhmDlgConfigCommCible::GetFtpSettings(CommPageContext& target) { Store(Sheet::kFtp, target); }
void CIhmDlgConfigCommCible::GetDatalogSettings(CommPageContext& target) { Store(Sheet::kDataLog, target); }
void CIhmDlgConfigCommCible::GetModbusIpSettings(CommPageContext& target) { Store(Sheet::kModbusIp, target); }
void CIhmDlgConfigCommCible::GetEthernetSettings(CommPageContext& target) { Store(Sheet::kEthernet, target); }

void CIhmDlgConfigCommCible::CreateSheet(const CDevVexa* controller)
{
    // Without a controller no tab is added, and the marked pages stay loaded but out of sight.
    if (!controller)
        return;
    m_sheet->AddPresentPages();
    for (const auto& [position, page] : m_sheet->AddedPages())
        page->SetDevice(controller);
}

bool CIhmDlgConfigCommCible::OnInitDialog()
{
    CIhmDlgHelp::OnInitDialog();
    setWindowTitle(LoadShellString(kTextCaption));
    // The constructor made these buttons blank; their texts are looked up here by control id.
    for (auto [id, text] : {std::pair{k52::ui::kIdOk, kTextOk}, std::pair{k52::ui::kIdCancel, kTextCancel},
                            std::pair{k52::ui::kIdHelp, kTextHelp}})
        k52::ui::SetControlText(*this, id, LoadShellString(text));
    m_sheet->Initialise();
    m_sheet->move(0, 0);
    m_sheet->show();
    UpdateData(false);
    m_initialised = true;
    return true;
}

int CIhmDlgConfigCommCible::ValidatePages()
{
    // The loop goes on after a refusal, so the pages behind it still take in their control values;
    // a single 0 makes the whole result 0.
    int result = 1;
    for (const auto& [position, page] : m_sheet->AddedPages())
        if (page->ValidatePage() == 0)
            result = 0;
    return result;
}

void CIhmDlgConfigCommCible::OnOK()
{
    if (ValidatePages())
        EndDialog(k52::ui::kIdOk);
}

void CIhmDlgConfigCommCible::OnCancel()
{
    // Pages revert before the base class closes the dialog, as they live on with the dialog object
    // and the Get methods can still read them.
    for (const auto& [position, page] : m_sheet->AddedPages())
        page->RevertPage();
    CIhmDlgHelp::OnCancel();
}

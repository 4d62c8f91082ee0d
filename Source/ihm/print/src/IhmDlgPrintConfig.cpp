/*
 * Lets the user choose what a printout contains and how, working on a copy of the document's print
 * information. LoadFromPrintInfo fills the members and has to run before the dialog opens;
 * OnInitDialog sets captions, sheet choices and enabled states from them. While the dialog is
 * open, OnCommand reads the controls back into the members, and OnOK writes those to the print
 * information. Margins are the exception: a confirmed page setup stores them at once, so
 * cancelling the dialog afterwards does not bring the old ones back.
 */
#include "print/IhmDlgPrintConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/BaseRessources.h"
#include "doc/IhmPrintInfo.h"
#include "platform/ui/ChosenPrinter.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/ModalRun.h"

namespace {

constexpr std::uint32_t kTextTitle = 36061, kTextOk = 36060, kTextConfigCancel = 36016, kTextCoverPage = 36408,
                        kTextMacros = 41650, kTextEditWindow = 36062, kTextZone = 36064, kTextAll = 36065,
                        kTextVisible = 36066, kTextSelection = 36071, kTextBackground = 36070,
                        kTextSupervision = 36063, kTextSummaryTable = 36067, kTextHeaderFooter = 36069,
                        kTextPageSetup = 34248;
// The labels beside the sheets choices, "Imprimer sur :" on the dialog's
// template, which gives no text number of its own.
constexpr std::uint32_t kTextPrintOn = 61759;
// The sheet choices in the order of the combo boxes, with their data.
constexpr std::pair<std::uint32_t, int> kSheetChoices[] = {{36074, 1}, {36075, 2}, {36076, 4}, {36077, 0}};
// The print information keeps margins in inches, while the page setup works in hundredths of a
// millimetre: 0.5 inch becomes 1270, that is 12.7 mm.
constexpr double kHundredthsMmPerInch = 2540.0;

QRadioButton* AddRadio(k52::ui::Dialog& dialog, QLayout* layout, int id)
{
    auto* radio = new QRadioButton(&dialog);
    // The layout belongs to a group box, so Qt moves the button into that box. This keeps the edit
    // and supervision choices exclusive each on its own, as Qt groups radio buttons by their
    // parent.
    layout->addWidget(radio);
    dialog.SetControl(id, radio);
    return radio;
}

}  // namespace

CIhmDlgPrintConfig::CIhmDlgPrintConfig(QWidget* parent) : CBaseDialog(kTemplate, parent)
{
    auto* layout = new QGridLayout(this);
    auto add = [this, layout](int id, QWidget* control, int row, int column, int span = 1) {
        layout->addWidget(control, row, column, 1, span);
        SetControl(id, control);
    };
    add(kCoverPage, new QCheckBox(this), 0, 0, 2);
    add(kEditWindow, new QCheckBox(this), 1, 0, 2);
    add(kMacros, new QCheckBox(this), 2, 0, 2);
    auto* zoneEdit = new QGroupBox(this);
    auto* zoneEditLayout = new QVBoxLayout(zoneEdit);
    for (int id : {kZoneEditAll, kZoneEditVisible, kZoneEditSelection})
        AddRadio(*this, zoneEditLayout, id);
    add(kZoneEditGroup, zoneEdit, 3, 0, 2);
    add(kSheetsEditLabel, new QLabel(this), 4, 0);
    add(kSheetsEdit, new QComboBox(this), 4, 1);
    add(kBackgroundEdit, new QCheckBox(this), 5, 0, 2);
    // The supervision window never prints: its controls stay hidden.
    add(kSupervisionWindow, new QCheckBox(this), 6, 0, 2);
    auto* zoneSupervision = new QGroupBox(this);
    auto* zoneSupervisionLayout = new QVBoxLayout(zoneSupervision);
    for (int id : {kZoneSupervisionAll, kZoneSupervisionVisible, kZoneSupervisionSelection})
        AddRadio(*this, zoneSupervisionLayout, id);
    add(kZoneSupervisionGroup, zoneSupervision, 7, 0, 2);
    add(kSheetsSupervisionLabel, new QLabel(this), 8, 0);
    add(kSheetsSupervision, new QComboBox(this), 8, 1);
    add(kBackgroundSupervision, new QCheckBox(this), 9, 0, 2);
    // Hidden but still created, because DoDataExchange, EnableControls and OnInitDialog look them
    // up by number. Hiding the group box hides its radio buttons with it.
    for (int id : {kSupervisionWindow, kZoneSupervisionGroup, kSheetsSupervisionLabel, kSheetsSupervision,
                   kBackgroundSupervision})
        GetDlgItem(id)->hide();
    add(kSummaryTable, new QCheckBox(this), 10, 0, 2);
    add(kHeaderFooter, new QPushButton(this), 11, 0);
    add(kPageSetup, new QPushButton(this), 11, 1);
    auto* ok = new QPushButton(this);
    ok->setDefault(true);
    add(k52::ui::kIdOk, ok, 12, 0);
    add(k52::ui::kIdCancel, new QPushButton(this), 12, 1);
    for (int id : {kEditWindow, kMacros, kSupervisionWindow, kCoverPage, kSummaryTable}) {
        auto* check = Item<QCheckBox>(id);
        // clicked() comes from the user's action and not from setChecked(), so filling the boxes
        // by program does not run the command.
        connect(check, &QCheckBox::clicked, this, [this, id] { OnCommand(id); });
    }
}

// The radio buttons stand in the order all, visible, selection, while the zones are 1 for all, 2
// for the selection and any other value for the visible part. Zones 1, 2 and 0 thus give buttons
// 0, 2 and 1.
int CIhmDlgPrintConfig::ZoneToRadio(int zone)
{
    return zone == 1 ? 0 : zone == 2 ? 2 : 1;
}

// The way back from ZoneToRadio. A zone other than 1 or 2 does not survive the round trip as it
// was: 3 gives button 1, which gives zone 0, still the visible part.
int CIhmDlgPrintConfig::RadioToZone(int radio)
{
    return radio == 0 ? 1 : radio == 1 ? 0 : 2;
}

// Keeps the pointer for OnOK, the page setup and the header and footer command, so `info` has to
// outlive their use. A null pointer changes nothing.
void CIhmDlgPrintConfig::LoadFromPrintInfo(CIhmPrintInfo* info)
{
    if (!info)
        return;
    m_info = info;
    m_sheetsSupervision = info->m_nSheetsSupervision;
    m_sheetsEdit = info->m_nSheetsEdit;
    m_coverPage = info->m_bCoverPage;
    m_editWindow = info->m_bEditWindow;
    m_supervisionWindow = info->m_bSupervisionWindow;
    m_summaryTable = info->m_bSummaryTable;
    m_macros = info->m_bMacros;
    m_backgroundEdit = info->m_bBackgroundEdit;
    m_backgroundSupervision = info->m_bBackgroundSupervision;
    m_zoneEdit = ZoneToRadio(info->m_nZoneEdit);
    m_zoneSupervision = ZoneToRadio(info->m_nZoneSupervision);
    // No control shows this zone; it only passes through the dialog and is written back by OnOK.
    m_zoneMacros = ZoneToRadio(info->m_nZoneMacros);
    // Held inverted, and inverted again by OnOK: a stored true becomes 0 here and true once more
    // there.
    m_flag = !info->m_bStoredFlag;
    m_options = info->m_byStoredOptions;
}

bool CIhmDlgPrintConfig::OnInitDialog()
{
    setWindowTitle(LoadShellString(kTextTitle));
    const std::pair<int, std::uint32_t> captions[] = {
        {k52::ui::kIdOk, kTextOk},
        {k52::ui::kIdCancel, kTextConfigCancel},
        {kCoverPage, kTextCoverPage},
        {kMacros, kTextMacros},
        {kEditWindow, kTextEditWindow},
        {kZoneEditAll, kTextAll},
        {kZoneEditVisible, kTextVisible},
        {kZoneEditSelection, kTextSelection},
        {kBackgroundEdit, kTextBackground},
        {kSupervisionWindow, kTextSupervision},
        {kZoneSupervisionAll, kTextAll},
        {kZoneSupervisionVisible, kTextVisible},
        {kZoneSupervisionSelection, kTextSelection},
        {kBackgroundSupervision, kTextBackground},
        {kSummaryTable, kTextSummaryTable},
        {kHeaderFooter, kTextHeaderFooter},
        {kPageSetup, kTextPageSetup},
        {kSheetsEditLabel, kTextPrintOn},
        {kSheetsSupervisionLabel, kTextPrintOn},
    };
    for (const auto& [id, text] : captions)
        k52::ui::SetControlText(*this, id, LoadShellString(text));
    Item<QGroupBox>(kZoneEditGroup)->setTitle(LoadShellString(kTextZone));
    Item<QGroupBox>(kZoneSupervisionGroup)->setTitle(LoadShellString(kTextZone));
    for (const auto& [comboId, sheets] : {std::pair{kSheetsEdit, m_sheetsEdit}, {kSheetsSupervision, m_sheetsSupervision}}) {
        auto* combo = Item<QComboBox>(comboId);
        combo->clear();
        for (const auto& [text, data] : kSheetChoices)
            combo->addItem(LoadShellString(text), data);
        // findData() gives -1 for a value not among the choices, which leaves the combo box
        // without a selection. A stored 3 does so, and OnOK then leaves the 3 in place.
        combo->setCurrentIndex(combo->findData(sheets));
    }
    // With macros locked the choice is dropped as well as hidden, so confirming the dialog also
    // stores it as off.
    if (m_macrosLocked) {
        m_macros = 0;
        GetDlgItem(kMacros)->hide();
    }
    const bool result = CBaseDialog::OnInitDialog();
    EnableControls();
    return result;
}

// The position of a button in each list is the index that ZoneToRadio and RadioToZone work with,
// so the order has to stay the same in both places. The sheet choices are not exchanged here:
// OnInitDialog selects them and OnOK reads the edit one.
void CIhmDlgPrintConfig::DoDataExchange(k52::ui::DataExchange& exchange)
{
    k52::ui::DDX_Check(exchange, kCoverPage, m_coverPage);
    k52::ui::DDX_Check(exchange, kEditWindow, m_editWindow);
    k52::ui::DDX_Check(exchange, kSupervisionWindow, m_supervisionWindow);
    k52::ui::DDX_Check(exchange, kBackgroundEdit, m_backgroundEdit);
    k52::ui::DDX_Check(exchange, kBackgroundSupervision, m_backgroundSupervision);
    k52::ui::DDX_Check(exchange, kSummaryTable, m_summaryTable);
    k52::ui::DDX_Check(exchange, kMacros, m_macros);
    k52::ui::DDX_Radio(exchange, {kZoneEditAll, kZoneEditVisible, kZoneEditSelection}, m_zoneEdit);
    k52::ui::DDX_Radio(exchange, {kZoneSupervisionAll, kZoneSupervisionVisible, kZoneSupervisionSelection},
                       m_zoneSupervision);
}

// Decides from the members and not from the check boxes, so after a click UpdateData(true) has to
// run first.
void CIhmDlgPrintConfig::EnableControls()
{
    for (int id : {kZoneEditGroup, kZoneEditAll, kZoneEditVisible, kZoneEditSelection})
        GetDlgItem(id)->setEnabled(m_editWindow != 0);
    // Background and sheet count serve the edit window and the macro views alike, so either one
    // enables them. With only macros ticked, the zone buttons are grey and these three stay
    // usable.
    for (int id : {kBackgroundEdit, kSheetsEditLabel, kSheetsEdit})
        GetDlgItem(id)->setEnabled(m_editWindow != 0 || m_macros != 0);
    for (int id : {kZoneSupervisionGroup, kZoneSupervisionAll, kZoneSupervisionVisible, kZoneSupervisionSelection,
                   kBackgroundSupervision, kSheetsSupervisionLabel, kSheetsSupervision})
        GetDlgItem(id)->setEnabled(m_supervisionWindow != 0);
}

bool CIhmDlgPrintConfig::OnCommand(int id)
{
    switch (id) {
    case kEditWindow:
    case kMacros:
    case kSupervisionWindow:
        UpdateData(true);
        EnableControls();
        return true;
    // No other control depends on these two, so the enabled states are left alone.
    case kCoverPage:
    case kSummaryTable:
        UpdateData(true);
        return true;
    case kHeaderFooter:
        // The callback works directly on the print information, not on the dialog's copy. Without
        // one, the command counts as handled and does nothing.
        if (m_info && m_headerFooter)
            m_headerFooter(*m_info);
        return true;
    case kPageSetup:
        RunPageSetup();
        return true;
    default:
        return CBaseDialog::OnCommand(id);
    }
}

void CIhmDlgPrintConfig::RunPageSetup()
{
    if (!m_info)
        return;
    std::array<double, 4> margins{};
    for (std::size_t i = 0; i < margins.size(); ++i)
        margins[i] = m_info->m_dMargins[i] * kHundredthsMmPerInch;
    // A page setup function, when set, takes the place of the platform's dialog; both work on the
    // same array in hundredths of a millimetre, and false from either leaves the stored margins as
    // they were.
    const bool confirmed = m_pageSetup ? m_pageSetup(margins) : RunPlatformPageSetup(margins);
    if (!confirmed)
        return;
    // A negative margin is stored as 0.
    for (std::size_t i = 0; i < margins.size(); ++i)
        m_info->m_dMargins[i] = std::max(0.0, margins[i]) / kHundredthsMmPerInch;
}

// Takes and returns the margins as left, top, right, bottom, the order of QMarginsF. On cancel the
// array is untouched and the printer chosen in the dialog is not kept.
bool CIhmDlgPrintConfig::RunPlatformPageSetup(std::array<double, 4>& margins)
{
    QPrinter printer;
    k52::ui::UseChosenPrinter(printer);
    // Set after the chosen printer is applied, so the margins go onto that printer's page. 1270
    // hundredths become 12.7 mm here and are multiplied back below.
    printer.setPageMargins(QMarginsF(margins[0] / 100, margins[1] / 100, margins[2] / 100, margins[3] / 100),
                           QPageLayout::Millimeter);
    QPageSetupDialog dialog(&printer);
    if (k52::ui::RunModal(dialog) != QDialog::Accepted)
        return false;
    k52::ui::KeepChosenPrinter(printer);
    const QMarginsF chosen = printer.pageLayout().margins(QPageLayout::Millimeter);
    margins = {chosen.left() * 100, chosen.top() * 100, chosen.right() * 100, chosen.bottom() * 100};
    return true;
}

// Without print information there is nothing to write, and the dialog just closes.
void CIhmDlgPrintConfig::OnOK()
{
    if (!m_info) {
        EndDialog(k52::ui::kIdOk);
        return;
    }
    // When the exchange fails the dialog stays open, and none of the choices below has been
    // written yet.
    if (!UpdateData(true))
        return;
    CIhmPrintInfo& info = *m_info;
    info.m_bCoverPage = m_coverPage != 0;
    info.m_bEditWindow = m_editWindow != 0;
    info.m_bSummaryTable = m_summaryTable != 0;
    info.m_bMacros = m_macros != 0;
    info.m_bBackgroundEdit = m_backgroundEdit != 0;
    info.m_bBackgroundSupervision = m_backgroundSupervision != 0;
    // Whatever was loaded, the supervision window is stored as not printed, and its sheet count
    // below as 0.
    info.m_bSupervisionWindow = false;
    info.m_nZoneEdit = RadioToZone(m_zoneEdit);
    info.m_nZoneSupervision = RadioToZone(m_zoneSupervision);
    info.m_nZoneMacros = RadioToZone(m_zoneMacros);
    info.m_bStoredFlag = m_flag == 0;
    info.m_byStoredOptions = m_options;
    info.m_nSheetsSupervision = 0;
    // No item chosen (a stored value outside the choices) keeps the value.
    const QVariant sheets = Item<QComboBox>(kSheetsEdit)->currentData();
    if (sheets.isValid())
        info.m_nSheetsEdit = sheets.toInt();
    EndDialog(k52::ui::kIdOk);
}

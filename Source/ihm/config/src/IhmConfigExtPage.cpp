/*
 * Edits the line mode, baud rate, slave address and parity held in a device settings block. A list
 * picks one parameter, and ShowParameter shows the controls that belong to it. Line mode and baud
 * rate share one combo box, and OnValueChosen writes them straight into the block copy; slave
 * address and parity live in members until StoreSettings writes them. LoadSettings has to run
 * before OnInitPage, which preselects the list entry from that copy.
 */
#include "config/IhmConfigExtPage.h"

#include <utility>

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/BaseRessources.h"
#include "controls/IhmSpinButton.h"
#include "platform/ui/DataExchange.h"

namespace {

enum : int {
    kParityNone = 1011,
    kParityEven = 1012,
    kParityOdd = 1013,
    kAddressSpin = 1176,
    kParameters = 1234,
    kParametersText = 1235,
    kValues = 1236,
    kGroup = 1237,
    kAddress = 1250,
};

constexpr std::size_t kLineModeByte = 0;
constexpr std::size_t kBaudByte = 1;
constexpr std::size_t kSlaveByte = 2;
constexpr std::size_t kParityByte = 3;
// The index is the position in the combo box and also the offset from kTextFirstLineMode, so the
// table and the texts must keep the same order.
constexpr std::uint8_t kLineModes[] = {0x00, 0x10, 0x01, 0x11};
constexpr std::uint32_t kTextFirstLineMode = 36378;
constexpr std::uint32_t kTextFirstParameter = 36374;

}  // namespace

CIhmConfigExtPage::CIhmConfigExtPage(std::uint32_t caption, QWidget* parent)
    : CIhmPropertyPage(kTemplate, caption, parent)
{
}

void CIhmConfigExtPage::LoadSettings(const DevSettingsBlock& block)
{
    m_block = block;
    // Codes 0 to 2 are also the index into the radio list of DoDataExchange; any other code falls
    // back to 0, no parity.
    m_parity = block[kParityByte] <= 2 ? block[kParityByte] : 0;
    const std::uint8_t slave = block[kSlaveByte];
    // An address that the range check would refuse is replaced by 1, so the page starts with a
    // value it can save. StoreSettings then writes that 1, even if the user changed nothing.
    m_slaveAddress = slave == 0 || slave > kMaxSlave ? 1 : slave;
}

void CIhmConfigExtPage::StoreSettings(DevSettingsBlock& block) const
{
    block = m_block;
    block[kSlaveByte] = static_cast<std::uint8_t>(m_slaveAddress);
    // A negative index is stored as 0 instead of wrapping to a large byte: -1 would become 255.
    block[kParityByte] = static_cast<std::uint8_t>(std::max(m_parity, 0));
}

void CIhmConfigExtPage::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(LoadShellString(36193), this);
    SetControl(kParametersText, text);
    layout->addWidget(text);
    auto* parameters = new QListWidget(this);
    SetControl(kParameters, parameters);
    layout->addWidget(parameters);
    auto* group = new QGroupBox(LoadShellString(34005), this);
    SetControl(kGroup, group);
    auto* values = new QVBoxLayout(group);
    auto* list = new QComboBox(group);
    SetControl(kValues, list);
    values->addWidget(list);
    for (auto [id, textId] : {std::pair{kParityNone, 34266u}, std::pair{kParityEven, 34309u},
                              std::pair{kParityOdd, 34310u}}) {
        auto* radio = new QRadioButton(LoadShellString(textId), group);
        SetControl(id, radio);
        values->addWidget(radio);
    }
    auto* row = new QHBoxLayout;
    auto* address = new QLineEdit(group);
    SetControl(kAddress, address);
    row->addWidget(address);
    auto* spin = new CIhmSpinButton(group);
    SetControl(kAddressSpin, spin);
    row->addWidget(spin);
    values->addLayout(row);
    layout->addWidget(group);
    layout->addStretch();

    connect(parameters, &QListWidget::currentRowChanged, this, [this](int row) { ShowParameter(row); });
    // The activated signal comes only from a choice by the user, so refilling the list in
    // ShowParameter does not write to the block.
    connect(list, &QComboBox::activated, this, [this](int position) { OnValueChosen(position); });
    // Both flags are set together: the address is refused, and the user has already been told. The
    // second lets the click that caused the loss of focus pass without a repeated message.
    connect(address, &QLineEdit::editingFinished, this,
            [this] { m_addressRefused = m_refusalTold = !ReadControlsOnLeavingField(); });
    // Mouse events of a list widget arrive at its viewport, so the filter has to sit there and not
    // on the list.
    parameters->viewport()->installEventFilter(this);
}

bool CIhmConfigExtPage::eventFilter(QObject* watched, QEvent* event)
{
    // A click on another parameter leaves the address field first; while
    // its check refuses the address, the click selects nothing and the field
    // keeps the keyboard, so the person corrects what the message named.
    const QEvent::Type type = event->type();
    // The first click after a refusal uses up m_refusalTold and is swallowed without another
    // check. A later click finds it false and runs UpdateData again, which either clears the
    // refusal and lets the click through or reports it again.
    if (m_addressRefused && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) &&
        watched == Item<QListWidget>(kParameters)->viewport()) {
        // Left unchanged, the field tells nothing as it loses the keyboard:
        // the check speaks for this click.
        if (!std::exchange(m_refusalTold, false))
            m_addressRefused = !UpdateData(true);
        if (m_addressRefused)
            return true;
    }
    return CIhmPropertyPage::eventFilter(watched, event);
}

void CIhmConfigExtPage::OnInitPage()
{
    auto* parameters = Item<QListWidget>(kParameters);
    for (int parameter = 0; parameter < 4; ++parameter)
        parameters->addItem(LoadShellString(kTextFirstParameter + parameter));
    SetupSpinButton(this, kAddressSpin, kAddress, 0, 1, kMaxSlave, 0);
    parameters->setCurrentRow(kLineMode);
    // The row signal fires only when the current row changes, so this call makes sure the controls
    // match. Running it twice does no harm, since the list is cleared before it is filled.
    ShowParameter(kLineMode);
}

void CIhmConfigExtPage::ShowParameter(int parameter)
{
    // OnValueChosen uses m_shown to know which table a combo position belongs to, so it has to
    // change together with the content of the list.
    m_shown = parameter;
    auto* list = Item<QComboBox>(kValues);
    list->setVisible(parameter == kLineMode || parameter == kBaudRate);
    for (int id : {kParityNone, kParityEven, kParityOdd})
        GetDlgItem(id)->setVisible(parameter == kParity);
    for (int id : {kAddress, kAddressSpin})
        GetDlgItem(id)->setVisible(parameter == kSlaveAddress);
    if (parameter != kLineMode && parameter != kBaudRate)
        return;
    list->clear();
    int selected = 0;
    if (parameter == kLineMode) {
        // A stored 0x01 matches position 2 of kLineModes, so the third entry is selected.
        for (int position = 0; position < 4; ++position) {
            list->addItem(LoadShellString(kTextFirstLineMode + position));
            if (kLineModes[position] == m_block[kLineModeByte])
                selected = position;
        }
    } else {
        for (std::size_t position = 0; position < kDevBaudRates.size(); ++position) {
            list->addItem(QString::fromLatin1(kDevBaudRates[position].text));
            if (kDevBaudRates[position].code == m_block[kBaudByte])
                selected = static_cast<int>(position);
        }
    }
    // A code outside the table shows the first entry and stays stored
    // until the user picks one.
    list->setCurrentIndex(selected);
}

void CIhmConfigExtPage::OnValueChosen(int position)
{
    if (position < 0)
        return;
    // The limits keep the position inside the table it indexes. While parity or slave address is
    // shown, the block stays untouched.
    if (m_shown == kLineMode && position < 4)
        m_block[kLineModeByte] = kLineModes[position];
    else if (m_shown == kBaudRate && position < static_cast<int>(kDevBaudRates.size()))
        m_block[kBaudByte] = kDevBaudRates[static_cast<std::size_t>(position)].code;
}

void CIhmConfigExtPage::DoDataExchange(k52::ui::DataExchange& exchange)
{
    if (SkipExchange(exchange))
        return;
    using namespace k52::ui;
    // Both values are exchanged whichever parameter is shown, so the range check on the address
    // also covers a hidden field.
    DDX_Radio(exchange, {kParityNone, kParityEven, kParityOdd}, m_parity);
    DDX_Text(exchange, kAddress, m_slaveAddress);
    DDV_MinMaxInt(exchange, m_slaveAddress, 1, kMaxSlave);
    if (!exchange.IsSaving())
        Item<CIhmSpinButton>(kAddressSpin)->SetPos(m_slaveAddress);
}

bool CIhmConfigExtPage::OnCommand(int id)
{
    // Reading the controls at once keeps m_parity current for StoreSettings, which does not look
    // at the controls.
    if (id == kParityNone || id == kParityEven || id == kParityOdd) {
        UpdateData(true);
        return true;
    }
    return CIhmPropertyPage::OnCommand(id);
}

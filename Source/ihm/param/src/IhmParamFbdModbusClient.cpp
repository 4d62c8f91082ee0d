/*
 * Edits the Modbus exchange of a network block, for a serial line or for Ethernet, on top of the
 * data logging page whose eight lines it reuses. The start address, quantity and function code
 * travel in m_exchange, and the exchange with the controls reads the lines before the range they
 * belong to. A serial block keeps its destination in its own parameters, while an Ethernet block
 * keeps it in the document's Modbus tables. CheckParams settles the start address and function
 * code, so for a serial block it has to run before StoreParams writes them.
 */
#include "param/IhmParamFbdModbusClient.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/BaseRessources.h"
#include "app/RessourcePictures.h"
#include "base/ProgCarteFille.h"
#include "controls/IhmCtrlEdit.h"
#include "dialogs/IhmDlgEthernetDiscovery.h"
#include "controls/IhmSpinButton.h"
#include "fct/FctBase.h"
#include "fct/FctCarteFille.h"
#include "fct/FctGestFonction.h"
#include "fct/blocks/FctFbdReseauModbus.h"
#include "fct/blocks/FctReseau.h"
#include "platform/MessageBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/IpAddressEdit.h"

namespace {

// Serial destination radios ("vexa", "Autres") and the Ethernet ones ("Label", "Adresse IP").
constexpr int kSerialDestination[2] = {2376, 2377};
constexpr int kEthernetDestination[2] = {2300, 2154};
constexpr int kSlaveCaption = 2374;
constexpr int kDestinationCaption = 2378;
constexpr int kLabelNamesCaption = 2379;
constexpr int kLabelNamesEthernet = 8692;
constexpr int kRequestCaption = 2340;
constexpr int kLocalGroup = 2358;
constexpr int kRemoteGroup = 2359;
constexpr int kDestinationGroup = 2341;
// Modbus gives individual slaves the addresses 1 to 247. The list index starts at 0, so index 246
// is slave 247.
constexpr int kSlaves = 247;
// A request period below this many seconds shows the warning, so 9 shows it and 10 does not.
constexpr int kWarningBelow = 10;
constexpr int kFirstLineIcon = 1110;  // 1110..1117
constexpr std::uint32_t kOutputLineIcon = 1042;
constexpr std::uint32_t kInputLineIcon = 1045;
constexpr int kFirstOutputSerialParam = 3;  // "P3_ESCLV_DEST" .. "P7_TYPE_DESTINATAIRE"
constexpr int kFirstInputSerialParam = 12;  // "P12_ESCLV_DEST" .. "P16_TYPE_DESTINATAIRE"
// The position in this table is added to the first parameter number: the start address is
// P4_START_ADDRESS for an output and P13_START_ADDRESS for an input. LoadParams and StoreParams
// both depend on this order.
constexpr const char* kSerialParamSuffixes[5] = {"_ESCLV_DEST", "_START_ADDRESS", "_QUANTITY", "_MODBUS_FCT_CODE",
                                                 "_TYPE_DESTINATAIRE"};
constexpr int kFirstInitialParam = 3;  // "P3" .. "P10"
constexpr const char* kOutputRequestParam = "P2";
constexpr const char* kInputRequestParam = "P11";
constexpr std::uint32_t kTextServersFull = 41631;
constexpr std::uint32_t kTextHexadecimal = 10020;
constexpr std::uint32_t kTextFirstBit = 10013;
constexpr std::uint32_t kTextFirstWord = 10014;

// The returned array owns the characters, so the pointer from constData may be used only within
// the expression that builds the name, as the callers do.
QByteArray ParamName(int number, const char* suffix = "")
{
    return QStringLiteral("P%1%2").arg(number).arg(QLatin1String(suffix)).toLatin1();
}

QString Hex4(int value)
{
    // The value is cut to 16 bits and padded to four digits: 10 gives 000A, and 65536 wraps to
    // 0000.
    return QStringLiteral("%1").arg(value & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper();
}

// A register row's text with its number where the text holds "%d" or "%0d":
// the row's text is data, never a format.
QString RegisterText(const QString& text, int number)
{
    static const QRegularExpression placeholder(QStringLiteral("%0?d"));
    QString result = text;
    // Only the first placeholder is replaced, and a text without one comes back unchanged.
    const QRegularExpressionMatch match = placeholder.match(result);
    if (match.hasMatch())
        result.replace(match.capturedStart(), match.capturedLength(), QString::number(number));
    return result;
}

void SetItemText(QWidget* control, const QString& text)
{
    // A null control, or one that is neither a label nor a button, is passed over, so the callers
    // need not know which variant of the page created it.
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
}

}  // namespace

CIhmParamFbdModbusClient::CIhmParamFbdModbusClient(bool serial, int blockType, int isOutput)
    : CIhmParamFbdDatalogging(blockType, isOutput), m_serial(serial)
{
    // While the base class is being constructed, a virtual call can't reach this class, so the
    // Modbus fields are reset here, before the controls are created.
    CIhmParamFbdModbusClient::ResetFields(blockType, isOutput);
    CreateModbusControls();
}

void CIhmParamFbdModbusClient::ResetFields(int blockType, int isOutput)
{
    // The inherited fields are reset first. The Modbus defaults are a triggered request, a period
    // of 10 seconds and the first entry of each list.
    CIhmParamFbdDatalogging::ResetFields(blockType, isOutput);
    m_periodSeconds = 10;
    m_requestMode = 0;
    m_requestValue = 0;
    m_destinationType = 0;
    m_registerIndex = 0;
    m_slaveIndex = 0;
    m_periodOption = 0;
    m_messageLink = 0;
    InitModbusBlockParams(m_exchange);
    // The start address exists both as a number and as the text of its edit, so the text is
    // derived again whenever the number is set.
    m_startText = Hex4(m_exchange.values[0]);
}

void CIhmParamFbdModbusClient::CreateModbusControls()
{
    // The page extends the grid laid out by the base class: the lines get two more columns there,
    // and the remaining Modbus controls go into a panel below them.
    auto* grid = qobject_cast<QGridLayout*>(layout());
    auto* panel = new QWidget(this);
    auto* rows = new QGridLayout(panel);
    grid->addWidget(panel, 20, 0, 1, 7);
    // Registers a control under its number for GetDlgItem and places it in the panel. It returns
    // the control so that the caller can go on setting it up.
    const auto add = [&](int id, QWidget* control, int row, int column, int span = 1) {
        SetControl(id, control);
        rows->addWidget(control, row, column, 1, span);
        return control;
    };
    // The register column and its headings stand beside the lines.
    const auto heading = [&](int id, int row, int column, int span) {
        auto* label = new QLabel(this);
        SetControl(id, label);
        grid->addWidget(label, row, column, 1, span);
    };
    heading(kLocalGroup, 3, 3, 3);
    heading(kRemoteGroup, 3, 6, 2);
    heading(kRegisterTitle, 4, 6, 1);
    for (int line = 0; line < kLines; ++line) {
        auto* cell = new QLineEdit(this);
        // The register cells are display only and are filled by UpdateRegisterColumn.
        cell->setEnabled(false);
        SetControl(RegisterCell(line), cell);
        grid->addWidget(cell, 5 + line, 6);
        auto* icon = new QLabel(this);
        SetControl(kFirstLineIcon + line, icon);
        grid->addWidget(icon, 5 + line, 7);
    }

    // Each caption on the row of the control it names; a radio names the
    // control beside it.
    enum Row { kGroupRow, kDestinationRow, kSecondDestinationRow, kSlaveRow, kStartRow, kQuantityRow, kTriggeredRow,
               kPeriodicRow, kPulseRow, kWarningRow };
    add(kDestinationGroup, new QLabel(this), kGroupRow, 0, 3);
    add(kDestinationCaption, new QLabel(this), kDestinationRow, 0);
    add(kLabelNamesCaption, new QLabel(this), kGroupRow, 3);
    // The index in this pair is the destination type: 0 is a controller reached through its
    // registers, 1 a destination given by a raw address. DoDataExchange relies on the same order.
    const int* destination = m_serial ? kSerialDestination : kEthernetDestination;
    auto* destinations = new QButtonGroup(this);
    // COM 0: the two radios side by side after their caption; COM 3: each
    // radio heads its own row, the label's or the IP address's.
    auto* serialRadios = m_serial ? new QWidget(this) : nullptr;
    auto* serialRow = m_serial ? new QHBoxLayout(serialRadios) : nullptr;
    if (m_serial) {
        serialRow->setContentsMargins(0, 0, 0, 0);
        rows->addWidget(serialRadios, kDestinationRow, 1);
    }
    for (int i = 0; i < 2; ++i) {
        auto* radio = new QRadioButton(this);
        SetControl(destination[i], radio);
        if (m_serial)
            serialRow->addWidget(radio);
        else
            rows->addWidget(radio, kDestinationRow + i, 0);
        // The group keeps the two radios exclusive between themselves. On Ethernet they share the
        // panel with the request radios, and without groups Qt would treat those as one set of
        // choices.
        destinations->addButton(radio);
        // The clicked signal comes from the user and not from setChecked, so the exchange can set
        // the radios without starting another refresh.
        connect(radio, &QRadioButton::clicked, this, [this] { RefreshDestination(); });
    }
    if (m_serial)
        serialRow->addStretch();
    auto* label = new QLineEdit(this);
    label->setMaxLength(kServerLabelLength);
    // Hidden on COM 0, where the radios take its row.
    add(kServerLabelEdit, label, m_serial ? kSecondDestinationRow : kDestinationRow, 1);
    // This signal also comes for text set by the program, so a label filled in by the page passes
    // through the same filter as a typed one.
    connect(label, &QLineEdit::textChanged, this, [this] { FilterLabelEdit(); });
    if (m_serial) {
        add(kSlaveCaption, new QLabel(this), kSlaveRow, 0);
        add(kSlaveList, new QComboBox(this), kSlaveRow, 1);
    } else {
        auto* lan = qobject_cast<QPushButton*>(add(kLanButton, new QPushButton(QStringLiteral("..."), this),
                                                   kDestinationRow, 2));
        connect(lan, &QPushButton::clicked, this, [this] { OnLanButton(); });
        add(kIpAddress, new k52::ui::IpAddressEdit(this), kSecondDestinationRow, 1);
        add(kSlaveCaption, new QLabel(this), kSlaveRow, 0);
    }
    // The register list and the start address take turns in one place: the
    // first address is a register of the range's controller or a number.
    add(kStartCaption, new QLabel(this), kStartRow, 0);
    auto* registers = new QComboBox(this);
    add(kRegisterList, registers, kStartRow, 1);
    connect(registers, &QComboBox::activated, this, [this] { RefreshDestination(); });
    auto* start = new CIhmCtrlEdit(this);
    start->SetValueType(static_cast<int>(EditValueType::Hex16));
    // The limits match those of ParseStartAddress, which checks the text again when it is read.
    start->SetMinimum(0);
    start->SetMaximum(kLastStartAddress);
    add(kStartEdit, start, kStartRow, 1);
    add(kQuantityCaption, new QLabel(this), kQuantityRow, 0);
    auto* quantity = new QLineEdit(this);
    // The validator lets 0 to 99 be typed. UpdateDestinationControls then brings the number into
    // the range 1 to kMaxQuantity.
    quantity->setValidator(new QIntValidator(0, 99, quantity));
    add(kQuantityEdit, quantity, kQuantityRow, 1);
    for (QLineEdit* edit : {static_cast<QLineEdit*>(start), quantity}) {
        connect(edit, &QLineEdit::editingFinished, this, [this] { RefreshDestination(); });
        // Return refreshes the column here, never the dialog's OK.
        edit->installEventFilter(this);
    }
    add(kRequestCaption, new QLabel(this), kTriggeredRow, 0);
    // The group is needed because the periodic radio moves to a widget of its own below, and
    // radios with different parents would otherwise not switch each other off.
    auto* requests = new QButtonGroup(this);
    for (const auto& [id, row] :
         {std::pair{kTriggeredRadio, kTriggeredRow}, std::pair{kPeriodicRadio, kPeriodicRow}, std::pair{kPulseRadio, kPulseRow}}) {
        auto* radio = qobject_cast<QRadioButton*>(add(id, new QRadioButton(this), row, 1));
        requests->addButton(radio);
        connect(radio, &QRadioButton::clicked, this, [this] {
            // The mode must be read from the radios first, since OnRequestModeChanged works from
            // m_requestMode.
            UpdateData(true);
            OnRequestModeChanged();
        });
    }
    // The period is one number of seconds: the hours field and its arrows
    // serve, after the radio that asks for it and before its range, all in
    // the controls' column so that the page stays as wide as before.
    auto* period = Item<QLineEdit>(kPeriodEdit);
    auto* periodic = new QWidget(this);
    auto* periodRow = new QHBoxLayout(periodic);
    periodRow->setContentsMargins(0, 0, 0, 0);
    QWidget* periodicRadio = GetDlgItem(kPeriodicRadio);
    // The radio was placed in the panel by the loop above. It is taken out of that cell so that it
    // can share a row with the period field and its caption.
    rows->removeWidget(periodicRadio);
    periodRow->addWidget(periodicRadio);
    for (QWidget* control : {period->parentWidget(), GetDlgItem(kPeriodCaption)}) {
        grid->removeWidget(control);
        periodRow->addWidget(control);
    }
    periodRow->addStretch();
    rows->addWidget(periodic, kPeriodicRow, 1, 1, 2);
    // Typing is limited loosely here, and OnPeriodChanged applies the real range.
    period->setValidator(new QIntValidator(0, 99999, period));
    // The textEdited signal comes from typing and not from setText, so OnPeriodChanged can write
    // the corrected number back without calling itself.
    connect(period, &QLineEdit::textEdited, this, [this] { OnPeriodChanged(); });
    add(kWarning, new QLabel(this), kWarningRow, 0, 3);
    rows->setColumnStretch(3, 1);
}

bool CIhmParamFbdModbusClient::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == GetDlgItem(kStartEdit) || watched == GetDlgItem(kQuantityEdit))) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The typed address or quantity is read before the column is computed from it.
            // Returning true consumes the key, so it does not travel on to the dialog.
            UpdateData(true);
            UpdateRegisterColumn();
            UpdateData(false);
            return true;
        }
    }
    return CIhmParamFbdDatalogging::eventFilter(watched, event);
}

int CIhmParamFbdModbusClient::SectionOffset() const
{
    // Without a network block the offset is 0, as is the function code below, so the callers need
    // no test of their own.
    return m_network ? m_network->GetModbusAddressOffset() : 0;
}

int CIhmParamFbdModbusClient::FunctionCode() const
{
    return m_network ? m_network->GetModbusFunctionCode() : 0;
}

// Gives the index in m_records of the first line of the selected range, or -1 when no range is
// selected or its lines would not all fit in the records. Callers test for -1 before indexing.
int CIhmParamFbdModbusClient::FirstRecordOfRange() const
{
    const int code = SelectedCode();
    if (code == kModbusNoRange || !SelectedRow())
        return -1;
    // Ranges follow one another in steps of eight lines from the section's offset. A code two
    // above the offset gives 8 * 2 = 16, so the range covers records 16 to 23.
    const int first = kLines * (code - SectionOffset());
    return first >= 0 && first + kLines <= kRecords ? first : -1;
}

const RangeChoice_s* CIhmParamFbdModbusClient::RegisterRow() const
{
    for (const RangeChoice_s* row : m_registerRows)
        if (row->order == m_registerIndex)
            return row;
    return nullptr;
}

// Reads a hexadecimal address, so 001F gives 31. On empty, overlong or out of range text it
// returns false and leaves the address as it was, which lets callers keep the previous one.
bool CIhmParamFbdModbusClient::ParseStartAddress(const QString& text, int& address)
{
    const QString trimmed = text.trimmed();
    // Eight hexadecimal digits still fit in 32 bits, and the limit on the value is checked after
    // the conversion.
    if (trimmed.isEmpty() || trimmed.size() > 8)
        return false;
    bool ok = false;
    const uint value = trimmed.toUInt(&ok, 16);
    if (!ok || value > static_cast<uint>(kLastStartAddress))
        return false;
    address = static_cast<int>(value);
    return true;
}

// Keeps unaccented letters, digits and spaces and drops the rest, so Pompe-1 becomes Pompe1. The
// length is not limited here.
QString CIhmParamFbdModbusClient::FilterServerLabel(const QString& text)
{
    QString kept;
    for (const QChar c : text)
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u' ')
            kept += c;
    return kept;
}

// --- Parameters -------------------------------------------------------------------

void CIhmParamFbdModbusClient::LoadParams(ParamBlock params)
{
    // The code is read as a signed 16-bit number, so a stored 65535 is compared as -1.
    SelectRangeOfCode(static_cast<std::int16_t>(GetParamValue(kParamAdresse, params) & 0xFFFF));
    if (!m_network)
        return;
    // The section's records are read before the initial values, which the block keeps in its own
    // parameters and which are laid over those records below.
    ReadSectionLabels();
    const auto serialParam = [&](int index) {
        // The index selects both the number and the suffix: index 0 is P3_ESCLV_DEST for an output
        // and P12_ESCLV_DEST for an input.
        const int first = m_isOutput ? kFirstOutputSerialParam : kFirstInputSerialParam;
        return GetParamValue(ParamName(first + index, kSerialParamSuffixes[index]).constData(), params);
    };
    m_requestValue = GetParamValue(m_isOutput ? kOutputRequestParam : kInputRequestParam, params);
    if (!m_isOutput) {
        m_powerCut = IsPowerCutRetentionParamOn(params);
        // The initial values are those of the lines the range shows.
        if (const int first = FirstRecordOfRange(); first >= 0)
            for (int line = 0; line < kLines; ++line)
                m_records[static_cast<std::size_t>(first + line)].defaultValue =
                    static_cast<std::int16_t>(GetParamValue(ParamName(kFirstInitialParam + line).constData(), params));
    }
    if (m_serial) {
        // The parameter holds the slave number from 1, the list index starts at 0. A stored 0 also
        // selects the first slave.
        m_slaveIndex = std::max(0, serialParam(0) - 1);
        m_exchange.values[0] = serialParam(1);
        m_exchange.values[1] = serialParam(2);
        m_exchange.values[2] = serialParam(3);
        // Only the value 1 means a raw address, and any other value is read as a controller.
        m_destinationType = serialParam(4) == 1 ? 1 : 0;
    }
    const auto request = static_cast<std::int16_t>(m_requestValue);
    // A positive request is itself the period in seconds: 30 selects the periodic mode with a
    // period of 30, and 0 selects the triggered one.
    if (request > 0) {
        m_requestMode = 1;
        m_periodSeconds = request;
    } else {
        m_requestMode = request;
    }
    // The reference copy is taken once the initial values are in, so that loading them does not
    // look like an edit.
    m_loadedRecords = m_records;
    ReadUsedLines();
}

void CIhmParamFbdModbusClient::StoreParams(ParamBlock& params)
{
    // The periodic mode stores the period itself and the triggered mode stores 0, so one parameter
    // carries both the mode and the period.
    m_requestValue = m_requestMode == 1 ? m_periodSeconds : m_requestMode == 2 ? 1 : 0;
    const int code = SelectedCode();
    SetParamValue(kParamAdresse, code, params);
    SetParamValue(m_isOutput ? kOutputRequestParam : kInputRequestParam, m_requestValue, params);
    const bool noRange = code == kModbusNoRange;
    if (!m_isOutput) {
        SetPowerCutRetentionParam(params, m_powerCut);
        // The initial values belong to the lines of the selected range. Without a valid range
        // there are no records to take them from, and these parameters keep their values.
        if (const int first = FirstRecordOfRange(); first >= 0)
            for (int line = 0; line < kLines; ++line)
                SetParamValue(ParamName(kFirstInitialParam + line).constData(),
                              m_records[static_cast<std::size_t>(first + line)].defaultValue, params);
    }
    // A serial input block on "?" keeps its other parameters as they were.
    if (m_serial && !(noRange && !m_isOutput)) {
        const int first = m_isOutput ? kFirstOutputSerialParam : kFirstInputSerialParam;
        // The order has to match kSerialParamSuffixes, and the slave goes back from a list index
        // to a number starting at 1.
        const int values[5] = {m_slaveIndex + 1, m_exchange.values[0], m_exchange.values[1], m_exchange.values[2],
                               m_destinationType};
        for (int i = 0; i < 5; ++i)
            SetParamValue(ParamName(first + i, kSerialParamSuffixes[i]).constData(), values[i], params);
    }
    if (m_network)
        WriteSectionLabels();
}

int CIhmParamFbdModbusClient::CheckParams()
{
    // A page never shown changed nothing: the request stays as stored.
    if (!IsInitialised())
        return 1;
    // Returning 0 reports the parameters as not accepted, here because a field could not be read.
    if (!UpdateData(true))
        return 0;
    if (m_serial) {
        if (auto* slaves = Item<QComboBox>(kSlaveList); slaves && slaves->currentIndex() >= 0)
            m_slaveIndex = slaves->currentIndex();
        if (m_destinationType == 1) {
            // If the text can't be read as an address, the last valid start address stays in
            // place.
            ParseStartAddress(m_startText, m_exchange.values[0]);
        } else {
            const RangeChoice_s* row = RegisterRow();
            // With a controller as destination the start address is the code of the chosen
            // register, or 0 when no register is selected.
            m_exchange.values[0] = row ? row->code : 0;
        }
        // The function code is not a choice of the user. It follows from the network block's
        // section.
        m_exchange.values[2] = FunctionCode();
        return 1;
    }
    // An Ethernet block is entered in the document's tables at this point. A result of 0 leads to
    // the message that the servers are full.
    if (RegisterServerRecord())
        return 1;
    // The limit is inserted by replacing the placeholder, so the resource text is not used as a
    // format.
    k52::platform::AppMessageBox(LoadShellString(kTextServersFull).replace(QStringLiteral("%d"), QString::number(kMaxServers)),
                                 k52::platform::kMbOk | k52::platform::kMbIconExclamation);
    return 0;
}

// --- The document's Modbus tables --------------------------------------------------

int CIhmParamFbdModbusClient::RegisterServerRecord()
{
    // Without a network block, a real range or an address for it there is nothing to register.
    // This counts as success, so that a block without a range can still be accepted.
    const RangeChoice_s* row = SelectedRow();
    if (!m_network || !row || row->rangeNumber <= 0 || row->code == kModbusNoRange)
        return 1;
    const int id = m_network->GetModbusAddress(row->rangeNumber);
    if (id < 0)
        return 1;
    m_exchange.entry = id;
    if (m_destinationType == 1) {
        // The destination is described in one way only: an IP address goes with an empty label,
        // and a label goes with a zero reference. LoadServerRecord tells the two apart by that
        // zero.
        m_exchange.serverLabel.clear();
        ParseStartAddress(m_startText, m_exchange.values[0]);
    } else {
        // Padded as stored, so that equal servers compare equal.
        m_exchange.serverLabel = m_exchange.serverLabel.left(kServerLabelLength).leftJustified(kServerLabelLength, u' ');
        const RangeChoice_s* registerRow = RegisterRow();
        m_exchange.values[0] = registerRow ? registerRow->code : 0;
        m_exchange.serverReference = 0;
    }
    m_exchange.values[2] = FunctionCode();
    return m_network->RegisterModbusBlock(m_exchange);
}

void CIhmParamFbdModbusClient::LoadServerRecord()
{
    CProgCarteFille* carte = GetActiveCarteFille();
    // The tables are looked up by the block's address index. When there is no such index or
    // record, the fields keep the values they had.
    const int id = m_network ? m_network->GetAddressIndex() : -1;
    if (!carte || id < 0)
        return;
    if (const ModbusClientRecord* record = carte->FindModbusBlock(static_cast<std::uint32_t>(id))) {
        m_exchange.entry = static_cast<std::int32_t>(record->BlockId);
        m_exchange.values[0] = static_cast<std::int32_t>(record->Address);
        m_exchange.values[1] = static_cast<std::int32_t>(record->Quantity);
        m_exchange.values[2] = static_cast<std::int32_t>(record->FunctionCode);
        if (const ModbusServerRecord* server = carte->FindModbusServer(record->ServerId)) {
            m_exchange.serverReference = static_cast<std::int32_t>(server->Address);
            // The stored label is padded with blanks to its full length, and these are removed for
            // display.
            m_exchange.serverLabel = GetServerLabel(*server).trimmed();
        }
    }
    // A server address other than 0 means that the destination was given by IP address. Otherwise
    // the stored start address is a register code and is looked up among the register rows.
    if (m_exchange.serverReference != 0) {
        m_destinationType = 1;
    } else {
        m_destinationType = 0;
        for (const RangeChoice_s* row : m_registerRows)
            if (row->code == m_exchange.values[0]) {
                m_registerIndex = row->order;
                break;
            }
    }
    m_startText = Hex4(m_exchange.values[0]);
}

// Returns false when the user leaves the dialog without OK, and the label and address are then
// untouched.
bool CIhmParamFbdModbusClient::ChooseLanController(QString& label, std::uint32_t& address)
{
    CIhmDlgEthernetDiscovery list({}, this);
    // A block page only takes a controller: no "Configurer" entry.
    list.SetConfigureAllowed(false);
    if (list.DoModal() != k52::ui::kIdOk)
        return false;
    label = list.GetChosenLabel();
    address = list.GetChosenAddress();
    return true;
}

void CIhmParamFbdModbusClient::OnLanButton()
{
    QString label;
    std::uint32_t address = 0;
    if (!ChooseLanController(label, address))
        return;
    // Discovery data: the same filter and length as typed text.
    m_exchange.serverLabel = FilterServerLabel(label).left(kServerLabelLength);
    // The address is kept and shown beside the label, but RegisterServerRecord sets it back to 0
    // while the destination is given by label.
    m_exchange.serverReference = static_cast<std::int32_t>(address);
    UpdateData(false);
}

// --- Initialisation and texts -----------------------------------------------------

void CIhmParamFbdModbusClient::OnInitDialog()
{
    // The arrows move within 1 to kLongestPeriod, the same limits that OnPeriodChanged applies to
    // typed numbers.
    m_spins[0]->SetAccel(SpinAccelerationTable(1, kLongestPeriod));
    m_spins[0]->SetRange32(1, kLongestPeriod);
    CIhmParamPropPage::OnInitDialog();
    // Without an open project there are no ranges to offer, so the lists and texts are left
    // unfilled.
    if (!GetActiveProjetDoc() || !GetActiveProjetDoc()->GetBlockList())
        return;
    // The ranges of other blocks are dropped before the list is filled, since the list shows what
    // remains.
    DropRangesOfOtherBlocks(kModbusNoRange);
    FillRangeList();
    auto* registers = Item<QComboBox>(kRegisterList);
    registers->clear();
    // The entries are added in the order of m_registerRows, which makes the list position
    // comparable with m_registerIndex.
    for (const RangeChoice_s* row : m_registerRows)
        registers->addItem(RegisterText(row->text, row->rangeNumber));
    // This needs the register rows to find the chosen register. A serial block already has its
    // values from LoadParams and is matched with its rows further down.
    if (!m_serial)
        LoadServerRecord();
    // This call also fills the slave list, so the slave can be selected only after it.
    FillDecimalLists();
    if (auto* slaves = Item<QComboBox>(kSlaveList))
        slaves->setCurrentIndex(std::clamp(m_slaveIndex, 0, kSlaves - 1));
    InitControlTexts();
    ShowRangeLines();
    OnRequestModeChanged();
    if (m_serial) {
        if (m_destinationType == 1) {
            // LoadParams sets the number alone, so the text of the start address is brought into
            // line here before it is shown.
            m_startText = Hex4(m_exchange.values[0]);
        } else {
            for (const RangeChoice_s* row : m_registerRows)
                if (row->code == m_exchange.values[0]) {
                    m_registerIndex = row->order;
                    break;
                }
        }
    }
    // The quantity is settled by this call, so it comes before the fields are shown and before the
    // register column, which depends on the quantity.
    UpdateDestinationControls();
    UpdateData(false);
    UpdateRegisterColumn();
    UpdateData(false);
    // Outside edition mode the controls are disabled last, because the steps above enable some of
    // them according to the range and the destination.
    if (m_docMode != kModeEdition)
        EnableAllControls(0);
    GetDlgItem(kWarning)->setVisible(m_periodSeconds < kWarningBelow);
}

void CIhmParamFbdModbusClient::FillDecimalLists()
{
    CIhmParamFbdDatalogging::FillDecimalLists();
    // The slave list exists only on the serial page. Its entries run from 1 to 247, so entry i is
    // slave i + 1.
    if (auto* slaves = Item<QComboBox>(kSlaveList)) {
        slaves->clear();
        for (int slave = 1; slave <= kSlaves; ++slave)
            slaves->addItem(QString::number(slave));
    }
}

void CIhmParamFbdModbusClient::InitControlTexts()
{
    // Controls that this variant did not create are tolerated, because SetItemText ignores a null
    // control.
    const auto text = [this](int id, const QString& value) { SetItemText(GetDlgItem(id), value); };
    const auto res = [](std::uint32_t number) { return LoadShellString(number); };
    // The power-cut box stays hidden: the retention is the block's own.
    GetDlgItem(kPowerCutCheck)->hide();
    if (!m_isOutput)
        text(kPowerCutCheck, res(36350));
    // The captions depend on the direction of the block, since an output sends its lines and an
    // input receives them.
    text(kLocalGroup, res(m_isOutput ? 40025 : 40027));
    text(kRemoteGroup, res(m_isOutput ? 40026 : 40028));
    text(kDestinationGroup, res(m_isOutput ? 40030 : 40029));
    text(kRangeLabel, res(40024));
    // The way the data go on each line: out to the server or in from it.
    if (const CBaseRessources* ressources = GetBaseRessources()) {
        const QIcon icon = CRessourcePictures(*ressources).LoadIconById(m_isOutput ? kOutputLineIcon : kInputLineIcon);
        for (int line = 0; line < kLines; ++line)
            Item<QLabel>(kFirstLineIcon + line)->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(16, 16));
    }
    const std::uint32_t columns[] = {41972, 41973, 41974, 36332, 41975};
    for (int column = 0; column < 5; ++column)
        text(kColumnTitles[column], res(columns[column]));
    text(kRegisterTitle, res(10003));
    // The pulse mode is not offered to the user, although the exchange and the stored request
    // still deal with it.
    GetDlgItem(kPulseRadio)->hide();
    text(kStartCaption, res(IsBitSection() ? kTextFirstBit : kTextFirstWord));
    text(kQuantityCaption, res(IsBitSection() ? 10015 : 10016));
    text(kRequestCaption, res(10017));
    text(kTriggeredRadio, res(10018));
    text(kPeriodicRadio, res(36151));
    // The range is written out in this caption, apart from kLongestPeriod, which sets the limit
    // applied by the code.
    text(kPeriodCaption, QStringLiteral("( [1 ... 32767] ") + res(41821) + QStringLiteral(")"));
    text(kWarning, res(10038));
    // Only the period remains of the logging period's controls.
    for (const int id : {kPeriodicCheck, kMinutesCaption, kMinutesEdit, kSecondsCaption, kSecondsEdit, kSecondsSpin,
                         kMinutesSpin, kHoursCaption, kNote})
        GetDlgItem(id)->hide();
    if (m_serial) {
        // The destination radios take the place of the label on a serial page, so the edit created
        // for both variants is hidden here.
        GetDlgItem(kServerLabelEdit)->hide();
        // Hidden as the label edit it would name.
        GetDlgItem(kLabelNamesCaption)->hide();
        text(kLabelNamesCaption, res(41840));
        text(kDestinationCaption, res(41501));
        text(kSlaveCaption, res(41871));
        text(kSerialDestination[0], QStringLiteral("vexa"));
        text(kSerialDestination[1], res(34271));
        text(kLabelsTitle, res(41840));
    } else {
        for (const int id : {kSlaveCaption, kDestinationCaption, kLabelNamesCaption})
            GetDlgItem(id)->hide();
        text(kLabelsTitle, res(41840));
        text(kEthernetDestination[0], res(10012));
        text(kEthernetDestination[1], res(41626));
    }
}

// --- The lines and the destination --------------------------------------------------

void CIhmParamFbdModbusClient::ShowRangeLines()
{
    // Sets the captions and the enabled state of the eight lines. For a selected range the texts
    // are left to DoDataExchange, which knows the range's records.
    const QString section = m_network ? m_network->GetSectionName() : QString();
    const RangeChoice_s* row = SelectedRow();
    const int code = row ? row->code : 0;
    const int labelNumber = row ? row->base : 0;
    const bool none = code == kModbusNoRange;
    for (int line = 0; line < kLines; ++line) {
        auto* caption = Item<QLabel>(kLineCaption + line);
        auto* label = Item<QLineEdit>(kLabelEdit + line);
        auto* unit = Item<QLineEdit>(UnitEdit(line));
        if (none) {
            label->clear();
            m_initialEdits[line]->clear();
            unit->clear();
            // Without a range the letter i stands in for the number, so the captions end in _i,
            // _i+1 and so on up to _i+7.
            caption->setText(section + (line == 0 ? QStringLiteral("_i") : QStringLiteral("_i+%1").arg(line)));
        } else {
            // A range whose base is 9 gives captions ending in _9 to _16.
            caption->setText(section + QStringLiteral("_%1").arg(labelNumber + line));
            if (!row) {
                const LabelText& text = m_records[static_cast<std::size_t>(line)];
                label->setText(text.label);
                m_initialEdits[line]->setText(QString::number(text.defaultValue));
                unit->setText(text.unit);
            }
        }
        // A line can be edited only when the program uses it, and its initial value only when the
        // block is an input.
        const bool enabled = !none && m_lineUsed[static_cast<std::size_t>(line)] != 0;
        for (QWidget* control : {static_cast<QWidget*>(caption), static_cast<QWidget*>(label),
                                 static_cast<QWidget*>(unit), static_cast<QWidget*>(m_decimalLists[line])})
            control->setEnabled(enabled);
        m_initialEdits[line]->setEnabled(enabled && !m_isOutput);
    }
}

void CIhmParamFbdModbusClient::UpdateDestinationControls()
{
    // The first entry of the range list does not count as a range, and neither does an empty
    // selection.
    const bool chosen = m_rangeIndex > 0;
    const int* destination = m_serial ? kSerialDestination : kEthernetDestination;
    std::vector<int> byRange = {destination[0], destination[1], kRegisterList};
    if (m_serial)
        byRange.insert(byRange.end(), {kSlaveCaption, kSlaveList, kServerLabelEdit, kDestinationCaption});
    for (const int id : byRange)
        if (QWidget* control = GetDlgItem(id))
            control->setEnabled(chosen);
    const auto enable = [this](int id, bool on) {
        if (QWidget* control = GetDlgItem(id))
            control->setEnabled(on);
    };
    QString suffix;
    // With a raw address the user types the start and the quantity. The register list gives way to
    // the start edit, and the label and network search are disabled.
    if (m_destinationType == 1) {
        GetDlgItem(kRegisterList)->hide();
        enable(kQuantityEdit, chosen);
        GetDlgItem(kStartEdit)->show();
        if (!m_serial) {
            enable(kIpAddress, chosen);
            enable(kServerLabelEdit, false);
            enable(kLanButton, false);
        }
        suffix = QStringLiteral("\n (") + LoadShellString(kTextHexadecimal) + u')';
    } else {
        GetDlgItem(kRegisterList)->show();
        enable(kQuantityEdit, false);
        GetDlgItem(kStartEdit)->hide();
        // With a controller as destination the quantity is not the user's choice and is set to the
        // maximum.
        m_exchange.values[1] = kMaxQuantity;
        if (m_serial) {
            enable(kLabelNamesCaption, chosen);
        } else {
            enable(kIpAddress, false);
            enable(kServerLabelEdit, chosen);
            enable(kLanButton, chosen);
        }
    }
    // This holds the typed quantity between 1 and kMaxQuantity, so a typed 0 becomes 1. The caller
    // has to show the fields again for the user to see the corrected number.
    m_exchange.values[1] = std::clamp(m_exchange.values[1], 1, kMaxQuantity);
    SetItemText(GetDlgItem(kStartCaption), LoadShellString(IsBitSection() ? kTextFirstBit : kTextFirstWord) + suffix);
}

void CIhmParamFbdModbusClient::UpdateRegisterColumn()
{
    // The quantity must already have been settled by UpdateDestinationControls, which is why the
    // callers that change the destination or the range run that method first.
    const int shown = std::min(m_exchange.values[1], kMaxQuantity);
    if (m_destinationType == 1) {
        int start = 0;
        const bool read = ParseStartAddress(m_startText, start);
        for (int line = 0; line < kLines; ++line)
            Item<QLineEdit>(RegisterCell(line))
                ->setText(read && line < shown ? Hex4(start + line) : QString());
        return;
    }
    if (const RangeChoice_s* row = RegisterRow())
        for (int line = 0; line < shown; ++line)
            Item<QLineEdit>(RegisterCell(line))->setText(RegisterText(row->text, row->rangeNumber + line));
}

void CIhmParamFbdModbusClient::RefreshDestination()
{
    // The new choice is read first, then the controls and the quantity are adapted to it and
    // shown, and the column is computed last from the settled values.
    UpdateData(true);
    UpdateDestinationControls();
    UpdateData(false);
    UpdateRegisterColumn();
    UpdateData(false);
}

void CIhmParamFbdModbusClient::OnRangeChanged()
{
    // The base class changes the range first. The destination controls depend on the new
    // m_rangeIndex, and the register column depends on the quantity they settle.
    CIhmParamFbdDatalogging::OnRangeChanged();
    UpdateDestinationControls();
    UpdateData(false);
    UpdateRegisterColumn();
}

void CIhmParamFbdModbusClient::OnRequestModeChanged()
{
    // The period field, its arrows and its caption are available only for a periodic request.
    const bool periodic = m_requestMode == 1;
    m_requestValue = periodic ? m_periodSeconds : m_requestMode == 2 ? 1 : 0;
    for (const int id : {kPeriodSpin, kPeriodEdit, kPeriodCaption})
        if (QWidget* control = GetDlgItem(id))
            control->setEnabled(periodic);
}

void CIhmParamFbdModbusClient::OnPeriodChanged()
{
    UpdateData(true);
    // The number is corrected at each key: a typed 0 turns into 1 at once. An emptied field keeps
    // the last period, which UpdateData(false) then writes back.
    m_periodSeconds = std::clamp(m_periodSeconds, 1, kLongestPeriod);
    UpdateData(false);
    GetDlgItem(kWarning)->setVisible(m_periodSeconds < kWarningBelow);
}

void CIhmParamFbdModbusClient::EnableAllControls(int enable)
{
    const bool on = enable != 0;
    std::vector<int> ids = {kRangeList, kPeriodEdit, kPeriodSpin, kPowerCutCheck, kRegisterList, kQuantityEdit};
    for (int line = 0; line < kLines; ++line)
        ids.insert(ids.end(), {kLabelEdit + line, kInitialEdit + line, UnitEdit(line), kDecimalsList + line});
    // The two variants have different destination controls, and each gets its own list here.
    if (m_serial)
        ids.insert(ids.end(), {kTriggeredRadio, kPeriodicRadio, kSerialDestination[0], kSerialDestination[1], kSlaveList});
    else
        ids.insert(ids.end(), {kEthernetDestination[0], kEthernetDestination[1], kServerLabelEdit, kLanButton, kIpAddress});
    for (const int id : ids)
        if (QWidget* control = GetDlgItem(id))
            control->setEnabled(on);
}

void CIhmParamFbdModbusClient::FilterLabelEdit()
{
    auto* edit = Item<QLineEdit>(kServerLabelEdit);
    // Setting the filtered text below sends the same signal again, and the flag stops that inner
    // call.
    if (m_filtering || !edit)
        return;
    const QString text = edit->text();
    const QString kept = FilterServerLabel(text);
    if (kept == text)
        return;
    m_filtering = true;
    const int cursor = edit->cursorPosition();
    int removedBefore = 0;
    // The cursor moves back by the number of characters removed in front of it. In ab-c with the
    // cursor after the hyphen, position 3 becomes 2, still between b and c.
    for (int i = 0; i < cursor && i < text.size(); ++i)
        if (FilterServerLabel(text.mid(i, 1)).isEmpty())
            ++removedBefore;
    edit->setText(kept);
    edit->setCursorPosition(cursor - removedBefore);
    m_filtering = false;
}

// --- Exchange ----------------------------------------------------------------------

bool CIhmParamFbdModbusClient::ReadQuantityAndPeriod()
{
    bool ok = false;
    const QString quantity = Item<QLineEdit>(kQuantityEdit)->text().trimmed();
    // An empty field keeps the previous number. A quantity that is not an integer shows a message
    // and stops the exchange.
    if (!quantity.isEmpty()) {
        const int value = quantity.toInt(&ok);
        if (!ok) {
            k52::ui::ShowCheckMessage(k52::ui::GetStandardTexts().badInteger);
            return false;
        }
        m_exchange.values[1] = value;
    }
    const QString period = Item<QLineEdit>(kPeriodEdit)->text().trimmed();
    if (!period.isEmpty()) {
        const int value = period.toInt(&ok);
        // A period that can't be read is passed over without a message, and the previous one stays
        // in force.
        if (ok)
            m_periodSeconds = value;
    }
    return true;
}

bool CIhmParamFbdModbusClient::DoDataExchange(bool save)
{
    // Once the page has been cancelled, the controls are no longer read into the fields.
    if (save && m_cancelled)
        return true;
    // The lines first: they belong to the range selected until now.
    if (const int first = FirstRecordOfRange(); first >= 0) {
        for (int line = 0; line < kLines; ++line)
            ExchangeLine(line, first + line, save);
    }
    auto* registers = Item<QComboBox>(kRegisterList);
    auto* slaves = Item<QComboBox>(kSlaveList);
    auto* start = Item<QLineEdit>(kStartEdit);
    auto* powerCut = Item<QCheckBox>(kPowerCutCheck);
    const int* destination = m_serial ? kSerialDestination : kEthernetDestination;
    const int requestRadios[3] = {kTriggeredRadio, kPeriodicRadio, kPulseRadio};
    if (save) {
        m_rangeIndex = m_rangeList->currentIndex();
        // An empty selection is not taken over, so the former slave or register is kept rather
        // than replaced by -1.
        if (slaves && slaves->currentIndex() >= 0)
            m_slaveIndex = slaves->currentIndex();
        if (registers->currentIndex() >= 0)
            m_registerIndex = registers->currentIndex();
        m_startText = start->text();
        for (int i = 0; i < 2; ++i)
            if (Item<QRadioButton>(destination[i])->isChecked())
                m_destinationType = i;
        // On failure the request mode and the server fields are not read. The lines, the range and
        // the destination have already been taken over by then.
        if (!ReadQuantityAndPeriod())
            return false;
        for (int i = 0; i < 3; ++i)
            if (Item<QRadioButton>(requestRadios[i])->isChecked())
                m_requestMode = i;
        m_powerCut = powerCut->isChecked() ? 1 : 0;
        if (!m_serial) {
            // The IP address is kept in a signed field, and the cast in each direction preserves
            // its 32 bits.
            m_exchange.serverReference =
                static_cast<std::int32_t>(qobject_cast<k52::ui::IpAddressEdit*>(GetDlgItem(kIpAddress))->GetAddress());
            m_exchange.serverLabel = Item<QLineEdit>(kServerLabelEdit)->text();
        }
        return true;
    }
    m_rangeList->setCurrentIndex(m_rangeIndex);
    if (slaves)
        slaves->setCurrentIndex(std::clamp(m_slaveIndex, 0, kSlaves - 1));
    // An index beyond the list shows an empty selection. The field itself is unchanged, and
    // reading the page back does not replace it with -1.
    registers->setCurrentIndex(m_registerIndex < registers->count() ? m_registerIndex : -1);
    start->setText(m_startText);
    for (int i = 0; i < 2; ++i)
        Item<QRadioButton>(destination[i])->setChecked(m_destinationType == i);
    Item<QLineEdit>(kQuantityEdit)->setText(QString::number(m_exchange.values[1]));
    for (int i = 0; i < 3; ++i)
        Item<QRadioButton>(requestRadios[i])->setChecked(m_requestMode == i);
    powerCut->setChecked(m_powerCut != 0);
    Item<QLineEdit>(kPeriodEdit)->setText(QString::number(m_periodSeconds));
    if (!m_serial) {
        qobject_cast<k52::ui::IpAddressEdit*>(GetDlgItem(kIpAddress))
            ->SetAddress(static_cast<std::uint32_t>(m_exchange.serverReference));
        // RegisterServerRecord pads the label with blanks, which are removed here so that the user
        // does not have to type around them.
        Item<QLineEdit>(kServerLabelEdit)->setText(m_exchange.serverLabel.trimmed());
    }
    return true;
}

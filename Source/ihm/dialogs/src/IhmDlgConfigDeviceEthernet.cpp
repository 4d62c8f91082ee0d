/*
 * Edits a controller's Ethernet settings and lets OK through only once the controller is stopped.
 * Free functions build the controls and move values between them and an EthernetSettings, and the
 * dialog adds the enabling rules, the label filter and the controller orders. Those orders go
 * through a set of callbacks, by default bound to the current communication session. The settings
 * held by the dialog are the reference for the rules, so the controls must be read into them
 * before the rules are applied. The session is closed when the dialog goes, whichever way it ends.
 */
#include "dialogs/IhmDlgConfigDeviceEthernet.h"

#include <algorithm>

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/BaseRessources.h"
#include "dialogs/DialogHelpers.h"
#include "connexion/ConnexionLoader.h"
#include "connexion/SessionComm.h"
#include "controls/IhmSpinButton.h"
#include "dll/DllK52DC46.h"
#include "fct/FctServices.h"
#include "platform/MessageBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/IpAddressEdit.h"

namespace {

constexpr std::uint32_t kTextCaption = 10006;
constexpr std::uint32_t kTextInvalidIp = 37698;
constexpr std::uint32_t kTextStopQuestion = 37066;
constexpr int kMaxTimeout = 32767;

using Self = CIhmDlgConfigDeviceEthernet;

// Gives null when the session manager, its session or the loader is missing; the session found, or
// null, comes back through the reference.
IConnexionLoader* SessionLoader(CSessionComm*& session)
{
    CGestSessionComm* sessions = GetGestSessionComm();
    session = sessions ? sessions->GetSession(nullptr) : nullptr;
    return session ? session->GetDllChargeur() : nullptr;
}

// The loader's own message shows when an order fails (37040 for no answer).
class ErrorDisplayOn {
public:
    explicit ErrorDisplayOn(IConnexionLoader& loader) : m_loader(loader), m_previous(loader.GetErrorDisplay())
    {
        loader.SetErrorDisplay(1);
    }
    ~ErrorDisplayOn() { m_loader.SetErrorDisplay(m_previous); }

private:
    IConnexionLoader& m_loader;
    int m_previous;
};

}  // namespace

// Keeps unaccented ASCII letters, digits and spaces and drops the rest: "Été-1" gives "t1".
QString FilterControllerLabel(const QString& text)
{
    QString kept;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == ' ')
            kept.append(c);
    }
    return kept;
}

void CreateEthernetSettingsControls(QWidget& owner, k52::ui::ControlRegistry& controls)
{
    auto* form = new QFormLayout;
    // An id of 0 means a plain caption that no later code looks up, so it is not registered.
    const auto label = [&](std::uint32_t text, int id = 0) {
        auto* control = new QLabel(LoadShellString(text), &owner);
        if (id)
            controls.SetControl(id, control);
        return control;
    };
    auto* name = new QLineEdit(&owner);
    controls.SetControl(Self::kLabel, name);
    form->addRow(label(10008), name);
    auto* clock = new QCheckBox(LoadShellString(10005), &owner);
    controls.SetControl(Self::kClockRef, clock);
    form->addRow(clock);
    auto* group = new QGroupBox(LoadShellString(41626), &owner);
    controls.SetControl(Self::kAddressGroup, group);
    auto* groupForm = new QFormLayout(group);
    for (auto [id, text] : {std::pair{Self::kDynamic, 41622u}, std::pair{Self::kStatic, 41623u}}) {
        auto* radio = new QRadioButton(LoadShellString(text), group);
        controls.SetControl(id, radio);
        groupForm->addRow(radio);
    }
    for (auto [id, text] : {std::pair{Self::kIp, 41626u}, std::pair{Self::kMask, 41621u},
                            std::pair{Self::kGateway, 41620u}}) {
        auto* address = new k52::ui::IpAddressEdit(group);
        controls.SetControl(id, address);
        groupForm->addRow(new QLabel(LoadShellString(text), group), address);
    }
    form->addRow(group);
    auto* reservedUsed = new QCheckBox(LoadShellString(41625), &owner);
    controls.SetControl(Self::kReservedUsed, reservedUsed);
    auto* reserved = new k52::ui::IpAddressEdit(&owner);
    controls.SetControl(Self::kReserved, reserved);
    form->addRow(reservedUsed, reserved);
    auto* row = new QHBoxLayout;
    auto* timeout = new QLineEdit(&owner);
    controls.SetControl(Self::kTimeout, timeout);
    row->addWidget(timeout);
    auto* spin = new CIhmSpinButton(&owner);
    controls.SetControl(Self::kTimeoutSpin, spin);
    row->addWidget(spin);
    row->addWidget(label(34206, Self::kTimeoutUnit));
    form->addRow(label(41624, Self::kTimeoutText), row);
    // An owner that already has a layout must use a box layout, since the cast is unchecked. The
    // form goes in at index 0, above whatever the owner placed before, such as the dialog's row of
    // buttons.
    if (QLayout* layout = owner.layout())
        static_cast<QBoxLayout*>(layout)->insertLayout(0, form);
    else
        (new QVBoxLayout(&owner))->addLayout(form);
}

// Works in both directions: the locals are filled from the settings, passed through the exchange,
// and written back only when saving.
void ExchangeEthernetSettings(k52::ui::DataExchange& exchange, k52::ui::ControlRegistry& controls,
                              EthernetSettings& settings)
{
    using namespace k52::ui;
    DDX_Text(exchange, Self::kLabel, settings.name);
    int clock = static_cast<int>(settings.clockRef);
    DDX_Check(exchange, Self::kClockRef, clock);
    // A stored mode other than 1 counts as dynamic, the first radio button, and is written back as
    // 0 on saving.
    int mode = settings.addressMode == 1 ? 1 : 0;
    DDX_Radio(exchange, {Self::kDynamic, Self::kStatic}, mode);
    int reservedUsed = settings.peerAddressSet != 0 ? 1 : 0;
    DDX_Check(exchange, Self::kReservedUsed, reservedUsed);
    // The field works up to 32767, so a stored 40000 is shown as 32767.
    int timeout = std::min<int>(settings.timeout, kMaxTimeout);
    DDX_Text(exchange, Self::kTimeout, timeout);
    for (auto [id, value] : {std::pair{Self::kIp, &settings.ipAddress}, std::pair{Self::kMask, &settings.subnetMask},
                             std::pair{Self::kGateway, &settings.gateway},
                             std::pair{Self::kReserved, &settings.peerAddress}}) {
        auto* address = controls.Item<IpAddressEdit>(id);
        if (exchange.IsSaving())
            *value = address->GetAddress();
        else
            address->SetAddress(*value);
    }
    if (exchange.IsSaving()) {
        settings.clockRef = static_cast<std::uint32_t>(clock);
        settings.addressMode = static_cast<std::uint32_t>(mode);
        settings.peerAddressSet = static_cast<std::uint32_t>(reservedUsed);
        // The clamp comes before the narrowing cast: a typed -5 becomes 0 instead of wrapping to
        // 65531.
        settings.timeout = static_cast<std::uint16_t>(std::clamp(timeout, 0, kMaxTimeout));
    } else if (auto* spin = controls.Item<CIhmSpinButton>(Self::kTimeoutSpin)) {
        spin->SetPos(timeout);
    }
}

// Each callback looks the session up again when called, so no session or loader pointer is kept
// between orders. The two orders return 0 on failure, including when there is no loader.
CIhmDlgConfigDeviceEthernet::Controller CIhmDlgConfigDeviceEthernet::WorkshopController()
{
    Controller controller;
    controller.readState = [](int& state) {
        CSessionComm* session = nullptr;
        IConnexionLoader* loader = SessionLoader(session);
        if (!loader)
            return 0;
        ErrorDisplayOn messages(*loader);
        std::uint8_t bytes[32] = {};
        std::int32_t code = 0;
        if (!loader->ReadEtat(CSessionComm::kOwnController, bytes, sizeof bytes, &code))
            return 0;
        // The caller's state is written only after a successful read.
        state = code;
        return 1;
    };
    controller.stop = [] {
        CSessionComm* session = nullptr;
        IConnexionLoader* loader = SessionLoader(session);
        if (!loader)
            return 0;
        ErrorDisplayOn messages(*loader);
        std::int32_t code = 0;
        // The bridge takes the stop order when the loader has one; otherwise the loader sends it
        // itself.
        if (CDllK52DC46* bridge = loader->Bridge())
            return bridge->StopTarget(CSessionComm::kOwnController, &code);
        return loader->Arret(CSessionComm::kOwnController, &code);
    };
    controller.closeSession = [] {
        CGestSessionComm* sessions = GetGestSessionComm();
        if (CSessionComm* session = sessions ? sessions->GetSession(nullptr) : nullptr)
            session->Close();
    };
    return controller;
}

CIhmDlgConfigDeviceEthernet::CIhmDlgConfigDeviceEthernet(const EthernetSettings& settings, QWidget* parent)
    : CIhmDlgHelp(kTemplate, parent), m_settings(settings), m_controller(WorkshopController())
{
    SetHelpId(kHelpTopic);
    // The layout must exist before the settings controls are created, because they insert
    // themselves above the buttons already in it.
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    AddDialogButtons(*this, *this, *buttons, {{k52::ui::kIdOk, 36060}, {k52::ui::kIdCancel, 36016}, {k52::ui::kIdHelp, 36271}});
    layout->addLayout(buttons);
    CreateEthernetSettingsControls(*this, *this);
    auto* label = Item<QLineEdit>(kLabel);
    label->setMaxLength(kLabelChars);
    connect(label, &QLineEdit::textChanged, this, [this] { FilterLabel(); });
}

// Covers the endings that did not go through OnCancel, OK among them. An empty callback is
// skipped.
CIhmDlgConfigDeviceEthernet::~CIhmDlgConfigDeviceEthernet()
{
    if (!m_closed && m_controller.closeSession)
        m_controller.closeSession();
}

bool CIhmDlgConfigDeviceEthernet::OnInitDialog()
{
    CIhmDlgHelp::OnInitDialog();
    // These controls are hidden, not removed: the exchange still reads and writes them, so their
    // settings pass through the dialog.
    for (int id : {kTimeout, kTimeoutText, kTimeoutSpin, kTimeoutUnit, kReservedUsed, kReserved, kClockRef})
        GetDlgItem(id)->hide();
    setWindowTitle(LoadShellString(kTextCaption));
    UpdateData(false);
    ApplyRules();
    return true;
}

void CIhmDlgConfigDeviceEthernet::DoDataExchange(k52::ui::DataExchange& exchange)
{
    if (SkipExchange(exchange))
        return;
    ExchangeEthernetSettings(exchange, *this, m_settings);
}

// Reads m_settings and not the controls, so UpdateData must have run first. The address, mask and
// gateway can be edited only in static mode.
void CIhmDlgConfigDeviceEthernet::ApplyRules()
{
    for (int id : {kIp, kMask, kGateway})
        GetDlgItem(id)->setEnabled(m_settings.addressMode == 1);
    GetDlgItem(kReserved)->setEnabled(m_settings.peerAddressSet != 0);
}

// Removes refused characters as they are typed or pasted, and keeps the caret beside the same
// text. Typing "-" inside "ab" gives "a-b" with the caret at 2; one character before it is
// dropped, so the caret lands at 1 in "ab".
void CIhmDlgConfigDeviceEthernet::FilterLabel()
{
    if (m_filtering)
        return;
    auto* edit = Item<QLineEdit>(kLabel);
    const QString text = edit->text();
    const QString kept = FilterControllerLabel(text);
    if (kept == text)
        return;
    const int caret = edit->cursorPosition();
    const int removedBefore = caret - static_cast<int>(FilterControllerLabel(text.left(caret)).size());
    // setText emits textChanged again, and the flag stops that nested call.
    m_filtering = true;
    edit->setText(kept);
    edit->setCursorPosition(std::max(0, caret - removedBefore));
    m_filtering = false;
}

bool CIhmDlgConfigDeviceEthernet::OnCommand(int id)
{
    if (id == kDynamic || id == kStatic || id == kReservedUsed) {
        UpdateData(true);
        ApplyRules();
        return true;
    }
    return CIhmDlgHelp::OnCommand(id);
}

// Closes the dialog only when the controller was found stopped or has just been stopped. A failed
// read, a refused question or a failed stop leaves it open with the entries intact.
void CIhmDlgConfigDeviceEthernet::OnOK()
{
    if (!UpdateData(true))
        return;
    // In static mode an address of all zeros or all ones is refused; in dynamic mode the field is
    // not checked.
    if (m_settings.addressMode == 1 && (m_settings.ipAddress == 0 || m_settings.ipAddress == 0xFFFFFFFFu)) {
        k52::platform::AppMessageBox(LoadShellString(kTextInvalidIp),
                                     k52::platform::kMbOk | k52::platform::kMbIconExclamation);
        return;
    }
    bool stopped = false;
    {
        CFctWaitCursor wait;
        int state = 0;
        if (!m_controller.readState || !m_controller.readState(state))
            return;
        stopped = state == kStoppedState;
    }
    if (!stopped) {
        if (k52::platform::AppMessageBox(LoadShellString(kTextStopQuestion),
                                         k52::platform::kMbYesNo | k52::platform::kMbIconQuestion) !=
            k52::platform::kAnswerYes)
            return;
        CFctWaitCursor wait;
        stopped = m_controller.stop && m_controller.stop() != 0;
    }
    if (stopped)
        EndDialog(k52::ui::kIdOk);
}

void CIhmDlgConfigDeviceEthernet::OnCancel()
{
    if (m_controller.closeSession)
        m_controller.closeSession();
    // Tells the destructor that the session is already closed, so it is not closed a second time.
    m_closed = true;
    CIhmDlgHelp::OnCancel();
}

/*
 * Shows the options for writing a program to a controller and collects the user's choices,
 * including an optional password typed twice. SetOptions copies a DocWriteOptions into the members
 * before the dialog runs, DoDataExchange moves them to and from the controls, and GetOptions
 * copies them back afterwards. The protection box governs the password fields: it enables them,
 * decides whether their text is saved, and decides whether OnOK checks them.
 */
#include "dialogs/IhmDlgOptionEcriture.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include "app/BaseRessources.h"
#include "doc/DocTargetHosts.h"
#include "platform/MessageBox.h"
#include "platform/ui/DataExchange.h"

namespace {
constexpr std::uint32_t kTextResetDatalogs = 36083;
constexpr std::uint32_t kTextProtect = 36084;
constexpr std::uint32_t kTextSaveBefore = 36086;
constexpr std::uint32_t kTextRunAfter = 36383;
constexpr std::uint32_t kTextDebugAfter = 36384;
constexpr std::uint32_t kTextSyncClock = 36393;
constexpr std::uint32_t kTextPassword = 36088;
constexpr std::uint32_t kTextConfirm = 36089;
constexpr std::uint32_t kTextProtection = 36090;
constexpr std::uint32_t kTextTitle = 36091;
constexpr std::uint32_t kTextCancel = 36016;
constexpr std::uint32_t kTextHint = 36036;
constexpr std::uint32_t kTextLoadLabel = 35228;
constexpr std::uint32_t kTextFrontPanel = 41584;
constexpr std::uint32_t kTextFrontPanelNote = 41585;
constexpr std::uint32_t kTextEnabled = 41586;
constexpr std::uint32_t kTextDisabled = 41587;
constexpr std::uint32_t kTextMismatch = 37092;
constexpr std::uint32_t kTextIncomplete = 37705;
constexpr std::int32_t kHelpId = 10006;

// Replaces each character with a null one before emptying the text, since clear() alone overwrites
// nothing.
void Wipe(QString& text)
{
    text.fill(QChar(u'\0'));
    text.clear();
}
}  // namespace

CIhmDlgOptionEcriture::CIhmDlgOptionEcriture(QWidget* parent) : CIhmDlgHelp(kTemplate, parent)
{
    SetHelpId(kHelpId);
    auto* layout = new QGridLayout(this);
    int row = 0;
    // Adds a check box across all three columns on the next free row, so the order of the calls
    // below is the order on screen. The protection group takes row 0 and the six boxes rows 1 to
    // 6, which puts the front panel line on row 7.
    auto check = [&](int id) {
        auto* box = new QCheckBox(this);
        SetControl(id, box);
        layout->addWidget(box, row++, 0, 1, 3);
        return box;
    };
    auto* group = new QGroupBox(this);
    SetControl(kProtectionGroup, group);
    auto* groupLayout = new QGridLayout(group);
    auto* protect = new QCheckBox(group);
    SetControl(kProtect, protect);
    groupLayout->addWidget(protect, 0, 0, 1, 2);
    int groupRow = 1;
    // Each pair joins a caption's id to its field's id. The two passes use group rows 1 and 2,
    // which leaves row 3 for the hint.
    for (auto [caption, field] : {std::pair{kPasswordCaption, kPassword}, std::pair{kConfirmCaption, kConfirm}}) {
        auto* label = new QLabel(group);
        auto* edit = new QLineEdit(group);
        edit->setEchoMode(QLineEdit::Password);
        // The field stops at this length and OnOK refuses anything shorter, so a password has
        // exactly kPasswordLength characters.
        edit->setMaxLength(kPasswordLength);
        // Leaving a field keeps what it holds.
        connect(edit, &QLineEdit::editingFinished, this, [this] { UpdateData(true); });
        SetControl(caption, label);
        SetControl(field, edit);
        groupLayout->addWidget(label, groupRow, 0);
        groupLayout->addWidget(edit, groupRow++, 1);
    }
    auto* hint = new QLabel(group);
    SetControl(kHint, hint);
    groupLayout->addWidget(hint, groupRow, 0, 1, 2);
    layout->addWidget(group, row++, 0, 1, 3);
    check(kSaveBefore);
    check(kRunAfter);
    check(kDebugAfter);
    check(kSyncClock);
    check(kResetDatalogs);
    check(kLoadLabel);
    auto* icon = new QLabel(this);
    SetControl(kIcon, icon);
    auto* frontPanel = new QLabel(this);
    frontPanel->setWordWrap(true);
    SetControl(kFrontPanelCaption, frontPanel);
    auto* state = new QLabel(this);
    SetControl(kFrontPanelState, state);
    layout->addWidget(icon, row, 0);
    layout->addWidget(frontPanel, row, 1);
    layout->addWidget(state, row++, 2);
    auto* note = new QLabel(this);
    SetControl(kFrontPanelNote, note);
    layout->addWidget(note, row++, 1, 1, 2);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(this);
    SetControl(k52::ui::kIdOk, ok);
    SetControl(k52::ui::kIdCancel, cancel);
    layout->addWidget(ok, row, 1);
    layout->addWidget(cancel, row, 2);
}

CIhmDlgOptionEcriture::~CIhmDlgOptionEcriture()
{
    // The password is held both in the members and in the edit fields, so both are emptied.
    Wipe(m_strPassword);
    Wipe(m_strConfirm);
    for (int id : {kPassword, kConfirm})
        if (auto* edit = Item<QLineEdit>(id))
            edit->clear();
}

void CIhmDlgOptionEcriture::SetOptions(const DocWriteOptions& options)
{
    m_bProtect = options.protect;
    m_strPassword = options.password;
    // The confirmation starts equal to the password, so a user who leaves both alone does not get
    // the mismatch message.
    m_strConfirm = options.password;
    m_bSaveBefore = options.saveFirst;
    m_bDebugAfter = options.monitoring;
    m_bRunAfter = options.run;
    m_bSyncClock = options.syncClock;
    m_bResetDatalogs = options.resetDataLogs;
    m_bLoadLabel = options.withLabel;
    // This and the front panel flag only steer what is shown; GetOptions does not write them back.
    m_nDatalogShow = options.dataLogResetOffered;
    m_bFrontPanelRestricted = options.frontPanelRestricted;
}

void CIhmDlgOptionEcriture::GetOptions(DocWriteOptions& options) const
{
    options.protect = m_bProtect != 0;
    // The member may still hold a password after protection is switched off, so it is passed on
    // only for a protected program.
    options.password = m_bProtect ? m_strPassword : QString();
    options.saveFirst = m_bSaveBefore != 0;
    options.monitoring = m_bDebugAfter != 0;
    options.run = m_bRunAfter != 0;
    options.syncClock = m_bSyncClock != 0;
    // A reset is reported only if it was offered, whatever the box holds.
    options.resetDataLogs = m_nDatalogShow && m_bResetDatalogs;
    options.withLabel = m_bLoadLabel != 0;
}

bool CIhmDlgOptionEcriture::OnInitDialog()
{
    const bool result = CIhmDlgHelp::OnInitDialog();
    // Reads every control back into the members, so it must come after the base call: the controls
    // have to hold the options by then. It also sets the password fields' first enabled state.
    OnProtectClicked();
    if (!m_nDatalogShow)
        m_bResetDatalogs = 0;
    GetDlgItem(kResetDatalogs)->setVisible(m_nDatalogShow != 0);
    // Written straight to the box, because the member may have been cleared after the controls
    // were filled.
    Item<QCheckBox>(kResetDatalogs)->setChecked(m_bResetDatalogs != 0);

    using k52::ui::SetControlText;
    SetControlText(*this, kProtect, LoadShellString(kTextProtect));
    SetControlText(*this, kSaveBefore, LoadShellString(kTextSaveBefore));
    SetControlText(*this, kRunAfter, LoadShellString(kTextRunAfter));
    SetControlText(*this, kDebugAfter, LoadShellString(kTextDebugAfter));
    SetControlText(*this, kSyncClock, LoadShellString(kTextSyncClock));
    SetControlText(*this, kPasswordCaption, LoadShellString(kTextPassword));
    SetControlText(*this, kConfirmCaption, LoadShellString(kTextConfirm));
    Item<QGroupBox>(kProtectionGroup)->setTitle(LoadShellString(kTextProtection));
    SetControlText(*this, k52::ui::kIdCancel, LoadShellString(kTextCancel));
    SetControlText(*this, kResetDatalogs, LoadShellString(kTextResetDatalogs));
    SetControlText(*this, kHint, LoadShellString(kTextHint));
    SetControlText(*this, kLoadLabel, LoadShellString(kTextLoadLabel));
    setWindowTitle(LoadShellString(kTextTitle));
    SetControlText(*this, kFrontPanelCaption, LoadShellString(kTextFrontPanel));
    SetControlText(*this, kFrontPanelNote, LoadShellString(kTextFrontPanelNote));
    SetControlText(*this, kFrontPanelState,
                   LoadShellString(m_bFrontPanelRestricted ? kTextEnabled : kTextDisabled));
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
    Item<QLabel>(kIcon)->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(iconSize));
    if (m_strPassword.isEmpty())
        Item<QLineEdit>(kPassword)->clear();
    if (m_strConfirm.isEmpty())
        Item<QLineEdit>(kConfirm)->clear();
    return result;
}

bool CIhmDlgOptionEcriture::OnCommand(int id)
{
    // A click on the protection box must enable or disable the password fields at once, not only
    // on OK.
    if (id == kProtect) {
        OnProtectClicked();
        return true;
    }
    return CIhmDlgHelp::OnCommand(id);
}

void CIhmDlgOptionEcriture::OnProtectClicked()
{
    // The new state of the box has to reach m_bProtect before the loop uses it. Unticking leaves
    // the stored passwords as they were, and ticking again reads them from the fields.
    UpdateData(true);
    for (int id : {kPassword, kConfirm, kPasswordCaption, kConfirmCaption, kHint})
        GetDlgItem(id)->setEnabled(m_bProtect != 0);
}

void CIhmDlgOptionEcriture::DoDataExchange(k52::ui::DataExchange& exchange)
{
    if (SkipExchange(exchange))
        return;
    using k52::ui::DDX_Check;
    // Comes first because the password test at the end uses the m_bProtect read here, not the one
    // from the previous exchange.
    DDX_Check(exchange, kProtect, m_bProtect);
    DDX_Check(exchange, kSaveBefore, m_bSaveBefore);
    DDX_Check(exchange, kDebugAfter, m_bDebugAfter);
    DDX_Check(exchange, kRunAfter, m_bRunAfter);
    DDX_Check(exchange, kSyncClock, m_bSyncClock);
    DDX_Check(exchange, kResetDatalogs, m_bResetDatalogs);
    DDX_Check(exchange, kLoadLabel, m_bLoadLabel);
    // The passwords are taken only from a protected program's fields.
    if (!exchange.IsSaving() || m_bProtect) {
        k52::ui::DDX_Text(exchange, kPassword, m_strPassword);
        k52::ui::DDX_Text(exchange, kConfirm, m_strConfirm);
    }
}

// Shows the message, then puts the cursor in the field with its text selected, so that typing
// replaces it. OnOK returns right after this call, which keeps the dialog open.
void CIhmDlgOptionEcriture::RefuseField(int id, std::uint32_t message)
{
    k52::platform::AppMessageBox(LoadShellString(message), k52::platform::kMbOk);
    auto* edit = Item<QLineEdit>(id);
    edit->setFocus();
    edit->selectAll();
}

void CIhmDlgOptionEcriture::OnOK()
{
    if (!UpdateData(true))
        return;
    // An unprotected program skips the password checks, whatever the disabled fields contain.
    if (m_bProtect) {
        const QString password = Item<QLineEdit>(kPassword)->text();
        const QString confirm = Item<QLineEdit>(kConfirm)->text();
        // Refuses differing texts, and also one field filled while the other is empty.
        if (m_strPassword != m_strConfirm || password.isEmpty() != confirm.isEmpty())
            return RefuseField(kConfirm, kTextMismatch);
        // Two empty fields agree with each other and pass the test above, so it is this length
        // check that refuses them.
        if (password.size() != kPasswordLength)
            return RefuseField(kPassword, kTextIncomplete);
        if (confirm.size() != kPasswordLength)
            return RefuseField(kConfirm, kTextIncomplete);
    }
    EndDialog(k52::ui::kIdOk);
}

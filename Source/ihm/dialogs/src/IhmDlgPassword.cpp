/*
 * Asks for the password of a protected program and keeps what is typed in m_password. It does not
 * check the password itself: m_status and m_attempt, set before it runs, only choose the reason
 * and the attempt text shown. Leaving the field and OK both store the text, while Cancel and the
 * destructor wipe it.
 */
#include "dialogs/IhmDlgPassword.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/BaseRessources.h"
#include "platform/ui/DataExchange.h"

namespace {
constexpr std::uint32_t kTextCaption = 36035;
constexpr std::uint32_t kTextHint = 36036;
constexpr std::uint32_t kTextCancel = 36016;
constexpr std::uint32_t kTextPrompt = 36088;
constexpr std::uint32_t kTextProtected = 38027;
constexpr std::uint32_t kTextWrong = 38226;
constexpr std::uint32_t kTextFirstAttemptSuffix = 38023;  // 38023 to 38026 for attempts 1 to 4
constexpr std::int32_t kFirstRefusal = 34;
// Both ends count: a status from 34 to 37 shows the wrong-password text.
constexpr std::int32_t kLastRefusal = 37;
constexpr std::int32_t kLastAttempt = 4;

// Overwrites the characters of a text before it is released.
void Wipe(QString& text)
{
    text.fill(QChar(u'\0'));
    text.clear();
}
}  // namespace

CIhmDlgPassword::CIhmDlgPassword(QWidget* parent) : CIhmDlgHelp(kTemplate, parent)
{
    auto* layout = new QGridLayout(this);
    auto* reason = new QLabel(this);
    reason->setWordWrap(true);
    auto* hint = new QLabel(this);
    auto* prompt = new QLabel(this);
    auto* edit = new QLineEdit(this);
    edit->setEchoMode(QLineEdit::Password);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(this);
    layout->addWidget(reason, 0, 0, 1, 3);
    layout->addWidget(prompt, 1, 0, 1, 3);
    layout->addWidget(edit, 2, 0, 1, 3);
    layout->addWidget(hint, 3, 0, 1, 3);
    layout->addWidget(ok, 4, 1);
    layout->addWidget(cancel, 4, 2);
    SetControl(kReason, reason);
    SetControl(kHint, hint);
    SetControl(kPrompt, prompt);
    SetControl(kEdit, edit);
    SetControl(k52::ui::kIdOk, ok);
    SetControl(k52::ui::kIdCancel, cancel);
    // Leaving the field keeps what was typed, as OK does.
    connect(edit, &QLineEdit::editingFinished, this, [this] {
        // The field can lose the focus while the dialog is being cancelled; without this test the
        // text would be stored again after OnCancel wiped it.
        if (!IsCancelled())
            m_password = Item<QLineEdit>(kEdit)->text();
    });
}

CIhmDlgPassword::~CIhmDlgPassword()
{
    ClearPassword();
    if (auto* edit = Item<QLineEdit>(kEdit))
        edit->clear();
}

void CIhmDlgPassword::ClearPassword()
{
    Wipe(m_password);
}

bool CIhmDlgPassword::OnInitDialog()
{
    setWindowTitle(LoadShellString(kTextCaption));
    k52::ui::SetControlText(*this, kHint, LoadShellString(kTextHint));
    k52::ui::SetControlText(*this, k52::ui::kIdCancel, LoadShellString(kTextCancel));
    Item<QLineEdit>(kEdit)->setMaxLength(kMaxCharacters);
    // Any status other than the first request or a refusal sets no reason text.
    if (m_status == kFirstRequest)
        k52::ui::SetControlText(*this, kReason, LoadShellString(kTextProtected));
    else if (m_status >= kFirstRefusal && m_status <= kLastRefusal)
        k52::ui::SetControlText(*this, kReason, LoadShellString(kTextWrong));
    QString prompt = LoadShellString(kTextPrompt);
    // Attempt 3 adds text 38023 + 2 = 38025. An attempt outside 1 to 4 leaves the prompt without a
    // suffix, so no unrelated text number is loaded.
    if (m_attempt >= 1 && m_attempt <= kLastAttempt)
        prompt += LoadShellString(kTextFirstAttemptSuffix + static_cast<std::uint32_t>(m_attempt - 1));
    k52::ui::SetControlText(*this, kPrompt, prompt);
    if (m_password.isEmpty())
        Item<QLineEdit>(kEdit)->clear();
    return CIhmDlgHelp::OnInitDialog();
}

void CIhmDlgPassword::DoDataExchange(k52::ui::DataExchange& exchange)
{
    if (SkipExchange(exchange))
        return;
    k52::ui::DDX_Text(exchange, kEdit, m_password);
}

void CIhmDlgPassword::OnOK()
{
    if (!UpdateData(true))
        return;
    EndDialog(k52::ui::kIdOk);
}

void CIhmDlgPassword::OnCancel()
{
    // Wiped before the base class ends the dialog, so no password is left in the member for the
    // caller to pick up.
    ClearPassword();
    CIhmDlgHelp::OnCancel();
}

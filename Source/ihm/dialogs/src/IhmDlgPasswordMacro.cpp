/*
 * Asks for a numeric password in a masked field and keeps it as a number for the caller. The
 * constructor builds the widgets and ties each to a control number, and OnInitDialog then fills in
 * the texts through those numbers. DoDataExchange carries the value between the field and
 * m_password. OnOK closes the dialog only once that exchange and a check of the text's length have
 * both passed.
 */
#include "dialogs/IhmDlgPasswordMacro.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "app/BaseRessources.h"
#include "platform/MessageBox.h"
#include "platform/ui/DataExchange.h"

namespace {
constexpr int kProtected = 1065;
constexpr int kExplanation = 1067;
constexpr int kPrompt = 8448;
constexpr std::uint32_t kTextCaption = 36035;
constexpr std::uint32_t kTextPrompt = 36088;
constexpr std::uint32_t kTextExplanation = 41654;
constexpr std::uint32_t kTextCancel = 36016;
constexpr std::uint32_t kTextProtected = 41649;
constexpr std::uint32_t kTextIncomplete = 37237;
constexpr int kMaxPassword = 9999;
}  // namespace

CIhmDlgPasswordMacro::CIhmDlgPasswordMacro(QWidget* parent) : CIhmDlgHelp(kTemplate, parent)
{
    auto* layout = new QGridLayout(this);
    auto* protectedText = new QLabel(this);
    auto* explanation = new QLabel(this);
    explanation->setAlignment(Qt::AlignCenter);
    explanation->setWordWrap(true);
    auto* prompt = new QLabel(this);
    auto* edit = new QLineEdit(this);
    edit->setEchoMode(QLineEdit::Password);
    // The pattern also matches an empty or short text, so typing is limited to digits here while
    // completeness is left to OnOK.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(this);
    layout->addWidget(protectedText, 0, 0, 1, 3);
    layout->addWidget(explanation, 1, 0, 1, 3);
    layout->addWidget(prompt, 2, 0, 1, 2);
    layout->addWidget(edit, 2, 2);
    layout->addWidget(ok, 3, 1);
    layout->addWidget(cancel, 3, 2);
    SetControl(kProtected, protectedText);
    SetControl(kExplanation, explanation);
    SetControl(kPrompt, prompt);
    SetControl(kEdit, edit);
    SetControl(k52::ui::kIdOk, ok);
    SetControl(k52::ui::kIdCancel, cancel);
}

bool CIhmDlgPasswordMacro::OnInitDialog()
{
    setWindowTitle(LoadShellString(kTextCaption));
    k52::ui::SetControlText(*this, kPrompt, LoadShellString(kTextPrompt));
    k52::ui::SetControlText(*this, kExplanation, LoadShellString(kTextExplanation));
    k52::ui::SetControlText(*this, k52::ui::kIdCancel, LoadShellString(kTextCancel));
    k52::ui::SetControlText(*this, kProtected, LoadShellString(kTextProtected));
    // Caps the entry at kDigits characters, so the length test in OnOK can fail only for an entry
    // that is too short.
    Item<QLineEdit>(kEdit)->setMaxLength(kDigits);
    return CIhmDlgHelp::OnInitDialog();
}

void CIhmDlgPasswordMacro::DoDataExchange(k52::ui::DataExchange& exchange)
{
    if (SkipExchange(exchange))
        return;
    if (!exchange.IsSaving()) {
        // A fresh dialog shows an empty field, not "0".
        k52::ui::SetControlText(*this, kEdit, m_password == 0 ? QString() : QString::number(m_password));
        return;
    }
    // The exchange works on an int copy, so m_password changes only after both calls have
    // returned.
    int password = m_password;
    k52::ui::DDX_Text(exchange, kEdit, password);
    k52::ui::DDV_MinMaxInt(exchange, password, 0, kMaxPassword);
    m_password = password;
}

void CIhmDlgPasswordMacro::OnOK()
{
    if (!UpdateData(true))
        return;
    auto* edit = Item<QLineEdit>(kEdit);
    // Counts the characters of the text, not the number: "0042" is stored as 42, which no longer
    // shows that leading zeros were typed.
    if (edit->text().size() != kDigits) {
        k52::platform::AppMessageBox(LoadShellString(kTextIncomplete), k52::platform::kMbOk);
        edit->setFocus();
        edit->selectAll();
        return;
    }
    EndDialog(k52::ui::kIdOk);
}

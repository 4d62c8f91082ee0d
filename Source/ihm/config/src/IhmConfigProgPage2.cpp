/*
 * Edits a program's cycle factor, watchdog, panel restriction, PWM frequency and four-digit
 * password. OnInitPage fills the lists and turns the stored password number into text,
 * DoDataExchange moves the members to and from the controls, and OnKillActive turns the password
 * texts back into numbers and keeps the user on the page while they are incomplete or differ. The
 * members that describe the document, such as m_isFbd, m_hasDocument and the factor limits, must
 * be set before OnInitPage, which decides with them what is shown and enabled.
 */
#include "config/IhmConfigProgPage2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>

#include "app/BaseRessources.h"
#include "controls/IhmSpinButton.h"
#include "platform/ui/DataExchange.h"

namespace {

enum : int {
    kCycleText = 8270,
    kCycleFactor = 8271,
    kBaseCycle = 8574,
    kCycleSpin = 8575,
    kWatchdogText = 8435,
    kWatchdog = 8436,
    kPanel = 8438,
    kFilterText = 8439,
    kFilter = 8440,
    kPwm = 8442,
    kPwmText = 8707,
    kCompileOption = 8578,
    kPasswordText = 8743,
    kConfirmationText = 8744,
    kProtection = 8745,
    kPassword = 8746,
    kConfirmation = 8747,
    kPasswordHint = 8748,
    kPasswordNote = 8750,
    kPasswordFrame = 8751,
    kInfoIcon = 8716,
};

constexpr std::uint32_t kTextIncomplete = 37237;
constexpr std::uint32_t kTextFourZeros = 37667;
constexpr std::uint32_t kTextDifferent = 37092;

// The controls of the macro password that a locked document disables.
constexpr int kPasswordEdits[] = {kPassword, kConfirmation, kPasswordText, kConfirmationText, kPasswordHint};

// A decimal number; none leaves the value as it was.
void ReadNumber(const QString& text, int& value)
{
    bool ok = false;
    // The conversion fails for empty text, for other characters and for a number too large for
    // int. Leading zeros are accepted: "0042" gives 42.
    const int number = text.trimmed().toInt(&ok);
    if (ok)
        value = number;
}

bool IsFourDigits(const QString& text)
{
    // The text is tested because the number cannot show how many digits were typed: "7" and "0007"
    // both read as 7.
    return text.size() == CIhmConfigProgPage2::kPasswordDigits &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

const QStringList& CIhmConfigProgPage2::PwmFrequencies()
{
    // The position in this list is the PWM code itself, 0 for the first entry to 5 for the last,
    // so the order must not change.
    static const QStringList texts{QStringLiteral("1758.24 Hz"), QStringLiteral("451.59 Hz"),
                                   QStringLiteral("225.80 Hz"),  QStringLiteral("112.90 Hz"),
                                   QStringLiteral("56.45 Hz"),   QStringLiteral("14.11 Hz")};
    return texts;
}

CIhmConfigProgPage2::CIhmConfigProgPage2(QWidget* parent) : CIhmPropertyPage(kTemplate, kCaption, parent) {}

void CIhmConfigProgPage2::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    const auto label = [&](int id, std::uint32_t text) {
        // Text number 0 makes an empty label. The base cycle label is created that way and gets
        // its text in OnInitPage.
        auto* control = new QLabel(text ? LoadShellString(text) : QString(), this);
        control->setWordWrap(true);
        SetControl(id, control);
        return control;
    };
    layout->addWidget(label(kCycleText, 36106));
    auto* cycleRow = new QHBoxLayout;
    auto* factor = new QLineEdit(this);
    SetControl(kCycleFactor, factor);
    auto* spin = new CIhmSpinButton(this);
    SetControl(kCycleSpin, spin);
    cycleRow->addWidget(factor);
    cycleRow->addWidget(spin);
    cycleRow->addWidget(label(kBaseCycle, 0));
    layout->addLayout(cycleRow);

    layout->addWidget(label(kWatchdogText, 36127));
    auto* watchdog = new QComboBox(this);
    SetControl(kWatchdog, watchdog);
    layout->addWidget(watchdog);
    auto* panel = new QCheckBox(LoadShellString(36107), this);
    SetControl(kPanel, panel);
    layout->addWidget(panel);
    layout->addWidget(label(kFilterText, 36287));
    auto* filter = new QComboBox(this);
    SetControl(kFilter, filter);
    layout->addWidget(filter);
    layout->addWidget(label(kPwmText, 36204));
    auto* pwm = new QComboBox(this);
    SetControl(kPwm, pwm);
    layout->addWidget(pwm);
    auto* compile = new QPushButton(LoadShellString(41751), this);
    SetControl(kCompileOption, compile);
    layout->addWidget(compile);

    auto* frame = new QGroupBox(this);
    SetControl(kPasswordFrame, frame);
    auto* group = new QFormLayout(frame);
    auto* protection = new QCheckBox(LoadShellString(41634), frame);
    SetControl(kProtection, protection);
    group->addRow(protection);
    for (auto [textId, text, editId] : {std::tuple{kPasswordText, 41635u, kPassword},
                                        std::tuple{kConfirmationText, 41636u, kConfirmation}}) {
        auto* edit = new QLineEdit(frame);
        edit->setEchoMode(QLineEdit::Password);
        // A number edit: letters typed or pasted never reach the password.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), edit));
        SetControl(editId, edit);
        auto* caption = new QLabel(LoadShellString(text), frame);
        SetControl(textId, caption);
        group->addRow(caption, edit);
        // A line edit with a validator emits editingFinished only for acceptable text. The pattern
        // also accepts an empty or short entry, so leaving the field reads it in those cases too,
        // and the length is judged later in OnKillActive.
        connect(edit, &QLineEdit::editingFinished, this, [this] { ReadControlsOnLeavingField(); });
    }
    auto* hint = new QLabel(LoadShellString(36009), frame);
    SetControl(kPasswordHint, hint);
    group->addRow(hint);
    QLabel* icon = InformationIcon(frame);
    SetControl(kInfoIcon, icon);
    auto* note = new QLabel(LoadShellString(41656), frame);
    note->setWordWrap(true);
    SetControl(kPasswordNote, note);
    group->addRow(icon, note);
    layout->addWidget(frame);
    layout->addStretch();

    // A choice in a list, a click on the panel box or leaving the factor
    // reads the controls.
    for (QComboBox* list : {watchdog, filter, pwm})
        connect(list, &QComboBox::activated, this, [this] { UpdateData(true); });
    connect(factor, &QLineEdit::editingFinished, this, [this] { ReadControlsOnLeavingField(); });
}

void CIhmConfigProgPage2::OnInitPage()
{
    Item<QPushButton>(kCompileOption)->hide();
    Item<QLabel>(kBaseCycle)->setText(QStringLiteral("x %1 ms").arg(m_baseCycle));
    auto* watchdog = Item<QComboBox>(kWatchdog);
    // Each entry carries its value as item data, by which DoDataExchange finds it.
    for (int value = 0; value < 3; ++value)
        watchdog->addItem(LoadShellString(38212 + value), value);
    auto* filter = Item<QComboBox>(kFilter);
    // The data run 2, 1 and so differ from the positions 0, 1; the filter therefore has to be
    // looked up by data.
    filter->addItem(LoadShellString(38170), 2);
    filter->addItem(LoadShellString(38171), 1);
    // A hidden list still takes part in the exchange, so m_filter goes through it unchanged as
    // long as nobody selects another entry.
    filter->hide();
    GetDlgItem(kFilterText)->hide();
    SetupSpinButton(this, kCycleSpin, kCycleFactor, 0, m_minFactor, m_maxFactor, 0);
    Item<CIhmSpinButton>(kCycleSpin)->SetPos(m_cycleFactor);

    auto* pwm = Item<QComboBox>(kPwm);
    // A code without an entry of its own falls back to 0, the first frequency.
    if (m_pwmCode < 1 || m_pwmCode > 5)
        m_pwmCode = 0;
    // Without a document the list stays empty, and DoDataExchange then skips it and leaves
    // m_pwmCode alone.
    if (m_hasDocument) {
        pwm->addItems(PwmFrequencies());
        pwm->setEnabled(m_hasPwmOutput);
    }
    pwm->setVisible(m_isFbd);
    GetDlgItem(kPwmText)->setVisible(m_isFbd);

    // Zero in both numbers means that no password is set. Otherwise the number is padded to four
    // digits, so 42 appears as "0042", and the confirmation starts out equal to the password.
    if (m_password != 0 || m_confirmation != 0) {
        m_passwordText = QString::asprintf("%04d", m_password);
        m_confirmationText = m_passwordText;
        m_protection = 1;
    } else {
        m_passwordText.clear();
        m_confirmationText.clear();
        m_protection = 0;
    }
    if (m_isFbd) {
        Item<QLineEdit>(kPassword)->setMaxLength(kPasswordDigits);
        Item<QLineEdit>(kConfirmation)->setMaxLength(kPasswordDigits);
        GetDlgItem(kProtection)->setEnabled(!PasswordControlsLocked());
        ApplyProtection();
    } else {
        GetDlgItem(kPasswordFrame)->hide();
    }
}

void CIhmConfigProgPage2::ApplyProtection()
{
    // Unticking the protection box only disables the edits. Their texts remain, so ticking it
    // again before leaving the page brings the password back.
    const bool enabled = !PasswordControlsLocked() && m_protection != 0;
    for (int id : kPasswordEdits)
        GetDlgItem(id)->setEnabled(enabled);
}

void CIhmConfigProgPage2::DoDataExchange(k52::ui::DataExchange& exchange)
{
    if (SkipExchange(exchange))
        return;
    using namespace k52::ui;
    DDX_Text(exchange, kCycleFactor, m_cycleFactor);
    DDV_MinMaxInt(exchange, m_cycleFactor, m_minFactor, m_maxFactor);
    // With byData the member holds the data of the entry, otherwise its position. A value that no
    // entry carries gives index -1, which shows an empty selection.
    const auto list = [&](int id, int& value, bool byData) {
        auto* combo = Item<QComboBox>(id);
        if (!exchange.IsSaving()) {
            combo->setCurrentIndex(byData ? combo->findData(value) : value);
            return;
        }
        // An empty selection keeps the member. A watchdog value of 7, which is not in the list,
        // therefore survives a save until the user picks an entry.
        if (combo->currentIndex() < 0)
            return;
        value = byData ? combo->currentData().toInt() : combo->currentIndex();
    };
    list(kWatchdog, m_watchdog, true);
    list(kFilter, m_filter, true);
    if (Item<QComboBox>(kPwm)->count() > 0) {
        list(kPwm, m_pwmCode, false);
        if (m_pwmCode < 1 || m_pwmCode > 5)
            m_pwmCode = 0;
    }
    DDX_Check(exchange, kPanel, m_panelRestricted);
    DDX_Check(exchange, kProtection, m_protection);
    // The passwords travel as text and without a check here, since the two fields naturally differ
    // while the user is still between them.
    DDX_Text(exchange, kPassword, m_passwordText);
    DDX_Text(exchange, kConfirmation, m_confirmationText);
}

bool CIhmConfigProgPage2::OnCommand(int id)
{
    if (id == kPanel) {
        UpdateData(true);
        return true;
    }
    if (id == kProtection) {
        // Only the box itself is read, not the whole page, so this click does not run the range
        // check on the cycle factor.
        m_protection = Item<QCheckBox>(kProtection)->isChecked() ? 1 : 0;
        ApplyProtection();
        return true;
    }
    return CIhmPropertyPage::OnCommand(id);
}

// Shows the message and selects the content of the field at fault, so that typing replaces it. The
// result is false so that OnKillActive can return it directly.
bool CIhmConfigProgPage2::RefusePassword(std::uint32_t text, int control)
{
    ShowRefusal(text);
    if (auto* edit = Item<QLineEdit>(control)) {
        edit->setFocus();
        edit->selectAll();
    }
    return false;
}

bool CIhmConfigProgPage2::OnKillActive()
{
    if (!CIhmPropertyPage::OnKillActive())
        return false;
    if (!IsWindowCreated() || IsCancelled())
        return true;
    // An empty text leaves the earlier number in place, so the numbers alone cannot show that a
    // field was emptied.
    ReadNumber(m_passwordText, m_password);
    ReadNumber(m_confirmationText, m_confirmation);
    // Without protection both numbers become 0, which the next OnInitPage reads as no password.
    if (m_protection == 0) {
        m_password = 0;
        m_confirmation = 0;
        return true;
    }
    // While locked, the password controls are disabled and the user could not correct anything, so
    // nothing is refused.
    if (PasswordControlsLocked())
        return true;
    // With 1234 stored and both fields emptied, the numbers are still 1234; only this test on the
    // texts notices it.
    if (m_passwordText.isEmpty() && m_confirmationText.isEmpty())
        return RefusePassword(kTextIncomplete, kPassword);
    // "0000" is refused because 0 already stands for no password, so the protection would be lost
    // on the next load.
    if (m_password == 0 && m_confirmation == 0)
        return RefusePassword(kTextFourZeros, kPassword);
    // "12" in both fields would agree as numbers, so the length is tested before the comparison.
    // One field left empty is caught by these two tests as well, with the focus on that field.
    if (!IsFourDigits(m_passwordText))
        return RefusePassword(kTextIncomplete, kPassword);
    if (!IsFourDigits(m_confirmationText))
        return RefusePassword(kTextIncomplete, kConfirmation);
    // Both texts have exactly four digits by now, so equal numbers also mean equal texts.
    if (m_password != m_confirmation)
        return RefusePassword(kTextDifferent, kConfirmation);
    return true;
}

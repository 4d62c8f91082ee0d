/*
 * Edits a comparison of V1 with either V2 or a constant, on 16 or 32 bits depending on the block.
 * SetFonction fixes the number range, LoadParams turns the stored operator code into a radio
 * position, and StoreParams turns it back. While the page is open, changes of operator, operand or
 * constant run RefreshComment, which reads the controls and rebuilds the operator picture and the
 * automatic comment. SetFonction has to come before LoadParams and OnInitDialog, since both depend
 * on the block's width.
 */
#include "param/IhmParamFbdCompare32.h"

#include <array>
#include <limits>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/BaseRessources.h"
#include "app/RessourcePictures.h"
#include "dialogs/DialogHelpers.h"
#include "fct/FctBase.h"
#include "fct/blocks/FctFbdCompareBase.h"
#include "param/IhmParamNumeric.h"
#include "platform/MessageBox.h"

namespace {

// Indexed by radio position, with the stored code as value: the first radio stands for code 3.
// kIcons uses the same order, so the two tables must change together.
constexpr std::array<int, 6> kCodes = {3, 6, 1, 4, 5, 2};
constexpr std::array<std::uint32_t, 6> kIcons = {202, 203, 199, 198, 201, 200};
constexpr int kCentreIcon = 1110;
constexpr QSize kOperatorIconSize(32, 32);

// Gives an empty icon without resources or for a position outside the table, including the -1 of
// an unknown code.
QIcon OperatorIcon(int position)
{
    const CBaseRessources* ressources = GetBaseRessources();
    if (!ressources || position < 0 || position >= static_cast<int>(kIcons.size()))
        return {};
    return CRessourcePictures(*ressources).LoadIconById(kIcons[static_cast<std::size_t>(position)]);
}
constexpr int kFirstInputLabel = 1014;
constexpr int kSecondInputLabel = 1015;

}  // namespace

// Code 4, for example, is at position 3. An unknown code gives -1, which matches no radio.
int CIhmParamFbdCompare32::PositionOfCode(int code)
{
    for (std::size_t i = 0; i < kCodes.size(); ++i)
        if (kCodes[i] == code)
            return static_cast<int>(i);
    return -1;
}

int CIhmParamFbdCompare32::CodeOfPosition(int position)
{
    // The inverse of PositionOfCode, except that a position outside the table gives code 1. An
    // unknown code left as it is on the page is therefore stored as 1.
    return position >= 0 && position < static_cast<int>(kCodes.size()) ? kCodes[position] : 1;
}

bool CIhmParamFbdCompare32::IsWide() const
{
    const auto* compare = dynamic_cast<const CFctFbdCompareBase*>(GetFonction());
    // A block of another class counts as 16-bit.
    return compare && compare->Is32Bit();
}

void CIhmParamFbdCompare32::SetFonction(CFctBase* block)
{
    CIhmParamFormPage::SetFonction(block);
    m_minimum = IsWide() ? std::numeric_limits<std::int32_t>::min() : -32768;
    m_maximum = IsWide() ? std::numeric_limits<std::int32_t>::max() : 32767;
}

void CIhmParamFbdCompare32::LoadParams(ParamBlock params)
{
    position = PositionOfCode(GetParamValue("P1", params));
    withConstant = GetParamValue("P2", params);
    if (dynamic_cast<const CFctFbdCompareBase*>(GetFonction())) {
        const std::int32_t stored = GetParamValue("P3", params);
        // On 16 bits the low half is read as signed, so a stored 65535 becomes -1.
        constant = IsWide() ? stored : static_cast<std::int16_t>(stored);
    }
}

void CIhmParamFbdCompare32::StoreParams(ParamBlock& params)
{
    SetParamValue("P1", CodeOfPosition(position) & 0xFF, params);
    SetParamValue("P2", withConstant, params);
    SetParamValue("P3", constant, params);
}

void CIhmParamFbdCompare32::OnInitDialog()
{
    CIhmParamFormPage::OnInitDialog();
    auto* group = new QGroupBox(LoadShellString(34062), this);
    auto* column = new QVBoxLayout(group);
    Register(2253, group);
    QString labels[2];
    if (CFctBase* block = GetFonction()) {
        block->GetInputLabel(1, labels[0]);
        block->GetInputLabel(2, labels[1]);
    }
    for (const int id : {kFirstInputLabel, kSecondInputLabel}) {
        // The id doubles as index: 1014 takes the first label and 1015 the second, so the two ids
        // must stay consecutive.
        auto* edit = new QLineEdit(labels[id - kFirstInputLabel], this);
        edit->setReadOnly(true);
        Register(id, edit, column);
    }
    // The operator radios show the operator; its picture is the look only.
    AddRadios({{1104, 0}, {1105, 0}, {1106, 0}, {1107, 0}, {1108, 0}, {1109, 0}}, column);
    // Each operator's picture, its symbol where the picture is missing.
    for (int i = 0; i < 6; ++i) {
        QString symbol;
        CFctFbdCompareBase::GetOperatorSymbol(kCodes[i], symbol);
        // Relies on the radio ids running on from kFirstOperatorRadio in the order of kCodes.
        auto* radio = Item<QRadioButton>(kFirstOperatorRadio + i);
        radio->setToolTip(symbol);
        const QIcon icon = OperatorIcon(i);
        if (icon.isNull()) {
            radio->setText(symbol);
        } else {
            // At its own size: shrunk to a small icon, the sign's thin
            // strokes fade to a grey that reads as a disabled choice.
            radio->setIcon(icon);
            radio->setIconSize(kOperatorIconSize);
        }
    }
    Register(kCentreIcon, new QLabel(this), column);
    AddRadios({{kCompareInput, 0}, {kCompareConstant, 0}}, column);
    Item<QRadioButton>(kCompareInput)->setText(QStringLiteral("V2"));
    Item<QRadioButton>(kCompareConstant)->setText(QStringLiteral("#"));
    AddSpinEdit(kConstantEdit, kConstantSpin, 1227, m_minimum, m_maximum, column);
    connect(Item<QLineEdit>(kConstantEdit), &QLineEdit::textChanged, this, [this] { OnConstantChanged(); });
    connect(Item<QLineEdit>(kConstantEdit), &QLineEdit::editingFinished, this, [this] { RefreshComment(); });
    Column().addStretch();
    UpdateData(false);
    // Set after the fill: UpdateData(false) changes the constant field, whose signal calls
    // RefreshComment, and that would read the controls back while they are still being filled.
    m_ready = true;
    RefreshComment();
}

// The constant has no range check here; OnConstantChanged keeps it within bounds while it is
// typed.
void CIhmParamFbdCompare32::Exchange(k52::ui::DataExchange& exchange)
{
    k52::ui::DDX_Radio(exchange, {1104, 1105, 1106, 1107, 1108, 1109}, position);
    k52::ui::DDX_Radio(exchange, {kCompareInput, kCompareConstant}, withConstant);
    DDX_IntFormat(exchange, kConstantEdit, constant);
}

void CIhmParamFbdCompare32::OnClicked(int id)
{
    if ((id >= kFirstOperatorRadio && id <= kFirstOperatorRadio + 5) || id == kCompareInput || id == kCompareConstant)
        RefreshComment();
}

void CIhmParamFbdCompare32::RefreshComment()
{
    if (!m_ready)
        return;
    UpdateData(true);
    // No operator chosen: no picture.
    if (auto* centre = Item<QLabel>(kCentreIcon)) {
        const QIcon icon = OperatorIcon(position);
        centre->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(kOperatorIconSize));
    }
    QString symbol;
    CFctFbdCompareBase::GetOperatorSymbol(CodeOfPosition(position), symbol);
    // With constant 12 the comment ends in 12, otherwise in V2.
    const QString right = withConstant == 1 ? QString::number(constant) : QStringLiteral("V2");
    SetHostAutoComment(QStringLiteral("V1 ") + symbol + u' ' + right);
}

void CIhmParamFbdCompare32::OnConstantChanged()
{
    auto* edit = Item<QLineEdit>(kConstantEdit);
    long long typed = 0;
    // Text that is not a number yet, such as an empty field, is left alone so typing can go on.
    // m_checking stops the second call that the setText below sets off.
    if (m_checking || !edit || !ReadTypedNumber(edit->text(), typed))
        return;
    // Typing 40000 for a 16-bit block puts 32767 in the field and then shows the permitted range.
    if (typed < m_minimum || typed > m_maximum) {
        m_checking = true;
        // The bound goes in first: the box takes the focus from the field,
        // and the field's end of edit then reads a number it takes.
        edit->setText(QString::number(typed < m_minimum ? m_minimum : m_maximum));
        k52::platform::AppMessageBox(RangeMessage(kTextRangeMessage, m_minimum, m_maximum), k52::platform::kMbOk);
        UpdateData(true);
        m_checking = false;
    }
    RefreshComment();
}

/*
 * Lets the user pick a timer kind and adds a block of that kind to the receiver. The table
 * kWizardTimers drives the dialog: a row supplies the radio button, its caption, the block types
 * without and with external setpoint, and the explanation picture. DoDataExchange moves the chosen
 * row's index and the setpoint tick between the controls and m_timer and m_setpoint.
 * UpdatePictures redraws from these after a radio press, and OnOK reads the controls once more
 * before it creates the block.
 */
#include "dialogs/IhmWizardTimer.h"

#include "app/BaseRessources.h"
#include "base/BaseAbonne.h"
#include "base/BaseGestObjet.h"
#include "controls/IhmCtrlBitmap.h"
#include "fct/FctBase.h"
#include "fct/FctGestFonction.h"
#include "fct/FctServices.h"
#include "platform/ui/DataExchange.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
constexpr std::uint32_t kTextTitle = 41378;     // "Temporisateurs"
constexpr std::uint32_t kTextGroup = 41384;     // "Symbole"
constexpr std::uint32_t kTextSetpoint = 41385;  // "Consigne externe"
constexpr std::uint32_t kTextOk = 36060;
constexpr std::uint32_t kTextCancel = 36016;
// A position in kWizardTimers, so it has to follow if the rows of that table are reordered.
constexpr int kPulseIndex = 1;
constexpr int kBlockPictureSize = 72;
constexpr int kExplanationWidth = 268;
constexpr int kExplanationHeight = 88;

}  // namespace

std::uint16_t WizardTimerType(int index, bool externalSetpoint)
{
    // An index outside the table gives type 0 instead of reading past its end. Index 1 with
    // externalSetpoint set gives typeWithSetpoint of the second row, and without it that row's
    // type.
    if (index < 0 || index >= kWizardTimerCount)
        return 0;
    const WizardTimerRow& row = kWizardTimers[index];
    return externalSetpoint ? row.typeWithSetpoint : row.type;
}

CIhmWizardTimer::CIhmWizardTimer(CBaseGestObjet& receiver, QWidget* parent)
    : CIhmDlgHelp(kTemplate, parent), m_receiver(receiver)
{
    SetHelpId(kHelpContext);
    auto* layout = new QGridLayout(this);
    auto* choices = new QVBoxLayout;
    for (const WizardTimerRow& row : kWizardTimers) {
        auto* radio = new QRadioButton(this);
        choices->addWidget(radio);
        SetControl(row.radio, radio);
    }
    auto* setpoint = new QCheckBox(this);
    choices->addWidget(setpoint);
    SetControl(kSetpoint, setpoint);
    auto* group = new QGroupBox(this);
    auto* groupLayout = new QVBoxLayout(group);
    m_blockPicture = new CIhmCtrlBitmap(kBlockPictureSize, kBlockPictureSize, group);
    m_blockPicture->setFixedSize(kBlockPictureSize, kBlockPictureSize);
    groupLayout->addWidget(m_blockPicture, 0, Qt::AlignCenter);
    m_explanation = new CIhmCtrlBitmap(kExplanationWidth, kExplanationHeight, this);
    m_explanation->setFixedSize(kExplanationWidth, kExplanationHeight);
    auto* ok = new QPushButton(this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(this);
    auto* help = new QPushButton(QStringLiteral("?"), this);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    buttons->addStretch();
    layout->addLayout(choices, 0, 0);
    layout->addWidget(group, 0, 1);
    layout->addLayout(buttons, 0, 2);
    layout->addWidget(m_explanation, 1, 0, 1, 3);
    SetControl(kOk, ok);
    SetControl(kCancel, cancel);
    SetControl(k52::ui::kIdHelp, help);
    SetControl(kGroup, group);
    SetControl(kBlockPicture, m_blockPicture);
    SetControl(kExplanation, m_explanation);
}

void CIhmWizardTimer::DoDataExchange(k52::ui::DataExchange& exchange)
{
    // Once the dialog is cancelled, a save is skipped and the members keep their values.
    if (SkipExchange(exchange))
        return;
    // The position of the checked button in this list becomes m_timer, which then indexes
    // kWizardTimers. The list must therefore keep the order of the table and grow along with it.
    k52::ui::DDX_Radio(exchange,
                       {kWizardTimers[0].radio, kWizardTimers[1].radio, kWizardTimers[2].radio,
                        kWizardTimers[3].radio, kWizardTimers[4].radio},
                       m_timer);
    // DDX_Check works on an int, so the bool passes through a local: it supplies 0 or 1 when the
    // box is filled and brings the tick back when it is saved.
    int setpoint = m_setpoint ? 1 : 0;
    k52::ui::DDX_Check(exchange, kSetpoint, setpoint);
    m_setpoint = setpoint != 0;
}

bool CIhmWizardTimer::OnInitDialog()
{
    setWindowTitle(LoadShellString(kTextTitle));
    for (const WizardTimerRow& row : kWizardTimers)
        k52::ui::SetControlText(*this, row.radio, LoadShellString(row.caption));
    k52::ui::SetControlText(*this, kSetpoint, LoadShellString(kTextSetpoint));
    Item<QGroupBox>(kGroup)->setTitle(LoadShellString(kTextGroup));
    k52::ui::SetControlText(*this, kOk, LoadShellString(kTextOk));
    k52::ui::SetControlText(*this, kCancel, LoadShellString(kTextCancel));
    // This has to come before UpdatePictures, which reads the controls back: the base call first
    // fills them from m_timer and m_setpoint.
    CIhmDlgHelp::OnInitDialog();
    UpdatePictures();
    return true;
}

bool CIhmWizardTimer::OnCommand(int id)
{
    if (id == kOk) {
        OnOK();
        return true;
    }
    if (id == kCancel) {
        OnCancel();
        return true;
    }
    // A tick only needs saving. The pictures depend on the row alone, as the block picture uses
    // row.type with or without the setpoint.
    if (id == kSetpoint) {
        UpdateData(true);
        return true;
    }
    for (const WizardTimerRow& row : kWizardTimers) {
        if (id == row.radio) {
            UpdatePictures();
            return true;
        }
    }
    return CIhmDlgHelp::OnCommand(id);
}

void CIhmWizardTimer::UpdatePictures()
{
    UpdateData(true);
    // The index is about to address the table, so a value outside it, such as one for no checked
    // button, falls back to the first row.
    if (m_timer < 0 || m_timer >= kWizardTimerCount)
        m_timer = 0;
    const WizardTimerRow& row = kWizardTimers[m_timer];
    m_blockPicture->SetBlockPicture(row.type, 0, 0);
    m_explanation->SetBitmapId(row.explanation);
    // The setpoint box is greyed for the row at index 1 and enabled again for the others.
    GetDlgItem(kSetpoint)->setEnabled(m_timer != kPulseIndex);
}

void CIhmWizardTimer::OnOK()
{
    UpdateData(true);
    IFctDocument* document = GetActiveProjetDoc();
    // A block is made only when a document is active and its program type is kFctProgramFbd;
    // otherwise nothing reaches the receiver.
    if (document && document->GetProgramType() == kFctProgramFbd) {
        if (CFctBase* block = CFctGestFonction::CreateFonction(WizardTimerType(m_timer, m_setpoint))) {
            block->LoadModel();
            block->TryCreateInstance();
            // The receiver takes the graphic, not the block. A block for which no graphic could be
            // made has no way there and is deleted here.
            if (CBaseObjet* graphic = block->CreateGfxFonction())
                m_receiver.Add(graphic);
            else
                delete block;
        }
    }
    // The dialog closes with OK whether a block was made or not.
    EndDialog(k52::ui::kIdOk);
}

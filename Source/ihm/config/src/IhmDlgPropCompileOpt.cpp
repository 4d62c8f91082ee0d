/*
 * Lets the user choose between normal and accelerated compilation with a single check box.
 * OnInitDialog shows m_compileOption in the box, and OnCommand writes it back at each click, not
 * at OK. The member may therefore have changed even when the dialog is cancelled, so a caller must
 * look at the dialog's result before using it.
 */
#include "config/IhmDlgPropCompileOpt.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/BaseRessources.h"
#include "platform/ui/StandardButtons.h"

namespace {

constexpr int kAcceleratedBox = 8758;
constexpr int kHiddenHelp = 8759;

}  // namespace

CIhmDlgPropCompileOpt::CIhmDlgPropCompileOpt(QWidget* parent) : CIhmDlgHelp(kTemplate, parent)
{
    SetHelpId(kHelpTopic);
    auto* layout = new QVBoxLayout(this);
    auto* box = new QCheckBox(this);
    SetControl(kAcceleratedBox, box);
    layout->addWidget(box);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (int id : {k52::ui::kIdOk, k52::ui::kIdCancel, kHiddenHelp}) {
        auto* button = new QPushButton(k52::ui::StandardButtonText(id), this);
        SetControl(id, button);
        buttons->addWidget(button);
    }
    // Hidden but still created and registered, because OnInitDialog sets its text by id.
    GetDlgItem(kHiddenHelp)->hide();
    layout->addLayout(buttons);
}

bool CIhmDlgPropCompileOpt::OnInitDialog()
{
    Item<QCheckBox>(kAcceleratedBox)->setText(LoadShellString(41750));
    setWindowTitle(LoadShellString(41751));
    Item<QPushButton>(kHiddenHelp)->setText(LoadShellString(36271));
    // Any value other than kAccelerated shows as unchecked.
    Item<QCheckBox>(kAcceleratedBox)->setChecked(m_compileOption == kAccelerated);
    return CIhmDlgHelp::OnInitDialog();
}

bool CIhmDlgPropCompileOpt::OnCommand(int id)
{
    if (id == kAcceleratedBox) {
        m_compileOption = Item<QCheckBox>(kAcceleratedBox)->isChecked() ? kAccelerated : kNormal;
        return true;
    }
    return CIhmDlgHelp::OnCommand(id);
}

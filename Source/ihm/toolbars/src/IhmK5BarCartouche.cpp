/*
 * Shows a row of label and text buttons: a programme label, the program name, information texts
 * and a communication label. The setters keep their text and draw it through Show, which also
 * records the picture set it used. Once the buttons exist, OnButtonsCreated gives them actions
 * whose changes reach ApplyState. That method compares the wanted state with the recorded look
 * and, when they differ, draws the kept text again.
 */
#include "toolbars/IhmK5BarCartouche.h"

#include "app/BaseRessources.h"
#include "platform/ui/Commands.h"

#include <QAction>

namespace {

constexpr std::uint32_t kTextProgramme = 38110;
constexpr std::uint32_t kTextCommunication = 41869;
constexpr int kGapWidth = 15;
// The order here is the order on the bar, after the leading gap. The same table drives the actions
// and the edit mode, so a command left out gets neither.
constexpr std::uint32_t kItemCommands[] = {CIhmK5BarCartouche::kProgrammeLabel,  CIhmK5BarCartouche::kProgramName,
                                           CIhmK5BarCartouche::kFirstInfo,       CIhmK5BarCartouche::kFirstInfo + 1,
                                           CIhmK5BarCartouche::kFirstInfo + 2,   CIhmK5BarCartouche::kCommunicationLabel};

}  // namespace

const CIhmQu2Button::PictureSet CIhmK5BarCartouche::kPlainSet{851, 1068, 853, 851, 1068, 853,
                                                               851, 1068, 853, 851, 1068, 853};
// Differs from the plain set in the second and third groups of three; the first and last groups
// are the same in both.
const CIhmQu2Button::PictureSet CIhmK5BarCartouche::kActiveSet{851,  1068, 853,  1075, 1073, 1074,
                                                                1078, 1076, 1077, 851,  1068, 853};

CIhmK5BarCartouche::CIhmK5BarCartouche()
{
    SetBackground(Qt::white);
}

void CIhmK5BarCartouche::SetItemTable()
{
    // One gap plus the six commands; a longer command table needs a larger size here, or the loop
    // writes past the end.
    std::vector<Qu2ToolBarItem> items(7);
    items[0].width = kGapWidth;
    for (std::size_t i = 0; i < std::size(kItemCommands); ++i)
        items[i + 1].command = kItemCommands[i];
    CIhmQu2ToolBar::SetItemTable(std::move(items));
    setEnabled(true);
}

void CIhmK5BarCartouche::Show(std::uint32_t command, const QString& text, bool active)
{
    CIhmQu2Button* button = FindButton(command);
    // Nothing is recorded without a button, so the look stays unknown and a later ApplyState draws
    // it.
    if (!button)
        return;
    button->SetTextAndColors(active ? kActiveSet : kPlainSet, text);
    m_shownActive[command] = active;
}

void CIhmK5BarCartouche::SetProgramName(const QString& text)
{
    m_programName = text;
    // Drawn plain even on an enabled button; the next pass with the command enabled finds the
    // looks differ and draws it active.
    Show(kProgramName, text, false);
}

void CIhmK5BarCartouche::SetInfoText(int index, const QString& text)
{
    if (index < 0 || index >= kInfoCount)
        return;
    m_info[index] = text;
    Show(kFirstInfo + static_cast<std::uint32_t>(index), text, true);
}

QString CIhmK5BarCartouche::GetInfoText(int index) const
{
    return index >= 0 && index < kInfoCount ? m_info[index] : QString();
}

void CIhmK5BarCartouche::SetVersion(int major, int minor)
{
    m_version = QStringLiteral("V: %1.%2").arg(major).arg(minor);
}

void CIhmK5BarCartouche::ShowProgrammeLabel()
{
    Show(kProgrammeLabel, LoadShellString(kTextProgramme), true);
}

void CIhmK5BarCartouche::ShowCommunicationLabel()
{
    Show(kCommunicationLabel, LoadShellString(kTextCommunication), true);
}

QString CIhmK5BarCartouche::TextOf(std::uint32_t command) const
{
    if (command == kProgramName)
        return m_programName;
    // The offset from kFirstInfo is the index: kFirstInfo + 2 reads m_info[2].
    if (command >= kFirstInfo && command < kFirstInfo + kInfoCount)
        return m_info[command - kFirstInfo];
    if (command == kProgrammeLabel)
        return LoadShellString(kTextProgramme);
    if (command == kCommunicationLabel)
        return LoadShellString(kTextCommunication);
    return {};
}

void CIhmK5BarCartouche::UpdateItem(std::uint32_t command, bool highlighted)
{
    Show(command, TextOf(command), highlighted);
}

void CIhmK5BarCartouche::ApplyState(std::uint32_t command, bool enabled)
{
    CIhmQu2Button* button = FindButton(command);
    // Told at every idle pass: drawn again only when the state or the look
    // the texts left differs.
    if (button && button->isEnabled() == enabled && IsShownActive(command) == std::optional<bool>(enabled))
        return;
    if (button)
        button->setEnabled(enabled);
    UpdateItem(command, enabled);
}

void CIhmK5BarCartouche::UpdateForEditMode(bool editMode)
{
    for (std::uint32_t command : kItemCommands)
        ApplyState(command, editMode);
}

bool CIhmK5BarCartouche::OnButtonsCreated()
{
    for (std::uint32_t command : kItemCommands) {
        CIhmQu2Button* button = FindButton(command);
        if (!button)
            continue;
        // The button owns the action, so the pointer captured below lives as long as the
        // connection that uses it.
        auto* action = new QAction(button);
        k52::ui::SetActionCommand(action, command);
        // A text set since the last pass may have drawn the other set.
        k52::ui::SetActionToldEachUpdate(action);
        button->addAction(action);
        connect(action, &QAction::changed, this, [this, command, action] { ApplyState(command, action->isEnabled()); });
    }
    return true;
}

// No value means the command was never drawn, which equals neither true nor false and so forces a
// first drawing.
std::optional<bool> CIhmK5BarCartouche::IsShownActive(std::uint32_t command) const
{
    const auto found = m_shownActive.find(command);
    if (found == m_shownActive.end())
        return std::nullopt;
    return found->second;
}

/*
 * Holds the toolbar as a bar of tabs, each tab a list of buttons, with unique_ptr ownership at
 * both levels. Lookups and walks therefore hand out plain pointers that stay valid only while the
 * owner keeps the element. Bar and tab each carry one built-in cursor for their GetFirst/GetNext
 * pair. Two global pointers give the rest of the program access to the model palette and the
 * wizard catalogue.
 */
#include "dev/DevBarre.h"

#include <algorithm>

namespace {
// Both pointers are null until their setter runs, so users test the getter's result before calling
// through it.
IDevModelPalette* g_palette = nullptr;
IDevWizardCatalogue* g_wizards = nullptr;
}  // namespace

void SetDevModelPalette(IDevModelPalette* palette) { g_palette = palette; }
IDevModelPalette* GetDevModelPalette() { return g_palette; }
void SetDevWizardCatalogue(IDevWizardCatalogue* wizards) { g_wizards = wizards; }
IDevWizardCatalogue* GetDevWizardCatalogue() { return g_wizards; }

// --- tab ----------------------------------------------------------------------------------

bool CDevBarreFonctionsOnglet::HasWizardBouton(const QString& wizard, std::int32_t kind) const
{
    return std::any_of(m_buttons.begin(), m_buttons.end(),
                       [&](const auto& button) { return button->kind == kind && button->wizardName == wizard; });
}

int CDevBarreFonctionsOnglet::FindBouton(std::int32_t number, std::int32_t kind) const
{
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i]->number == number && m_buttons[i]->kind == kind)
            return static_cast<int>(i);
    }
    return -1;
}

// Drops every button with this number and kind, whereas RemoveWizardBouton stops after the first
// match.
void CDevBarreFonctionsOnglet::RemoveBouton(std::int32_t number, std::int32_t kind)
{
    std::erase_if(m_buttons, [&](const auto& button) { return button->number == number && button->kind == kind; });
}

void CDevBarreFonctionsOnglet::RemoveWizardBouton(const QString& wizard, std::int32_t kind)
{
    const auto found = std::find_if(m_buttons.begin(), m_buttons.end(), [&](const auto& button) {
        return button->kind == kind && button->wizardName == wizard;
    });
    if (found != m_buttons.end())
        m_buttons.erase(found);
}

// A negative index or one equal to the count appends; a larger one is refused and the button is
// destroyed with the parameter. With 3 buttons, -1 and 3 append, 1 inserts before the second, 4
// returns false.
bool CDevBarreFonctionsOnglet::InsertBouton(std::unique_ptr<Bouton> button, int index)
{
    const auto count = static_cast<int>(m_buttons.size());
    if (index > count)
        return false;
    if (index < 0 || index == count)
        m_buttons.push_back(std::move(button));
    else
        m_buttons.insert(m_buttons.begin() + index, std::move(button));
    return true;
}

CDevBarreFonctionsOngletBouton* CDevBarreFonctionsOnglet::GetFirstBouton()
{
    m_iterator = 0;
    return GetNextBouton();
}

// The cursor belongs to the tab, so two interleaved walks disturb each other. After the last
// button it returns nullptr until GetFirstBouton rewinds.
CDevBarreFonctionsOngletBouton* CDevBarreFonctionsOnglet::GetNextBouton()
{
    return m_iterator < m_buttons.size() ? m_buttons[m_iterator++].get() : nullptr;
}

// --- bar ----------------------------------------------------------------------------------

CDevBarreFonctionsOnglet* CDevBarre::GetFirstOnglet()
{
    m_iterator = 0;
    return GetNextOnglet();
}

CDevBarreFonctionsOnglet* CDevBarre::GetNextOnglet()
{
    return m_iterator < m_tabs.size() ? m_tabs[m_iterator++].get() : nullptr;
}

CDevBarreFonctionsOnglet* CDevBarre::AddOnglet(std::unique_ptr<Onglet> tab)
{
    m_tabs.push_back(std::move(tab));
    return m_tabs.back().get();
}

CDevBarreFonctionsOnglet* CDevBarre::FindOnglet(std::int32_t id) const
{
    for (const auto& tab : m_tabs) {
        if (tab->id == id)
            return tab.get();
    }
    return nullptr;
}

// With several tabs of one type, the first in bar order wins.
CDevBarreFonctionsOnglet* CDevBarre::FindOngletByType(std::int32_t type) const
{
    for (const auto& tab : m_tabs) {
        if (tab->type == type)
            return tab.get();
    }
    return nullptr;
}

CDevBarreFonctionsOnglet* CDevBarre::FindOngletByPosition(std::int32_t position) const
{
    for (const auto& tab : m_tabs) {
        if (tab->displayPosition == position)
            return tab.get();
    }
    return nullptr;
}

/*
 * Keeps a stack of silent modes, each with the bridges' error display flags to restore.
 */
#include "app/SilentMode.h"

void CSilentMode::PushSilentMode(int silent)
{
    Saved saved{m_silent, {}, m_bridges != nullptr};
    // Only the value 1 turns the displays off; 0 or 2 turns them on.
    const bool display = silent != 1;
    if (m_bridges) {
        for (int i = 0; i < IBridgeDisplayFlags::kBridgeCount; ++i) {
            saved.display[i] = m_bridges->GetErrorDisplay(i);
            m_bridges->SetErrorDisplay(i, display);
        }
    }
    m_stack.push_back(saved);
    m_silent = silent;
}

int CSilentMode::PopSilentMode()
{
    if (m_stack.empty())
        return m_silent;
    const Saved saved = m_stack.back();
    m_stack.pop_back();
    m_silent = saved.silent;
    // Flags are restored only if bridges were there at the push; otherwise none were saved.
    if (m_bridges && saved.hadBridges) {
        for (int i = 0; i < IBridgeDisplayFlags::kBridgeCount; ++i)
            m_bridges->SetErrorDisplay(i, saved.display[i]);
    }
    return m_silent;
}

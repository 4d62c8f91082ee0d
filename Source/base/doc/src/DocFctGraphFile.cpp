/*
 * Gives the project file's reader and writer access to the graph: storing it, renumbering its
 * macro definitions, and finishing and checking a load.
 */
#include "doc/DocFctGraphFile.h"

#include "base/BaseLoader.h"
#include "fct/FctGraphe.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroDef.h"

void CDocFctGraphFile::Store(CBaseBuffer& stream)
{
    m_graph.Serialize(stream);
}

std::vector<std::uint16_t> CDocFctGraphFile::GetMacroDefNumbers()
{
    std::vector<std::uint16_t> numbers;
    // Just the low byte of the key is reported: key 0x0203 gives 3.
    for (const CFctMacroDef* definition : m_graph.MacroDefs())
        numbers.push_back(static_cast<std::uint16_t>(definition->GetKey() & 0xFF));
    return numbers;
}

void CDocFctGraphFile::SetMacroDefNumber(std::size_t index, std::uint16_t number)
{
    // The index counts in the order of GetMacroDefNumbers, so the definitions must not change
    // between the two calls. An index past the end is ignored.
    const std::vector<CFctMacroDef*> definitions = m_graph.MacroDefs();
    if (index < definitions.size())
        definitions[index]->ChangeKey(number);
}

void CDocFctGraphFile::BuildMacroInnerLinks()
{
    for (CFctMacro* macro : m_graph.Macros())
        macro->BuildInnerLinks();
}

bool CDocFctGraphFile::HoldsWholeProgram(const CBaseBuffer& stream)
{
    // The older layout names no definition list.
    if (CFctGraphe::UsesOldLayout(stream))
        return true;
    const std::uint32_t definitions = m_graph.GetLoadedDefListId();
    // An id of 0 means that the load met no definition list, so the program counts as incomplete.
    return definitions != 0 && WasMemberListLoaded(definitions);
}

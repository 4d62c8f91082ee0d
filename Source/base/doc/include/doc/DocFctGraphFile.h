// The graph section of a project file over the program graph: the graph
// writes its own records, and the macro definitions' numbers and inner
// links are settled after a read. The document the loader fills (it must
// also be the program's document for the block records) comes from whoever
// binds the graph to the project document.
#pragma once

#include "doc/DocFileSections.h"

class CFctGraphe;

class CDocFctGraphFile : public IDocGraphFile {
public:
    CDocFctGraphFile(CFctGraphe& graph, IBaseDocument* loadDocument)
        : m_graph(graph), m_loadDocument(loadDocument) {}

    void Store(CBaseBuffer& stream) override;
    IBaseDocument* GetLoadDocument() override { return m_loadDocument; }
    // The numbers 1 to 127 of the definitions' keys.
    std::vector<std::uint16_t> GetMacroDefNumbers() override;
    void SetMacroDefNumber(std::size_t index, std::uint16_t number) override;
    void BuildMacroInnerLinks() override;
    // The graph's records end with its definition list and that list's
    // member list, which the graph's record names.
    bool HoldsWholeProgram(const CBaseBuffer& stream) override;

private:
    CFctGraphe& m_graph;
    IBaseDocument* m_loadDocument;
};

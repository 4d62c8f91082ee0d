// The program graph of a project document: the graph of the program model
// (CFctGraphe) as the document, its commands, its consistency passes and
// its project file see it.
#pragma once

#include "doc/DocFctGraphFile.h"
#include "doc/DocGraph.h"
#include "doc/DocTargetHosts.h"

#include <map>
#include <memory>

class CFctBase;
class CFctGraphe;

// A block of the graph as the consistency passes see it.
class CDocFctBlock : public IDocBlock {
public:
    explicit CDocFctBlock(CFctBase& block) : m_block(block) {}
    CBaseObjet* GetObject() override;
    std::uint16_t GetType() const override;
    std::uint16_t GetNumber() const override;
    QString GetNumberText() const override;
    QString GetName() const override;
    std::vector<CBaseObjet*> GetBlockGraphics() override;
    CBaseObjet* CreateGraphic() override;
    bool CheckParams() override;
    bool IsUnknown() const override;
    std::uint16_t GetAddress() const override;
    CFctBase& Block() { return m_block; }

private:
    CFctBase& m_block;
};

// A block as the command layer's parameter change sees it.
class CDocFctParamTarget : public IDocParamTarget {
public:
    explicit CDocFctParamTarget(CFctBase& block) : m_block(block) {}
    int GetParamCount() const override;
    int GetPsCount() const override;
    void FillParamBlock(ParamBlock& record) override;
    void UpdateParamValues(const ParamBlock& record) override;

private:
    CFctBase& m_block;
};

class CDocFctGraph : public IDocGraph, public IDocSessionGraph {
public:
    CDocFctGraph();
    ~CDocFctGraph() override;
    CDocFctGraph(const CDocFctGraph&) = delete;
    CDocFctGraph& operator=(const CDocFctGraph&) = delete;

    CFctGraphe& Graph() { return *m_graph; }

    // The graph takes the document and a fresh program table.
    bool Init(CIhmProjetDoc& document) override;
    void Empty() override;

    void RenumberBlocks() override;
    void RenumberAllMacroDefs() override;
    void AutoLabelConnexions() override;
    void CallSlot11OnAll() override;
    std::uint16_t AllocateMacroKey() override;
    bool IsMacroKeyFree(std::uint16_t key) override;
    // The selected blocks leave the graph for a new definition of that
    // number; its macro block takes their place.
    IDocBlock* CreateMacroFromBlocks(std::uint16_t number, const std::vector<IDocBlock*>& blocks,
                                     const std::vector<SDescES>& pins, IDocMacroView& view, const QString& picture, bool addMode,
                                     bool& sameDefinition) override;
    ProgramTable* GetProgramTable() override;
    std::vector<IDocBlock*> GetBlocks() override;
    void PurgeSecondList() override;
    IDocBlock* FindMetierBlock(std::uint16_t type, std::uint16_t address) override;
    IDocBlock* CreateMetierBlock(std::uint16_t type, std::uint16_t address) override;
    void DeleteBlocks(const std::vector<IDocBlock*>& blocks) override;
    bool HasMacroBlocks() override;

    CBaseObjet* GetObject() override;
    IFctBlockList* GetBlockList() override;
    CBaseObjet* FindMacroDef(std::uint16_t key) override;
    CBaseObjet* FindBlockByNumber(std::uint16_t number) override;
    std::uint16_t AllocateMacroKey(const std::vector<std::uint16_t>& reserved) override;

    IDocGraphFile* GetFile() override { return m_file.get(); }

    // --- the compile and the sessions
    bool RebuildProgramTable() override;
    bool FlattenMacros(int& result) override;
    std::uint8_t* GetMonitoringImage() override;
    void RebuildBitMoveMap() override;
    // The plug-in libraries of the program's blocks as the write and the
    // simulation see them, one a type; valid until the next call.
    std::vector<IDocMetierDef*> CollectMetierDefs() override;
    bool HasBlocksOfType(std::uint16_t type) override;
    int CountBlocksOfType(std::uint16_t type) override;
    bool ParamsChangedOnline() override;
    void TakeOnlineValuesAsInitial() override;
    void ForgetOnlineValues() override;
    void NotifyAllViews() override;
    void UpdateBlockFromMonitor(BlockInstance& instance, int list, int index) override;
    IDocParamTarget* FindParamTarget(std::uint16_t number, std::uint16_t mask) override;

private:
    // The one adapter of a block, kept while the block lives in the graph.
    IDocBlock* Adapter(CFctBase* block);
    void ForgetAdapters();
    // The block behind one of our adapters, its adapter and parameter target
    // dropped; null for another kind of block.
    CFctBase* ReleaseBlock(IDocBlock* docBlock);

    CIhmProjetDoc* m_document = nullptr;
    std::unique_ptr<CFctGraphe> m_graph;
    std::vector<std::unique_ptr<IDocMetierDef>> m_metierDefs;
    std::unique_ptr<CDocFctGraphFile> m_file;
    std::map<CFctBase*, std::unique_ptr<CDocFctBlock>> m_adapters;
    std::map<CFctBase*, std::unique_ptr<CDocFctParamTarget>> m_paramTargets;
};

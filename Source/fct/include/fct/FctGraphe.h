// The program of a project document: its blocks, the macro definitions its
// macro blocks use (one per distinct macro, owned by the graph), the program
// configuration kept in the program table's header, and the monitoring
// table. The block list operations reach the inner blocks of every macro;
// the 2048-block limit counts inner blocks, not macro blocks.
#pragma once

#include "fct/FctGestFonction.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CFctMacro;
class CFctMacroDef;

// The edit view, as the graph builds a diagram from a program read back
// from a controller.
class IFctDiagramView {
public:
    virtual ~IFctDiagramView() = default;
    // A new graphic for the block, moved to the point; null when none.
    virtual CBaseObjet* CreateBlockGraphic(CFctBase* block, int x, int y) = 0;
    // The routing-mask kind of a graphic: 0x100000 input blocks, 0x200000 outputs.
    virtual std::uint32_t GetRoutingKind(CBaseObjet* graphic) = 0;
    // The I/O terminal graphic of a bank and index, or null.
    virtual CBaseObjet* FindPlotES(int bank, int index, bool input) = 0;
    // Aligns the graphic on the terminal and subscribes the terminal to it
    // when it was not yet a subscriber.
    virtual void AlignBlockGraphic(CBaseObjet* graphic, CBaseObjet* terminal) = 0;
    // Adds a graphic and its subscribers to the view's objects.
    virtual void AddGraphic(CBaseObjet* graphic) = 0;
    // A link graphic between the connection points that show a source pin
    // (group 0 or 2) and a destination input; 1 when made.
    virtual int AddLinkGraphic(CFctBase* source, int group, int pin, CFctBase* destination, int input) = 0;
};

// The completion operation of network and Modbus client blocks, from the
// block library.
using FctBlockCompletion = std::function<void(CFctBase* block)>;
void SetNetworkCompletion(FctBlockCompletion completion);

inline constexpr std::uint32_t kKindGraphe = 0x20000007;
// Header bytes copied into each definition's table before it is compiled.
inline constexpr std::size_t kFlattenHeaderBytes = 847;
// The old program-properties record of the oldest files.
inline constexpr std::uint32_t kLegacyPropertiesSize = 514;

// Reads the old 514-byte program-properties record into a program table
// header; set by the controller configuration. Without one the record is
// read and its bytes dropped.
using LegacyPropertiesReader = std::function<void(const std::uint8_t* record, ProgramTableHeader& header)>;
void SetLegacyPropertiesReader(LegacyPropertiesReader reader);

class CFctGraphe : public CFctGestFonction {
public:
    CFctGraphe();
    ~CFctGraphe() override;

    // --- Stream form.
    bool Serialize(CBaseBuffer& stream) override;
    void PostLoad(CBaseBuffer& stream) override;
    // The older layout of files of family 3 and version 19 or less, or of family 1.
    void LoadProperties(CBaseBuffer& stream);
    static bool UsesOldLayout(const CBaseBuffer& stream);

    // --- Block list operations that reach into macros.
    void RemoveFonction(CBaseObjet* object) override;
    CBasePos InsertFonction(CBaseObjet* object, bool assignNumber, int context) override;
    CFctBase* FindFonction(std::uint16_t number, std::uint16_t mask) override;
    CFctBase* FindByInputCell(const E_CNX* cell, int* index) override;
    CFctBase* FindByOutputRecord(const S_CNX* record, int* index) override;
    CFctBase* FindByPsRecord(const PS_CNX* record, int* index) override;
    // The block list operations, then the same on every macro's inner list.
    void CollectByFamily(CBaseGestObjet& out, std::uint32_t family);
    void NotifyObject(CBaseObjet* object);
    void ClearAllOutputValues();
    void CommitAllParamValues();
    bool HasPendingChanges();
    // Also on every definition's blocks.
    void SetAllShowComment(bool on);
    void SetAllShowNumber(bool on);
    // The graph's own blocks (not recursing) of the given types.
    void CollectByTypes(CBaseGestObjet& out, const std::uint16_t* types, int count);
    void NotifyAllGraphics();
    // The plug-in libraries of the program's plug-in blocks, macros' inner
    // blocks included, each once.
    void CollectPluginLibraries(std::vector<void*>& out);
    // Numbers the blocks of each definition 0, 1, 2 ... in list order and
    // follows with its pins and with every macro that uses it.
    void RenumberAllMacroDefs();
    void RenumberDefBlocks(CFctMacroDef* definition, CFctMacro* macro);
    bool GetValueByName(const QString& name, std::int32_t* value);
    // Forces the output of that name in mode 0 to 3 (the block's modes 1 to
    // 4) and has its block's views show it; false when there is none, or the
    // block refused or did not send it.
    bool ForceOutputByName(const QString& name, int mode, std::int32_t value);

    // --- Macro definitions.
    CFctMacroDef* FindMacroDef(std::uint16_t key) const;
    bool HasMacroDefIdentifier(const QString& identifier) const;
    int AddMacroDef(CFctMacroDef* definition);
    CFctMacroDef* FindEqualDef(CFctMacroDef* definition);
    int CompareWithGraphDefs(CFctMacroDef* definition);
    // Binds the macro to the program's definition equal to its own, if any;
    // its own then goes once no macro uses it. The definition it ends with.
    CFctMacroDef* ShareMacroDef(CFctMacro* macro);
    // Takes a definition out of the list and deletes it.
    void DestroyMacroDef(CFctMacroDef* definition);
    // Deletes the arriving definitions that macros left for an equal one of
    // the program (see InsertFonction); call once every macro of a paste or
    // drop has been inserted or discarded.
    void DropLeftDefinitions();
    std::vector<CFctMacroDef*> MacroDefs() const;
    std::vector<CFctMacro*> Macros() const;
    std::vector<CFctMacro*> CollectMacroInstances(const CFctMacroDef* definition) const;
    int CountMacros() const;
    std::uint16_t TotalBlockCount() const;

    // --- Compiling.
    // Replaces every macro record of the program table by the records of its
    // inner blocks; 0 when a macro record has no block, a definition does not
    // compile or the table cannot take the inner records.
    int FlattenMacros(int* error);
    // Checks a definition on its own before the program is compiled; the
    // definitions' compile check installs itself here.
    using DefinitionCheck = std::function<bool(CFctMacroDef& definition, int* error)>;
    static void SetDefinitionCheck(DefinitionCheck check);

    // --- A diagram from a program read back from a controller.
    // Records: a null-terminated array of at most 2048 (calloc'ed; adopted
    // by their blocks); points: x, y per record. The number of blocks made,
    // -1 for an array without terminator.
    int CreateBlocksFromInstances(BlockInstance** records, const int (*points)[2], IFctDiagramView& view);
    int DrawLinksFromInstances(IFctDiagramView& view);

    std::uint8_t* GetMonitorTable() { return m_monitor.data(); }
    std::uint32_t GetLoadedDefListId() const { return m_loadedDefListId; }

protected:
    // A link names a macro by the macro's own number, which its first inner
    // block shares: the graph's own blocks come first.
    CFctBase* FindLinkEnd(std::uint16_t number) override;

private:
    void StoreHeader(CBaseBuffer& stream, std::uint8_t* header);
    void LoadHeader(CBaseBuffer& stream, std::uint8_t* header);
    void StoreUnusedDefinitions(CBaseBuffer& stream);

    std::uint32_t m_loadedOldListId = 0;
    std::uint32_t m_loadedDefListId = 0;
    std::vector<std::uint8_t> m_monitor;
    CBaseGestObjet m_definitions;  // owned: deleted after the blocks
    // Arriving definitions no inserted macro uses any more; macros arriving
    // with them may still point at them until they are inserted.
    std::vector<std::unique_ptr<CFctMacroDef>> m_leftDefinitions;
};

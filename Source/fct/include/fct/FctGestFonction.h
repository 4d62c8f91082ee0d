// A list of blocks: the program's, a macro definition's, a macro's inner
// blocks or the palette's. It owns its blocks, numbers them, keeps the limits
// on how many blocks a window and a type may hold, finds blocks by number,
// pin or name, writes itself to streams with the links between its blocks,
// and owns the program table handed to the compiler.
#pragma once

#include "ProgramTable.h"
#include "base/BaseGestObjet.h"
#include "fct/FctServices.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

class CFctBase;
class CFctLien;
struct FctLinkEnds;
class CFctListIndex;
class CFctPreparedInputLookup;

inline constexpr std::uint32_t kKindGestFonction = 0x20000018;
inline constexpr std::uint32_t kKindMetierExt = 0x2000000d;
inline constexpr std::uint32_t kKindGestObjet = 0x80000000;
inline constexpr std::uint32_t kNoLinkList = 0xFFFFFFFF;
inline constexpr int kMaxBlocksPerList = 255;

// Texts of refused insertions.
inline constexpr std::uint32_t kTextTooManyBlocks = 37672;
inline constexpr std::uint32_t kTextTooManyOfType = 37227;
inline constexpr std::uint32_t kTextNoSlots = 37008;
inline constexpr std::uint32_t kTextNoMoreBlocks = 41971;
inline constexpr std::uint32_t kTextNoPluginBinary = 37116;

// An entry of the bit-move map.
struct CFctDeplacementBitInfo {
    virtual ~CFctDeplacementBitInfo() = default;
    CFctBase* block = nullptr;  // not owned
    std::uint32_t value = 0;
};

// Makes a block of one type; registered by the block library.
using FctBlockCreator = std::function<CFctBase*()>;
// Makes a macro block or a plug-in block (given the library that claims the type).
using FctMacroCreator = std::function<CFctBase*()>;
using FctPluginCreator = std::function<CFctBase*(std::uint16_t type, void* library)>;

class CFctGestFonction : public CBaseGestObjet, public IFctBlockList {
public:
    CFctGestFonction();
    ~CFctGestFonction() override;

    // --- The factory and older type numbers.
    static CFctBase* CreateFonction(std::uint16_t type);
    static void RegisterFonctionClass(std::uint16_t type, FctBlockCreator creator);
    static void SetMacroCreator(FctMacroCreator creator);
    static void SetPluginCreator(FctPluginCreator creator);
    static void ClearFonctionClasses();
    static std::uint16_t ConvertFileType(std::uint8_t family, std::uint16_t type);
    static std::uint16_t MapFamily1Type(std::uint16_t type);
    static std::uint16_t MapFamily3Type(std::uint16_t type);
    // Types 34 and 36 raise these (the project reader clears and reports them).
    static bool GetAnalogReplacementFlag();
    static bool GetDigitalReplacementFlag();
    static void ClearReplacementFlags();
    // Registers the creators of blocks, block lists and links with the
    // object loader, and the type conversion.
    static void RegisterLoaderCreators();

    // --- CBaseObjet and CBaseGestObjet.
    bool Serialize(CBaseBuffer& stream) override;
    void PostLoad(CBaseBuffer& stream) override;
    // Takes the other list's counters and its blocks; the other list gives
    // them up, so nothing is deleted twice.
    void CopyFrom(const CBaseObjet& source) override;

    // --- IFctBlockList.
    std::uint32_t GetListKind() const override { return GetKind(); }
    IFctDocument* GetDocument() override { return m_document; }
    CFctBase* FindFonction(std::uint16_t number, std::uint16_t mask) override;
    CFctBase* FindOtherFonction(std::uint16_t number, std::uint16_t mask, const CFctBase* except) override;
    CFctBase* FindByInputCell(const E_CNX* cell, int* index) override;
    CFctBase* FindByOutputRecord(const S_CNX* record, int* index) override;
    CFctBase* FindByPsRecord(const PS_CNX* record, int* index) override;
    void ReleasePluginSlot(CFctBase* block) override;
    void SetIoKind(int bank, int index, int value) override;
    void SetIoKindExt(int bank, int index, int value) override;
    BlockInstance** GetInstanceTable() override;
    void RemoveFonction(CBaseObjet* object) override;

    // --- Blocks in and out.
    int SetDocument(IFctDocument* document);
    CBasePos AddFonction(CFctBase* block);
    // Adds the block; a refused one is still added with a load error. A null
    // position only without document or block, or for an object that is not
    // a block.
    virtual CBasePos InsertFonction(CBaseObjet* object, bool assignNumber, int context);
    void NotifyObject(CBaseObjet* object);
    std::uint8_t NextFreeBlockNumber();
    std::uint8_t NextFreeMacroNumber();
    int CheckPluginSlot(CFctBase* block, int mode);
    int CheckPluginAvailability(CFctBase* block, int context);
    // Into a macro, the block enters `macroDefinition`, the definition of the
    // view it was dropped on; without one, the definition the document's
    // macro view shows.
    static CFctBase* CheckFonctionAvailability(CFctBase* block, IFctDocument* document, bool intoMacro,
                                               IFctBlockList* macroDefinition = nullptr);

    // --- Searches.
    static CFctBase* FindByNumber(CBaseGestObjet& list, std::uint16_t number, std::uint16_t mask,
                                  std::uint32_t family);
    CFctBase* FindByType(std::uint16_t type);
    void CollectByType(CBaseGestObjet& out, std::uint16_t type);
    void CollectByFamily(CBaseGestObjet& out, std::uint32_t family);
    void CollectByBar(CBaseGestObjet& out, CBaseObjet* tab, bool standardBarTab);
    bool FindOutputByName(const QString& name, int* index, CFctBase** block);
    bool FindPsByName(const QString& name, int* index, CFctBase** block);
    CFctBase* FindByInstance(const BlockInstance* record);
    // Appends the graphics of every block whose number label or comment
    // holds the text (already upper-cased by the caller unless matching
    // case). A block inside a macro has no graphic of its own (its
    // definition's view draws the macro it shows): each one of every macro
    // that matches is appended itself, for the caller to show in its macro.
    void FindText(const QString& text, CBaseGestObjet& out, bool matchCase, bool wholeWord);
    CFctBase* FindInExtList(std::uint16_t type, std::uint8_t index);
    // Removes and deletes the extension plug-in blocks that the document's
    // controller no longer declares.
    void PurgeExtList();

    // --- Every block.
    void ClearAllOutputValues();
    void CommitAllParamValues();
    bool HasPendingChanges();
    void SetAllShowComment(bool on);
    void SetAllShowNumber(bool on);
    void CallOnListNotifyAll();
    void NotifyAllViews();
    CFctBase* CloneFonction(CFctBase* block);
    int CopyInto(CFctGestFonction& target);
    void RenumberBlocks();
    void BuildBitMoveMap();
    // Labels "L%02d" on the output and parameter-output connection points of
    // the blocks' graphics, counting from 1 those that take one.
    void AutoLabelConnexions();
    // The block graphics downstream of a block graphic, depth first, then
    // the graphic itself; the out list does not own them.
    static void CollectDownstream(CBaseObjet* object, CBaseGestObjet& out);
    const std::unordered_map<std::uint16_t, CFctDeplacementBitInfo>& GetBitMoveMap() const { return m_bitMoves; }

    // --- Links between the blocks of the list.
    void BuildAllLinks(const E_CNX* key, CBaseGestObjet* links, bool intoDefinitions);
    void ConnectLinks(CBaseGestObjet& links, bool connect);
    // The same for connections named by their ends alone, with no link
    // object made for each.
    void ConnectLinkEnds(const std::vector<FctLinkEnds>& links, bool connect);
    CBaseGestObjet& GetLinkList() { return m_links; }

    // --- The program table.
    int CreateProgramTable();
    void FreeProgramTable();
    ProgramTable* GetProgramTable() const override { return m_table; }
    int AddInstance(BlockInstance* record);
    void RemoveInstance(const BlockInstance* record);
    void RebuildInstanceTable();
    static int CountInstances(BlockInstance* const* table, int* count);
    static void SortInstancesByNumber(BlockInstance** table);
    int InitProgramTable(IFctDocument* document);
    void SetInputMode(int bank, int index, int value) override;

    // --- Counters.
    std::uint8_t GetNextBlockNumber() const { return m_nextBlock; }
    void SetNextBlockNumber(std::uint8_t value) { m_nextBlock = value; }
    std::uint8_t GetNextMacroNumber() const { return m_nextMacro; }
    void SetNextMacroNumber(std::uint8_t value) { m_nextMacro = value; }
    std::uint16_t GetLabelCounter() const { return m_labelCounter; }
    CBaseGestObjet& GetExtList() { return m_extList; }
    std::uint32_t GetLoadedLinkListId() const { return m_linksLoadedId; }
    void SetLabelCounter(std::uint16_t value) { m_labelCounter = value; }
    void SetLoadedExtListId(std::uint32_t id) { m_extListLoadedId = id; }
    void SetLoadedLinkListId(std::uint32_t id) { m_linksLoadedId = id; }

protected:
    // The list's stream form after the object header: the graph writes its
    // own fields between the two.
    void SerializeListPart(CBaseBuffer& stream);
    // The link list's record and its links, which are then deleted.
    void WriteLinkList(CBaseBuffer& stream);
    // The blocks a link may name: the graph's search also covers macros.
    virtual CFctBase* FindLinkEnd(std::uint16_t number) { return FindFonction(number, 0xFFFF); }

private:
    void DeleteBlocksAndExtensions();
    void ResolveLinks();

    CBaseGestObjet m_extList;
    std::uint32_t m_extListLoadedId = 0;
    CBaseGestObjet m_links;
    std::uint32_t m_linksLoadedId = kNoLinkList;
    // Set while a pass over the list's links searches input cells through an index.
    friend class CFctPreparedInputLookup;
    const CFctListIndex* m_preparedIndex = nullptr;
    std::uint8_t m_nextBlock = 0;
    std::uint8_t m_nextMacro = 1;
    std::uint16_t m_labelCounter = 1;
    IFctDocument* m_document = nullptr;
    std::unordered_map<std::uint16_t, CFctDeplacementBitInfo> m_bitMoves;
    ProgramTable* m_table = nullptr;
};

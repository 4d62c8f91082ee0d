// What the object loader needs of the classes it cannot link: the project
// document, the blocks and the link lists. Each subsystem implements its
// part; the loader reaches them only through these interfaces.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

class CBaseGestObjet;
class CBaseObjet;

// Block numbers carry the macro number in their high byte.
inline constexpr uint16_t kBaseFirstInnerBlockNumber = 256;
// Block families the loader tells apart.
inline constexpr uint16_t kBaseFamilyLibraryBlock = 0x1002;
inline constexpr uint16_t kBaseFamilyMacroBlock = 0x1020;
// Macro block types and keys.
inline constexpr uint16_t kBaseFirstMacroType = 0xFB01;
inline constexpr uint16_t kBaseLastMacroType = 0xFB7F;
inline constexpr uint16_t kBaseNoMacroKey = 0xFB83;  // also the type of a macro block without definition

// The document that receives the loaded objects.
class IBaseDocument {
public:
    virtual ~IBaseDocument() = default;

    // The program graph (kind 0x20000007), or null.
    virtual CBaseObjet* GetGraphe() = 0;
    // The object part of an existing window: the edit view (0x10000001), the
    // front-face bar (0x10000004) or the parameter view (0x10000100); null
    // when there is no such window.
    virtual CBaseObjet* GetWindowObjectPart(uint32_t kind) = 0;
    // The object part of a new macro view made for the document, or null.
    virtual CBaseObjet* CreateMacroView() = 0;
    // A macro view loaded into the supervision view: its initial update and
    // the view's supervision flag.
    virtual void InitialUpdateMacroView(CBaseObjet* viewPart) = 0;
    // The graph's macro definition with that key (0xFB00 | n), or null.
    virtual CBaseObjet* FindMacroDef(uint16_t key) = 0;
    // The first key that neither the graph nor the reserved keys use;
    // 0xFB83 when none is left.
    virtual uint16_t AllocateMacroKey(const std::vector<uint16_t>& reserved) = 0;
    // The graph's block with that number, or null.
    virtual CBaseObjet* FindBlockByNumber(uint16_t number) = 0;
};

// The loader's view of a block.
class IBaseBlock {
public:
    virtual uint16_t GetBlockFamily() const = 0;
    virtual uint16_t GetBlockNumber() const = 0;
    virtual QString GetBlockName() const = 0;
    // A macro block, or the stand-in of a macro read without its definition:
    // its number is the macro's, its record carries its inner blocks.
    virtual bool HoldsInnerBlocks() const { return GetBlockFamily() == kBaseFamilyMacroBlock; }
    // The record of a block that holds inner blocks carries the stored id of
    // its inner-block list.
    virtual uint32_t GetStoredInnerListId() const = 0;
    virtual bool HasLoadError() const = 0;
    virtual void SetLoadError(const QString& text) = 0;
    // Binds a macro block to its definition, or unbinds it with null.
    virtual void SetDefinition(CBaseObjet* definition) = 0;
    virtual void CreateInstance() = 0;
    virtual void ClearLibrarySlotFlag() = 0;
    // Adds the pending load error to the load messages (AddLoadMessage) and
    // deletes the block with its links.
    virtual void ReportErrorAndRemove() = 0;

protected:
    ~IBaseBlock() = default;
};

// A loaded link list (kind 0x20000008).
class IBaseLinkHolder {
public:
    // Moves all its links (all set) or those not connected at both ends to
    // the destination list.
    virtual void TransferLinks(bool all, CBaseGestObjet& destination) = 0;
    // Becomes the list of the output its links leave, when that output has
    // not subscribed to it (a project file does not store that subscription).
    virtual void JoinSourcePin() = 0;

protected:
    ~IBaseLinkHolder() = default;
};

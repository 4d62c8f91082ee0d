// What the project document needs of its program graph and of its undo
// history until those exist here: the program table, the blocks for the
// consistency passes, and the steps of the history.
#pragma once

#include "ProgramTable.h"

#include <QString>

#include <cstdint>
#include <vector>

class CBaseObjet;
class CIhmProjetDoc;
class IFctBlockList;
class IDocMacroView;
class IDocGraphFile;

// One pin of a macro in the making: the pin of a block of the selection that
// a link crossing the selection's edge reaches (the destination of an
// incoming link, the source of an outgoing one). `block` is the block object.
struct SDescES {
    CBaseObjet* block = nullptr;
    std::uint8_t pin = 0;
    std::uint8_t group = 0;  // 0 output, 1 input, 2 parameter output
};

// A block of the program, as the consistency passes see it.
class IDocBlock {
public:
    virtual ~IDocBlock() = default;
    // The block object (what an extension attaches to).
    virtual CBaseObjet* GetObject() = 0;
    virtual std::uint16_t GetType() const = 0;
    virtual std::uint16_t GetNumber() const = 0;
    // The number as the sheet shows it under the block ("B08", "M04B08").
    virtual QString GetNumberText() const = 0;
    virtual QString GetName() const = 0;
    // Its block graphics (kind 0x40000020 among its subscribers); for a block
    // inside a macro, those of the macro's inner block.
    virtual std::vector<CBaseObjet*> GetBlockGraphics() = 0;
    // A new block graphic of the block, subscribed, with its pins, number
    // label and comment, in no view yet; null when the block has none.
    virtual CBaseObjet* CreateGraphic() { return nullptr; }
    // Its own parameter check.
    virtual bool CheckParams() = 0;
    // Whether it stands for a type that the workshop cannot build.
    virtual bool IsUnknown() const = 0;
    // Plug-in blocks: their network address (the extension's index).
    virtual std::uint16_t GetAddress() const = 0;
};

// A block's line in the lists of refused blocks: its name and, in brackets,
// its number as the sheet shows it. An unknown block, which has no name, is
// named by the unknown model and the type it stands for.
QString BlockListLine(const IDocBlock& block);

class IDocGraph {
public:
    virtual ~IDocGraph() = default;
    // Initialises the graph for its document.
    virtual bool Init(CIhmProjetDoc& document) = 0;
    // Deletes every object (before an undo restore).
    virtual void Empty() = 0;

    // --- document commands (a graph without them does nothing) ---------------
    virtual void RenumberBlocks() {}
    // The blocks of every macro definition, numbered again.
    virtual void RenumberAllMacroDefs() {}
    // Labels the connections again.
    virtual void AutoLabelConnexions() {}
    // Every block re-evaluates itself (after a change of controller).
    virtual void CallSlot11OnAll() {}
    // The first free macro key (0xFB00 + number); 0xFB83 when none is left.
    virtual std::uint16_t AllocateMacroKey() { return 0xFB83; }
    // Whether a macro made now may take that key (0xFB00 + number): the
    // same uses that AllocateMacroKey passes over take none of it.
    virtual bool IsMacroKeyFree(std::uint16_t /*key*/) { return false; }
    // Makes a macro of that number from the selected blocks: its definition
    // (with the view and the picture) takes them out of the graph, and a
    // macro block is created and added (notified unless addMode); tells
    // whether the block uses this definition. The definition exposes one
    // pin per entry of `pins` (a repeated one once). The macro block, or null.
    virtual IDocBlock* CreateMacroFromBlocks(std::uint16_t /*number*/, const std::vector<IDocBlock*>& /*blocks*/,
                                             const std::vector<SDescES>& /*pins*/, IDocMacroView& /*view*/,
                                             const QString& /*picture*/, bool /*addMode*/,
                                             bool& /*sameDefinition*/)
    {
        return nullptr;
    }
    // The program table, or null.
    virtual ProgramTable* GetProgramTable() = 0;
    // Every block of the program, those in macros included.
    virtual std::vector<IDocBlock*> GetBlocks() = 0;
    // Plug-in blocks: the second list.
    virtual void PurgeSecondList() = 0;
    virtual IDocBlock* FindMetierBlock(std::uint16_t type, std::uint16_t address) = 0;
    // Creates a plug-in block of that type with that network address, added
    // without notification; null on failure.
    virtual IDocBlock* CreateMetierBlock(std::uint16_t type, std::uint16_t address) = 0;
    // Deletes blocks with their links and graphics.
    virtual void DeleteBlocks(const std::vector<IDocBlock*>& blocks) = 0;
    virtual bool HasMacroBlocks() = 0;

    // --- what the object loader and the blocks ask of the program (a graph
    // without them has none) ---------------------------------------------------------
    // The graph object (kind 0x20000007).
    virtual CBaseObjet* GetObject() { return nullptr; }
    virtual IFctBlockList* GetBlockList() { return nullptr; }
    // The macro definition with that key (0xFB00 | n).
    virtual CBaseObjet* FindMacroDef(std::uint16_t /*key*/) { return nullptr; }
    virtual CBaseObjet* FindBlockByNumber(std::uint16_t /*number*/) { return nullptr; }
    // The first key that neither the graph nor the reserved keys use; 0xFB83
    // when none is left.
    virtual std::uint16_t AllocateMacroKey(const std::vector<std::uint16_t>& /*reserved*/) { return 0xFB83; }

    // --- project file: the graph section, null when the graph has none.
    virtual IDocGraphFile* GetFile() { return nullptr; }
};

// The undo history of a document.
class IDocUndo {
public:
    virtual ~IDocUndo() = default;
    virtual void Reset() = 0;
    // Opens a step named by a text number; its position, or -1 on failure.
    virtual int BeginStep(std::uint32_t name) = 0;
    virtual bool EndStep(int position, bool cancel) = 0;
    virtual bool IsStepOpen() const = 0;
    // True while a snapshot is being restored.
    virtual bool IsRestoring() const = 0;

    // --- undo and redo (defaults: a history that keeps nothing) ---------------
    // TRUE when done or when there was nothing to do; FALSE with the text of
    // the failure (maybe empty).
    virtual bool Undo(QString& error)
    {
        error.clear();
        return true;
    }
    virtual bool Redo(QString& error)
    {
        error.clear();
        return true;
    }
    // The present level becomes the top: nothing left to redo.
    virtual void ResetRedo() {}
    virtual bool CanUndo() const { return false; }
    virtual bool CanRedo() const { return false; }
    // The names of the steps that Undo and Redo would take back or again.
    virtual QString GetUndoName() const { return {}; }
    virtual QString GetRedoName() const { return {}; }
    // How many steps were closed so far (a view compares it around an edit
    // to learn whether the edit made a step).
    virtual std::uint32_t GetStepCounter() const { return 0; }
    // A failed restore disabled the history: edits are made without steps.
    virtual bool HasError() const { return false; }
};

// A macro view's record read where no view may take it: a paste, a drop or
// a library body, whose objects enter no view of a document while they are
// read. The record keeps the view's sheet and graphics, the layout of the
// macro's blocks and links, for the definition that names it: the first
// view that shows the definition in a program takes them over
// (CIhmMacroView::ShowMacro). Until then it stands for the view and writes
// itself as the view would, so that files, undo steps, transfers and
// library bodies keep the layout.
#pragma once

#include "base/BaseObjet.h"
#include "fct/FctMacroView.h"
#include "gfx/GfxGestSelection.h"
#include "gfx/GfxGestVue.h"
#include "gfx/IhmGrille.h"
#include "views/IhmViewRecord.h"

#include <cstdint>
#include <vector>

class CBaseGestObjet;

// What a macro's graphics, a view's or a record's, tell the program model.
// The links drawn between blocks (not those to the macro's pins):
std::vector<MacroViewLink> BlockLinksAmong(const std::vector<CBaseObjet*>& graphics);
// The blocks that the block graphics show, in order, each once:
std::vector<CFctBase*> BlocksDrawnAmong(const std::vector<CBaseObjet*>& graphics);
// The links drawn between blocks bind the blocks they join:
void BindBlockLinksAmong(const std::vector<CBaseObjet*>& graphics);
// A view's graphics, or while a read has not post-loaded it yet, those of
// the list read for it.
std::vector<CBaseObjet*> GraphicsOfRead(const CBaseGestObjet& objects, std::uint32_t loadedListId);

class CIhmMacroViewRecord : public CBaseObjet, public IFctMacroView {
public:
    CIhmMacroViewRecord();  // kind 0x10004000, as the view it stands for
    // Its graphics go with it; the blocks they show stay their definition's,
    // and those that no list holds go too.
    ~CIhmMacroViewRecord() override;
    CIhmMacroViewRecord(const CIhmMacroViewRecord&) = delete;
    CIhmMacroViewRecord& operator=(const CIhmMacroViewRecord&) = delete;

    bool Serialize(CBaseBuffer& stream) override;
    // Takes the lists read for it from the load.
    void PostLoad(CBaseBuffer& stream) override;

    // The view that shows the definition takes the graphics and the frames;
    // the record is empty after.
    void HandOver(CBaseGestObjet& objects, CBaseGestObjet& selection, CBaseGestObjet& groups);
    const BaseRect& GetSheetRect() const { return m_sheet.GetRect(); }

    // --- IFctMacroView: a record shows no macro and has no window ---------------
    CFctMacro* GetShownMacro() const override { return nullptr; }
    CBaseObjet* GetStorablePart() override { return this; }
    void SetShownMacro(CFctMacroDef&, CFctMacro*) override {}
    void NotifyConnexionPoints(int, int) override {}
    void RefreshConnexionPoints() override {}
    void RedrawNow() override {}
    // The definition goes: the record goes with it.
    void ForgetDefinition() override;
    void EnsureContentVisible() override {}
    void UpdatePinConnexions() override {}
    std::vector<MacroViewLink> CollectBlockLinks() override;
    std::vector<CFctBase*> CollectShownBlocks() override;
    void BindBlockLinks() override;

private:
    std::vector<CBaseObjet*> Graphics() const;

    ViewRecordHead m_head;
    CIhmGrille m_sheet;
    CGfxGestVue m_objects;
    CGfxGestSelection m_selection;
    CGfxGestSelection m_groups;
};

// The object factory's creator of kind 0x10004000: a macro view's record
// that no document's view takes.
void RegisterMacroViewRecordCreator();

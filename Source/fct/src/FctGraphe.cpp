// CFctGraphe: the program's blocks with the macros' inner blocks, the macro
// definitions and the program's block limit.
#include "fct/FctGraphe.h"

#include "base/BaseUserInteraction.h"
#include "fct/FctBase.h"
#include "fct/FctBlocksOf.h"
#include "fct/FctLien.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroDef.h"
#include "fct/FctMacroView.h"

#include <algorithm>

namespace {

// Keeps the program's blocks together with the macro definitions they point at, and carries many
// list operations on into the blocks inside macros. Insertion checks the program's block limit and
// then lets equal macros share one definition; removal deletes a listed definition once its last
// macro has gone. Such searches and bulk operations run the base class version on the program's
// own list first, then repeat it on the inner list of each macro. Definitions in use sit in
// m_definitions, while unlisted ones replaced during an insertion wait in m_leftDefinitions until
// DropLeftDefinitions finds no macro on them.
constexpr int kNotifyValuesChanged = 2;

// Force modes 0 to 3 of the callers are modes 1 to 4 of the block.
int BlockForceMode(int mode)
{
    // Mode 3 becomes 4, while -1 or 4 becomes 0, so a mode outside the range is not simply shifted
    // by one.
    return mode >= 0 && mode <= 3 ? mode + 1 : 0;
}

}  // namespace

CFctGraphe::CFctGraphe() : m_monitor(kFctMonitorImageSize, 0)
{
    SetKind(kKindGraphe);
}

// Members are destroyed before the base class, so macros left to the base destructor would outlive
// the definitions they point at.
CFctGraphe::~CFctGraphe()
{
    // The macros go first: they point at the definitions.
    DeleteAll();
    m_definitions.DeleteAll();
    m_leftDefinitions.clear();
}

// --- Definitions ---------------------------------------------------------------------

void CFctGraphe::DropLeftDefinitions()
{
    // Erasing an entry deletes the definition it owns. Only macros already in the list count as
    // users, so this must wait until all copies of a paste have been inserted.
    std::erase_if(m_leftDefinitions, [this](const std::unique_ptr<CFctMacroDef>& definition) {
        return CollectMacroInstances(definition.get()).empty();
    });
}

// The vector is a separate copy, so a caller may add or remove definitions while looping over it.
// It owns nothing.
std::vector<CFctMacroDef*> CFctGraphe::MacroDefs() const
{
    std::vector<CFctMacroDef*> definitions;
    for (CBaseObjet* element : m_definitions.Elements()) {
        if (auto* definition = dynamic_cast<CFctMacroDef*>(element))
            definitions.push_back(definition);
    }
    return definitions;
}

std::vector<CFctMacro*> CFctGraphe::Macros() const
{
    std::vector<CFctMacro*> macros;
    for (CBaseObjet* element : Elements()) {
        if (auto* macro = dynamic_cast<CFctMacro*>(element))
            macros.push_back(macro);
    }
    return macros;
}

// Macros match by the address of their definition, not by its content or key: two equal but
// separate definitions have separate users.
std::vector<CFctMacro*> CFctGraphe::CollectMacroInstances(const CFctMacroDef* definition) const
{
    std::vector<CFctMacro*> macros = Macros();
    std::erase_if(macros, [definition](CFctMacro* macro) { return macro->GetMacroDef() != definition; });
    return macros;
}

int CFctGraphe::CountMacros() const
{
    return static_cast<int>(Macros().size());
}

// A macro counts as its inner blocks and not as a block itself: two plain blocks and a macro of
// five make 7, and an empty macro adds nothing.
std::uint16_t CFctGraphe::TotalBlockCount() const
{
    int count = 0;
    for (CBaseObjet* element : Elements()) {
        if (auto* macro = dynamic_cast<CFctMacro*>(element))
            count += macro->GetInnerList().GetCount();
        else if (AsBlock(element))
            ++count;
    }
    return static_cast<std::uint16_t>(count);
}

CFctMacroDef* CFctGraphe::FindMacroDef(std::uint16_t key) const
{
    for (CFctMacroDef* definition : MacroDefs()) {
        if (definition->GetKey() == key)
            return definition;
    }
    return nullptr;
}

bool CFctGraphe::HasMacroDefIdentifier(const QString& identifier) const
{
    const std::vector<CFctMacroDef*> definitions = MacroDefs();
    return std::any_of(definitions.begin(), definitions.end(),
                       [&identifier](CFctMacroDef* definition) { return definition->GetIdentifier() == identifier; });
}

// The result is 1 even for null or for a definition already listed, so it does not tell whether
// something was added.
int CFctGraphe::AddMacroDef(CFctMacroDef* definition)
{
    if (definition && !m_definitions.Find(definition))
        m_definitions.Add(definition);
    return 1;
}

// There is no check for macros that still point at the definition. The callers here first make
// sure that CollectMacroInstances is empty; otherwise a macro would keep a dangling pointer.
void CFctGraphe::DestroyMacroDef(CFctMacroDef* definition)
{
    if (!definition)
        return;
    m_definitions.Remove(definition);
    delete definition;
}

// The first other definition for which Compare succeeds decides: with different pin labels the
// answer is null and later ones are not tried. Without such a match, a listed definition is
// returned itself and an unlisted one gives null, which ShareMacroDef takes as a definition to
// add.
CFctMacroDef* CFctGraphe::FindEqualDef(CFctMacroDef* definition)
{
    for (CFctMacroDef* other : MacroDefs()) {
        if (other == definition || !other->Compare(*definition, true))
            continue;
        return other->SamePinLabels(*definition) ? other : nullptr;
    }
    return m_definitions.Find(definition) ? definition : nullptr;
}

// Gives 0 when a match has the same pin labels or when the definition is itself listed without a
// match, 1 when the match differs in its labels, and 2 when nothing matches an unlisted
// definition.
int CFctGraphe::CompareWithGraphDefs(CFctMacroDef* definition)
{
    for (CFctMacroDef* other : MacroDefs()) {
        if (other == definition || !other->Compare(*definition, false))
            continue;
        return other->SamePinLabels(*definition) ? 0 : 1;
    }
    return m_definitions.Find(definition) ? 0 : 2;
}

CFctMacroDef* CFctGraphe::ShareMacroDef(CFctMacro* macro)
{
    CFctMacroDef* own = macro->GetMacroDef();
    if (!own)
        return nullptr;
    CFctMacroDef* equal = FindEqualDef(own);
    if (!equal) {
        AddMacroDef(own);
        return own;
    }
    if (equal == own)
        return equal;
    // From here the macro no longer counts as a user of its former definition, which the instance
    // count below relies on.
    macro->SetMacroDef(equal);
    macro->SetPictureIndex(equal->GetPictureIndex());
    // The former definition goes when no other macro still uses it. An
    // arriving one (a paste of several copies of a macro) waits: the copies
    // still to be inserted point at it.
    if (CollectMacroInstances(own).empty()) {
        // A listed definition can be deleted at once. An unlisted one may come here again: if
        // three pasted copies share it, each insertion moves one macro away and finds it unused.
        // The search keeps it from being stored twice, since two unique_ptr on one address would
        // delete it twice.
        if (m_definitions.Find(own))
            DestroyMacroDef(own);
        else if (std::none_of(m_leftDefinitions.begin(), m_leftDefinitions.end(),
                              [own](const auto& left) { return left.get() == own; }))
            m_leftDefinitions.emplace_back(own);
    }
    return equal;
}

// --- Blocks in and out -------------------------------------------------------------

CBasePos CFctGraphe::InsertFonction(CBaseObjet* object, bool assignNumber, int context)
{
    CFctBase* block = AsBlock(object);
    if (!block || !GetDocument())
        return CFctGestFonction::InsertFonction(object, assignNumber, context);
    auto* macro = dynamic_cast<CFctMacro*>(block);
    // The macro is weighed as TotalBlockCount weighs it: one with five inner blocks entering a
    // program of 7 is checked as 12. Reaching the limit exactly is still allowed.
    const int adding = macro ? macro->GetInnerList().GetCount() : 1;
    if (adding + TotalBlockCount() > static_cast<int>(kProgramBlockLimit)) {
        // Past the limit the block is still passed to AddFonction, now carrying the error text,
        // and a macro skips ShareMacroDef.
        block->SetLoadError(LoadResString(kTextMaxProgramBlocks));
        return AddFonction(block);
    }
    const CBasePos position = CFctGestFonction::InsertFonction(object, assignNumber, context);
    // Sharing waits for a valid position, so a macro that was not inserted leaves the definitions
    // untouched.
    if (position && macro && !macro->HasPendingError())
        ShareMacroDef(macro);
    return position;
}

void CFctGraphe::RemoveFonction(CBaseObjet* object)
{
    auto* macro = dynamic_cast<CFctMacro*>(object);
    // This has to be asked before the base class takes the object out. A macro that was not in the
    // list must not give back type uses.
    const bool leaving = macro && Find(object);
    CFctGestFonction::RemoveFonction(object);
    if (!macro)
        return;
    // Its inner blocks leave the program with it: each gives back the use of
    // its type, and the last plug-in block of a type its controller slots.
    // Their list deletes them later without a word to the program.
    if (leaving)
        for (CFctBase* inner : BlocksOf(macro->GetInnerList()))
            inner->ReleaseTypeUsage();
    CFctMacroDef* definition = macro->GetMacroDef();
    // The definition's view may show this macro: it must not go on using it
    // once it is out of the program (a change of mode would reach a deleted
    // block).
    if (definition)
        if (IFctMacroView* view = definition->GetMacroView(); view && view->GetShownMacro() == macro)
            view->SetShownMacro(*definition, nullptr);
    // The macro is already out of the list, so an empty result means it was the last user. Its
    // pointer is cleared before the definition is deleted, because the macro object lives on after
    // this call.
    if (definition && m_definitions.Find(definition) && CollectMacroInstances(definition).empty()) {
        macro->SetMacroDef(nullptr);
        DestroyMacroDef(definition);
    }
}

// --- Searches ----------------------------------------------------------------------

CFctBase* CFctGraphe::FindFonction(std::uint16_t number, std::uint16_t mask)
{
    // In an FBD program a number from 256 up leads through a macro: its macro bits select the
    // macro, which is the answer for the macro mask. With the full mask the whole number is then
    // searched in the inner list. When no macro matches, the result is null and the program's own
    // list is not tried.
    IFctDocument* document = GetDocument();
    if (document && document->GetProgramType() == kFctProgramFbd && number >= 256 &&
        (mask == 0xFFFF || mask == kNumberMaskMacro)) {
        CFctBase* found = FindByNumber(*this, number, kNumberMaskMacro, kFamilyMacro);
        auto* macro = dynamic_cast<CFctMacro*>(found);
        if (!macro)
            return nullptr;
        if (mask == kNumberMaskMacro)
            return macro;
        return macro->GetInnerList().CFctGestFonction::FindFonction(number, 0xFFFF);
    }
    return CFctGestFonction::FindFonction(number, mask);
}

CFctBase* CFctGraphe::FindLinkEnd(std::uint16_t number)
{
    // The own list is asked first because FindFonction, given a number from 256 up in an FBD
    // program, looks only inside a macro and would miss a block of the program that bears this
    // number.
    if (CFctBase* own = CFctGestFonction::FindFonction(number, 0xFFFF))
        return own;
    return FindFonction(number, 0xFFFF);
}

CFctBase* CFctGraphe::FindByInputCell(const E_CNX* cell, int* index)
{
    if (CFctBase* block = CFctGestFonction::FindByInputCell(cell, index))
        return block;
    for (CFctMacro* macro : Macros()) {
        if (CFctBase* block = macro->GetInnerList().FindByInputCell(cell, index))
            return block;
    }
    return nullptr;
}

CFctBase* CFctGraphe::FindByOutputRecord(const S_CNX* record, int* index)
{
    if (CFctBase* block = CFctGestFonction::FindByOutputRecord(record, index))
        return block;
    for (CFctMacro* macro : Macros()) {
        if (CFctBase* block = macro->GetInnerList().FindByOutputRecord(record, index))
            return block;
    }
    return nullptr;
}

CFctBase* CFctGraphe::FindByPsRecord(const PS_CNX* record, int* index)
{
    if (CFctBase* block = CFctGestFonction::FindByPsRecord(record, index))
        return block;
    for (CFctMacro* macro : Macros()) {
        if (CFctBase* block = macro->GetInnerList().FindByPsRecord(record, index))
            return block;
    }
    return nullptr;
}

bool CFctGraphe::GetValueByName(const QString& name, std::int32_t* value)
{
    int index = 0;
    CFctBase* block = nullptr;
    std::int32_t found = 0;
    bool ok = false;
    // Outputs win when an output and a PS pin share the name. A pin without a record still counts
    // as found and reads as 0.
    if (FindOutputByName(name, &index, &block) && block) {
        const S_CNX* record = block->GetOutputRecord(index);
        found = record ? record->Val : 0;
        ok = true;
    } else if (FindPsByName(name, &index, &block) && block) {
        const PS_CNX* record = block->GetPsRecord(index);
        found = record ? record->ValCur : 0;
        ok = true;
    }
    // On failure 0 is written, so only the return value tells a missing name from a real zero. The
    // pointer may be null when just the existence matters.
    if (value)
        *value = ok ? found : 0;
    return ok;
}

bool CFctGraphe::ForceOutputByName(const QString& name, int mode, std::int32_t value)
{
    int index = 0;
    CFctBase* block = nullptr;
    if (!FindOutputByName(name, &index, &block) || !block)
        return false;
    // Only a result of 1 counts as done, but the views are notified either way.
    const bool done = block->ForcePinValue(index, kPinGroupOutput, BlockForceMode(mode), value, 0) == 1;
    // Monitoring never redraws a held pin: the block shows the forcing now.
    block->NotifyViews(kNotifyValuesChanged, 1);
    return done;
}

// --- Operations on every block, macros included ----------------------------------------

void CFctGraphe::CollectByFamily(CBaseGestObjet& out, std::uint32_t family)
{
    CFctGestFonction::CollectByFamily(out, family);
    for (CFctMacro* macro : Macros())
        macro->GetInnerList().CollectByFamily(out, family);
}

void CFctGraphe::NotifyObject(CBaseObjet* object)
{
    CFctGestFonction::NotifyObject(object);
    for (CFctMacro* macro : Macros())
        macro->GetInnerList().NotifyObject(object);
}

void CFctGraphe::ClearAllOutputValues()
{
    CFctGestFonction::ClearAllOutputValues();
    for (CFctMacro* macro : Macros())
        macro->GetInnerList().ClearAllOutputValues();
}

void CFctGraphe::CommitAllParamValues()
{
    CFctGestFonction::CommitAllParamValues();
    for (CFctMacro* macro : Macros())
        macro->GetInnerList().CommitAllParamValues();
}

bool CFctGraphe::HasPendingChanges()
{
    if (CFctGestFonction::HasPendingChanges())
        return true;
    const std::vector<CFctMacro*> macros = Macros();
    return std::any_of(macros.begin(), macros.end(),
                       [](CFctMacro* macro) { return macro->GetInnerList().HasPendingChanges(); });
}

void CFctGraphe::SetAllShowComment(bool on)
{
    CFctGestFonction::SetAllShowComment(on);
    for (CFctMacro* macro : Macros())
        macro->GetInnerList().SetAllShowComment(on);
    for (CFctMacroDef* definition : MacroDefs())
        definition->SetAllShowComment(on);
    // The notification comes last, when the inner lists and the definitions already hold the new
    // setting.
    NotifyAllGraphics();
}

void CFctGraphe::SetAllShowNumber(bool on)
{
    CFctGestFonction::SetAllShowNumber(on);
    for (CFctMacro* macro : Macros())
        macro->GetInnerList().SetAllShowNumber(on);
    for (CFctMacroDef* definition : MacroDefs())
        definition->SetAllShowNumber(on);
}

void CFctGraphe::CollectByTypes(CBaseGestObjet& out, const std::uint16_t* types, int count)
{
    for (CBaseObjet* element : Elements()) {
        CFctBase* block = AsBlock(element);
        // Only the program's own list is searched, not the macros' inner blocks. A negative count
        // is taken as 0 and, like null types, collects nothing.
        if (block && types && std::find(types, types + std::max(count, 0), block->GetType()) != types + std::max(count, 0))
            out.Add(block);
    }
}

void CFctGraphe::NotifyAllGraphics()
{
    for (CBaseObjet* element : Elements()) {
        if (CFctBase* block = AsBlock(element))
            block->NotifyGfxChanged();
    }
}

void CFctGraphe::CollectPluginLibraries(std::vector<void*>& out)
{
    IFctPluginManager* manager = GetFctPluginManager();
    if (!manager)
        return;
    // A plug-in block inside a macro runs as any other: its library is
    // needed all the same.
    CBaseGestObjet plugins;
    CollectByFamily(plugins, kFamilyPlugin);
    for (CFctBase* block : BlocksOf(plugins)) {
        void* library = manager->FindByType(block->GetType());
        // Libraries already in the caller's vector are kept and not added twice.
        if (library && std::find(out.begin(), out.end(), library) == out.end())
            out.push_back(library);
    }
    // The list only borrowed these blocks from the program and its macros, so it is emptied
    // without deleting them.
    plugins.RemoveAll();
}

// --- Numbering of the definitions' blocks ------------------------------------------------

void CFctGraphe::RenumberDefBlocks(CFctMacroDef* definition, CFctMacro* macro)
{
    if (!definition)
        return;
    // Both vectors last for the whole loop because old and new numbers can overlap. With blocks
    // numbered 1 and then 0, the first pass turns 1 into 0, and the second looks for 0 while items
    // just renumbered bear it too.
    std::vector<CFctLienExterne*> renumberedPins;
    std::vector<CFctBase*> renumberedInner;
    // Given a macro, only that one follows the new numbers; with null, each macro of the
    // definition does.
    const std::vector<CFctMacro*> macros = macro ? std::vector<CFctMacro*>{macro} : CollectMacroInstances(definition);
    std::uint8_t index = 0;
    for (CBaseObjet* element : definition->Elements()) {
        CFctBase* block = AsBlock(element);
        if (!block)
            continue;
        // The old low part must be read before SetNumber replaces it, as the pins and inner blocks
        // are still found by it. The macro bits of the number stay as they are.
        const auto oldLow = static_cast<std::uint8_t>(block->GetNumber() & kNumberMaskBlock);
        block->SetNumber(static_cast<std::uint16_t>((block->GetNumber() & kNumberMaskMacro) | index));
        definition->RenumberPinBlocks(oldLow, index, renumberedPins);
        for (CFctMacro* user : macros)
            user->RenumberInnerByIndex(oldLow, index, renumberedInner);
        ++index;
    }
    // Pins are bound again only after the loop, once the inner blocks have their final numbers.
    for (CFctMacro* user : macros)
        user->BindPinsToInner();
}

void CFctGraphe::RenumberAllMacroDefs()
{
    for (CFctMacroDef* definition : MacroDefs())
        RenumberDefBlocks(definition, nullptr);
}

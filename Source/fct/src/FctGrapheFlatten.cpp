// CFctGraphe::FlattenMacros: the program table as the compiler sees it, each
// macro record replaced by the records of the macro's inner blocks.
#include "fct/FctGraphe.h"

#include "fct/FctBase.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroDef.h"

#include <cstring>
#include <set>
#include <utility>

namespace {

// Prepares the program table for compiling by replacing each macro record with the records of that
// macro's inner blocks. FlattenMacros finds the macro by number, has CheckDefinition compile its
// definition once, then swaps the records and adjusts their Rang_gene values. SetDefinitionCheck
// can install a shared callback that takes the place of CheckByCompiling. The table is changed in
// place, so a result of 0 can leave it partly rewritten.
CFctGraphe::DefinitionCheck& Check()
{
    static CFctGraphe::DefinitionCheck check;
    return check;
}

CFctMacro* MacroOfRecord(const std::vector<CFctMacro*>& macros, const BlockInstance& record)
{
    for (CFctMacro* macro : macros) {
        if ((macro->GetNumber() & kNumberMaskMacro) == (record.Id_IHM & kNumberMaskMacro))
            return macro;
    }
    return nullptr;
}

// Compiles a definition on its own, on a table that holds its blocks and
// the program's configuration.
bool CheckDefinition(CFctMacroDef& definition, const ProgramTable& program, int* code)
{
    if (!definition.CreateProgramTable())
        return false;
    definition.RebuildInstanceTable();
    std::memcpy(&definition.GetProgramTable()->Header, &program.Header, kFlattenHeaderBytes);
    const bool ok = Check() ? Check()(definition, code) : definition.CheckByCompiling(code);
    // The temporary table is freed whether the check succeeded or not. A false result means the
    // check could not be done and stops the flattening, while an error found in the definition
    // comes back through code.
    definition.FreeProgramTable();
    return ok;
}

}  // namespace

void CFctGraphe::SetDefinitionCheck(DefinitionCheck check)
{
    Check() = std::move(check);
}

int CFctGraphe::FlattenMacros(int* error)
{
    ProgramTable* table = GetProgramTable();
    if (!table)
        return 0;
    const std::vector<CFctMacro*> macros = Macros();
    std::set<std::uint16_t> compiled;
    int definitionError = 0;
    BlockInstance** instances = table->Instances;

    int slot = 0;
    while (slot < kProgramTableSlots && instances[slot]) {
        BlockInstance* record = instances[slot];
        if (!IsMacroTypeNumber(record->NumGene)) {
            ++slot;
            continue;
        }
        CFctMacro* macro = MacroOfRecord(macros, *record);
        CFctMacroDef* definition = macro ? macro->GetMacroDef() : nullptr;
        if (!definition)
            return 0;
        // Macros that share a definition have it compiled only at the first of them.
        if (compiled.insert(definition->GetKey()).second) {
            int code = 0;
            if (!CheckDefinition(*definition, *table, &code))
                return 0;
            if (code != 0)
                definitionError = code;
        }

        const std::vector<CFctBase*> inner = [&] {
            std::vector<CFctBase*> blocks;
            for (CBaseObjet* element : macro->GetInnerList().Elements()) {
                if (auto* block = dynamic_cast<CFctBase*>(element); block && block->GetInstance())
                    blocks.push_back(block);
            }
            return blocks;
        }();
        const std::int32_t order = record->Rang_gene;
        // With Rang_gene 10 and three inner blocks the shift is 5: a record at 12 moves to 17, and
        // an inner one at 1 becomes 11. The shift runs before the inner records are added, or they
        // would move too.
        const auto shift = static_cast<std::int32_t>(macro->GetInnerList().GetCount() + 2);
        RemoveInstance(record);
        for (int i = 0; i < kProgramTableSlots && instances[i]; ++i) {
            if (instances[i]->Rang_gene >= order)
                instances[i]->Rang_gene += shift;
        }
        for (CFctBase* block : inner) {
            // This changes the inner block's own record, not a copy.
            block->GetInstance()->Rang_gene += order;
            if (!AddInstance(block->GetInstance()))
                return 0;  // a full table would drop blocks
        }
        // The same slot now holds the record that followed.
    }
    // An error the caller already holds is kept, so it must start at 0 to receive this one. The
    // result is still 1.
    if (error && *error == 0 && definitionError != 0)
        *error = definitionError;
    return 1;
}

// CFctGestFonction: the block factory by type number, the type numbers of
// older files and the creators of the object loader.
#include "fct/FctGestFonction.h"
#include "fct/FctMacro.h"

#include "base/BaseLoader.h"
#include "base/BaseTypes.h"
#include "fct/FctBase.h"
#include "fct/FctInconnue.h"
#include "fct/FctLien.h"

#include <new>
#include <unordered_map>

namespace {

// One state serves the whole program. The two flags record that a former filtered input was
// replaced, and they stay set until ClearReplacementFlags, so they cover every block created since
// then.
struct FactoryState {
    std::unordered_map<std::uint16_t, FctBlockCreator> classes;
    FctMacroCreator macroCreator;
    FctPluginCreator pluginCreator;
    bool analogReplaced = false;
    bool digitalReplaced = false;
};

FactoryState& State()
{
    // The object is created on first use and deliberately has no delete, so creators can still be
    // registered or called while other static objects are being built or destroyed.
    static auto* state = new FactoryState;
    return *state;
}

constexpr std::uint16_t kTypeAnalogueInput = 33;
constexpr std::uint16_t kTypeFilteredAnalogue = 34;
constexpr std::uint16_t kTypeDigitalInput = 35;
constexpr std::uint16_t kTypeFilteredDigital = 36;
constexpr std::uint16_t kLastStandardType = 144;

// Standard numbers that no block class serves.
bool HasNoClass(std::uint16_t type)
{
    return (type >= 11 && type <= 20) || type == 41 || (type >= 62 && type <= 79) || type == 95 || type == 96 ||
           type == 104 || (type >= 126 && type <= 132) || type == 134;
}

bool IsStandardWithClass(std::uint16_t type)
{
    return type >= 1 && type <= kLastStandardType && !HasNoClass(type);
}

// An entry that holds an empty function counts as not registered. The pointer leads into the map
// and is valid only until that entry is erased, as ClearFonctionClasses does.
const FctBlockCreator* FindClass(std::uint16_t type)
{
    const auto& classes = State().classes;
    const auto it = classes.find(type);
    return it == classes.end() || !it->second ? nullptr : &it->second;
}

}  // namespace

// Numbers outside the standard range, or without a class, are ignored silently; a second call for
// the same number replaces the first. A creator set for type 34 or 36 is not used, since
// CreateFonction sends those to 33 and 35.
void CFctGestFonction::RegisterFonctionClass(std::uint16_t type, FctBlockCreator creator)
{
    if (IsStandardWithClass(type))
        State().classes[type] = std::move(creator);
}

void CFctGestFonction::SetMacroCreator(FctMacroCreator creator)
{
    State().macroCreator = std::move(creator);
}

void CFctGestFonction::SetPluginCreator(FctPluginCreator creator)
{
    State().pluginCreator = std::move(creator);
}

void CFctGestFonction::ClearFonctionClasses()
{
    FactoryState& state = State();
    state.classes.clear();
    state.macroCreator = nullptr;
    state.pluginCreator = nullptr;
    ClearReplacementFlags();
}

bool CFctGestFonction::GetAnalogReplacementFlag()
{
    return State().analogReplaced;
}

bool CFctGestFonction::GetDigitalReplacementFlag()
{
    return State().digitalReplaced;
}

void CFctGestFonction::ClearReplacementFlags()
{
    State().analogReplaced = false;
    State().digitalReplaced = false;
}

// Whatever cannot be made, for lack of a creator, a library or a result from the creator, becomes
// a CFctInconnue that keeps the requested type number. Null comes back only when even that
// allocation fails. The new block is in no list yet and belongs to the caller.
CFctBase* CFctGestFonction::CreateFonction(std::uint16_t type)
{
    FactoryState& state = State();
    CFctBase* block = nullptr;
    if (IsStandardWithClass(type)) {
        // The former filtered inputs are made as today's inputs.
        std::uint16_t classType = type;
        if (type == kTypeFilteredAnalogue)
            classType = kTypeAnalogueInput;
        else if (type == kTypeFilteredDigital)
            classType = kTypeDigitalInput;
        // The flag is set only once a creator for the replacing class is found; type 34 without a
        // creator for 33 ends as an unknown block and sets no flag.
        if (const FctBlockCreator* creator = FindClass(classType)) {
            if (type == kTypeFilteredAnalogue)
                state.analogReplaced = true;
            else if (type == kTypeFilteredDigital)
                state.digitalReplaced = true;
            block = (*creator)();
        }
    } else if (IsMacroTypeNumber(type)) {
        if (state.macroCreator)
            block = state.macroCreator();
    } else if (IFctPluginManager* manager = GetFctPluginManager(); manager && state.pluginCreator) {
        if (void* library = manager->FindByType(type))
            block = state.pluginCreator(type, library);
    }
    if (!block)
        block = new (std::nothrow) CFctInconnue(type);
    if (block)
        block->LoadModel();  // the block is returned even when its model is missing
    return block;
}

// --- Type numbers of older files ---------------------------------------------------

std::uint16_t CFctGestFonction::MapFamily1Type(std::uint16_t type)
{
    // The fixed ranges are tested before the general rule, which would otherwise take them: 305
    // gives 80 here, not 300.
    const auto in = [type](int first, int last) { return type >= first && type <= last; };
    if (in(300, 309))
        return 80;
    if (in(310, 319))
        return 81;
    if (in(320, 329) || in(390, 399))
        return 83;
    if (in(330, 339) || in(380, 389))
        return 82;
    if (in(370, 379))
        return 30;
    if (in(560, 569))
        return 90;
    if (in(600, 609) || in(620, 629))
        return 85;
    if (in(610, 619) || in(630, 639))
        return 86;
    // Other numbers in this range drop their last digit, so the ten numbers of a group become one
    // type: 537 gives 530.
    if (type >= 257 && type <= 64255)
        return static_cast<std::uint16_t>(type - type % 10);
    return type;
}

std::uint16_t CFctGestFonction::MapFamily3Type(std::uint16_t type)
{
    // These numbers have their own shift and must be caught before the general one: 64000 becomes
    // 38000, where the rule below would give 38464.
    switch (type) {
    case 64000:
    case 64010:
    case 64020:
    case 64030:
        return static_cast<std::uint16_t>(type - 26000);
    case 64040:
        return 54040;
    default:
        break;
    }
    if (type <= 100 || type > 0xFB00)
        return type;
    // The subtraction wraps at 16 bits for small numbers, which then amounts to adding 40000: 530
    // becomes 40530.
    return static_cast<std::uint16_t>(type - 25536);
}

// Family 1 goes through both tables, families 0, 2 and 3 through the second only, and higher ones
// through neither. The two replacements at the end apply to every family and must come last,
// because the tables can produce their input: 537 of family 1 becomes 530, then 40530, and is
// returned as 40630.
std::uint16_t CFctGestFonction::ConvertFileType(std::uint8_t family, std::uint16_t type)
{
    if (family == 1)
        type = MapFamily3Type(MapFamily1Type(type));
    else if (family <= 3)
        type = MapFamily3Type(type);
    if (type == 40530)
        return 40630;
    if (type == 54040)
        return 54050;
    return type;
}

// --- The object loader's creators ---------------------------------------------------

void CFctGestFonction::RegisterLoaderCreators()
{
    // Both block kinds share one creator, which takes the type number from args.word.
    const auto makeBlock = [](const BaseCreateArgs& args) -> CBaseObjet* { return CreateFonction(args.word); };
    RegisterObjectCreator(BaseKind::kBlock, makeBlock);
    RegisterObjectCreator(BaseKind::kMetierBlock, makeBlock);
    RegisterObjectCreator(BaseKind::kGestFonction, [](const BaseCreateArgs& args) -> CBaseObjet* {
        auto* list = new (std::nothrow) CFctGestFonction;
        // The document is set as soon as the list exists, because InsertFonction and PostLoad need
        // it. A document of another class gives null here, and InsertFonction then refuses every
        // object.
        if (list)
            list->SetDocument(dynamic_cast<IFctDocument*>(args.document));
        return list;
    });
    RegisterObjectCreator(BaseKind::kLien, [](const BaseCreateArgs&) -> CBaseObjet* {
        return new (std::nothrow) CFctLien;
    });
    SetBlockTypeConverter(&CFctGestFonction::ConvertFileType);
    RegisterMacroClasses();
}

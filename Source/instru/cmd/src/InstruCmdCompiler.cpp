#include "instru/cmd/InstruCmdCompiler.h"

#include "K52Entries.h"
#include "LoaderExchangeArea.h"
#include "dev/DevVexa.h"
#include "dll/DllDC41.h"
#include "dll/DllDC42.h"
#include "dll/DllDC43.h"
#include "dll/DllDC45.h"
#include "dll/DllGestDll.h"
#include "instru/elements/CompilerElements.h"
#include "instru/elements/DescriptionElements.h"
#include "instru/elements/GraphElements.h"
#include "instru/elements/LoaderDataElements.h"
#include "instru/elements/PinElements.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Releases the records the slots point to, not the table, which stays with its unique_ptr. Null is
// accepted because a compile command may be destroyed before it was given an IS41.
void FreeProgram(ProgramTable* program) {
    if (program)
        FreeFunctionRecords(program->Instances, kProgramTableSlots);
}

}  // namespace

// --- Compilation -------------------------------------------------------------------

CInstruCmdCompilation::~CInstruCmdCompilation() { FreeProgram(m_program.get()); }

// Inputs may arrive over several calls, and the members remember what was already given. A second
// IS41 or DES_K7 is refused and the first one kept. Extensions may repeat, but only up to the
// number of slots.
int CInstruCmdCompilation::Parse(const pugi::xml_node& element, CInstruStorage& store) {
    if (!element)
        return kParseNoElement;
    // The compiler knows no destination: each input is given once.
    return ParseKnownChildren(element, [&](const pugi::xml_node& child) -> std::optional<int> {
        if (IsElementNamed(child, "IS41")) {
            if (m_program)
                return kParseUnreadable;
            auto program = std::make_unique<ProgramTable>();
            // The slots must be null before the reading starts: if it fails halfway, FreeProgram
            // walks all of them and would otherwise follow garbage pointers.
            std::memset(program.get(), 0, sizeof(ProgramTable));
            if (!ReadIS41Element(child, *program)) {
                // Needed by hand, because leaving the scope frees the table but not the records
                // already read into it.
                FreeProgram(program.get());
                return kParseUnreadable;
            }
            m_program = std::move(program);
            return kParseRead;
        }
        if (IsElementNamed(child, "DES_K7")) {
            if (m_controller)
                return kParseUnreadable;
            auto controller = std::make_unique<CDevVexa>();
            const InstruReadContext context = ReadingContext();
            if (!ReadDesK7Element(child, controller->Record(), &context, &store))
                return kParseUnreadable;
            controller->RefreshFromCatalogue();
            m_controller = std::move(controller);
            return kParseRead;
        }
        if (IsElementNamed(child, "DES_X_K5")) {
            if (m_extensions.size() == std::tuple_size_v<ExtensionSlots>)
                return kParseUnreadable;
            // An empty element stands for an empty slot.
            if (!child.first_child()) {
                // The null keeps the place, so that the extensions after it hold their position
                // when Slots goes by order.
                m_extensions.push_back(nullptr);
                return kParseRead;
            }
            auto extension = std::make_unique<DES_X_K5>();
            std::memset(extension.get(), 0, sizeof(DES_X_K5));
            if (!ReadDesXK5Element(child, *extension))
                return kParseUnreadable;
            m_extensions.push_back(std::move(extension));
            return kParseRead;
        }
        if (IsElementNamed(child, "NB_BOUCLE_COMP")) {
            std::uint32_t loops = 0;
            if (m_loops || !ReadUInt32(child, loops))
                return kParseUnreadable;
            m_loops = loops;
            return kParseRead;
        }
        return std::nullopt;
    });
}

// A list as long as the slot array is taken by position, nulls included, without looking at TypeX.
// A shorter list is placed by TypeX, which counts from 1: a lone extension with TypeX 2 lands at
// index 1. A type of 0, one past the last slot, or one already filled gives nullopt, and Execute
// then refuses the step. The pointers are borrowed from m_extensions.
std::optional<CInstruCmdCompilation::ExtensionSlots> CInstruCmdCompilation::Slots() const {
    ExtensionSlots filled{};
    if (m_extensions.size() == filled.size()) {
        for (std::size_t i = 0; i < filled.size(); ++i)
            filled[i] = m_extensions[i].get();
        return filled;
    }
    for (const std::unique_ptr<DES_X_K5>& extension : m_extensions) {
        if (!extension)
            continue;
        const std::uint32_t type = extension->TypeX;
        if (type < 1 || type > filled.size() || filled[type - 1])
            return std::nullopt;
        filled[type - 1] = extension.get();
    }
    return filled;
}

// The program is required, the controller is not: without a DES_K7 it is passed as null. All
// refusals come before the buffers are made, so a false answer means that the compiler was not
// called.
bool CInstruCmdCompilation::Execute(IInstruFrame*) {
    CDllGestDll* holder = GetGestDll();
    CDllDC42* compiler = holder ? holder->GetDllCompilateur() : nullptr;
    const std::optional<ExtensionSlots> filled = Slots();
    if (!compiler || !m_program || !filled)
        return false;
    std::vector<std::uint8_t> output(kDc42WorkAreaSize, 0);
    CompileResultRecord performance{};
    // The copy holds the same record pointers as m_program. Only m_program frees them, in the
    // destructor; releasing them through the copy too would free them twice.
    ProgramTable program = *m_program;  // the compiler works on a copy of the table
    int result = 0;
    CompileParams params;
    // The code picks the compile order, since the factory uses this one class for codes 3 to 7 of
    // family 42.
    params.command = GetCode();
    params.program = &program;
    params.controller = m_controller ? &m_controller->Record() : nullptr;
    std::copy(filled->begin(), filled->end(), params.extensions.begin());
    params.output = output.data();
    params.performance = &performance;
    params.modelLibrary = holder->GetDllModele() ? holder->GetDllModele()->GetModuleHandle() : nullptr;
    params.result = &result;
    // Declared just before the call and destroyed at the end of the method, so the muting covers
    // the whole compile.
    CInstruErrorDisplayOff quiet(*compiler);
    compiler->RunCompile(params);
    return true;
}

// --- Monitoring ----------------------------------------------------------------------

CInstruCmdMonitoringData::CInstruCmdMonitoringData(std::int16_t family, std::uint8_t code, QString name)
    : CInstruCmdBaseChargeur(family, code, std::move(name)),
      m_targetData(kTargetDataBytes, 0),
      m_functions(kProgramTableSlots, nullptr) {}

CInstruCmdMonitoringData::~CInstruCmdMonitoringData() { FreeFunctionRecords(m_functions.data(), m_functions.size()); }

int CInstruCmdMonitoringData::ParseOwn(const pugi::xml_node& element, CInstruStorage& store) {
    return ParseKnownChildren(element, [&](const pugi::xml_node& child) -> std::optional<int> {
        if (IsElementNamed(child, "DATA_CIBLE")) {
            const InstruReadContext context = ReadingContext();
            return ParseOutcome(ReadDataCibleElement(child, m_targetData.data(), &context, &store));
        }
        // The slots own their records, so those of an earlier G_APPLI are released before the
        // reader puts new pointers in their place.
        if (IsElementNamed(child, "G_APPLI")) {
            // The reader takes the DATA_IN itself and wants G_APPLI as its only child.
            FreeFunctionRecords(m_functions.data(), m_functions.size());
            return ParseOutcome(ReadGAppliElement(element, m_functions.data(), m_functions.size()));
        }
        return std::nullopt;
    });
}

bool CInstruCmdMonitoringData::Execute(IInstruFrame*) {
    CDllGestDll* holder = GetGestDll();
    CDllDC43* monitoring = holder ? holder->GetDllMonitoring() : nullptr;
    if (!monitoring)
        return false;
    auto application = std::make_unique<ProgramTable>();
    std::memset(application.get(), 0, sizeof(ProgramTable));
    // The local table only borrows the records. It is freed at the end without them, and
    // m_functions still owns them for another run or for the destructor.
    std::copy(m_functions.begin(), m_functions.end(), application->Instances);
    std::int32_t result = 0;
    Dc43DataArgs args;
    args.destination = m_destination;
    args.application = application.get();
    args.targetData = m_targetData.data();
    args.result = &result;
    args.controller = &m_description->Record();
    CInstruErrorDisplayOff quiet(*monitoring);
    // Codes 2 and 3 have their own case; the default serves code 4, the other key of family 43
    // that the factory gives to this kind of data exchange.
    switch (GetCode()) {
    case 2: monitoring->WriteParam(args); break;
    case 3: monitoring->ReadParam(args); break;
    default: monitoring->ReadDataParam(args); break;
    }
    return true;
}

// The screen bytes go into a local buffer and are dropped; the replay is made for the call itself.
bool CInstruCmdReadEcran::Execute(IInstruFrame*) {
    CDllGestDll* holder = GetGestDll();
    CDllDC43* monitoring = holder ? holder->GetDllMonitoring() : nullptr;
    if (!monitoring)
        return false;
    std::array<std::uint8_t, 256> screen{};
    std::int32_t result = 0;
    Dc43ScreenArgs args;
    args.destination = m_destination;
    args.screen = screen.data();
    args.result = &result;
    args.controller = &m_description->Record();
    CInstruErrorDisplayOff quiet(*monitoring);
    monitoring->ReadEcran(args);
    return true;
}

// --- Decompilation -------------------------------------------------------------------

CInstruCmdDecompilation::CInstruCmdDecompilation(std::int16_t family, std::uint8_t code, QString name)
    : CInstruCmdBase(family, code, std::move(name)), m_image(std::make_unique<CodeImage>()) {
    // A command that was given no IS42 thus passes an image of zeros and not undefined bytes.
    std::memset(m_image.get(), 0, sizeof(CodeImage));
}

CInstruCmdDecompilation::~CInstruCmdDecompilation() = default;

int CInstruCmdDecompilation::Parse(const pugi::xml_node& element, CInstruStorage&) {
    if (!element)
        return kParseNoElement;
    return ParseKnownChildren(element, [&](const pugi::xml_node& child) -> std::optional<int> {
        if (!IsElementNamed(child, "IS42"))
            return std::nullopt;
        return ParseOutcome(ReadIS42Element(child, *m_image));
    });
}

// Builds the input as one block: the count takes the first 4 bytes and the image starts at offset
// 4. The count is the size of the image alone, without its own 4 bytes. It is copied with memcpy,
// so it stands in the machine's byte order.
bool CInstruCmdDecompilation::Execute(IInstruFrame*) {
    CDllGestDll* holder = GetGestDll();
    CDllDC45* decompiler = holder ? holder->GetDllDecompilateur() : nullptr;
    if (!decompiler)
        return false;
    auto program = std::make_unique<ProgramTable>();
    std::memset(program.get(), 0, sizeof(ProgramTable));
    // The decompiler takes a byte count followed by the image; the recorded
    // step holds the image alone.
    const std::uint32_t count = sizeof(CodeImage);
    std::vector<std::uint8_t> binary(sizeof count + sizeof(CodeImage));
    std::memcpy(binary.data(), &count, sizeof count);
    std::memcpy(binary.data() + sizeof count, m_image.get(), sizeof(CodeImage));
    std::int32_t result = 0;
    {
        CInstruErrorDisplayOff quiet(*decompiler);
        decompiler->Decompile(program.get(), binary.data(), &result);
    }
    FreeProgram(program.get());
    return true;
}

// CFctGraphe: a diagram built from the instance records of a program read
// back from a controller (through the decompiler): blocks, their graphics
// on the I/O terminals, and link graphics.
#include "fct/FctGraphe.h"

#include "fct/FctBase.h"
#include "fct/FctDiagramLinks.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Turns a null-terminated table of instance records into blocks with graphics, then draws the
// links between them. CreateBlocksFromInstances has to run first, because the link pass finds each
// destination by the input cells of blocks already in the list. SetNetworkCompletion installs a
// shared callback, which is applied to certain block types as they are created and so must be set
// beforehand.
constexpr std::uint32_t kRoutingInputBlock = 0x100000;
constexpr std::uint32_t kRoutingOutputBlock = 0x200000;

FctBlockCompletion& Completion()
{
    // A static inside the function is built on first use, so the callback can be set at any point
    // of start-up. It stays empty until then.
    static FctBlockCompletion completion;
    return completion;
}

// Network blocks and Modbus client blocks complete themselves.
bool NeedsCompletion(std::uint16_t type)
{
    return (type >= 100 && type <= 103) || (type >= 107 && type <= 118) || type == 144 ||
           (type >= 135 && type <= 142);
}

}  // namespace

void SetNetworkCompletion(FctBlockCompletion completion)
{
    Completion() = std::move(completion);
}

int CFctGraphe::CreateBlocksFromInstances(BlockInstance** records, const int (*points)[2], IFctDiagramView& view)
{
    // The result is the number of blocks inserted, 0 for a null table, or -1 before any block is
    // made when the table has no end mark. Points are indexed by record, including skipped ones.
    if (!records)
        return 0;
    int count = 0;
    while (count < kProgramTableSlots && records[count])
        ++count;
    if (count == kProgramTableSlots)
        return -1;  // no terminator within the table's size

    int made = 0;
    for (int i = 0; i < count; ++i) {
        BlockInstance* record = records[i];
        CFctBase* block = CreateFonction(record->NumGene);
        if (!block)
            continue;
        // A block that refuses the record is deleted alone; the record has not been adopted at
        // this point.
        if (!block->AttachInstance(record)) {
            delete block;
            continue;
        }
        // The qualified call bypasses this class's own InsertFonction, so neither the block limit
        // nor the sharing of definitions applies here.
        if (!CFctGestFonction::InsertFonction(block, false, 0)) {
            delete block;  // with the record it adopted
            continue;
        }
        ++made;
        CBaseObjet* graphic = view.CreateBlockGraphic(block, points ? points[i][0] : 0, points ? points[i][1] : 0);
        if (graphic) {
            const std::uint32_t routing = view.GetRoutingKind(graphic);
            if (routing == kRoutingInputBlock || routing == kRoutingOutputBlock) {
                // Parameter 0 packs two numbers, the lower five bits counting from one: 35 is 1 *
                // 32 + 3 and asks for FindPlotES(1, 2).
                const std::int32_t value = block->GetParamValue(0);
                CBaseObjet* terminal =
                    view.FindPlotES(value >> 5, (value & 0x1F) - 1, routing == kRoutingInputBlock);
                if (terminal)
                    view.AlignBlockGraphic(graphic, terminal);
            }
            view.AddGraphic(graphic);
        }
        // The callback is tested first because calling an empty std::function throws.
        if (NeedsCompletion(block->GetType()) && Completion())
            Completion()(block);
    }
    return made;
}

int CFctGraphe::DrawLinksFromInstances(IFctDiagramView& view)
{
    return DrawBlockLinks(*this, view);
}

int DrawBlockLinks(CFctGestFonction& list, IFctDiagramView& view)
{
    int made = 0;
    for (CBaseObjet* element : list.Elements()) {
        auto* source = dynamic_cast<CFctBase*>(element);
        if (!source)
            continue;
        for (const int group : {kPinGroupOutput, kPinGroupPs}) {
            const int pins = group == kPinGroupOutput ? kInstanceMaxOutputs : kInstanceMaxPs;
            for (int pin = 0; pin < pins; ++pin) {
                std::uint8_t count = 0;
                E_CNX* const* destinations = nullptr;
                if (group == kPinGroupOutput) {
                    const S_CNX* record = source->GetOutputRecord(pin);
                    // The first pin without a record ends its group, whereas an INV output is
                    // merely skipped and later pins still count.
                    if (!record)
                        break;
                    const char* name = source->GetOutputModelName(pin);
                    if (name && std::strcmp(name, "INV") == 0)
                        continue;
                    count = record->Nb_e;
                    destinations = record->Dest;
                } else {
                    const PS_CNX* record = source->GetPsRecord(pin);
                    if (!record)
                        break;
                    count = record->Nb_e;
                    destinations = record->Dest;
                }
                // The count comes from the record, so it is capped to keep the loop inside the
                // destination array.
                for (int d = 0; d < std::min<int>(count, kInstanceMaxDestinations); ++d) {
                    int input = 0;
                    CFctBase* destination = list.FindByInputCell(destinations[d], &input);
                    // A cell that belongs to no block of the list draws nothing.
                    if (destination)
                        made += view.AddLinkGraphic(source, group, pin, destination, input);
                }
            }
        }
    }
    return made;
}

// The network block base: labels of the block's section, its variable map,
// range, picture, copies, deletion and the Modbus client registration.
#include "fct/blocks/FctReseau.h"

#include "base/BaseBuffer.h"
#include "base/BaseUserInteraction.h"
#include "base/FctLabelTable.h"
#include "fct/FctCarteFille.h"
#include "fct/FctParamLookups.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint32_t kTextSeeDetails = 38206;       // "Voir détails plus loin"
constexpr std::int16_t kModbusUnsetCode = 64;
// Files of this version and below store one string more after a network block.
constexpr std::uint8_t kLastVersionWithExtraString = 54;

CFctLabelTable* ActiveLabelTable()
{
    IFctDocument* document = GetActiveProjetDoc();
    return document ? document->GetLabelTable() : nullptr;
}

ModbusServerRecord ServerOf(const ModbusBlockParams& params)
{
    ModbusServerRecord server{};
    SetServerLabel(server, params.serverLabel);
    server.Address = static_cast<std::uint32_t>(params.serverReference);
    return server;
}

}  // namespace

// --- RangeChoiceList -----------------------------------------------------------------

void RangeChoiceList::AddOwned(std::unique_ptr<RangeChoice_s> row)
{
    // The raw pointer is taken before the move empties the argument; m_owned then keeps the row
    // alive for as long as m_rows points to it.
    m_rows.push_back(row.get());
    m_owned.push_back(std::move(row));
}

const RangeChoice_s* RangeChoiceList::FindByCode(int code) const
{
    // With duplicate codes the first row added wins.
    for (const RangeChoice_s* row : m_rows) {
        if (row->code == code)
            return row;
    }
    return nullptr;
}

// --- CFctBaseReseau ------------------------------------------------------------------

CFctBaseReseau::~CFctBaseReseau() = default;

int CFctBaseReseau::GetLabelCount() const
{
    return GetLabelSectionSize(GetLabelSectionType());
}

bool CFctBaseReseau::IsOutputSection() const
{
    return IsOutputLabelSection(GetLabelSectionType());
}

bool CFctBaseReseau::IsBitSection() const
{
    return IsBitLabelSection(GetLabelSectionType());
}

QString CFctBaseReseau::GetSectionName() const
{
    return FormatLabelSectionName(GetLabelSectionType(), static_cast<unsigned>(GetComNumber()));
}

void CFctBaseReseau::GetLabels(std::vector<LabelText>& labels, bool withDefaults) const
{
    const CFctLabelTable* table = ActiveLabelTable();
    // Event sections are left to GetEventLabels, because an event takes several records instead of
    // one. On this early return the caller's vector is unchanged, not cleared.
    if (!table || GetLabelSectionType() == kLabelEvent)
        return;
    std::vector<LABEL_RECORD> records(static_cast<std::size_t>(GetLabelCount()));
    for (LABEL_RECORD& record : records)
        InitLabelRecord(record);
    table->GetSection(GetLabelSectionType(), static_cast<unsigned>(GetComNumber()), records.data(), withDefaults);
    labels = LabelRecordsToTexts(records.data(), records.size());
}

// Reads the stored section, lays the texts over a copy of it and writes back only if something
// changed. An edit that alters nothing therefore causes no SetSection call, whatever writeXml
// says.
void CFctBaseReseau::SetLabels(const std::vector<LabelText>& labels, bool writeXml)
{
    CFctLabelTable* table = ActiveLabelTable();
    if (!table || GetLabelSectionType() == kLabelEvent)
        return;
    const std::size_t count = static_cast<std::size_t>(GetLabelCount());
    std::vector<LABEL_RECORD> stored(count);
    std::vector<LABEL_RECORD> edited(count);
    for (std::size_t i = 0; i < count; ++i) {
        InitLabelRecord(stored[i]);
        InitLabelRecord(edited[i]);
    }
    const int type = GetLabelSectionType();
    const auto com = static_cast<unsigned>(GetComNumber());
    // Defaults are left out here; with them, a default text would look like stored content and
    // could be written back as such.
    table->GetSection(type, com, stored.data(), false);
    // Records the texts do not cover keep what is stored.
    edited = stored;
    TextsToLabelRecords(labels, edited.data(), count);
    if (std::memcmp(stored.data(), edited.data(), count * sizeof(LABEL_RECORD)) != 0)
        table->SetSection(type, com, edited.data(), writeXml);
}

void CFctBaseReseau::GetEventLabels(std::vector<EventLabelText>& labels, bool withDefaults) const
{
    const CFctLabelTable* table = ActiveLabelTable();
    // The reverse of the test in GetLabels: any section other than the event one returns with the
    // vector unchanged.
    if (!table || GetLabelSectionType() != kLabelEvent)
        return;
    std::vector<LABEL_RECORD> records(kLabelEventEntries * kLabelRecordsPerEvent);
    for (LABEL_RECORD& record : records)
        InitLabelRecord(record);
    table->GetEventSection(kLabelEvent, static_cast<unsigned>(GetComNumber()), records.data(), withDefaults);
    labels = EventRecordsToTexts(records.data(), kLabelEventEntries);
}

void CFctBaseReseau::SetEventLabels(const std::vector<EventLabelText>& labels, bool writeXml)
{
    CFctLabelTable* table = ActiveLabelTable();
    if (!table || GetLabelSectionType() != kLabelEvent)
        return;
    const std::size_t count = kLabelEventEntries * kLabelRecordsPerEvent;
    std::vector<LABEL_RECORD> stored(count);
    for (LABEL_RECORD& record : stored)
        InitLabelRecord(record);
    const auto com = static_cast<unsigned>(GetComNumber());
    table->GetEventSection(kLabelEvent, com, stored.data(), false);
    // Starting from the stored records keeps events beyond the supplied texts as they are, and
    // makes the comparison below see real edits only.
    std::vector<LABEL_RECORD> edited = stored;
    EventTextsToRecords(edited.data(), labels, kLabelEventEntries);
    if (std::memcmp(stored.data(), edited.data(), count * sizeof(LABEL_RECORD)) != 0)
        table->SetEventSection(kLabelEvent, com, edited.data(), writeXml);
}

void CFctBaseReseau::EventTextsToRecords(LABEL_RECORD* records, const std::vector<EventLabelText>& texts, int count)
{
    // Texts beyond the capacity are ignored, and with fewer texts than entries the remaining
    // records are not touched.
    const int entries = std::min(count, static_cast<int>(texts.size()));
    for (int i = 0; i < entries; ++i) {
        // Each event starts at its own multiple of kLabelRecordsPerEvent and fills three records
        // in fixed order: name, first data, second data. The name record carries text only; its
        // other fields are zero or empty.
        LABEL_RECORD* entry = records + i * kLabelRecordsPerEvent;
        TextToLabelRecord({texts[static_cast<std::size_t>(i)].name, 0, QString(), 0}, entry[0]);
        TextToLabelRecord(texts[static_cast<std::size_t>(i)].data1, entry[1]);
        TextToLabelRecord(texts[static_cast<std::size_t>(i)].data2, entry[2]);
    }
}

// Adds the used variables to the caller's map without clearing it, and returns how many this block
// contributed, not the size of the map. The map receives plain pointers to records that this
// object owns, so they must not outlive it.
int CFctBaseReseau::GetUsedVariables(VariableMap& used) const
{
    int count = 0;
    for (const auto& [number, record] : m_variables) {
        if (record->used == 1) {
            used[number] = record;
            ++count;
        }
    }
    return count;
}

void CFctBaseReseau::AddVariable(int number, bool used)
{
    auto record = std::make_unique<VariableUse>();
    record->number = number;
    record->used = used ? 1 : 0;
    // Adding a number again makes the map point to the new record; the earlier one stays in
    // m_records, so pointers already handed out remain valid.
    m_variables[number] = record.get();
    m_records.push_back(std::move(record));
}

int CFctBaseReseau::GetModbusAddressOffset() const
{
    return GetModbusSectionOffset(GetLabelSectionType());
}

int CFctBaseReseau::GetModbusFunctionCode() const
{
    return ::GetModbusFunctionCode(GetLabelSectionType());
}

// Translates a range code into an address. Range numbers start at 1, hence the minus one: number 5
// with a section offset of 100 gives 104. Without a table, or with a code that is not listed, the
// result is -1.
int CFctBaseReseau::GetModbusAddressForCode(int code) const
{
    const RangeChoice_s* rows = GetRangeChoices();
    if (!rows)
        return -1;
    for (int i = 0; i < m_rangeChoiceCount; ++i) {
        if (rows[i].code != code)
            continue;
        // The unset code ignores the section offset, so its row's range number alone decides: 1
        // gives address 0.
        const int offset = code == kModbusUnsetCode ? 0 : GetModbusAddressOffset();
        return rows[i].rangeNumber + offset - 1;
    }
    return -1;
}

int CFctBaseReseau::GetModbusAddress(int value) const
{
    // Zero stays zero instead of falling one below the section's offset. Other values count from
    // 1, so with an offset of 100, value 1 gives 100.
    return value == 0 ? 0 : GetModbusAddressOffset() + value - 1;
}

// Returns 0 only when a new server would exceed the limit. Having no active carte counts as
// success and registers nothing.
int CFctBaseReseau::RegisterModbusBlock(const ModbusBlockParams& params)
{
    CProgCarteFille* carte = GetActiveCarteFille();
    if (!carte)
        return 1;
    const ModbusServerRecord server = ServerOf(params);
    // The limit is checked before anything changes, so that a refusal keeps
    // the block's earlier request.
    if (carte->GetModbusServerCount() >= kMaxModbusServers && !carte->FindModbusServerByValue(server))
        return 0;
    const auto id = static_cast<std::uint32_t>(params.entry);
    // The earlier request goes before the server is added, so registering a block again replaces
    // its request instead of adding a second one under the same id.
    carte->RemoveModbusBlock(id, true);
    ModbusClientRecord record{};
    record.BlockId = id;
    // The client record refers to its server by the id returned here, so the server has to be
    // added first.
    record.ServerId = carte->AddModbusServer(std::make_unique<ModbusServerRecord>(server));
    record.Address = static_cast<std::uint32_t>(params.values[0]);
    record.Quantity = static_cast<std::uint32_t>(params.values[1]);
    record.FunctionCode = static_cast<std::uint32_t>(params.values[2]);
    if (!CompareModbusBlock(carte->FindModbusBlock(id), &record))
        carte->AddModbusBlock(std::make_unique<ModbusClientRecord>(record));
    return 1;
}

void CFctBaseReseau::UnregisterModbusBlock(std::int32_t id)
{
    CProgCarteFille* carte = GetActiveCarteFille();
    // A negative id is turned away before the cast, which would otherwise make it a large unsigned
    // key.
    if (!carte || id < 0)
        return;
    const auto key = static_cast<std::uint32_t>(id);
    if (carte->FindModbusBlock(key))
        carte->RemoveModbusBlock(key, true);
}

// --- What the template does for every type ---------------------------------------------

QString NetworkParamSummary()
{
    return LoadResString(kTextSeeDetails);
}

namespace fct_reseau {

bool IsOutputConnected(const CFctBase& block, int index)
{
    // Indexes are checked here, so GetOutputRecord is asked only about outputs that exist.
    if (index < 0 || index >= block.GetOutputCount())
        return false;
    const S_CNX* output = block.GetOutputRecord(index);
    return output && output->Nb_e > 0;
}

// Rebuilds the network's variable map from the block's pins. An output section is fed by the
// block's inputs and an input section by its outputs, so the side to walk is the opposite of what
// the section name suggests.
void BuildVariableMap(CFctBase& block, CFctBaseReseau& network)
{
    network.ClearVariableMap();
    const bool inputs = network.IsOutputSection();
    const bool everyPin = network.IsBitSection();
    const int pins = inputs ? block.GetInputCount() : block.GetOutputCount();
    int number = 0;
    for (int i = 0; i < pins; ++i) {
        const std::int32_t kind = inputs ? block.GetInputKind(i) : block.GetOutputKind(i);
        if (!everyPin && kind == kKindBit)
            continue;
        // The number advances only for pins that are kept. In a section not made of bits, pins of
        // kinds bit, word, word become variables 1 and 2 for the second and third pin.
        network.AddVariable(++number, inputs ? block.IsInputConnected(i) : IsOutputConnected(block, i));
    }
}

int RangeOfCode(std::int32_t code)
{
    switch (code) {
    case 1:
        return 1;
    case 9:
        return 2;
    case 17:
        return 3;
    default:
        return 0;
    }
}

int GetAddressIndex(const CFctBase& block, const CFctBaseReseau& network)
{
    auto params = std::make_unique<ParamBlock>();
    // Failing to read the parameters gives -1, the same result as a code missing from the range
    // table, so callers cannot tell the two apart.
    if (!block.GetParamValues(params.get(), false))
        return -1;
    // The parameter is narrowed to 16 bits before the lookup, so 65600 is searched for as 64.
    return network.GetModbusAddressForCode(static_cast<std::int16_t>(::GetParamValue(kParamAdresse, *params)));
}

void SerializeSpecific(CFctBase& block, CBaseBuffer& stream, std::int32_t unsetCode)
{
    if (stream.IsStoring())
        return;
    // Anything not read from a file, such as a copy passed through memory, gets its address reset
    // to the unset code rather than sharing the original's address. A block without that parameter
    // is left alone.
    if (stream.GetMedium() != kBaseMediumFile) {
        const int index = block.FindParam(kParamAdresse);
        if (index >= 0)
            block.SetParamValue(index, unsetCode);
    }
    // The string is unused but must still be read, or whatever follows in the stream would start
    // at the wrong place. Version 54 still has it, version 55 does not.
    if (stream.GetFormatVersion() <= kLastVersionWithExtraString) {
        QString dropped;
        stream.ReadString(dropped);
    }
}

void ResetSectionOfLastBlock(CFctBase& block, const CFctBaseReseau& network)
{
    // The labels belong to the section, not to one block, so they are reset only when a single
    // block of this type is left. Call this while the block being deleted is still counted; a
    // count of 0 would skip the reset.
    if (block.GetTypeUsageCount() != 1)
        return;
    if (CFctLabelTable* table = ActiveLabelTable())
        table->ResetSection(network.GetLabelSectionType(), static_cast<unsigned>(network.GetComNumber()));
}

}  // namespace fct_reseau

/*
 * Bridges to the library of logic models, whose four entry points each serve a family of commands:
 * block models, K5 records, X records and execution time tables. Load resolves the four entries
 * and then registers three internal models, so AddModele is already in use before Load returns.
 * The library answers 0 for success; Answer turns that into 1 and reports the other codes. The
 * internal models are shared by all instances of the bridge.
 */
#include "dll/DllDC41.h"

#include <array>
#include <cstring>
#include <memory>

#include "dll/DllTexts.h"
#include "fct/FctBaseFonction.h"
#include "platform/MessageBox.h"
#include "platform/ZeroedPages.h"

namespace {

constexpr std::uint32_t kUnknownEntryText = 37074;  // "Erreur fonction modèle logique inconnue"
constexpr std::uint32_t kErrorFormat = 37108;       // "%s\n(erreur n° DC41_%d)"
constexpr std::uint32_t kFirstCodeText = 37100;     // texts of codes 1 to 8
constexpr int kLastCodeWithText = 8;
constexpr int kMissingEntryCode = 4;
constexpr int kAbsentModelCode = 1;
constexpr std::int32_t kExecutionTimeTableSize = sizeof(ExecutionTimeTable);

// Pin kinds of the one input of each internal model: bit, word, double word.
constexpr std::array<std::int32_t, 3> kInternalPinKinds = {kKindBit, kKindWord, kKindDword};

// In zeroed pages, of which each model takes one.
std::array<k52::platform::ZeroedPagesPtr<BlockModelRecord>, 3>& InternalModels()
{
    // Built at the first call and kept until the program ends, so the models outlive an Unload.
    static std::array<k52::platform::ZeroedPagesPtr<BlockModelRecord>, 3> models;
    return models;
}

void FillInternalModel(BlockModelRecord& record, std::uint16_t type, std::int32_t pinKind)
{
    // Clears the record first, so that the fields not set below and the bytes after the pin name
    // are 0, not left from the model made before it in the same scratch record.
    std::memset(&record, 0, sizeof record);
    record.typeCode = type;
    record.immediateFlag = 0;
    record.inputCount = 1;
    std::strcpy(record.inputs[0].name, "I1L");
    record.inputs[0].kind = pinKind;
    record.marker = 1;
    record.instanceFlag = 1;
}

}  // namespace

CDllDC41::CDllDC41() = default;

CDllDC41::~CDllDC41()
{
    Unload();
}

const BlockModelRecord& CDllDC41::GetInternalModel(int i)
{
    static const BlockModelRecord notLoaded{};
    // Before a load the slot is empty and the blank record is returned instead. An index outside 0
    // to 2 throws from at(); a negative one becomes a huge size_t and throws too.
    const auto& model = InternalModels().at(static_cast<std::size_t>(i));
    return model ? *model : notLoaded;
}

int CDllDC41::Load(const QString& path)
{
    if (!LoadDll(path))
        return 0;
    // Each entry is looked up only when the one before it was found, so a missing function is
    // reported once, and a null m_modelesPerf at the end stands for a failure at any of the four
    // steps.
    m_modeles = ResolveEntryAs<K5DC41_MODELE_LOGIQUE_FN>("K5DC41_MODELE_LOGIQUE", kUnknownEntryText);
    if (m_modeles)
        m_modelesK5 = ResolveEntryAs<K5DC41_MODELE_K5_FN>("K5DC41_MODELE_K5", kUnknownEntryText);
    if (m_modelesK5)
        m_modelesX = ResolveEntryAs<K5DC41_MODELE_X_FN>("K5DC41_MODELE_X", kUnknownEntryText);
    if (m_modelesX)
        m_modelesPerf = ResolveEntryAs<K5DC41_MODELE_PERF_FN>("K5DC41_MODELE_PERF", kUnknownEntryText);
    if (!m_modelesPerf) {
        Unload();
        return 0;
    }
    // Each is made in the scratch record, which the library reads whole
    // without taking new pages, and kept in zeroed pages.
    BlockModelRecord* made = ModelScratchRecord();
    if (!made)
        return 0;
    auto& models = InternalModels();
    for (std::size_t i = 0; i < models.size(); ++i) {
        FillInternalModel(*made, kInternalModelTypes[i], kInternalPinKinds[i]);
        models[i] = k52::platform::ZeroedCopyOf(*made);
        // The library must accept all three models for the load to succeed; the first refusal ends
        // it with 0, after AddModele has reported the code.
        if (!AddModele(kInternalModelTypes[i], made))
            return 0;
    }
    return 1;
}

void CDllDC41::Unload()
{
    // The pointers are cleared before the module goes, so that a later call finds null and answers
    // with an error instead of jumping into a freed library.
    m_modeles = nullptr;
    m_modelesK5 = nullptr;
    m_modelesX = nullptr;
    m_modelesPerf = nullptr;
    CDllBase::Unload();
}

int CDllDC41::Init(DllIdentity* identity)
{
    if (!CheckEntry(reinterpret_cast<const void*>(m_modeles), kUnknownEntryText))
        return 0;
    // The identity command fills the caller's record, from which SetVersion then takes the
    // numbers; they are left alone when the command fails.
    const int result = m_modeles(kDc41Identity, identity, nullptr, nullptr);
    if (result != 0) {
        ReportError(result);
        return 0;
    }
    SetVersion(identity);
    return 1;
}

int CDllDC41::ReportError(int code, std::uint32_t extraText)
{
    if (!GetErrorDisplay())
        return 0;
    // Codes 1 to 8 have consecutive texts: code 4 takes 37100 + 3 = 37103. For another code, such
    // as 9, the text stays empty and the box shows just the number.
    const QString text = code >= 1 && code <= kLastCodeWithText
                             ? DllText(kFirstCodeText + static_cast<std::uint32_t>(code - 1))
                             : QString();
    return ShowError(kErrorFormat, text, code, extraText, k52::platform::kMbOk | k52::platform::kMbIconStop);
}

int CDllDC41::Answer(int result)
{
    if (result == 0)
        return 1;
    ReportError(result);
    return 0;
}

int CDllDC41::GetModele(std::uint16_t type, BlockModelRecord* buffer)
{
    // Goes through CheckEntry, which unloads the bridge when the entry is missing. The add and
    // remove calls report code 4 instead and leave the bridge as it is.
    if (!CheckEntry(reinterpret_cast<const void*>(m_modeles), kUnknownEntryText))
        return 0;
    return Answer(m_modeles(kDc41GetModel, nullptr, &type, buffer));
}

int CDllDC41::AddModele(std::uint16_t type, const BlockModelRecord* record)
{
    if (!m_modeles)
        return Answer(kMissingEntryCode);
    // The library keeps a copy; it never writes the record.
    return Answer(m_modeles(kDc41AddModel, nullptr, &type, const_cast<BlockModelRecord*>(record)));
}

int CDllDC41::RemoveModele(std::uint16_t type, const BlockModelRecord* record)
{
    if (!m_modeles)
        return Answer(kMissingEntryCode);
    const int result = m_modeles(kDc41RemoveModel, nullptr, &type, const_cast<BlockModelRecord*>(record));
    // A model that is already absent counts as removed: code 1 becomes 0, so the method returns 1
    // and shows no error. Other codes are reported as usual.
    return Answer(result == kAbsentModelCode ? 0 : result);
}

int CDllDC41::AddModeleK5(std::int32_t key, DES_K7* record)
{
    if (!m_modelesK5)
        return Answer(kMissingEntryCode);
    return Answer(m_modelesK5(kDc41AddK5, nullptr, &key, record));
}

int CDllDC41::GetModeleK5(std::int32_t key, DES_K7* buffer)
{
    if (!m_modelesK5)
        return Answer(kMissingEntryCode);
    return Answer(m_modelesK5(kDc41GetK5, nullptr, &key, buffer));
}

int CDllDC41::RemoveModeleK5(std::int32_t key)
{
    if (!m_modelesK5)
        return Answer(kMissingEntryCode);
    return Answer(m_modelesK5(kDc41RemoveK5, nullptr, &key, nullptr));
}

int CDllDC41::AddModeleX(std::uint8_t key, DES_X_K5* record)
{
    if (!m_modelesX)
        return Answer(kMissingEntryCode);
    // The entry wants the reference apart from the record, so it is taken from the record itself;
    // the test keeps a null record from being dereferenced here.
    return Answer(m_modelesX(kDc41AddX, nullptr, &key, record ? record->Reference : nullptr, record));
}

int CDllDC41::GetModeleX(std::uint8_t key, const char reference[8], DES_X_K5* buffer)
{
    if (!m_modelesX)
        return Answer(kMissingEntryCode);
    return Answer(m_modelesX(kDc41GetX, nullptr, &key, reference, buffer));
}

int CDllDC41::PerfCommand(std::uint32_t command, std::uint8_t key, ExecutionTimeTable* table)
{
    if (!m_modelesPerf)
        return Answer(kMissingEntryCode);
    // The entry takes its scalars by address. This one is a local and stays 0 for all the
    // performance commands, so its address is good only until the call returns.
    const std::uint16_t blockType = 0;
    return Answer(m_modelesPerf(command, nullptr, &blockType, &key, &kExecutionTimeTableSize, table, nullptr));
}

int CDllDC41::ModelePerfCmd11(std::uint8_t key, ExecutionTimeTable* table)
{
    return PerfCommand(11, key, table);
}

int CDllDC41::ModelePerfCmd14(std::uint8_t key, ExecutionTimeTable* table)
{
    return PerfCommand(14, key, table);
}

int CDllDC41::AddModelePerf(std::uint8_t key, ExecutionTimeTable* table)
{
    return PerfCommand(kDc41AddPerf, key, table);
}

// The body of the project file: its sections, the layouts of older format
// versions and the checks after a read.
#include "doc/DocFileText.h"
#include "doc/IhmProjetDoc.h"

#include "base/BaseAnnuaireK5.h"
#include "base/BaseAppState.h"
#include "base/BaseException.h"
#include "base/BaseFile.h"
#include "base/BaseLoader.h"
#include "base/BaseUserInteraction.h"
#include "dev/DevExtension.h"
#include "dev/DevVexa.h"
#include "doc/DocVersionChecks.h"
#include "fct/FctServices.h"

#include <algorithm>

namespace {

constexpr std::uint16_t kSummerTimeBytes = 6;
// File order of the summer-time bytes as indexes into the document's order
// (shift, mode, start month, start week, end month, end week).
constexpr std::array<std::size_t, 6> kSummerTimeFileOrder = {1, 3, 2, 5, 4, 0};
constexpr int kLegacyDirectories = 3;
constexpr int kLegacyValues = 6;

// The body layouts of the readable format versions.
enum class Layout { kNone, kLegacy, kOld, kMetier, kLabels };

// Versions in the gaps, such as 20 to 29 or 41 to 49, and those above the current one give kNone,
// which SerializeBody refuses. Version 50 still has the kOld layout although it follows the gap.
Layout LayoutOf(std::uint8_t version)
{
    if (version == 18 || version == 19 || (version >= 30 && version <= 35))
        return Layout::kLegacy;
    if ((version >= 36 && version <= 40) || version == 50)
        return Layout::kOld;
    if (version >= 51 && version <= 55)
        return Layout::kMetier;
    if (version >= 56 && version <= kDocFileFormatVersion)
        return Layout::kLabels;
    return Layout::kNone;
}

}  // namespace

// The reading half must take the fields in the order the writing half puts them.
void CIhmProjetDoc::SerializeInfo(CBaseBuffer& stream)
{
    if (stream.IsStoring()) {
        stream.WriteString(m_comment);
        stream.WriteWord(kSummerTimeBytes);
        // The mode at index 1 goes out first and the shift at index 0 last. The reading loop uses
        // the same table, so each byte returns to its place.
        for (std::size_t index : kSummerTimeFileOrder)
            stream.WriteByte(m_summerTime[index]);
        IBaseAppState* state = GetBaseAppState();
        stream.WriteDword(state ? state->GetLanguageIndex() : 0);
        stream.WriteDword(m_compileOption);
        return;
    }
    stream.ReadString(m_comment);
    std::uint16_t size = 0;
    stream.ReadWord(size);
    if (size == kSummerTimeBytes) {
        for (std::size_t index : kSummerTimeFileOrder)
            stream.ReadByte(m_summerTime[index]);
    } else {
        // A block of another size is stepped over, and the document keeps the summer time it had.
        stream.RequireBytes(size);
        stream.Skip(size);
    }
    // The language is read to move the stream on; its value is not used.
    std::uint32_t language = 0;
    stream.ReadDword(language);
    // Files before version 32 hold no compile option, so it is 0 for them and not left from an
    // earlier document.
    m_compileOption = 0;
    if (stream.GetFormatVersion() >= 32)
        stream.ReadDword(m_compileOption);
}

void CIhmProjetDoc::SerializeMetierVariables(CBaseBuffer& stream)
{
    if (stream.IsStoring()) {
        // The count must match the records written below, where empty ones are skipped: three
        // records with one empty give a count of 2.
        const auto withValues = std::count_if(m_metierVariables.begin(), m_metierVariables.end(),
                                              [](const auto& entry) { return !entry.second.values.empty(); });
        stream.WriteDword(static_cast<std::uint32_t>(withValues));
        for (const auto& [key, record] : m_metierVariables) {
            if (record.values.empty())
                continue;
            stream.WriteDword(key);
            stream.WriteDword(static_cast<std::uint32_t>(record.values.size()));
            for (std::uint32_t value : record.values)
                stream.WriteDword(value);
            stream.WriteBool(record.flag != 0);
        }
        stream.WriteDword(m_nextMetierKey);
        return;
    }
    m_metierVariables.clear();
    const bool withFlags = stream.GetFormatVersion() >= 54;
    std::uint32_t count = 0;
    stream.ReadDword(count);
    // Each record holds at least its key and its value count.
    stream.RequireBytes(8ull * count);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t key = 0, values = 0;
        stream.ReadDword(key);
        stream.ReadDword(values);
        // Checked before the values get their memory, since the number comes from the file. From
        // version 54 on one more byte is needed for the flag.
        stream.RequireBytes(4ull * values + (withFlags ? 1 : 0));
        // A key that occurs twice reaches the same record, and the later values replace the
        // earlier ones.
        MetierVariables& record = m_metierVariables[key];
        record.values.assign(values, 0);
        for (std::uint32_t& value : record.values)
            stream.ReadDword(value);
        if (withFlags) {
            bool flag = false;
            stream.ReadBool(flag);
            record.flag = flag ? 1 : 0;
        }
    }
    // Before version 54 the file has no next key, and m_nextMetierKey keeps its value.
    if (withFlags)
        stream.ReadDword(m_nextMetierKey);
}

// Reads the old fields into locals and drops them. Their types and order must stay as they are,
// because the sections after them are found by position alone.
void CIhmProjetDoc::SkipLegacyDirectories(CBaseBuffer& stream)
{
    for (int i = 0; i < kLegacyDirectories; ++i) {
        CBaseAnnuaireDestinataireK5 directory;
        directory.Serialize(stream);
    }
    std::uint16_t word = 0;
    std::uint8_t byte = 0;
    QString text;
    stream.ReadWord(word);
    stream.ReadWord(word);
    stream.ReadByte(byte);
    stream.ReadByte(byte);
    for (int i = 0; i < 4; ++i)
        stream.ReadString(text);
    stream.ReadWord(word);
    stream.ReadWord(word);
}

void CIhmProjetDoc::SkipLegacyValues(CBaseBuffer& stream)
{
    std::uint32_t value = 0;
    for (int i = 0; i < kLegacyValues; ++i)
        stream.ReadDword(value);
}

void CIhmProjetDoc::SerializeCompiledImage(CBaseBuffer& stream)
{
    std::uint32_t size = 0;
    stream.ReadDword(size);
    stream.RequireBytes(size);
    // An image of another size cannot fill the fixed array, so it is skipped and the present image
    // stays.
    if (size != kDocImageSize) {
        stream.Skip(size);
        return;
    }
    if (!m_image)
        m_image = std::make_unique<std::array<std::uint8_t, kDocImageSize>>();
    stream.ReadRaw(m_image->data(), size);
}

bool CIhmProjetDoc::SerializeGraph(CBaseBuffer& stream)
{
    // Lives until the function returns, so it covers both the store and the load.
    DisableControlNbMaxInstancesReached noLimit;
    IDocGraphFile* graph = m_graph ? m_graph->GetFile() : nullptr;
    if (!graph)
        return false;
    if (stream.IsStoring()) {
        // The views' parts go ahead of the graph in the stream.
        if (m_views)
            m_views->StoreObjectParts(stream);
        graph->Store(stream);
        return true;
    }
    if (LoadObjects(stream, 0, graph->GetLoadDocument()) != 1)
        return false;
    // A program cut short, inside a record or at a record's end, is refused
    // while its objects are still only the load's, so that none of them is
    // kept.
    if (stream.HasReadPastEnd() || !graph->HoldsWholeProgram(stream))
        ThrowBaseException(CBaseException::kUnexpectedData);
    // Runs after the completeness check, so a refused program does not get this far.
    PostLoadObjects(stream);
    return true;
}

// Reads what stands before the graph, in file order, with the version choosing the sections.
// Version 40, for example, gives history, print information, pictures, the six old values,
// information and controller; version 53 puts the metier variables first and has no old values.
void CIhmProjetDoc::ReadVersionedSections(CBaseBuffer& stream)
{
    const std::uint8_t version = stream.GetFormatVersion();
    const Layout layout = LayoutOf(version);
    if (layout == Layout::kLegacy)
        SkipLegacyDirectories(stream);
    if (layout == Layout::kLabels)
        m_labels.Serialize(stream);
    if (layout == Layout::kMetier || layout == Layout::kLabels)
        SerializeMetierVariables(stream);
    m_histo.Serialize(stream);
    GetFileSection(DocSection::kPrintInfo)->Serialize(stream);
    // A stream without a header carries no pictures section, so reading one would consume the
    // bytes of the next section.
    if (!stream.IsHeaderless())
        GetFileSection(DocSection::kPictures)->Serialize(stream);
    if (version < 50)
        SkipLegacyValues(stream);
    SerializeInfo(stream);
    m_controller->Serialize(stream);
    const std::uint8_t family = stream.GetFamily();
    // Among the readable versions this means 18, 19 and 30.
    if (version <= 30 && (family == 3 || family == kDocFileFamily))
        SerializeCompiledImage(stream);
}

bool CIhmProjetDoc::SerializeBody(CBaseBuffer& stream, bool messages)
{
    // An undo's snapshot reads back as the current format: the warning that
    // the file was written by an older version stays until it is saved.
    if (!stream.IsHeaderless())
        m_saveWarning = 0;
    // An unknown version is refused before a byte of the body is read.
    if (LayoutOf(stream.GetFormatVersion()) == Layout::kNone)
        return false;
    ReadVersionedSections(stream);
    if (stream.IsHeaderless()) {
        m_controller->ResolveFromCatalogue();
        CheckOperatingModeBlocks(m_controller->GetOperatingMode());
    }
    m_controller->RefreshFromCatalogue();
    // The controller is read and refreshed before the graph is loaded, and the checks follow once
    // both are present.
    if (!SerializeGraph(stream))
        return false;
    return CheckAfterRead(stream, messages);
}

bool CIhmProjetDoc::CheckAfterRead(CBaseBuffer& stream, bool messages)
{
    const std::uint8_t family = stream.GetFamily();
    // Family 3 takes precedence: such a file gets its own text even when its version is old as
    // well.
    if (family == 3)
        m_saveWarning = kDocTextFromK5;
    else if (stream.GetFormatVersion() < kDocFileFormatVersion)
        m_saveWarning = kDocTextOlderVersion;
    if (m_saveWarning && messages)
        MessageBoxId(m_saveWarning, kBaseMbOk | kBaseMbIconWarning);

    SyncMetierBlocks();
    if (IDocGraphFile* graph = m_graph ? m_graph->GetFile() : nullptr)
        graph->BuildMacroInnerLinks();

    const auto mode = static_cast<std::uint16_t>(m_programType);
    if (family == kDocFileFamily) {
        std::uint32_t flags = 0;
        // A controller missing from the catalogue is reported but does not stop the load, whereas
        // a failed version check does.
        if (CheckControllerInCatalogue(m_controller.get(), flags, mode)) {
            if (!CheckControllerCatalogueVersion(m_controller.get(), mode, messages))
                return false;
        } else if (messages) {
            ReportMissingCatalogueEntry(*m_controller, nullptr, 0, 2);
        }
    }

    // Taken before ResolveFromCatalogue, which can change the base cycle; the rescaling needs the
    // old value to convert from.
    const std::uint32_t oldBaseCycle = m_controller->Record().Temps.IncrementCycleBaseK7;
    m_controller->ResolveFromCatalogue();
    if (m_controller->Record().Temps.IncrementCycleBaseK7 != oldBaseCycle)
        RescaleCycleFactor(oldBaseCycle);

    // The index moves on only when an extension is kept. After a removal the same position is
    // looked at again: if the second of three goes, the former third is checked at index 1.
    for (int i = 0; i < m_controller->GetCount();) {
        CDevExtension* extension = m_controller->GetExtensionByIndex(i);
        std::uint32_t flags = 0;
        if (extension && !CheckExtensionInCatalogue(extension, flags)) {
            if (messages)
                ReportMissingCatalogueEntry(*extension, nullptr, 0, 8);
            // The controller lets go of the extension before it is deleted, so it holds no
            // dangling pointer.
            m_controller->Remove(extension);
            delete extension;
            continue;
        }
        if (extension)
            extension->ResolveFromCatalogue();
        ++i;
    }

    // The mode is checked again here because the controller was resolved anew and may have lost
    // extensions above.
    CheckOperatingModeBlocks(m_controller->GetOperatingMode());
    FillProgramTableFromController(false);
    return true;
}

// Gives repeated definition numbers new ones above the largest, and the last of each group keeps
// its number. With 2, 5, 2, 2 the first becomes 6 and the third 7, which leaves 6, 5, 7, 2.
void CIhmProjetDoc::FixDuplicateMacroNumbers()
{
    IDocGraphFile* graph = m_graph ? m_graph->GetFile() : nullptr;
    if (!graph)
        return;
    std::vector<std::uint16_t> numbers = graph->GetMacroDefNumbers();
    if (numbers.empty())
        return;
    std::uint16_t largest = *std::max_element(numbers.begin(), numbers.end());
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        for (std::size_t j = i + 1; j < numbers.size(); ++j) {
            if (numbers[i] != numbers[j])
                continue;
            // Raising largest along with the assignment keeps the new numbers distinct from one
            // another. The changed entry no longer matches the rest of its group, so it is
            // renumbered once.
            numbers[i] = ++largest;
            graph->SetMacroDefNumber(i, numbers[i]);
        }
    }
}

void CIhmProjetDoc::CleanupAfterLoadError()
{
    CleanupLoadedObjects();
}

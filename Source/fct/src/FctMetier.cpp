/*
 * Implements blocks whose behaviour comes from a plug-in library reached through IFctDllMetier. A
 * definition ties the library to its model record and is either shared with a palette block or
 * owned by one block. To show or edit parameters, a block copies its values into a ParamBlock,
 * hands them to the library or to a host page, and writes them back only after an accepted dialog.
 * The simulation descriptor decides which way is taken: words[1] equal to 1 means the library
 * supplies its own page and print, otherwise its infos table is used. SetFctModelListLookup must
 * run before blocks are created if they are to share palette definitions.
 */
#include "fct/FctMetier.h"

#include "FctStreamNames.h"
#include "base/BaseAbonne.h"
#include "base/BaseLoader.h"
#include "base/BaseTypes.h"
#include "base/BaseUserInteraction.h"
#include "fct/FctBaseFonction.h"
#include "fct/FctGestFonction.h"
#include "fct/FctInconnue.h"
#include "fct/FctMetierInfos.h"
#include "platform/CodePage1252.h"

#include <QFileInfo>

#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t kTextSeeDetails = 38206;    // "Voir détails plus loin"
constexpr std::uint32_t kTextNoParameters = 38129;  // "Pas de paramètres"
constexpr std::uint8_t kPartInContext = 127;
constexpr std::uint8_t kPartNoDialog = 255;
constexpr std::uint8_t kFamilyOldestStream = 1;
constexpr std::uint8_t kFirstKeyVersion = 54;
constexpr std::size_t kSlotCountByte = 39;
const QString kMacroDataFile = QStringLiteral("data.dat");

// A local static exists from its first use, whatever the order in which other static objects are
// built. It stays empty until SetFctModelListLookup fills it.
FctModelListLookup& ModelListLookup()
{
    static FctModelListLookup lookup;
    return lookup;
}

// The model name of a pin without its prefix up to the first "_".
QString PinLabel(const char* modelName)
{
    if (!modelName)
        return {};
    // The length is capped at the size of the name field, so a name that fills it without a
    // terminating zero is still read within bounds. "P1_NUMERO_VOIE" gives "NUMERO_VOIE".
    const std::string_view name(modelName, strnlen(modelName, sizeof(BlockPinDescriptor::name)));
    return CFctBase::StripUpToUnderscore(QString::fromStdU16String(k52::platform::DecodeCp1252(name)));
}

// The print text of a library: UTF-16 units, or 8-bit text when its first
// unit is 256 or more; either way read within the buffer.
QString PrintText(const std::vector<char16_t>& buffer)
{
    if (buffer.empty())
        return {};
    // On a little-endian machine the 8-bit text "AB" reads as the unit 0x4241, well above 255,
    // while UTF-16 "A" reads as 65. An 8-bit "A" alone also reads as 65 and gives the same text
    // through the other branch.
    if (buffer[0] >= 256) {
        const auto* bytes = reinterpret_cast<const char*>(buffer.data());
        const std::size_t size = buffer.size() * sizeof(char16_t);
        return QString::fromStdU16String(k52::platform::DecodeCp1252(std::string_view(bytes, strnlen(bytes, size))));
    }
    std::size_t length = 0;
    while (length < buffer.size() && buffer[length] != 0)
        ++length;
    return QString::fromStdU16String(std::u16string(buffer.data(), length));
}

// Only the left and top of `rect` count; the text sets the size, with a margin of one unit on each
// side. From left 10 and top 20, a text of 50 by 12 gives 9, 19, 61, 33.
k52::platform::SurfaceRect MeasureInflated(k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect,
                                           const QString& text)
{
    const k52::platform::SurfaceSize size = dc.MeasureText(text.toStdU16String());
    return {rect.left - 1, rect.top - 1, rect.left + size.cx + 1, rect.top + size.cy + 1};
}

}  // namespace

// --- The definition ------------------------------------------------------------

CFctMetierDef::~CFctMetierDef()
{
    FreeModelRecord(m_model);
}

int CFctMetierDef::LoadModel()
{
    // A model already loaded, or no library to ask, counts as success, so repeated calls do not
    // allocate again. 0 means that the allocation or the filling failed.
    if (m_model || !m_library)
        return 1;
    m_model = AllocateModelRecord();
    if (!m_model)
        return 0;
    if (!FillModelRecord(m_library->GetType(), m_model)) {
        FreeModelRecord(m_model);
        return 0;
    }
    return 1;
}

// --- The block -----------------------------------------------------------------

CFctMetier::CFctMetier(CFctMetierDef* definition, bool owns)
    : m_definition(definition), m_ownsDefinition(owns && definition)
{
    SetKind(kKindBlock);
}

CFctMetier::~CFctMetier()
{
    // The list and the subscribers let go of the block first, while its definition is still there;
    // the definition goes last.
    if (IFctBlockList* list = GetGestFonction())
        list->RemoveFonction(this);
    UnsubscribeAllAbonnes(this);
    ReleaseDefinition();
}

void CFctMetier::ReleaseDefinition()
{
    // The constructor sets the flag only for a non-null definition. Both fields are reset below,
    // so a second call does nothing: CFctMetierExt relies on this, as its own destructor and the
    // base destructor both come here.
    if (m_ownsDefinition)
        delete m_definition;
    m_definition = nullptr;
    m_ownsDefinition = false;
}

// True implies that GetLibrary() is not null, so callers that test this result use the library
// without a further check.
bool CFctMetier::ReadDescriptor(FctMetierSimuDescriptor& descriptor) const
{
    IFctDllMetier* library = GetLibrary();
    return library && library->GetSimuDescriptor(descriptor);
}

bool CFctMetier::Serialize(CBaseBuffer& stream)
{
    CFctBase::Serialize(stream);
    // Graphics travel with the block on memory streams.
    if (stream.IsStoring() && stream.GetMedium() != kBaseMediumFile)
        SerializeListAbonne(stream, this, 1);
    return true;
}

void CFctMetier::SerializeSpecific(CBaseBuffer& stream)
{
    // The order of the two values is part of the stream format: family first, then the key. The
    // reading part below must follow it.
    if (stream.IsStoring()) {
        stream.WriteDword(kFamilyPlugin);
        stream.WriteDword(m_instanceKey);
        return;
    }
    // Nothing is read from this family of streams, so the read position stays where the next
    // reader expects it.
    if (stream.GetFamily() == kFamilyOldestStream)
        return;
    // The value is not used, but it must be read to reach the key behind it.
    std::uint32_t family = 0;
    stream.ReadDword(family);
    // Version 53 ends after the family and leaves the key as it was; version 54 is the first with
    // a key. The key is read even when it is then reset to 0, which keeps the stream in step and
    // lets AssignInstanceKey give a new one.
    if (stream.GetFormatVersion() >= kFirstKeyVersion)
        stream.ReadDword(m_instanceKey);
    // A macro package's data file: the block gets a key of its own later.
    if (fct_stream::IsFileStream(stream) &&
        QFileInfo(stream.GetName()).fileName().compare(kMacroDataFile, Qt::CaseInsensitive) == 0)
        m_instanceKey = 0;
}

std::uint16_t CFctMetier::GetType() const
{
    if (const BlockModelRecord* model = GetModel())
        return model->typeCode;
    // A library that refused its model still names the type.
    IFctDllMetier* library = GetLibrary();
    return library ? library->GetType() : 0;
}

BlockModelRecord* CFctMetier::GetModel() const
{
    return m_definition ? m_definition->GetModel() : nullptr;
}

int CFctMetier::LoadModel()
{
    return m_definition ? m_definition->LoadModel() : 0;
}

void CFctMetier::FreeModel()
{
    // Drops the whole definition, not just its model record: afterwards GetModel returns null and
    // LoadModel returns 0.
    ReleaseDefinition();
}

// --- Pictures and names --------------------------------------------------------

k52::platform::PictureHandle CFctMetier::GetIconBitmap()
{
    IFctDllMetier* library = GetLibrary();
    return library ? library->GetBitmapExtra() : k52::platform::PictureHandle{};
}

k52::platform::PictureHandle CFctMetier::GetPicture(int index)
{
    IFctDllMetier* library = GetLibrary();
    // Indexes run from 0 to kMetierPicturesPerSet - 1; others give a default handle without asking
    // the library.
    if (!library || index < 0 || index >= kMetierPicturesPerSet)
        return {};
    return library->GetBitmap(index);
}

k52::platform::PictureHandle CFctMetier::GetActivePicture(int index)
{
    IFctDllMetier* library = GetLibrary();
    if (!library || index < 0 || index >= kMetierPicturesPerSet)
        return {};
    return library->GetBitmapSet1(index);
}

bool CFctMetier::HasActivePicture(int index)
{
    // An active picture counts as present only when its handle differs from the normal one at the
    // same index.
    return !(GetPicture(index) == GetActivePicture(index));
}

QString CFctMetier::GetName()
{
    QString name;
    GetDisplayName(name);
    return name;
}

QString CFctMetier::GetChoiceName(std::uint8_t)
{
    return GetName();
}

void CFctMetier::GetOutputLabel(int i, QString& text)
{
    text = PinLabel(GetOutputModelName(i));
}

void CFctMetier::GetPsLabel(int i, QString& text)
{
    text = PinLabel(GetPsModelName(i));
}

// --- Availability, copies, keys ------------------------------------------------

bool CFctMetier::IsUnavailable()
{
    IFctDllMetier* library = GetLibrary();
    // The block counts as unavailable only if the library reports non-zero flags for this instance
    // key. Without a library or an active document the answer is false.
    return library && GetActiveProjetDoc() && library->GetVariableFlags(m_instanceKey) != 0;
}

void CFctMetier::CopyFrom(const CBaseObjet& source)
{
    CFctBase::CopyFrom(source);
    if (const auto* other = dynamic_cast<const CFctMetier*>(&source)) {
        // The copy keeps the source's key, so both name the same instance until
        // AssignInstanceKey(true) gives a new one. The definition and its ownership are not copied
        // here; two owners would delete it twice.
        m_instanceKey = other->m_instanceKey;
        m_configureAtPlacement = other->m_configureAtPlacement;
    }
}

std::uint32_t CFctMetier::AssignInstanceKey(bool force)
{
    // 0 means that no key has been given yet. With force false an existing key is kept, so the
    // call can be repeated freely.
    if (!force && m_instanceKey != 0)
        return m_instanceKey;
    IFctDllMetier* library = GetLibrary();
    IFctDocument* document = GetActiveProjetDoc();
    // A library without variables uses up no counter value, and the old key is returned, often 0.
    // If the counter gives 8, the key becomes 8 and the block is marked for configuration at
    // placement.
    if (library && library->HasVariables() && document) {
        m_instanceKey = document->IncrementPluginInstanceCounter();
        m_configureAtPlacement = 1;
    }
    return m_instanceKey;
}

void CFctMetier::TakeChannelNumber(int)
{
    // The number itself is ignored; the call only makes sure that the block has a key.
    AssignInstanceKey(false);
}

std::uint8_t CFctMetier::GetInstanceKey() const
{
    // This is the 8-bit extension index held in the first instance parameter, not m_instanceKey.
    return GetExtensionIndex(this);
}

QString CFctMetier::GetBinaryFile(std::uint8_t deviceByte)
{
    QString path;
    IFctDllMetier* library = GetLibrary();
    // On failure the path is cleared, so text the library may have left in it does not reach the
    // caller.
    if (!library || !library->GetBinaryFile(deviceByte, path))
        path.clear();
    return path;
}

int CFctMetier::GetSlotCount(int perfCategory)
{
    IFctDllMetier* library = GetLibrary();
    std::uint8_t descriptor[kMetierDescriptorSize] = {};
    // Success is 0 here, unlike the library calls that return true. The buffer starts zeroed, so a
    // count the library does not write reads as 0.
    if (!library || library->GetDescripteur(perfCategory, descriptor) != 0)
        return 0;
    return descriptor[kSlotCountByte];
}

void CFctMetier::SetExtensionIndex(CFctBase* block, std::uint8_t index)
{
    // The index is kept in ValInit of the first instance parameter. A block without an instance or
    // without parameters has no place for it, and the call does nothing.
    if (P_CNX* cell = block && block->GetInstance() && block->GetInstanceParamCount() > 0
                          ? block->GetInstance()->P_FCT[0].Cnx
                          : nullptr)
        cell->ValInit = index;
}

std::uint8_t CFctMetier::GetExtensionIndex(const CFctBase* block)
{
    const P_CNX* cell = block && block->GetInstance() && block->GetInstanceParamCount() > 0
                            ? block->GetInstance()->P_FCT[0].Cnx
                            : nullptr;
    // Only the low byte counts: a ValInit of 259 (0x103) gives 3. A result of 0 can also mean that
    // there is no cell.
    return cell ? static_cast<std::uint8_t>(cell->ValInit & 0xFF) : 0;
}

int CFctMetier::CheckParamsWithDll()
{
    // A duplicated number ends the check with 1 before the library is asked.
    if (const int duplicated = IsNumberDuplicated() ? 1 : 0)
        return duplicated;
    IFctDllMetier* library = GetLibrary();
    if (!library)
        return 0;
    auto block = std::make_unique<ParamBlock>();
    GetParamValues(block.get(), false);
    // The library works on a temporary ParamBlock, so changes it makes there do not reach this
    // block; only its result code is passed on.
    return library->ExchangeVariables(*block, m_instanceKey);
}

// --- Dialogs -------------------------------------------------------------------

void CFctMetier::ShowParamDialog(std::uint8_t part)
{
    FctMetierSimuDescriptor descriptor;
    if (!ReadDescriptor(descriptor)) {
        NoteParamDialogCancelled();
        return;
    }
    IFctDllMetier* library = GetLibrary();
    const std::uint32_t key = AssignInstanceKey(false);
    // Without a key there are no variables to exchange, so both this call and ReadVariables below
    // are skipped.
    if (key != 0)
        library->WriteVariables(key);
    const int answer = descriptor.words[1] == 1 ? ShowDllParamDialog(part) : ShowDllInfo(part);
    if (answer != 1)
        NoteParamDialogCancelled();
    // Cleared after a cancelled dialog as well. It must come after AssignInstanceKey, which sets
    // the mark when it gives a new key.
    m_configureAtPlacement = 0;
    // Variables are read back only after an accepted dialog, and only if the descriptor asks for
    // it in words[4].
    if (answer == 1 && descriptor.words[4] != 0 && key != 0)
        library->ReadVariables(key);
}

int CFctMetier::ShowDllParamDialog(std::uint8_t part)
{
    IFctDllMetier* library = GetLibrary();
    if (!library)
        return 0;
    auto block = std::make_unique<ParamBlock>();
    GetParamValues(block.get(), false);
    if (part == kPartInContext) {
        const int channel = FindParam("P1_NUMERO_VOIE");
        // Changes the temporary copy alone; the block's own channel stays as it is unless the
        // dialog is accepted. The range check keeps a failed search from indexing Entries.
        if (channel >= 0 && channel < kInstanceMaxParameters)
            block->Entries[channel].Val = 0;
    }
    // The values must reach the library before the page is requested, so that the page is built
    // for this block and not for the one served before it.
    library->SetParams(*block);
    FctMetierPage page;
    library->GetPage(page);
    // Without a dialog the result is 1, which ShowParamDialog treats as accepted; the library has
    // the values, and nothing is written to the block.
    if (part == kPartNoDialog)
        return 1;

    IFctHost* host = GetFctHost();
    std::unique_ptr<IFctParamDialog> dialog = host ? host->CreateParamDialog() : nullptr;
    if (!dialog)
        return 0;
    // Any answer other than 1 returns before the first change to the block, so cancelling keeps
    // comment, display options and parameters.
    if (dialog->RunForBlockWithLibraryPage(this, GetName(), page) != 1)
        return 0;
    if (dialog->IsCommentChanged(this))
        dialog->ApplyComment(this);
    SetAutoInsert(dialog->GetAutoInsert());
    SetShowComment(dialog->GetShowComment());
    SetShowBlockNumber(dialog->GetShowBlockNumber());
    NotifyGfxChanged();
    // The same ParamBlock is used again, so entries the library does not write keep the values
    // they had when they were sent.
    library->GetParams(*block);
    UpdateParamValues(block.get());
    return 1;
}

int CFctMetier::ShowDllInfo(std::uint8_t)
{
    IFctDllMetier* library = GetLibrary();
    std::vector<std::uint8_t> infos(kMetierInfosSize, 0);
    if (!library || !library->ReadInfos4(infos.data()))
        return 0;
    IFctHost* host = GetFctHost();
    std::unique_ptr<IFctPage> page = host ? host->CreateMetierPage(infos.data()) : nullptr;
    ParamPageSet pages;
    // The page is added only when the infos contain something to show; otherwise the dialog runs
    // without it. `pages` holds a plain pointer, so `page` must live until RunParamDialog returns.
    if (page && FctMetierInfos(infos.data()).HasAnyCount()) {
        page->SetFonction(this);
        pages.pages[0] = page.get();
        pages.count = 1;
    }
    return RunParamDialog(pages, GetName()) == 1 ? 1 : 0;
}

// --- Summaries -----------------------------------------------------------------

QString CFctMetier::GetDllParamSummary(bool summary)
{
    QString text;
    FctMetierSimuDescriptor descriptor;
    IFctDllMetier* library = GetLibrary();
    if (ReadDescriptor(descriptor)) {
        if (descriptor.words[1] == 1) {
            if (summary && descriptor.words[2] != 0)
                return LoadResString(kTextSeeDetails);
            auto block = std::make_unique<ParamBlock>();
            GetParamValues(block.get(), false);
            // The library is given this block's values just before the text is requested, since it
            // may have served another block in between.
            library->SetParams(*block);
            // The call passes no length, so the buffer must have the full kMetierPrintTextSize. It
            // starts zeroed, and PrintText stops at its end even if no zero is left.
            std::vector<char16_t> buffer(kMetierPrintTextSize, 0);
            library->GetParamPrintText(buffer.data());
            text = PrintText(buffer);
        } else {
            std::vector<std::uint8_t> raw(kMetierInfosSize, 0);
            if (library->ReadInfos4(raw.data())) {
                const FctMetierInfos infos(raw.data());
                // The effective value of the entry's i-th parameter (or
                // parameter output when it names no parameter).
                auto value = [this](const FctMetierEntry& entry, int i) {
                    // Numbers in the entry start at 1 and the getters at 0: param 5 with i = 2
                    // reads index 6.
                    return entry.param != 0 ? GetEffectiveParamValue(entry.param + i - 1)
                                            : GetEffectivePsValue(entry.ps + i - 1);
                };
                for (const FctMetierEntry& entry : infos.characters) {
                    text += entry.name;
                    for (int i = 0; i < entry.count; ++i) {
                        text += QStringLiteral(" : ");
                        const std::int32_t code = value(entry, i);
                        // Each value is one character code. A code outside 1 to 65535 adds no
                        // character but keeps its separator: entry "X" with codes 65 and 0 gives
                        // "X : A : ".
                        if (code > 0 && code <= 0xFFFF)
                            text += QChar(static_cast<char16_t>(code));
                    }
                    text += u'\n';
                }
                for (const FctMetierEntry& entry : infos.values) {
                    text += entry.name + QStringLiteral(" : ");
                    // Only the first value is shown, even when the count is higher.
                    if (entry.count > 0)
                        text += QString::number(value(entry, 0));
                    text += u'\n';
                }
                for (const FctMetierEntry& entry : infos.choices) {
                    text += entry.name + QStringLiteral(" : ");
                    if (entry.count > 0) {
                        const std::int32_t current = value(entry, 0);
                        // The first option with the current value gives the text; if none matches,
                        // the line ends after the colon.
                        for (const FctMetierEntry::Option& option : entry.options) {
                            if (option.value == current) {
                                text += option.text;
                                break;
                            }
                        }
                    }
                    text += u'\n';
                }
            }
        }
    }
    // Also covers a missing library, a refused descriptor and infos that could not be read, as
    // each leaves the text empty.
    return text.isEmpty() ? LoadResString(kTextNoParameters) : text;
}

k52::platform::SurfaceRect CFctMetier::MeasureDllParamSummary(k52::platform::IDrawSurface& dc,
                                                              const k52::platform::SurfaceRect& rect, bool summary)
{
    // The cases must stay in step with DrawDllParamSummary, otherwise the space reserved would not
    // fit what is drawn.
    FctMetierSimuDescriptor descriptor;
    IFctDllMetier* library = GetLibrary();
    if (ReadDescriptor(descriptor)) {
        if (descriptor.words[1] == 1) {
            if (summary && descriptor.words[2] != 0)
                return MeasureInflated(dc, rect, LoadResString(kTextSeeDetails));
            auto block = std::make_unique<ParamBlock>();
            GetParamValues(block.get(), false);
            library->SetParams(*block);
            return library->MeasureParamPrint(dc);
        }
        std::vector<std::uint8_t> raw(kMetierInfosSize, 0);
        // `summary` is tested first, so the detailed view does not read the infos here and goes on
        // to the base measurement.
        if (summary && library->ReadInfos4(raw.data()) && FctMetierInfos(raw.data()).IsLong())
            return MeasureInflated(dc, rect, LoadResString(kTextSeeDetails));
    }
    return CFctBase::MeasureParamSummary(dc, rect);
}

void CFctMetier::DrawDllParamSummary(k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect,
                                     bool summary)
{
    FctMetierSimuDescriptor descriptor;
    IFctDllMetier* library = GetLibrary();
    if (ReadDescriptor(descriptor)) {
        // A summary that the library marks in words[2] is not printed by the library; it drops
        // through to the base drawing at the end.
        if (descriptor.words[1] == 1 && !(summary && descriptor.words[2] != 0)) {
            auto block = std::make_unique<ParamBlock>();
            GetParamValues(block.get(), false);
            library->SetParams(*block);
            library->DrawParamPrint(dc, rect);
            return;
        }
        std::vector<std::uint8_t> raw(kMetierInfosSize, 0);
        // The test of words[1] is needed again, because a library with its own print also gets
        // here when its summary is held back.
        if (descriptor.words[1] != 1 && summary && library->ReadInfos4(raw.data()) &&
            FctMetierInfos(raw.data()).IsLong()) {
            dc.DrawText(rect.left, rect.top, LoadResString(kTextSeeDetails).toStdU16String());
            return;
        }
    }
    CFctBase::DrawParamSummary(dc, rect);
}

// The summary calls pass true, which allows the short "see details" text in place of long content.
k52::platform::SurfaceRect CFctMetier::MeasureParamSummary(k52::platform::IDrawSurface& dc,
                                                           const k52::platform::SurfaceRect& rect)
{
    return MeasureDllParamSummary(dc, rect, true);
}

void CFctMetier::DrawParamSummary(k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect)
{
    DrawDllParamSummary(dc, rect, true);
}

QString CFctMetier::GetParamSummary()
{
    return GetDllParamSummary(true);
}

// The details calls pass false, so the content itself is measured, drawn or returned and not the
// short reference to it.
k52::platform::SurfaceRect CFctMetier::MeasureDetails(k52::platform::IDrawSurface& dc,
                                                      const k52::platform::SurfaceRect& rect)
{
    return MeasureDllParamSummary(dc, rect, false);
}

void CFctMetier::DrawDetails(k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect)
{
    DrawDllParamSummary(dc, rect, false);
}

QString CFctMetier::GetDetailsText()
{
    return GetDllParamSummary(false);
}

// --- Extension plug-in blocks ----------------------------------------------------

CFctMetierExt::CFctMetierExt(CFctMetierDef* definition) : CFctMetier(definition, true)
{
    // Runs after the base constructor and so replaces the kKindBlock it has set.
    SetKind(BaseKind::kMetierBlock);
}

CFctMetierExt::~CFctMetierExt()
{
    // Runs before the base destructor. With the definition gone and the list pointer cleared, the
    // base part has no definition left to delete and no list to leave.
    ReleaseDefinition();
    SetGestFonction(nullptr);
}

int CFctMetierExt::ShowParamPages()
{
    IFctDllMetier* library = GetLibrary();
    IFctHost* host = GetFctHost();
    std::vector<std::uint8_t> infos(kMetierInfosSize, 0);
    // The library, the host and the infos are all needed; if one is missing, the result is 0 and
    // the block stays unchanged.
    if (!library || !host || !library->ReadInfos4(infos.data()))
        return 0;
    std::unique_ptr<IFctPage> page = host->CreateMetierPage(infos.data());
    std::unique_ptr<IFctParamDialog> dialog = host->CreateParamDialog();
    if (!page || !dialog)
        return 0;
    auto block = std::make_unique<ParamBlock>();
    GetParamValues(block.get(), false);
    page->SetFonction(this);
    // The page edits this temporary ParamBlock. StoreParams and UpdateParamValues carry the result
    // back only after the dialog returns 1.
    page->LoadParams(*block);
    ParamPageSet pages;
    pages.pages[0] = page.get();
    pages.count = 1;
    if (dialog->RunMetierPages(this, GetName(), pages) != 1)
        return 0;
    page->StoreParams(*block);
    UpdateParamValues(block.get());
    return 1;
}

// --- Factories -------------------------------------------------------------------

void SetFctModelListLookup(FctModelListLookup lookup)
{
    ModelListLookup() = std::move(lookup);
}

const FctModelListLookup& GetFctModelListLookup()
{
    return ModelListLookup();
}

CFctMetier* CreateMetierFonction(std::uint16_t type, IFctDllMetier* library)
{
    CFctMetierDef* definition = nullptr;
    bool owns = false;
    if (const FctModelListLookup& lookup = ModelListLookup()) {
        CFctBase* model = lookup(type);
        auto* palette = dynamic_cast<CFctMetier*>(model);
        // An extension block is not used as a source, because it deletes its definition when it
        // goes. The definition of a palette block is borrowed, so that block must outlive those
        // created from it.
        if (palette && !dynamic_cast<CFctMetierExt*>(model))
            definition = palette->GetDefinition();
    }
    if (!definition) {
        definition = new (std::nothrow) CFctMetierDef(library);
        if (!definition)
            return nullptr;
        // The result is not tested: if the model cannot be filled, the block is still created and
        // GetType asks the library.
        definition->LoadModel();
        owns = true;
    }
    auto* block = new (std::nothrow) CFctMetier(definition, owns);
    if (!block) {
        // A borrowed definition still belongs to the palette block, so only a newly made one is
        // deleted here.
        if (owns)
            delete definition;
        return nullptr;
    }
    FctMetierSimuDescriptor descriptor;
    // One of the three low bits is enough: 10 & 7 is 2 and sets the mark, while 8 & 7 is 0 and
    // does not.
    if (library && library->GetSimuDescriptor(descriptor) && (descriptor.words[3] & 7) != 0)
        block->SetConfigureAtPlacement(true);
    return block;
}

CFctMetierExt* CreateMetierBlock(std::uint16_t, IFctDllMetier* library)
{
    // An extension block deletes its definition with itself: it never shares one.
    auto* definition = new (std::nothrow) CFctMetierDef(library);
    if (!definition)
        return nullptr;
    definition->LoadModel();
    auto* block = new (std::nothrow) CFctMetierExt(definition);
    // Ownership passes to the block only once it exists; until then the definition has to be
    // deleted here.
    if (!block)
        delete definition;
    return block;
}

void RegisterMetierCreators()
{
    CFctGestFonction::SetPluginCreator([](std::uint16_t type, void* library) -> CFctBase* {
        // The void pointer must have been made from an IFctDllMetier*, since static_cast checks
        // nothing at run time.
        return CreateMetierFonction(type, static_cast<IFctDllMetier*>(library));
    });
    RegisterObjectCreator(BaseKind::kMetierBlock, [](const BaseCreateArgs& args) -> CBaseObjet* {
        CFctBase* block = nullptr;
        if (IFctPluginManager* manager = GetFctPluginManager()) {
            if (void* library = manager->FindByType(args.word))
                block = CreateMetierBlock(args.word, static_cast<IFctDllMetier*>(library));
        }
        // Reached without a plug-in manager, without a library for the type, or when the creation
        // failed. The substitute block receives the type code, so the object is still created
        // under its own type.
        if (!block)
            block = new (std::nothrow) CFctInconnue(args.word);
        // For a plug-in block whose model is already loaded this returns at once; for the
        // substitute it is the first load.
        if (block)
            block->LoadModel();
        return block;
    });
}

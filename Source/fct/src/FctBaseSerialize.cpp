// CFctBase: the block record in file and memory streams, load problems and
// copies between blocks.
#include "fct/FctBase.h"

#include "FctBaseDetail.h"
#include "FctStreamNames.h"
#include "base/BaseBuffer.h"
#include "base/BaseException.h"
#include "base/BaseLoader.h"
#include "base/BaseUserInteraction.h"
#include "fct/FctPages.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

using namespace fct_detail;
using namespace fct_stream;

namespace {

// These type numbers are compared with GetType() where a block type departs from the general path,
// such as the time switch, whose parameters are matched by position and not by name.
constexpr std::uint16_t kTypeDisplay = 7;
constexpr std::uint16_t kTypeLightTimer = 8;
constexpr std::uint16_t kTypeTimeSwitch = 29;
constexpr std::uint16_t kTypeAnalogueInput = 33;
constexpr std::uint16_t kTypeLargeDisplay = 125;

// For this family no family word is read, differing model versions go unreported, and
// TypeDirective is set to 1 whatever byte the stream holds.
constexpr std::uint8_t kFamilyOldest = 1;
// From here down, each value is the first format version to which a loading rule applies or stops
// applying. The tests must agree with the layout of streams already written, since one field read
// too many or too few shifts everything behind it.
constexpr std::uint8_t kFirstActivePictureVersion = 37;
constexpr std::uint8_t kFirstNumberedTransferVersion = 30;
constexpr std::uint8_t kFirstAutoInsertVersion = 62;
constexpr std::uint8_t kFirstAutoCommentVersion = 63;
constexpr std::uint8_t kFirstLightTimerFixVersion = 20;
constexpr std::uint8_t kFirstStoredConnexionsVersion = 50;
// The time switch's counts are read from the file: a list they would make
// longer than a block's parameters is a damaged file.
constexpr std::int64_t kTimeSwitchMaxEntries = kInstanceMaxParameters;

// The document a stream is loaded into: its own, else the active one.
IFctDocument* StreamDocument(const CBaseBuffer& stream)
{
    // The dynamic_cast gives null both for a stream without a document and for a document of
    // another class, and either way the active document is used.
    if (auto* document = dynamic_cast<IFctDocument*>(stream.GetDocument()))
        return document;
    return GetActiveProjetDoc();
}

IFctPictureStore* StreamPictureStore(const CBaseBuffer& stream)
{
    // Both steps can come up empty, so callers have to expect null: LoadPicture then finds no
    // entry in a file stream and throws in a memory stream.
    IFctDocument* document = StreamDocument(stream);
    return document ? document->GetPictureStore() : nullptr;
}

// The time switch's parameters reach another time switch through its page,
// loaded for the source and bound to the target; without a page they are
// applied as they stand.
void CopyTimeSwitchParams(CFctBase& target, const CFctBase& source, ParamBlock& block)
{
    // No factory, or a factory that returns no page, leaves the page set as constructed, and the
    // block is dispatched without a page.
    IFctPageFactory* factory = GetFctPageFactory();
    std::unique_ptr<IFctPage> page = factory ? factory->CreatePage(kPageTimeSwitch, {}) : nullptr;
    ParamPageSet pages;
    if (page) {
        // The page must point at the source while it loads the block and at the target before the
        // dispatch. The const_cast is there because SetFonction takes a non-const block.
        page->SetFonction(const_cast<CFctBase*>(&source));
        page->LoadParams(block);
        page->SetFonction(&target);
        page->SetState(kPageStateCopy);
        // The set holds only a raw pointer. The page belongs to the unique_ptr of this function
        // and so outlives the dispatch below.
        pages.pages[0] = page.get();
        pages.count = 1;
    }
    target.DispatchParamValues(&block, pages);
}

// Writes id and name in both kinds of stream, then the entry's own record in a memory stream only.
// LoadPicture reads the same sequence, so the two have to change together.
void StorePicture(CBaseBuffer& stream, IFctPictureEntry* entry, bool checkFile)
{
    // No picture is stored as id 0 with an empty name and without a record. LoadPicture takes the
    // empty name as the sign to stop after these two fields.
    if (!entry) {
        stream.WriteDword(0);
        stream.WriteString(QString());
        return;
    }
    stream.WriteDword(entry->GetPictureId());
    stream.WriteString(entry->GetPictureName());
    if (IsFileStream(stream)) {
        if (checkFile)
            entry->CheckFileExists();  // shows 37095 when missing; the save goes on
    } else {
        entry->Serialize(stream);
    }
}

// A memory stream carries the picture with it: an equal entry of the
// document is reused, else the one read joins the document. A file stream
// can only name an entry that the document already has.
IFctPictureEntry* LoadPicture(CBaseBuffer& stream)
{
    std::uint32_t id = 0;
    QString name;
    stream.ReadDword(id);
    stream.ReadString(name);
    // The name alone decides whether a picture follows, and both fields have been consumed by now,
    // so the stream stands at the next item of the block.
    if (name.isEmpty())
        return nullptr;
    IFctPictureStore* store = StreamPictureStore(stream);
    if (IsFileStream(stream))
        return store ? store->FindByNameAndId(name, id) : nullptr;
    // The entry's record cannot be skipped without reading it.
    if (!store)
        ThrowBaseException(CBaseException::kUnexpectedData);
    std::unique_ptr<IFctPictureEntry> fresh = store->CreateEntry();
    if (!fresh)
        ThrowBaseException(CBaseException::kUnexpectedData);
    // The record is read even if the document turns out to have an equal entry, because the fields
    // behind it could not be found otherwise.
    fresh->Serialize(stream);
    // The search comes before AddEntry so that it can only meet entries the document already had.
    // On a match the fresh entry is dropped with its unique_ptr, and the document gains no
    // duplicate.
    if (IFctPictureEntry* existing = store->FindByNameAndId(name, id))
        return existing;
    return store->AddEntry(std::move(fresh));
}

// Replaces a stored pin name with a copy of the text.
void ReplaceName(char*& field, const std::string& text)
{
    // The old text can be freed first because the new one lives in a separate std::string and not
    // in the field.
    FreeText(field);
    field = CopyText(text.c_str(), kPinNameMax);
}

}  // namespace

// --- Picture entries ---------------------------------------------------------

void CFctBase::SetPictureEntry(IFctPictureEntry* entry)
{
    // Setting the same entry again changes nothing: the block stays registered once and its bitmap
    // is not rebuilt.
    if (entry == m_pictureEntry)
        return;
    // The block leaves the old entry's users before it joins the new one's, so each successful
    // change keeps one registration per held entry. Null is valid and just gives up the entry and
    // its bitmap.
    if (m_pictureEntry)
        m_pictureEntry->RemoveUser(this);
    m_pictureEntry = entry;
    m_customPicture = {};
    if (entry) {
        entry->AddUser(this);
        m_customPicture = entry->MakeBlockBitmap();
    }
}

// Works like SetPictureEntry on the second pair of members. The two entries are registered
// separately, so a block using one entry for both calls AddUser on it twice.
void CFctBase::SetActivePictureEntry(IFctPictureEntry* entry)
{
    if (entry == m_activePictureEntry)
        return;
    if (m_activePictureEntry)
        m_activePictureEntry->RemoveUser(this);
    m_activePictureEntry = entry;
    m_customActivePicture = {};
    if (entry) {
        entry->AddUser(this);
        m_customActivePicture = entry->MakeBlockBitmap();
    }
}

// --- The block record ---------------------------------------------------------

bool CFctBase::Serialize(CBaseBuffer& stream)
{
    CBaseObjet::Serialize(stream);
    // The store branch writes every field of the current layout without a version test. The load
    // branch has the tests, as it also meets older layouts.
    if (stream.IsStoring()) {
        stream.WriteWord(GetType());
        SerializeModelData(stream);
        StorePicture(stream, m_pictureEntry, true);
        StorePicture(stream, m_activePictureEntry, false);
        stream.WriteDword(GetNumber());
        stream.WriteBool(m_autoInsert);
        stream.WriteString(m_autoComment);
        stream.WriteString(m_userComment);
        stream.WriteBool(m_showComment);
        stream.WriteBool(m_showBlockNumber);
        const BlockModelRecord* model = UsableModel();
        // The instance's value wins, then the model's flag, then 0 when the block has neither.
        const std::uint32_t directive = m_instance ? m_instance->TypeDirective : model ? model->instanceFlag : 0;
        stream.WriteByte(static_cast<std::uint8_t>(directive));
        SerializeSpecific(stream);
        return true;
    }

    const std::uint8_t family = stream.GetFamily();
    const std::uint8_t version = stream.GetFormatVersion();
    SerializeModelData(stream);
    SetPictureEntry(LoadPicture(stream));
    // Below version 37 the stream has no second picture, and the block keeps the active picture
    // entry it had.
    if (version >= kFirstActivePictureVersion)
        SetActivePictureEntry(LoadPicture(stream));
    // File streams always hold the number. Other streams are read for it only from family 3 and
    // version 30 on; in the remaining cases the block keeps its present number.
    if (IsFileStream(stream) || (family >= 3 && version >= kFirstNumberedTransferVersion)) {
        std::uint32_t number = GetNumber();
        stream.ReadDword(number);
        SetNumber(static_cast<std::uint16_t>(number));
    }
    // Below version 62 both members stay as they are. Version 62 has the comment only behind a set
    // flag, so a cleared flag empties the member without reading. From version 63 the comment is
    // read whatever the flag says.
    if (version >= kFirstAutoInsertVersion) {
        stream.ReadBool(m_autoInsert);
        if (version >= kFirstAutoCommentVersion || m_autoInsert)
            stream.ReadString(m_autoComment);
        else
            m_autoComment.clear();
    }
    stream.ReadString(m_userComment);
    stream.ReadBool(m_showComment);
    stream.ReadBool(m_showBlockNumber);
    std::uint8_t directive = 0;
    // The byte is consumed even without an instance to take it, since SerializeSpecific goes on
    // reading right behind it.
    stream.ReadByte(directive);
    if (m_instance)
        m_instance->TypeDirective = family == kFamilyOldest ? 1 : directive;
    SerializeSpecific(stream);
    return true;
}

// Writes the family as a word of its own. On loading, a stream of the oldest family is left
// untouched and the block keeps its family; otherwise the word read replaces it.
void CFctBase::SerializeFamilyWord(CBaseBuffer& stream)
{
    if (stream.IsStoring()) {
        stream.WriteDword(GetFamily());
    } else if (stream.GetFamily() != kFamilyOldest) {
        std::uint32_t family = GetFamily();
        stream.ReadDword(family);
        SetFamily(family);
    }
}

// Stores or loads the model version, inputs, outputs and parameters, in that order. Loading
// compares them with the present model: a differing version only gives a message, while differing
// pins set a load error.
void CFctBase::SerializeModelData(CBaseBuffer& stream)
{
    const BlockModelRecord* model = UsableModel();
    if (stream.IsStoring()) {
        // A block without its model still writes the part a reader takes:
        // the version it was read with and its (empty) pin and parameter lists.
        stream.WriteByte(model ? model->versionMajor : m_instance ? m_instance->Vers : 0);
        stream.WriteByte(model ? model->versionMinor : m_instance ? m_instance->Rel : 0);
        SerializeInputs(stream);
        SerializeOutputs(stream);
        SerializeParams(stream, false);
        return;
    }

    std::uint8_t major = 0;
    std::uint8_t minor = 0;
    stream.ReadByte(major);
    stream.ReadByte(minor);
    const std::uint16_t type = GetType();
    // The type is marked in the stream after the first comparison, whether or not the versions
    // agree. Ten blocks of one outdated type therefore give one message, not ten.
    if (model && !stream.IsTypeChecked(type)) {
        if (!IsUnknown() && stream.GetFamily() != kFamilyOldest &&
            (major != model->versionMajor || minor != model->versionMinor)) {
            ReportModelMessage(FormatText(LoadResString(kTextModelVersion),
                                          {QString::number(major), QString::number(minor),
                                           QString::number(model->versionMajor),
                                           QString::number(model->versionMinor)}));
        }
        stream.AddCheckedType(type);
    }
    // An unknown block keeps the version it was read with, and the store branch above writes it
    // back when there is no usable model.
    if (IsUnknown() && m_instance) {
        m_instance->Vers = major;
        m_instance->Rel = minor;
    }
    // Both results are taken before they are tested. Calling the functions inside the || would
    // skip the outputs after bad inputs, and the parameters would then be read from the wrong
    // place.
    const int inputsBad = SerializeInputs(stream);
    const int outputsBad = SerializeOutputs(stream);
    // The error does not end the reading: the parameters are still consumed so that the stream
    // stays in step. Unknown blocks are exempt, as they have no model to be measured against.
    if ((inputsBad || outputsBad) && !IsUnknown())
        SetLoadError(LoadResString(kTextPinMismatch));
    SerializeParams(stream, false);
    if (m_variablePins) {
        InitInstance();
        // The pin counts read may differ from those the graphics show.
        RelayoutAllConnexions();
    }
    model = UsableModel();
    // The stored list may be shorter or longer than the model's, so the count goes back to the
    // model's, capped at the instance's array size. The three types excluded here keep the count
    // they have at this point.
    if (model && m_instance && type != kTypeDisplay && type != kTypeTimeSwitch && type != kTypeLargeDisplay)
        m_instance->Nb_p = std::min<int>(model->parameterCount, kInstanceMaxParameters);
}

// Storing writes the count, then each pin's kind, followed by its name in file streams only.
// Loading passes the pins read to TakeStoredInputs and returns 1 if they do not fit the block,
// else 0; storing returns 0.
int CFctBase::SerializeInputs(CBaseBuffer& stream)
{
    const bool file = IsFileStream(stream);
    if (stream.IsStoring()) {
        const int count = std::min<int>(GetInputCount(), kInstanceMaxInputs);
        stream.WriteDword(static_cast<std::uint32_t>(count));
        for (int i = 0; i < count; ++i) {
            stream.WriteDword(static_cast<std::uint32_t>(GetInputKind(i)));
            if (file)
                WritePinName(stream, GetPinName(i, kPinGroupInput), kPinNameMax);
        }
        return 0;
    }

    return TakeStoredInputs(ReadStoredPins(stream, kInstanceMaxInputs));
}

// Applies stored inputs to the block and returns 1 on a mismatch. With variable pins the stored
// count is adopted and only the kinds can differ; otherwise the count must agree too, so 2 stored
// inputs against 3 in the block give 1.
int CFctBase::TakeStoredInputs(const std::vector<FctStoredPin>& pins)
{
    const bool hasModel = UsableModel() != nullptr;
    const auto count = static_cast<int>(pins.size());
    bool mismatch = false;
    if (m_variablePins && m_instance) {
        m_instance->Nb_e = static_cast<std::uint8_t>(count);
        // Cells made now keep the stored names taken below through InitInstance.
        for (int i = 0; i < count; ++i) {
            InputEntry& entry = m_instance->E_FCT[i];
            // Only missing cells are allocated. A cell that exists keeps its contents and its
            // type.
            if (!entry.Cnx) {
                entry.Cnx = Allocate<E_CNX>();
                entry.Type = GetInputKind(i);
            }
        }
    } else if (!hasModel || count != GetInputCount()) {
        mismatch = true;
    }
    for (int i = 0; i < count; ++i) {
        const FctStoredPin& pin = pins[static_cast<std::size_t>(i)];
        if (!hasModel || pin.kind != GetInputKind(i))
            mismatch = true;
        // Names are taken even after a mismatch. An empty one leaves the present name alone.
        if (!pin.name.empty() && m_instance)
            ReplaceName(m_instance->E_FCT[i].Nom, pin.name);
    }
    return mismatch ? 1 : 0;
}

int CFctBase::SerializeOutputs(CBaseBuffer& stream)
{
    const bool file = IsFileStream(stream);
    if (stream.IsStoring()) {
        const int count = std::min<int>(GetOutputCount(), kInstanceMaxOutputs);
        stream.WriteDword(static_cast<std::uint32_t>(count));
        for (int i = 0; i < count; ++i) {
            stream.WriteDword(static_cast<std::uint32_t>(GetOutputKind(i)));
            if (file)
                WritePinName(stream, GetPinName(i, kPinGroupOutput), kPinNameMax);
        }
        return 0;
    }

    return TakeStoredOutputs(ReadStoredPins(stream, kInstanceMaxOutputs));
}

// Unlike the inputs, the outputs have no branch for variable pins: the stored count is compared
// with the block's and Nb_s is not changed here.
int CFctBase::TakeStoredOutputs(const std::vector<FctStoredPin>& pins)
{
    const bool hasModel = UsableModel() != nullptr;
    const auto count = static_cast<int>(pins.size());
    bool mismatch = !hasModel || count != GetOutputCount();
    for (int i = 0; i < count; ++i) {
        const FctStoredPin& pin = pins[static_cast<std::size_t>(i)];
        if (!hasModel || pin.kind != GetOutputKind(i))
            mismatch = true;
        if (!pin.name.empty() && m_instance)
            ReplaceName(m_instance->S_FCT[i].Nom, pin.name);
    }
    return mismatch ? 1 : 0;
}

// Stores or loads two lists, the parameters and then the PS values, each as a count followed by
// names and values. Loading sets ValInit in the cells it finds; quiet suppresses the messages
// about entries that find no place.
void CFctBase::SerializeParams(CBaseBuffer& stream, bool quiet)
{
    const bool file = IsFileStream(stream);
    if (stream.IsStoring()) {
        const int count = std::min<int>(GetInstanceParamCount(), kInstanceMaxParameters);
        stream.WriteDword(static_cast<std::uint32_t>(count));
        for (int i = 0; i < count; ++i) {
            const P_CNX* cell = m_instance ? m_instance->P_FCT[i].Cnx : nullptr;
            const char* name = m_instance ? m_instance->P_FCT[i].Nom : GetParamModelName(i);
            WriteName(stream, name, kModelNameSize);
            // A parameter without a cell is stored with its model default, so the number of
            // entries written always equals the count in front of them.
            stream.WriteDword(static_cast<std::uint32_t>(cell ? cell->ValInit : GetParamDefault(i)));
        }
        const int ps = std::min<int>(GetPsCount(), kInstanceMaxPs);
        stream.WriteDword(static_cast<std::uint32_t>(ps));
        for (int i = 0; i < ps; ++i) {
            const PS_CNX* record = GetPsRecord(i);
            WriteName(stream, GetPsModelName(i), kModelNameSize);
            stream.WriteDword(static_cast<std::uint32_t>(record ? record->ValInit : GetPsDefault(i)));
            if (file)
                WritePinName(stream, GetPinName(i, kPinGroupPs), kPinNameMax);
        }
        return;
    }

    const std::uint16_t type = GetType();
    const bool oldest = stream.GetFamily() == kFamilyOldest;
    const auto count = static_cast<int>(ReadCount(stream, kInstanceMaxParameters));
    // An analogue input with three parameters may meet a stored list of two. The second stored
    // value then belongs to index 2, and index 1 keeps the value it has.
    const bool shiftSecond = type == kTypeAnalogueInput && m_instance && m_instance->Nb_p == 3 && count == 2;
    std::vector<std::int32_t> values;
    values.reserve(static_cast<std::size_t>(count));
    // The time switch's list grows as its counts are read: with the dated
    // count, then again with the weekly count behind the dated entries.
    std::pair<std::int64_t, std::int64_t> sizedFor{0, 0};
    auto report = [&](const std::string& name) {
        if (!quiet && !IsUnknown())
            ReportModelError(kTextParamNotRead, DecodeName(name.c_str(), name.size()));
    };
    for (int p = 0; p < count; ++p) {
        if (type == kTypeTimeSwitch && p > 1) {
            const std::int64_t dated = values[1];
            const std::int64_t weeklyAt = 6 * dated + (oldest ? 1 : 2);
            const std::int64_t weekly = p > weeklyAt ? values[static_cast<std::size_t>(weeklyAt)] : 0;
            if (dated < 0 || weekly < 0 || 6 * dated + 5 * weekly + 3 > kTimeSwitchMaxEntries)
                ThrowBaseException(CBaseException::kUnexpectedData);
            // ResizeParams runs only when the pair of counts changes. With 2 dated and 3 weekly
            // entries in a newer family, p = 2 sizes the list for (2, 0). The weekly count stands
            // at 6 * 2 + 2 = 14, so p = 15 sizes it again for (2, 3), and 12 + 15 + 3 = 30 entries
            // are the total checked against the limit.
            if (std::pair{dated, weekly} != sizedFor) {
                ResizeParams(static_cast<int>(dated), static_cast<int>(weekly));
                sizedFor = {dated, weekly};
            }
        }
        const std::string name = ReadName(stream);
        std::uint32_t value = 0;
        stream.ReadDword(value);
        // Values that find no cell are kept as well, because the time switch looks up its counts
        // by their position in the stream.
        values.push_back(static_cast<std::int32_t>(value));

        // The time switch goes by position against the count just sized. Other types leave the
        // search to FindLoadedParam, apart from the shifted analogue input.
        int index = -1;
        if (type == kTypeTimeSwitch)
            index = m_instance && p < m_instance->Nb_p ? p : -1;
        else if (shiftSecond && p == 1)
            index = 2;
        else
            index = FindLoadedParam(stream, p, name.c_str());
        // An index of -1 and a missing cell end the same way: the entry is reported and skipped.
        // Its name and value have already been read, so the next entry starts at the right place.
        P_CNX* cell = m_instance && index >= 0 ? m_instance->P_FCT[index].Cnx : nullptr;
        if (!cell) {
            report(name);
            continue;
        }
        cell->ValInit = static_cast<std::int32_t>(value);
    }

    const auto ps = static_cast<int>(ReadCount(stream, kInstanceMaxPs));
    for (int i = 0; i < ps; ++i) {
        const std::string name = ReadName(stream);
        std::uint32_t value = 0;
        stream.ReadDword(value);
        // PS values are found by name, so their order in the stream need not be that of the block.
        const int index = FindPsByPrefix(name.c_str());
        if (PS_CNX* record = index >= 0 ? GetPsRecord(index) : nullptr)
            record->ValInit = static_cast<std::int32_t>(value);
        else
            report(name);
        // Only file streams carry a pin name behind each value. It has to be read even if the
        // value found no record.
        if (!file)
            continue;
        const std::string pinName = ReadPinName(stream);
        if (!pinName.empty() && m_instance)
            ReplaceName(m_instance->PS_FCT[i].Nom, pinName);
    }
}

// Brings older data up to date once the block has been read. A block with a pending error is left
// alone, so neither its connections nor its values are touched.
void CFctBase::PostLoad(CBaseBuffer& stream)
{
    if (HasPendingError())
        return;
    // Connection points of files below this version are placed anew.
    if (stream.GetFormatVersion() < kFirstStoredConnexionsVersion)
        LayoutConnexionsInViews(false);
    // In these older streams a 0 in either of the light timer's first two PS values is turned into
    // 1. Other values stay.
    if (stream.GetFamily() >= 3 && stream.GetFormatVersion() < kFirstLightTimerFixVersion &&
        GetType() == kTypeLightTimer) {
        for (int i = 0; i < 2; ++i) {
            if (PS_CNX* record = GetPsRecord(i); record && record->ValInit == 0)
                record->ValInit = 1;
        }
    }
}

// --- Load errors -------------------------------------------------------------------

void CFctBase::SetLoadError(const QString& text)
{
    // The first error is kept and later ones are ignored, so the message names the problem met
    // first.
    if (m_hasPendingError)
        return;
    m_pendingError = text;
    m_hasPendingError = true;
}

// Turns a pending load error into a message and takes the block out of the project; without an
// error it does nothing. The text is built first, while the block still has its number and error,
// and DeleteAndNotify has to stay last because callers must treat the block as gone.
void CFctBase::ReportErrorAndRemove()
{
    if (!HasPendingError())
        return;
    AddLoadMessage(FormatNumber() + u'\n' + m_pendingError);
    SetPendingError(QString());
    // The list lets go first, so that it keeps no dangling entry and the
    // type's use is given back.
    if (m_gestFonction)
        m_gestFonction->RemoveFonction(this);
    DeleteAndNotify();
}

QString CFctBase::GetBlockName() const
{
    QString name;
    // GetDisplayName is not const, hence the cast.
    const_cast<CFctBase*>(this)->GetDisplayName(name);
    return name;
}

// --- Copies -------------------------------------------------------------------------

void CFctBase::CopyFrom(const CBaseObjet& object)
{
    // An object of another class, null from the cast, and the block itself are ignored without any
    // message.
    const auto* source = dynamic_cast<const CFctBase*>(&object);
    if (!source || source == this)
        return;
    // The pin counts and the instance built from them must be in place before parameter values are
    // applied. Blocks with fixed pins keep their own counts.
    if (m_variablePins && m_instance && source->m_instance) {
        m_instance->Nb_e = source->m_instance->Nb_e;
        m_instance->Nb_s = source->m_instance->Nb_s;
        InitInstance();
    }
    auto block = std::make_unique<ParamBlock>();
    std::memset(block.get(), 0, sizeof(ParamBlock));
    // Without an active document the block can be neither filled nor applied.
    const std::uint16_t type = GetType();
    // If the source cannot fill the block, parameter values stay as they are, but the directive,
    // comments and display flags below are still copied.
    if (source->GetParamValues(block.get(), true)) {
        if (type == kTypeTimeSwitch)
            CopyTimeSwitchParams(*this, *source, *block);
        else
            UpdateParamValues(block.get());
    }
    if (type == kTypeDisplay || type == kTypeLargeDisplay)
        CopyDisplayData(*source);
    if (m_instance && source->m_instance)
        m_instance->TypeDirective = source->m_instance->TypeDirective;
    m_autoInsert = source->m_autoInsert;
    m_autoComment = source->m_autoComment;
    m_userComment = source->m_userComment;
    m_showComment = source->m_showComment;
    m_showBlockNumber = source->m_showBlockNumber;
}

// Copies comments, display flags and the picture choice, but no parameters or pin counts. CopyFrom
// is the counterpart: it copies the parameters and leaves the picture entries alone.
void CFctBase::CopyAppearanceFrom(const CFctBase& source)
{
    if (&source == this)
        return;
    m_autoInsert = source.m_autoInsert;
    m_autoComment = source.m_autoComment;
    m_userComment = source.m_userComment;
    m_showComment = source.m_showComment;
    m_showBlockNumber = source.m_showBlockNumber;
    const int index = const_cast<CFctBase&>(source).GetPictureIndex();
    // Only a custom picture needs the entries themselves. The setters register this block as a
    // further user, so both blocks share one entry.
    if (index == kPictureIndexCustom) {
        SetPictureEntry(source.m_pictureEntry);
        if (source.m_activePictureEntry)
            SetActivePictureEntry(source.m_activePictureEntry);
    }
    NotifyGfxChanged();
    // The entries are set before this event goes out, so that graphics reacting to the index find
    // the new bitmap. An index of -1 sends nothing.
    SetPictureIndex(index);
}

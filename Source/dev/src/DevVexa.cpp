/*
 * Models a controller as two copies of one DES_K7 record: m_pristine is the description before an
 * operating mode is applied, and m_record is the one in use, which SelectOperatingMode rebuilds
 * from it. The I/O queries read m_record, while extensions sit in the inherited object list and
 * are looked up by position 2 or 3. Serialize stores m_record, the selected mode and the
 * extensions but neither m_pristine nor the modes, so ResolveFromCatalogue has to follow a load to
 * bring those back from the catalogue.
 */
#include "dev/DevVexa.h"

#include "base/BaseBuffer.h"
#include "base/BaseUserInteraction.h"
#include "dev/DevCatalogue.h"
#include "dev/DevExtension.h"
#include "dev/DevLegacyRecords.h"
#include "dev/DevRecordStream.h"
#include "dev/DevServices.h"
#include "platform/CodePage1252.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <cstring>

using namespace k52::dev;

namespace {

constexpr std::uint32_t kTextControllerMissing = 37236;

// A type word of the first NbTypes words of an entry (counts from files are bounded).
bool HasTypeWord(const DES_ES& entry, const char* word)
{
    const int count = std::min<int>(entry.NbTypes, kDesMaxTypeWords);
    for (int k = 0; k < count; ++k)
        if (ReadFixedText(entry.NomType[k], sizeof entry.NomType[k]) == QLatin1StringView(word))
            return true;
    return false;
}

// Caps an I/O count at the size of TabEK7 and TabSK7, since a record read from a stream may claim
// more entries than the tables hold.
int Bounded(std::uint8_t count)
{
    return std::min<int>(count, kDesMaxIo);
}

// The module bits of a physical I/O number less one, and the analogue words
// the simulated controller keeps for each module.
constexpr int kModuleBits = 0xE0;
constexpr int kBaseModule = 0x00;
constexpr int kFirstExtensionModule = 0x40;
constexpr int kSecondExtensionModule = 0x60;
constexpr int kBaseAnalogChannels = 16;
constexpr int kExtensionAnalogChannels = 8;

// Copies every field of a controller record but the reference, the mode name
// and the padding, which the target keeps.
void CopyRecordKeepingIdentity(DES_K7& to, const DES_K7& from)
{
    // The target is saved whole before the raw copy overwrites it, then the fields to keep are put
    // back one by one. Compat is not among them, so it follows the source.
    DES_K7 kept;
    std::memcpy(&kept, &to, sizeof kept);
    std::memcpy(&to, &from, sizeof to);
    std::memcpy(to.RefCtlg, kept.RefCtlg, sizeof to.RefCtlg);
    std::memcpy(to.ModeName, kept.ModeName, sizeof to.ModeName);
    std::memcpy(to.reserved1, kept.reserved1, sizeof to.reserved1);
    std::memcpy(to.reserved2, kept.reserved2, sizeof to.reserved2);
    to.reserved3 = kept.reserved3;
    std::memcpy(to.Memoire.reserved, kept.Memoire.reserved, sizeof to.Memoire.reserved);
    to.Temps.reserved = kept.Temps.reserved;
    std::memcpy(to.Temps.reserved2, kept.Temps.reserved2, sizeof to.Temps.reserved2);
}

}  // namespace

CDevVexa::CDevVexa()
    : CDevBase(true), m_record(std::make_unique<DES_K7>()), m_pristine(std::make_unique<DES_K7>())
{
    SetKind(kDevKindVexa);
    // Zeroed records have empty texts and no inputs or outputs, so the queries find nothing until
    // a description is copied or read in.
    std::memset(m_record.get(), 0, sizeof(DES_K7));
    std::memset(m_pristine.get(), 0, sizeof(DES_K7));
}

CDevVexa::~CDevVexa() = default;

CBasePos CDevVexa::Add(CBaseObjet* object)
{
    // The link back to the controller is set here rather than in AddExtension, so an extension
    // added through the general Add gets it too.
    if (auto* extension = dynamic_cast<CDevExtension*>(object))
        extension->SetController(this);
    return CBaseGestObjet::Add(object);
}

void CDevVexa::AddExtension(CDevExtension* extension)
{
    Add(extension);
}

// --- record fields --------------------------------------------------------------------

QString CDevVexa::GetFirmwareName() const
{
    const CDevModeFonc* mode = GetOperatingMode();
    return mode ? mode->firmwareName : QString();
}

void CDevVexa::GetModeFirmwareVersion(std::uint8_t& major, std::uint8_t& minor) const
{
    major = m_record->VersFW;
    minor = m_record->IdceFW;
}

bool CDevVexa::HasPwmOutput() const
{
    for (int i = 0; i < Bounded(m_record->Nb_s); ++i)
        if (HasTypeWord(m_record->TabSK7[i], "PWM"))
            return true;
    return false;
}

// Gives the index of the first input of type S16. AnalogInputCount counts from there to the last
// input, so the analogue inputs have to stand together at the end of the table: with 26 inputs and
// the first S16 at index 22, it returns 4.
bool CDevVexa::FindS16Input(int& index) const
{
    for (index = 0; index < Bounded(m_record->Nb_e); ++index)
        if (HasTypeWord(m_record->TabEK7[index], "S16"))
            return true;
    // With the index at the end of the table, AnalogChannelOf gets a negative channel for any base
    // input and so returns -1 without testing the result of this call.
    index = m_record->Nb_e;
    return false;
}

int CDevVexa::AnalogInputCount() const
{
    int firstAnalogue = 0;
    return FindS16Input(firstAnalogue) ? m_record->Nb_e - firstAnalogue : 0;
}

int CDevVexa::AnalogChannelOf(int inputNumber) const
{
    // Input numbers start at 1 and, less one, must fit in a byte: three bits for the module and
    // five for the index within it.
    if (inputNumber <= 0 || inputNumber > 0xFF)
        return -1;
    // Number 67 gives 66, or 0x42: module 0x40, index 2, so the third input of the extension at
    // position 2.
    const int module = (inputNumber - 1) & kModuleBits;
    const int index = (inputNumber - 1) & ~kModuleBits;
    if (module == kBaseModule) {
        int firstAnalogue = 0;
        FindS16Input(firstAnalogue);
        const int channel = index - firstAnalogue;
        // On the base module the channel counts from the first S16 input: with that input at index
        // 22, number 24 has index 23 and yields channel 1, while number 10 yields -1.
        return index < Bounded(m_record->Nb_e) && channel >= 0 && channel < kBaseAnalogChannels ? channel : -1;
    }
    // The remaining module values, such as 0x20 for numbers 33 to 64, have no analogue words here.
    if (module != kFirstExtensionModule && module != kSecondExtensionModule)
        return -1;
    // An extension's analogue words follow its terminals, from its first.
    const CDevExtension* extension = FindExtensionAt(module == kFirstExtensionModule ? 2 : 3);
    const int inputs = extension ? std::min<int>(extension->Record().Nb_e, kExtensionAnalogChannels) : 0;
    return index < inputs ? index : -1;
}

bool CDevVexa::HasInputTypeWord(const char* word) const
{
    for (int i = 0; i < Bounded(m_record->Nb_e); ++i)
        if (HasTypeWord(m_record->TabEK7[i], word))
            return true;
    return false;
}

// Looks through the inputs before the outputs, so a name used in both tables gives the input.
// Every slot is compared, including those beyond Nb_e or Nb_s. When nothing matches, index and
// input keep their old values.
DES_ES* CDevVexa::FindIoEntry(const QString& name, int& index, bool& input)
{
    const std::string wanted = k52::platform::EncodeCp1252(name.toStdU16String());
    for (const bool inputs : {true, false}) {
        DES_ES* table = inputs ? m_record->TabEK7 : m_record->TabSK7;
        for (int i = 0; i < kDesMaxIo; ++i) {
            const char* stored = table[i].Nom;
            // The stored name may fill its field without a NUL, hence the bounded length. Both
            // sides are code page 1252 bytes, and the comparison is case-sensitive.
            if (std::string_view(stored, strnlen(stored, sizeof table[i].Nom)) == wanted) {
                index = i;
                input = inputs;
                return &table[i];
            }
        }
    }
    return nullptr;
}

// --- extensions -----------------------------------------------------------------------

CDevExtension* CDevVexa::GetExtensionByIndex(int n) const
{
    // The index follows the order of the object list, not the positions 2 and 3. An element that
    // is not an extension also gives null.
    if (n < 0 || n >= GetCount())
        return nullptr;
    auto it = Elements().begin();
    std::advance(it, n);
    return dynamic_cast<CDevExtension*>(*it);
}

CDevExtension* CDevVexa::FindExtensionAt(int position) const
{
    if (position != 2 && position != 3)
        return nullptr;
    for (CBaseObjet* object : Elements()) {
        auto* extension = dynamic_cast<CDevExtension*>(object);
        if (extension && extension->position == position)
            return extension;
    }
    return nullptr;
}

CDevExtension* CDevVexa::FindXncontExtension() const
{
    for (CBaseObjet* object : Elements()) {
        auto* extension = dynamic_cast<CDevExtension*>(object);
        if (extension && extension->GetFamily() == kDevFamilyXncont)
            return extension;
    }
    return nullptr;
}

// Finds an extension with catalogue number 3 that is in neither position 2 nor 3. An empty place
// puts a null in inPlaces, which cannot match because the extension is tested for null first.
CDevExtension* CDevVexa::FindExtensionNumber3() const
{
    const CDevExtension* inPlaces[] = {FindExtensionAt2(), FindExtensionAt3()};
    for (CBaseObjet* object : Elements()) {
        auto* extension = dynamic_cast<CDevExtension*>(object);
        if (extension && extension->GetCatalogueNumber() == 3 &&
            std::find(std::begin(inPlaces), std::end(inPlaces), extension) == std::end(inPlaces))
            return extension;
    }
    return nullptr;
}

bool CDevVexa::IsExtensionCompatible(const CDevExtension* extension) const
{
    return extension && HasCompatibleReference(extension->GetReference());
}

int CDevVexa::CountCatalogueExtensions() const
{
    const CDevCatalogue* catalogue = GetDevCatalogue();
    if (!catalogue)
        return 0;
    return static_cast<int>(std::count_if(compatibleExtensions.begin(), compatibleExtensions.end(),
                                          [&](const QString& reference) {
                                              return catalogue->FindDevice(reference, kDevKindExtension);
                                          }));
}

// Compares the extensions at positions 2 and 3 with a list of references, whatever their order: A
// at 3 and B at 2 match the list {A, B}. An extension with another position is not counted.
bool CDevVexa::MatchesExtensions(const std::vector<QString>& references) const
{
    const CDevExtension* at2 = FindExtensionAt2();
    const CDevExtension* at3 = FindExtensionAt3();
    const std::size_t attached = (at2 ? 1 : 0) + (at3 ? 1 : 0);
    if (attached != references.size())
        return false;
    if (attached == 0)
        return true;
    const auto listed = [&](const CDevExtension* extension) {
        return std::find(references.begin(), references.end(), extension->GetReference()) != references.end();
    };
    if (at2 && !listed(at2))
        return false;
    return at3 ? listed(at3) : true;
}

void CopyExtensionList(const CBaseGestObjet* source, CDevVexa* controller)
{
    if (!source || !controller)
        return;
    int index = 0;
    for (CBaseObjet* object : source->Elements()) {
        const auto* original = dynamic_cast<const CDevExtension*>(object);
        if (!original)
            continue;
        auto copy = std::make_unique<CDevExtension>();
        copy->CopyRecord(*original);
        // An extension already in its place keeps it: the second place may
        // be taken while the first stays empty.
        const int next = ExtensionIndexToPosition(index++);
        if (original->position != 2 && original->position != 3)
            copy->position = next;
        // The controller's list takes over the copy here, and Add links it to its new controller.
        controller->AddExtension(copy.release());
    }
}

// --- operating modes ------------------------------------------------------------------

CDevModeFonc& CDevVexa::AddOperatingMode()
{
    // Each mode is allocated on its own, so a reference or pointer to it stays valid when the
    // vector grows.
    m_modes.push_back(std::make_unique<CDevModeFonc>());
    return *m_modes.back();
}

CDevModeFonc* CDevVexa::GetOperatingMode() const
{
    return FindOperatingMode(m_selectedMode, false);
}

// Returns the first mode with this number, or the first of all for kAnyMode. With check set, a
// mode that forbids an attached extension gives null, and no other mode is tried in its place.
CDevModeFonc* CDevVexa::FindOperatingMode(std::uint16_t number, bool check) const
{
    CDevModeFonc* found = nullptr;
    for (const auto& mode : m_modes) {
        if (number == kAnyMode || static_cast<std::uint16_t>(mode->number) == number) {
            found = mode.get();
            break;
        }
    }
    if (!found || !check)
        return found;
    for (CBaseObjet* object : Elements()) {
        const auto* extension = dynamic_cast<const CDevExtension*>(object);
        if (extension && found->IsExtensionForbidden(extension->GetReference()))
            return nullptr;
    }
    return found;
}

// Starts again from m_pristine so that the changes of the mode selected before do not pile up.
// Anything written to m_record alone is therefore lost at the next selection; a lasting change has
// to go into m_pristine as well.
void CDevVexa::SelectOperatingMode(std::uint16_t number)
{
    *m_record = *m_pristine;
    // Zero asks for the first mode, and its real number is what gets remembered. An unknown number
    // is remembered too, but the record then stays as in m_pristine.
    if (number == 0 && !m_modes.empty())
        number = static_cast<std::uint16_t>(m_modes.front()->number);
    m_selectedMode = number;
    const CDevModeFonc* mode = GetOperatingMode();
    if (!mode)
        return;
    mode->ApplyTo(*m_record);
    if (registrationFlag)
        RegisterDescription();
}

// Replaces the library's entry for this controller after its record has changed. Returns 1 when
// the new record was added, and 0 without a library, without an earlier entry or when adding
// fails.
int CDevVexa::RegisterDescription()
{
    IDevModelLibrary* library = GetDevModelLibrary();
    if (!library)
        return 0;
    // The removal also serves as the test for an earlier entry, so its failure is an ordinary
    // result. Error display is off only for that call and is restored before either way out.
    const bool display = library->GetErrorDisplay();
    library->SetErrorDisplay(false);
    const bool removed = library->RemoveModeleK5(m_record->Compat);
    library->SetErrorDisplay(display);
    if (!removed)
        return 0;  // only a controller that the catalogue registered is registered again
    WriteFixedText(m_record->NomK7, sizeof m_record->NomK7, GetName());
    return library->AddModeleK5(m_record->Compat, *m_record) ? 1 : 0;
}

void CDevVexa::CopyTexts(const CDevBase& other, bool copyName)
{
    CDevBase::CopyTexts(other, copyName);
    const auto* controller = dynamic_cast<const CDevVexa*>(&other);
    if (!controller)
        return;
    // Modes are paired by number, not by rank. A mode that the other controller lacks keeps its
    // name.
    for (const auto& mode : m_modes) {
        const CDevModeFonc* same = controller->FindOperatingMode(static_cast<std::uint16_t>(mode->number), false);
        if (same)
            mode->texts.name = same->texts.name;
    }
}

// --- copies and catalogue ---------------------------------------------------------------

void CDevVexa::CopyModesFrom(const CDevVexa& other)
{
    // Destroys the present modes, so a pointer obtained earlier from GetOperatingMode or
    // FindOperatingMode must not be used after this.
    m_modes.clear();
    for (const auto& mode : other.m_modes)
        AddOperatingMode().CopyFrom(*mode);
}

void CDevVexa::CopyDescriptionFrom(const CDevBase& other)
{
    if (const auto* controller = dynamic_cast<const CDevVexa*>(&other))
        CopyFrom(*controller);
}

// Copies the description but not the reference, the selected mode or the extensions, which Assign
// adds. Without the self test, CopyModesFrom would clear the very list it is about to read.
void CDevVexa::CopyFrom(const CDevVexa& other)
{
    if (&other == this)
        return;
    m_commVariant = other.m_commVariant;
    m_ioKind = other.m_ioKind;
    hardClock = other.hardClock;
    keyboardDisplay = other.keyboardDisplay;
    m_slotsInUse = other.m_slotsInUse;
    reservedWord1 = other.reservedWord1;
    reservedWord2 = other.reservedWord2;
    CopyRecordKeepingIdentity(*m_record, *other.m_record);
    CopyRecordKeepingIdentity(*m_pristine, *other.m_pristine);
    compatibleExtensions = other.compatibleExtensions;
    m_modbusSpeeds = other.m_modbusSpeeds;
    m_gprsUrls = other.m_gprsUrls;
    CopyModesFrom(other);
}

void CDevVexa::Assign(const CDevVexa& other)
{
    if (&other == this)
        return;
    CDevBase::CopyFrom(other);
    // CopyFrom keeps the target's reference, so it is set here, and in both records: in m_record
    // alone it would be overwritten when SelectOperatingMode copies m_pristine back.
    m_record->Compat = other.m_record->Compat;
    m_pristine->Compat = other.m_pristine->Compat;
    std::memcpy(m_record->RefCtlg, other.m_record->RefCtlg, sizeof m_record->RefCtlg);
    std::memcpy(m_pristine->RefCtlg, other.m_pristine->RefCtlg, sizeof m_pristine->RefCtlg);
    m_selectedMode = other.m_selectedMode;
    CopyFrom(other);
    CopyExtensionList(&other, this);
    // This has to come last, since it needs the modes and the m_pristine that CopyFrom brought
    // over.
    SelectOperatingMode(m_selectedMode);
}

// Completes a controller whose record was read from a stream. When the catalogue does not know the
// reference, the user picks another controller, and Assign then replaces the whole description,
// reference included.
void CDevVexa::ResolveFromCatalogue()
{
    CDevCatalogue* catalogue = GetDevCatalogue();
    if (!catalogue)
        return;
    auto* found = dynamic_cast<CDevVexa*>(catalogue->FindDevice(GetReference(), GetKind()));
    if (!found) {
        k52::platform::AppMessageBox(LoadResString(kTextControllerMissing),
                                     k52::platform::kMbOk | k52::platform::kMbIconExclamation);
        IDevUserHost* host = GetDevUserHost();
        found = host ? host->ChooseController(*catalogue) : nullptr;
        if (!found)
            return;  // closed without a choice: the description stays as read
        Assign(*found);
    }
    *m_pristine = *found->m_pristine;
    hardClock = found->hardClock;
    keyboardDisplay = found->keyboardDisplay;
    m_ioKind = found->m_ioKind;
    CDevBase::CopyTexts(*found, true);
    compatibleExtensions = found->compatibleExtensions;
    CopyModesFrom(*found);
    // If the catalogue entry no longer has the selected mode, m_record stays as it was read
    // instead of being rebuilt from m_pristine.
    if (found->FindOperatingMode(m_selectedMode, false))
        SelectOperatingMode(m_selectedMode);
}

// Renews three settings that Serialize does not store. They keep their values when the catalogue
// or the reference is not found.
void CDevVexa::RefreshFromCatalogue()
{
    CDevCatalogue* catalogue = GetDevCatalogue();
    const auto* found =
        catalogue ? dynamic_cast<const CDevVexa*>(catalogue->FindDevice(GetReference(), kDevKindVexa)) : nullptr;
    if (!found)
        return;
    m_commVariant = found->m_commVariant;
    m_modbusSpeeds = found->m_modbusSpeeds;
    m_gprsUrls = found->m_gprsUrls;
}

// --- persistence ----------------------------------------------------------------------------

bool CDevVexa::Serialize(CBaseBuffer& stream)
{
    // Both branches follow the same field order, which is the stream format. Writing uses the
    // current DES_K7, while reading picks the layout from the family and format version of the
    // stream and converts it.
    if (stream.IsStoring()) {
        stream.WriteDword(GetKind());
        stream.WriteWord(reservedWord1);
        stream.WriteWord(reservedWord2);
        stream.WriteDword(sizeof(DES_K7));
        stream.WriteRaw(m_record.get(), sizeof(DES_K7));
        stream.WriteDword(m_selectedMode);
        stream.WriteWord(static_cast<std::uint16_t>(GetCount()));
        for (CBaseObjet* object : Elements())
            object->Serialize(stream);
        return true;
    }
    if (ReadDword(stream) != kDevKindVexa)
        ThrowInvalidRecord("controller kind");
    reservedWord1 = ReadWord(stream);
    reservedWord2 = ReadWord(stream);
    const ControllerRecordLayout layout = ControllerLayoutFor(stream.GetFamily(), stream.GetFormatVersion());
    const std::size_t size = ControllerRecordSize(layout);
    ExpectDwordSize(stream, size);
    // Only m_record is filled. On a new object m_pristine is still zero, so selecting a mode
    // before ResolveFromCatalogue would wipe what was just read.
    MoveControllerRecord(layout, ReadRecordBytes(stream, size), *m_record);
    m_selectedMode = static_cast<std::uint16_t>(ReadDword(stream));
    const std::uint16_t count = ReadWord(stream);
    // A count that the rest of the stream cannot hold fails before anything is made.
    stream.RequireBytes(std::uint64_t{count} * ExtensionStreamMinimumSize(stream.GetFamily(), stream.GetFormatVersion()));
    for (std::uint16_t i = 0; i < count; ++i) {
        auto extension = std::make_unique<CDevExtension>();
        extension->Serialize(stream);
        // An extension of this family still has to be read to bring the stream to the next one,
        // but it is then dropped, so GetCount() can be lower than the stored count.
        if (extension->GetFamily() != kDevFamilyXncont)
            AddExtension(extension.release());
    }
    return true;
}

void ReadProgPropertiesV514(CBaseBuffer& stream, std::span<std::uint8_t> programTableHeader)
{
    const std::uint16_t size = ReadWord(stream);
    // A block of another size is skipped, which leaves programTableHeader unchanged and the stream
    // just after the block. The test also guards the fixed-extent span below, which needs exactly
    // this many bytes.
    if (size != kProgPropertiesSizeV514) {
        stream.RequireBytes(size);
        stream.Skip(size);
        return;
    }
    const std::vector<std::uint8_t> old = ReadRecordBytes(stream, size);
    MoveProgPropertiesV514(std::span<const std::uint8_t, kProgPropertiesSizeV514>(old.data(), old.size()),
                           programTableHeader);
}

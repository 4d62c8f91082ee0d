/*
 * Keeps an extension module as a raw DES_X_K5 record beside its communication settings, and moves
 * both to and from project streams. Loading converts the record from the layout of the stream's
 * family and version into the current one, while storing writes the current one.
 * ResolveFromCatalogue replaces the record and texts by those of the catalogue, or derives the
 * texts from the record when the reference is not found there.
 */
#include "dev/DevExtension.h"

#include "base/BaseBuffer.h"
#include "base/BaseUserInteraction.h"
#include "dev/DevCatalogue.h"
#include "dev/DevLegacyRecords.h"
#include "dev/DevRecordStream.h"
#include "dev/DevServices.h"

#include <cstring>

using namespace k52::dev;

CDevExtension::CDevExtension() : CDevBase(false), m_record(std::make_unique<DES_X_K5>())
{
    SetKind(kDevKindExtension);
    // Serialize writes the record byte for byte, so padding has to start at zero as well as the
    // fields.
    std::memset(m_record.get(), 0, sizeof(DES_X_K5));
}

CDevExtension::~CDevExtension() = default;

void CDevExtension::GetParamSummary(QString& text) const
{
    text = FormatSettingsSummary(GetReference(), m_settings);
}

// A device of another class is ignored without an error.
void CDevExtension::CopyDescriptionFrom(const CDevBase& other)
{
    if (const auto* extension = dynamic_cast<const CDevExtension*>(&other))
        CopyFrom(*extension);
}

// Takes over the hardware description only: the name in the record, the settings and the texts
// stay as they are. CopyRecord is the one that copies everything.
void CDevExtension::CopyFrom(const CDevExtension& other)
{
    // Copying onto itself would hand memcpy overlapping areas, which is undefined.
    if (&other == this)
        return;
    DES_X_K5& to = *m_record;
    const DES_X_K5& from = *other.m_record;
    to.TypeX = from.TypeX;
    m_ioKind = other.m_ioKind;
    to.NumGene = from.NumGene;
    to.Nb_e = from.Nb_e;
    to.Nb_s = from.Nb_s;
    to.InputConnectionKind = from.InputConnectionKind;
    to.OutputConnectionKind = from.OutputConnectionKind;
    std::memcpy(to.TabE, from.TabE, sizeof to.TabE);
    std::memcpy(to.TabS, from.TabS, sizeof to.TabS);
    std::memcpy(to.HardwareVersion, from.HardwareVersion, sizeof to.HardwareVersion);
    std::memcpy(to.SoftwareVersion, from.SoftwareVersion, sizeof to.SoftwareVersion);
    std::memcpy(to.ThirdVersion, from.ThirdVersion, sizeof to.ThirdVersion);
}

void CDevExtension::CopyRecord(const CDevExtension& other)
{
    if (&other == this)
        return;
    CDevBase::CopyFrom(other);
    *m_record = *other.m_record;
    m_settings = other.m_settings;
    m_ioKind = other.m_ioKind;
}

QString CDevExtension::GetPlacedIoLabel(int n, bool input, int place) const
{
    // The module at place 2 is numbered 1 in the label, one at any other place 2.
    return FormatText(GetIoLabel(n, input), {QString::number(place == 2 ? 1 : 2)});
}

void CDevExtension::ResolveFromCatalogue()
{
    CDevCatalogue* catalogue = GetDevCatalogue();
    const auto* found = catalogue ? dynamic_cast<CDevExtension*>(catalogue->FindDevice(GetReference(), GetKind()))
                                  : nullptr;
    if (found) {
        CopyTexts(*found, true);
        *m_record = *found->m_record;
        m_ioKind = found->m_ioKind;
        return;
    }
    name = k52::dev::ReadFixedText(m_record->NomX, sizeof m_record->NomX);
    const qsizetype blank = name.indexOf(u' ');
    // The designation is the first word with its blank: "AB CD" gives "AB ", and a name without a
    // blank is taken whole.
    designation = blank < 0 ? name : name.left(blank + 1);
    const auto labels = [](const DES_ES* entries, std::uint8_t count) {
        QString text;
        // The count comes from the record and may exceed the table, hence the limit.
        for (int i = 0; i < std::min<int>(count, kDesMaxIo); ++i) {
            QString label = k52::dev::ReadFixedText(entries[i].Nom, sizeof entries[i].Nom);
            // Labels need a slot for the module number, which GetPlacedIoLabel fills. It goes
            // after the first character: "I0" becomes "I%d.0", and an empty label becomes "%d.".
            if (!label.contains(QStringLiteral("%d.")))
                label.insert(std::min<qsizetype>(1, label.size()), QStringLiteral("%d."));
            text += label + u'\n';
        }
        return text;
    };
    inputsText = labels(m_record->TabE, m_record->Nb_e);
    outputsText = labels(m_record->TabS, m_record->Nb_s);
}

std::uint32_t CDevExtension::GetBlockId(std::uint32_t value) const
{
    // The upper 16 bits are kept and the lower ones replaced: 0x00051234 with NumGene 7 gives
    // 0x00050007.
    return (value & 0xFFFF0000u) | m_record->NumGene;
}

// A null source leaves the settings unchanged; any other must supply as many bytes as m_settings
// holds.
void CDevExtension::SetCommSettings(const std::uint8_t* source)
{
    if (source)
        std::memcpy(m_settings.data(), source, m_settings.size());
}

void CDevExtension::SetDefaultCommSettings()
{
    SetDefaultSettings(GetReference(), m_settings);
}

bool CDevExtension::Serialize(CBaseBuffer& stream)
{
    if (stream.IsStoring()) {
        stream.WriteDword(GetKind());
        // The position takes one byte in the stream, so only 0 to 255 survives storing.
        stream.WriteByte(static_cast<std::uint8_t>(position));
        stream.WriteWord(sizeof(DES_X_K5));
        stream.WriteRaw(m_record.get(), sizeof(DES_X_K5));
        stream.WriteWord(kDevSettingsSize);
        stream.WriteRaw(m_settings.data(), kDevSettingsSize);
        return true;
    }
    const std::uint32_t kind = ReadDword(stream);
    if (kind != kDevKindExtension)
        ThrowInvalidRecord("extension kind");
    position = ReadByte(stream);
    // The record size depends on the layout, so the layout must be known before the stored size is
    // checked and the bytes are read.
    const ExtensionRecordLayout layout = ExtensionLayoutFor(stream.GetFamily(), stream.GetFormatVersion());
    const std::size_t size = ExtensionRecordSize(layout);
    ExpectWordSize(stream, size);
    const std::vector<std::uint8_t> old = ReadRecordBytes(stream, size);
    MoveExtensionRecord(layout, old, *m_record);
    ExpectWordSize(stream, kDevSettingsSize);
    const std::vector<std::uint8_t> settings = ReadRecordBytes(stream, kDevSettingsSize);
    std::memcpy(m_settings.data(), settings.data(), kDevSettingsSize);
    return true;
}


// Results count from 1, with 0 for a position other than 2 or 3. ExtensionIndexToPosition takes
// indexes from 0, so the two do not undo each other.
int ExtensionPositionToIndex(int position)
{
    return position == 2 ? 1 : position == 3 ? 2 : 0;
}

int ExtensionIndexToPosition(int index)
{
    return index == 0 ? 2 : index == 1 ? 3 : 0;
}

// Must follow the fields Serialize reads: a change there needs the same change in this sum.
std::size_t k52::dev::ExtensionStreamMinimumSize(std::uint8_t family, std::uint8_t version)
{
    // kind, position, record size, record, settings size, settings
    return 4 + 1 + 2 + ExtensionRecordSize(ExtensionLayoutFor(family, version)) + 2 + kDevSettingsSize;
}

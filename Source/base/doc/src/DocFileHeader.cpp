// The project file's header and the document serialiser's entry.
#include "doc/DocFileText.h"
#include "doc/IhmProjetDoc.h"

#include "base/BaseException.h"
#include "base/BaseFile.h"
#include "base/BaseUserInteraction.h"
#include "dev/DevVexa.h"
#include "doc/DocVersionChecks.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

constexpr std::uint32_t kHeaderReservedBytes = 61;
// The nine bytes after the program type, as written.
constexpr std::array<std::uint8_t, 9> kHeaderBytes = {0, 0, kDocFileFamily, kDocFileFormatVersion, 0, 0, 1, 0, 4};

struct FamilyTag {
    const char* tag;
    std::uint8_t family;
};
constexpr FamilyTag kFamilyTags[] = {
    {"HALVORN_K7", 4}, {"HALVORN_K5", 3}, {"DROVANICK_QU2", 2}, {"HALVORN_K3", 1}};

std::uint8_t FamilyOfTag(const QString& tag)
{
    for (const FamilyTag& entry : kFamilyTags) {
        if (tag == QLatin1String(entry.tag))
            return entry.family;
    }
    return 0;
}

constexpr qsizetype LongestTag()
{
    qsizetype longest = 0;
    for (const FamilyTag& entry : kFamilyTags)
        longest = std::max(longest, static_cast<qsizetype>(std::char_traits<char>::length(entry.tag)));
    return longest;
}

// Reads the tag no further than the longest known one could reach: the
// first bytes of a file that is no project (a text file renamed) need not
// end in a terminator, and read as a whole string they would run into an
// end-of-file error instead of being told apart as a foreign file. False
// when what is there cannot be a known tag.
bool ReadFileTag(CBaseBuffer& stream, QString& tag)
{
    // A string is stored either as UTF-16 units after the marker byte or as
    // single bytes, each form ending in a zero unit.
    constexpr std::uint8_t kWideMarker = 0xFF;
    tag.clear();
    std::uint8_t first = 0;
    stream.ReadByte(first);
    const bool wide = first == kWideMarker;
    std::uint16_t unit = first;
    if (wide)
        stream.ReadWord(unit);
    while (!stream.HasReadPastEnd() && unit != 0 && tag.size() < LongestTag()) {
        tag += QChar(unit);
        if (wide) {
            stream.ReadWord(unit);
        } else {
            stream.ReadByte(first);
            unit = first;
        }
    }
    return !stream.HasReadPastEnd() && unit == 0;
}

}  // namespace

bool CIhmProjetDoc::SerializeFileHeader(CBaseBuffer& stream)
{
    if (stream.IsStoring()) {
        stream.WriteString(QStringLiteral("HALVORN_K7"));
        stream.WriteWord(static_cast<std::uint16_t>(m_programType));
        for (std::size_t i = 0; i < kHeaderBytes.size(); ++i) {
            stream.WriteByte(kHeaderBytes[i]);
            if (i == 3) {
                stream.SetFamily(kDocFileFamily);
                stream.SetFormatVersion(kDocFileFormatVersion);
            }
        }
        const std::array<std::uint8_t, kHeaderReservedBytes> zeros{};
        stream.WriteRaw(zeros.data(), kHeaderReservedBytes);
        return true;
    }
    QString tag;
    const std::uint8_t family = ReadFileTag(stream, tag) ? FamilyOfTag(tag) : 0;
    stream.SetFamily(family);
    if (family <= 2) {
        MessageBoxId(kDocTextBadFormat, kBaseMbOk | kBaseMbIconError);
        return false;
    }
    std::uint16_t type = 0;
    stream.ReadWord(type);
    m_programType = type;
    std::array<std::uint8_t, 9> bytes{};
    for (std::uint8_t& byte : bytes)
        stream.ReadByte(byte);
    // The minor release comes last in the file.
    stream.SetHeaderBytes(bytes[6], bytes[8], bytes[7], family, bytes[3]);
    if (stream.HasReadPastEnd() || stream.GetBytesLeft() < kHeaderReservedBytes) {
        MessageBoxId(kDocTextUnexpectedData, kBaseMbOk | kBaseMbIconError);
        return false;
    }
    stream.Skip(kHeaderReservedBytes);
    if (!CheckFileVersion(family, bytes[3])) {
        MessageBoxId(kDocTextIncompatibleVersion, kBaseMbOk | kBaseMbIconError);
        return false;
    }
    return true;
}

bool CIhmProjetDoc::SerializeDocument(CBaseBuffer& stream, bool messages)
{
    if (stream.IsHeaderless())
        stream.SetHeaderBytes(1, 4, 0, kDocFileFamily, kDocFileFormatVersion);
    else if (!SerializeFileHeader(stream))
        return false;
    if (m_programType != kDocProgramFbd) {
        MessageBoxId(kDocTextLadder, kBaseMbOk | kBaseMbIconError);
        return false;
    }
    // Every section must be there before a byte of the body is touched.
    IDocGraphFile* graph = m_graph ? m_graph->GetFile() : nullptr;
    IDocFileSection* carteFille = GetFileSection(DocSection::kCarteFille);
    IDocFileSection* printInfo = GetFileSection(DocSection::kPrintInfo);
    IDocFileSection* pictures = stream.IsHeaderless() ? nullptr : GetFileSection(DocSection::kPictures);
    if (!graph || !carteFille || !printInfo || (!pictures && !stream.IsHeaderless())) {
        if (messages)
            MessageBoxIdStr(kDocTextFileAccess, stream.GetName(), kBaseMbOk | kBaseMbIconError);
        return false;
    }
    if (!m_controller)
        m_controller = std::make_unique<CDevVexa>();
    stream.SetDocument(graph->GetLoadDocument());

    if (stream.IsStoring()) {
        carteFille->Serialize(stream);
        m_labels.Serialize(stream);
        SerializeMetierVariables(stream);
        m_histo.Serialize(stream);
        printInfo->Serialize(stream);
        if (pictures)
            pictures->Serialize(stream);
        SerializeInfo(stream);
        m_controller->Serialize(stream);
        if (!SerializeGraph(stream))
            return false;
        if (!stream.IsHeaderless())
            m_saveWarning = 0;
        return true;
    }

    const std::uint8_t version = stream.GetFormatVersion();
    m_fileVersion = version;
    switch (stream.GetFamily()) {
    case 3:
        break;
    case kDocFileFamily:
        if (version > 52)
            carteFille->Serialize(stream);
        if (version <= 54) {
            // Texts of older layouts, read and dropped.
            const int count = 1 + (version > 38 ? 4 : 0) + 1 + (version > 50 ? 12 : 0);
            QString text;
            for (int i = 0; i < count; ++i)
                stream.ReadString(text);
        }
        break;
    default:
        return false;
    }
    const bool result = SerializeBody(stream, messages);
    FixDuplicateMacroNumbers();
    return result;
}

std::uint32_t CIhmProjetDoc::ReadProjectFileHeader(const QString& path)
{
    CIhmProjetDoc document;
    if (!document.InitDefaults())
        return 0;
    CBaseFile file(false);
    try {
        if (!file.Open(path))
            return 0;
        file.SetName(path);
        const bool read = document.SerializeFileHeader(file);
        file.Close();
        return read ? document.GetProgramType() : 0;
    } catch (const CBaseFileException& error) {
        QString text;
        error.GetErrorMessage(text);
        MessageBoxText(text.left(kDocErrorTextMax), kBaseMbOk | kBaseMbIconError);
        document.CleanupAfterLoadError();
    } catch (...) {
        MessageBoxIdStr(kDocTextFileAccess, path, kBaseMbOk | kBaseMbIconError);
    }
    return 0;
}

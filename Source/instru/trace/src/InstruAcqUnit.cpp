/*
 * Builds the XML of one traced exchange in a memory buffer, between BeginLog and EndLog. Value
 * writers turn their argument into text and pass through BeginItem, which opens the header, report
 * or section that the kind asks for, and EndItem, which closes it again. The header and the
 * section also fill the storage key, so they must come before an array is compared or stored. Tags
 * opened through WriteTag are remembered until closed, which lets EndLog finish a unit interrupted
 * halfway. The recursive lock lets writers nest these calls while other threads wait.
 */
#include "instru/InstruAcqUnit.h"

#include "instru/InstruSession.h"
#include "instru/InstruXmlText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kMessageSection = "MESSAGE";
constexpr const char* kReportElement = "CMPT_RDU";
constexpr const char* kMaskedValue = "********";
constexpr const char* kRepeated = "...";

bool IsCommandKind(int kind)
{
    // Kind 12, the free comment, is outside this set, so it gets no command header.
    return (kind >= kTraceCompiler && kind <= kTraceUserCommand) || kind == kTraceLoaderCall;
}

bool IsSectionKind(int kind)
{
    return kind == kTraceDataIn || kind == kTraceDataOut || kind == kTraceMessage;
}

// The command family written in BLOC_DC for a command kind.
const char* FamilyText(int kind)
{
    switch (kind) {
    case kTraceCompiler: return "42";
    case kTraceMonitoring: return "43";
    case kTraceDecompiler: return "45";
    case kTraceLoaderOrder: return "46";
    case kTraceUserCommand: return "31";
    case kTraceLoaderCall: return "461";
    default: return "";
    }
}

const char* SectionName(int kind)
{
    switch (kind) {
    case kTraceDataIn: return InstruKeyword(kKwDATA_IN);
    case kTraceDataOut: return InstruKeyword(kKwDATA_OUT);
    default: return kMessageSection;
    }
}

// Every raw loader call is traced with this number, whatever the order.
constexpr unsigned kLoaderCallNum = 98;

std::string Format(const char* format, auto... args)
{
    char buf[64];
    const int n = std::snprintf(buf, sizeof buf, format, args...);
    // snprintf returns the length it wanted, or a negative value on error; the clamp keeps the
    // string within the 63 characters that fit before the terminator.
    return std::string(buf, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof buf) - 1)));
}

void AppendHex(std::string& out, uint32_t value, int digits, bool compact)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // Highest digit first: 0x1A2B with 4 digits is shifted by 12, 8, 4 and 0, giving "1A2B".
    // Unless compact, a blank follows every item, the last one included.
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += kDigits[(value >> shift) & 0xF];
    if (!compact)
        out += ' ';
}

}  // namespace

// The recording number is taken once, here, and ties the unit to the recording that was current at
// its creation. Raw result mode starts with comparison off, so arrays are written in full instead
// of as "...".
CInstruAcqUnit::CInstruAcqUnit(CInstruSession& session, int kind, bool enabled)
    : m_session(session),
      m_kind(kind),
      m_enabled(enabled),
      m_recording(session.GetRecordingNumber()),
      m_compareMode(session.IsRawResultFile() ? 0 : 1)
{
    m_key.kind = kind;
    m_buffer.Open({});
}

CInstruAcqUnit::~CInstruAcqUnit() = default;

uint32_t CInstruAcqUnit::GetElapsed(uint32_t* delta)
{
    return m_session.GetElapsed(delta);
}

bool CInstruAcqUnit::IsLogging() const
{
    // The number check silences a unit left over from an earlier recording, even though the
    // session is recording again.
    return m_enabled && m_logOpen.load() && m_session.IsRecording() &&
           m_session.GetRecordingNumber() == m_recording;
}

std::string CInstruAcqUnit::GetText() const
{
    std::lock_guard lock(m_lock);
    return m_buffer.GetText();
}

// --- Text and indentation ------------------------------------------------------

void CInstruAcqUnit::Emit(std::string_view text)
{
    std::lock_guard lock(m_lock);
    // Tests only whether the Log is open, not IsLogging, so that EndLog can still write its end
    // tags once the session has paused or stopped.
    if (m_logOpen.load())
        m_buffer.Write(text);
}

void CInstruAcqUnit::NewLine()
{
    std::string line("\n");
    line.append(static_cast<size_t>(m_indent), ' ');
    Emit(line);
}

void CInstruAcqUnit::WriteIndent()
{
    NewLine();
}

void CInstruAcqUnit::Indent(bool write)
{
    m_indent += 2;
    if (write)
        NewLine();
}

void CInstruAcqUnit::Unindent(bool write)
{
    m_indent = std::max(0, m_indent - 2);
    if (write)
        NewLine();
}

void CInstruAcqUnit::SetIndent(int width, bool write)
{
    m_indent = std::max(0, width);
    if (write)
        NewLine();
}

void CInstruAcqUnit::SetLevel(int level)
{
    m_level = level;
    // The Log tag sits at 2 * level + 4 and its sections two blanks deeper: level 1 gives 6 and 8.
    m_indent = 2 * level + 4;
    SetBaseIndent();
}

void CInstruAcqUnit::SetBaseIndent()
{
    m_sectionIndent = 2 * m_level + 6;
}

void CInstruAcqUnit::WriteTag(int close, const char* name)
{
    // A null name is how a writer asks for a bare value: both its start and end tags are skipped
    // here.
    if (!name)
        return;
    std::lock_guard lock(m_lock);
    if (!m_logOpen.load())
        return;
    if (close == 0) {
        m_buffer.WriteTag(0, name);
        m_openTags.emplace_back(name);
    } else if (close == 1) {
        m_buffer.WriteTag(1, name);
        // The search runs from the innermost element outwards, so with nested elements of one name
        // the latest is removed. next(it).base() turns the reverse iterator into a forward one on
        // that same entry.
        if (const auto it = std::find(m_openTags.rbegin(), m_openTags.rend(), name); it != m_openTags.rend())
            m_openTags.erase(std::next(it).base());
    }
}

int CInstruAcqUnit::WriteValue(std::string_view xml, int wrap, const char* name)
{
    // The text goes out unescaped, so callers must pass valid XML content. Holding the lock here
    // keeps both tags and the value together.
    std::lock_guard lock(m_lock);
    if (wrap == 1)
        WriteTag(0, name);
    Emit(xml);
    if (wrap == 1)
        WriteTag(1, name);
    return 0;
}

void CInstruAcqUnit::WriteLine(const QString& text, int newLine)
{
    std::lock_guard lock(m_lock);
    if (!IsLogging())
        return;
    if (newLine == 1) {
        // A free comment sits two blanks inside its Log, whatever the
        // caller's indentation.
        if (m_kind == kTraceComment)
            m_indent = 2 * m_level + 6;
        Emit("\n");
        NewLine();
    }
    Emit("<!-- " + XmlCommentText(text) + " -->");
}

void CInstruAcqUnit::BeginLog()
{
    std::lock_guard lock(m_lock);
    // Must be set before the first Emit, which drops text while the Log is closed.
    m_logOpen = true;
    SetIndent(2 * m_level + 4, true);
    Emit(std::string("<") + InstruKeyword(kKwLog) + ">");
}

// Ends the Log element, closing whatever is still open in it, so that a unit
// ended by its parent on another thread still leaves well-formed XML. The unit
// writes nothing after this.
void CInstruAcqUnit::EndLog()
{
    std::lock_guard lock(m_lock);
    if (!m_logOpen.load())
        return;
    // Each WriteTag call removes the entry it closes, which is what ends this loop. It works only
    // while m_logOpen is set, so the flag is cleared last.
    while (!m_openTags.empty())
        WriteTag(1, m_openTags.back().c_str());
    SetIndent(2 * m_level + 4, true);
    Emit(std::string("</") + InstruKeyword(kKwLog) + ">");
    m_logOpen = false;
}

bool CInstruAcqUnit::AppendChild(std::string_view text)
{
    std::lock_guard lock(m_lock);
    // False tells the session that the child's text was not taken.
    if (!IsLogging())
        return false;
    Emit(text);
    return true;
}

// --- Sections ------------------------------------------------------------------

int CInstruAcqUnit::BeginItem(int& kind, int code, bool hasValue, const char* name)
{
    if (!IsLogging())
        return 0;
    if (!WriteSection(kind, code))
        return 1;
    if (IsCommandKind(kind) || kind == kTraceReport) {
        if (!hasValue)
            return 0;
        kind = kind == kTraceReport ? kTraceDataOut : kTraceDataIn;
        return BeginItem(kind, 0, true, name);
    }
    WriteTag(0, name);
    return 2;
}

void CInstruAcqUnit::EndItem(int kind, const char* name)
{
    // Needs the kind as changed by BeginItem: the original 1 or 8 would match neither branch and
    // leave the section open. Kind 0 closes just its own element, so the surrounding section stays
    // open for further items.
    if (kind == kTraceInside) {
        WriteTag(1, name);
    } else if (IsSectionKind(kind)) {
        WriteTag(1, name);
        Unindent(true);
        WriteTag(1, SectionName(kind));
    }
}

int CInstruAcqUnit::WriteSection(int kind, int code)
{
    if (IsCommandKind(kind))
        WriteCommandHeader(kind, FamilyText(kind), code);
    else if (IsSectionKind(kind))
        OpenSection(kind);
    else if (kind == kTraceReport)
        WriteReport(code);
    return 1;
}

void CInstruAcqUnit::OpenSection(int kind)
{
    // Arrays of DATA_IN and DATA_OUT are thereby stored under different keys and are not compared
    // with each other.
    m_key.section = kind;
    SetIndent(m_sectionIndent, true);
    WriteTag(0, SectionName(kind));
    Indent(true);
}

void CInstruAcqUnit::WriteCommandHeader(int kind, const char* family, int code)
{
    std::lock_guard lock(m_lock);
    const int compare = SetCompareMode(0);
    // Only the low byte counts: code 327 (0x147) is written and keyed as 71.
    const unsigned num = static_cast<unsigned>(code) & 0xFF;
    m_key.kind = kind;
    m_key.code = static_cast<int32_t>(num);
    SetIndent(m_sectionIndent, true);
    WriteTiming();
    NewLine();
    WriteTag(0, InstruKeyword(kKwCOMMANDE));
    Indent(true);
    WriteValue(family, 1, InstruKeyword(kKwBLOC_DC));
    // For a raw loader call Num is the fixed number, while the name and the storage key still
    // follow the real code, so different orders keep separate copies.
    WriteValue(Format("%u", kind == kTraceLoaderCall ? kLoaderCallNum : num), 1, InstruKeyword(kKwNum));
    WriteValue(GetCommandName(kind, code), 1, InstruKeyword(kKwNom));
    Unindent(true);
    WriteTag(1, InstruKeyword(kKwCOMMANDE));
    SetCompareMode(compare);
}

void CInstruAcqUnit::WriteTiming()
{
    uint32_t delta = 0;
    // One call gives both the total and the delta, so the two figures belong to the same reading.
    const uint32_t elapsed = GetElapsed(&delta);
    const std::string text = Format("%s%ld ms, %s%ld ms", "TIMESTMP:", static_cast<long>(elapsed), "DELTA_T:",
                                    static_cast<long>(delta));
    Emit("<!-- " + text + " -->");
}

void CInstruAcqUnit::WriteReport(int code)
{
    std::lock_guard lock(m_lock);
    const int compare = SetCompareMode(0);
    SetIndent(m_sectionIndent, true);
    // The cast wraps negative codes into a byte: -1 is written as 255.
    WriteValue(Format("%u", static_cast<unsigned>(static_cast<uint8_t>(code))), 1, kReportElement);
    SetCompareMode(compare);
}

// --- Value writers -----------------------------------------------------------------

int CInstruAcqUnit::WriteFormatted(int kind, int code, std::string_view value, const char* name)
{
    // Held from the opening tag to the closing one, so that a parent ending this unit on another
    // thread cannot cut the element in two.
    std::lock_guard lock(m_lock);
    int section = kind;
    if (BeginItem(section, code, true, name) != 2)
        return 1;
    Emit(value);
    EndItem(section, name);
    return 0;
}

int CInstruAcqUnit::WriteSByte(int kind, int code, int8_t value, const char* name)
{
    // The plus flag gives signed values an explicit sign: 5 becomes "+5" and 0 becomes "+0".
    // Unsigned writers put none.
    return WriteFormatted(kind, code, Format("%+d", value), name);
}

int CInstruAcqUnit::WriteShort(int kind, int code, int16_t value, const char* name)
{
    return WriteFormatted(kind, code, Format("%+d", value), name);
}

int CInstruAcqUnit::WriteInt(int kind, int code, int32_t value, const char* name)
{
    return WriteFormatted(kind, code, Format("%+d", value), name);
}

int CInstruAcqUnit::WriteByte(int kind, int code, uint8_t value, const char* name)
{
    return WriteFormatted(kind, code, Format("%u", static_cast<unsigned>(value)), name);
}

int CInstruAcqUnit::WriteUShort(int kind, int code, uint16_t value, const char* name)
{
    return WriteFormatted(kind, code, Format("%u", static_cast<unsigned>(value)), name);
}

int CInstruAcqUnit::WriteUInt(int kind, int code, uint32_t value, const char* name)
{
    return WriteFormatted(kind, code, Format("%u", value), name);
}

int CInstruAcqUnit::WriteText(int kind, int code, const QString& text, const char* name)
{
    std::string xml;
    AppendXmlText(xml, text);
    return WriteFormatted(kind, code, xml, name);
}

int CInstruAcqUnit::WriteString(int kind, int code, std::string_view text, const char* name)
{
    std::string xml;
    // Without a zero byte find returns npos, and substr then keeps the whole text.
    AppendXmlBytes(xml, text.substr(0, text.find('\0')));
    return WriteFormatted(kind, code, xml, name);
}

int CInstruAcqUnit::WriteMasked(int kind, int code, const char* name)
{
    // Takes the plain text path, which bypasses the store; the fixed mask does not show the length
    // of the secret either.
    return WriteFormatted(kind, code, kMaskedValue, name);
}

int CInstruAcqUnit::WriteDestChargeur(int kind, int code, uint8_t destination, const char* name)
{
    return WriteByte(kind, code, destination, name ? name : InstruKeyword(kKwDEST_CHARGEUR));
}

int CInstruAcqUnit::TraceStep(int kind, int code, const char* name)
{
    std::lock_guard lock(m_lock);
    int section = kind;
    // A command or report kind ends here with 1 although its header or code has been written; only
    // sections and inside elements go on to EndItem.
    if (BeginItem(section, code, false, name) != 2)
        return 1;
    EndItem(section, name);
    return 0;
}

int CInstruAcqUnit::WriteBytes(int kind, int code, const uint8_t* data, size_t count, const char* name,
                               bool asText, bool compact)
{
    return WriteArray(kind, code, data, count, 1, kTagBytes, name, asText, compact);
}

int CInstruAcqUnit::WriteWords(int kind, int code, const uint16_t* data, size_t count, const char* name,
                               bool compact)
{
    return WriteArray(kind, code, data, count, 2, kTagWords, name, false, compact);
}

int CInstruAcqUnit::WriteDWords(int kind, int code, const uint32_t* data, size_t count, const char* name,
                                bool compact)
{
    return WriteArray(kind, code, data, count, 4, kTagDWords, name, false, compact);
}

int CInstruAcqUnit::WriteArray(int kind, int code, const void* data, size_t count, int width, int tag,
                               const char* name, bool asText, bool compact)
{
    std::lock_guard lock(m_lock);
    int section = kind;
    if (BeginItem(section, code, true, name) != 2)
        return 1;
    // Null data leaves an empty element and does not touch the stored copy.
    if (!data) {
        EndItem(section, name);
        return 0;
    }
    const size_t size = count * static_cast<size_t>(width);
    // The section is already open, so the key names the right command and section. The comparison
    // covers all the bytes, even for text cut at its first zero: a change behind that zero makes
    // the text appear again instead of "...".
    if (m_compareMode && CompareStored(tag, data, size, 1) == 0) {
        Emit(kRepeated);
        EndItem(section, name);
        return 0;
    }

    std::string value;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (asText) {
        const std::string_view text(reinterpret_cast<const char*>(bytes), count);
        AppendXmlBytes(value, text.substr(0, text.find('\0')));
    } else {
        // Room for two digits per byte and a blank: three words need 3 * 5 = 15 characters.
        value.reserve(count * static_cast<size_t>(2 * width + 1));
        for (size_t i = 0; i < count; ++i) {
            uint32_t item = 0;
            if (width == 1) {
                item = bytes[i];
            } else if (width == 2) {
                uint16_t word;
                // Copying avoids an unaligned read; the item keeps the machine's byte order, so it
                // prints as a number and not as a byte sequence.
                std::memcpy(&word, bytes + 2 * i, 2);
                item = word;
            } else {
                std::memcpy(&item, bytes + 4 * i, 4);
            }
            AppendHex(value, item, 2 * width, compact);
        }
    }
    Emit(value);
    // Passes section, not kind: a command kind has become DATA_IN by now and its value is stored,
    // whereas kind 0 is turned away by StoreData.
    StoreData(tag, data, size, section);
    EndItem(section, name);
    return 0;
}

// --- Store of copies --------------------------------------------------------------

int CInstruAcqUnit::SetCompareMode(int on)
{
    std::lock_guard lock(m_lock);
    // The previous mode is returned so that a caller can switch comparison off for a while and
    // then restore it.
    const int previous = m_compareMode;
    m_compareMode = on ? 1 : 0;
    return previous;
}

void CInstruAcqUnit::StoreData(int tag, const void* bytes, size_t size, int kind)
{
    std::lock_guard lock(m_lock);
    m_key.tag = tag;
    // Arrays inside an open section share its key when their tags match, so storing them would
    // replace the copy of the value that opened the section.
    if (!m_compareMode || kind == kTraceInside)
        return;
    m_session.StoreData(bytes, size, m_key);
}

int CInstruAcqUnit::CompareStored(int tag, const void* bytes, size_t size, int compare)
{
    std::lock_guard lock(m_lock);
    m_key.tag = tag;
    if (!m_compareMode)
        return 3;
    return m_session.CompareStored(bytes, size, m_key, compare);
}

size_t CInstruAcqUnit::GetStoredSize(int tag)
{
    std::lock_guard lock(m_lock);
    m_key.tag = tag;
    // Stays 0 when the session does not fill it in. Unlike the comparison, this lookup and
    // ReadStored ignore the compare mode and use the command and section written last.
    size_t size = 0;
    m_session.GetStoredSize(m_key, &size);
    return size;
}

size_t CInstruAcqUnit::ReadStored(int tag, void* destination, size_t capacity)
{
    std::lock_guard lock(m_lock);
    m_key.tag = tag;
    return m_session.ReadStored(destination, capacity, m_key);
}

const char* CInstruAcqUnit::GetKeyword(int id) const
{
    return InstruKeyword(id);
}

const char* CInstruAcqUnit::GetCommandName(int kind, int code)
{
    return InstruCommandName(kind, static_cast<unsigned>(code) & 0xFF);
}

/*
 * Keeps the print settings of a project and works out how many pages a printout has and what
 * belongs on a given page. The settings are read and written by one routine in a fixed field
 * order, while the page counts belong to one printout and are cleared before it. The pages run in
 * the order cover, program, macros, tables, and the counting methods feed both the total and the
 * search for a page's section. A last function gathers the document's data for the header and
 * footer texts.
 */
#include "doc/IhmPrintInfo.h"

#include "base/BaseBuffer.h"
#include "doc/IhmProjetDoc.h"

#include <bit>

namespace {

// The last format version without the macro fields.
constexpr std::uint8_t kLastVersionWithoutMacros = 19;

void SerializeInt(CBaseBuffer& stream, std::int32_t& value)
{
    if (stream.IsStoring()) {
        stream.WriteDword(static_cast<std::uint32_t>(value));
    } else {
        std::uint32_t read = 0;
        stream.ReadDword(read);
        value = static_cast<std::int32_t>(read);
    }
}

// One byte goes to the stream, so values from 0 to 255 come back unchanged and 300 would come back
// as 44.
void SerializeLowByte(CBaseBuffer& stream, std::int32_t& value)
{
    if (stream.IsStoring()) {
        stream.WriteByte(static_cast<std::uint8_t>(value));
    } else {
        std::uint8_t read = 0;
        stream.ReadByte(read);
        value = read;
    }
}

void SerializeFlag(CBaseBuffer& stream, bool& value)
{
    if (stream.IsStoring())
        stream.WriteBool(value);
    else
        stream.ReadBool(value);
}

void SerializeDouble(CBaseBuffer& stream, double& value)
{
    if (stream.IsStoring()) {
        // The 64 bits travel as two double words, the low one first; reading must join them in the
        // same order.
        const auto bits = std::bit_cast<std::uint64_t>(value);
        stream.WriteDword(static_cast<std::uint32_t>(bits));
        stream.WriteDword(static_cast<std::uint32_t>(bits >> 32));
    } else {
        std::uint32_t low = 0, high = 0;
        stream.ReadDword(low);
        stream.ReadDword(high);
        value = std::bit_cast<double>(std::uint64_t{high} << 32 | low);
    }
}

}  // namespace

CIhmPrintInfo::CIhmPrintInfo()
{
    SetKind(kKindPrintInfo);
}

bool CIhmPrintInfo::Serialize(CBaseBuffer& stream)
{
    // The two directions differ here: reading steps over eight bytes and does not call the base
    // class.
    if (stream.IsStoring())
        CBaseObjet::Serialize(stream);
    else
        stream.SkipQword();
    SerializeInt(stream, m_nSheetsSupervision);
    SerializeInt(stream, m_nSheetsEdit);
    for (bool* flag : {&m_bCoverPage, &m_bEditWindow, &m_bSupervisionWindow, &m_bSummaryTable, &m_bBackgroundEdit,
                       &m_bBackgroundSupervision})
        SerializeFlag(stream, *flag);
    SerializeLowByte(stream, m_nZoneEdit);
    SerializeLowByte(stream, m_nZoneSupervision);
    SerializeFlag(stream, m_bStoredFlag);
    for (std::uint8_t& option : m_byStoredOptions) {
        if (stream.IsStoring())
            stream.WriteByte(option);
        else
            stream.ReadByte(option);
    }
    for (double& margin : m_dMargins)
        SerializeDouble(stream, margin);
    for (QString& text : m_strHeaderFooter) {
        if (stream.IsStoring())
            stream.WriteString(text);
        else
            stream.ReadString(text);
    }
    if (!stream.IsStoring()) {
        // The stored value has been read to keep the stream in step, but it is dropped: a loaded
        // project starts with this window left out.
        m_bSupervisionWindow = false;
        // Streams of family 3 and above up to version 19 end here, and the macro fields keep their
        // present values. For a family below 3 the version is not looked at and the fields are
        // read.
        if (stream.GetFamily() >= 3 && stream.GetFormatVersion() <= kLastVersionWithoutMacros)
            return true;
    }
    SerializeFlag(stream, m_bMacros);
    SerializeFlag(stream, m_bBackgroundMacros);
    SerializeLowByte(stream, m_nZoneMacros);
    return true;
}

void CIhmPrintInfo::SetHeaderFooter(const QStringList& texts)
{
    // Surplus texts are ignored, and a list that is too short leaves the remaining cells as they
    // were.
    for (qsizetype i = 0; i < texts.size() && i < kPrintCellCount; ++i)
        m_strHeaderFooter[static_cast<std::size_t>(i)] = texts[i];
}

void CIhmPrintInfo::ResetPrintout()
{
    m_dHeaderHeight = m_dFooterHeight = m_dFooterTextHeight = -1.0;
    m_nCoverPages = m_nEditColumns = m_nEditRows = m_nTablePages = 0;
    m_nPageInSection = 0;
    m_bExpandAtBegin = false;
    m_bSkipEdit = false;
    m_nCurrentSection = 0;
    m_arrMacroColumns.clear();
    m_arrMacroRows.clear();
}

void CIhmPrintInfo::ExpandHeaderFooter(const PrintPageFields& fields)
{
    // The leading colons are needed, because the method hides the free function of the same name.
    m_strExpanded = ::ExpandHeaderFooter(m_strHeaderFooter, fields);
}

int CIhmPrintInfo::GetCoverPageCount() const
{
    return m_bCoverPage ? m_nCoverPages : 0;
}

int CIhmPrintInfo::GetEditPageCount() const
{
    if (!m_bEditWindow || m_bSkipEdit)
        return 0;
    // One or two sheets fix the page count outright; otherwise the grid decides, and 3 columns by
    // 2 rows give 6 pages.
    if (m_nSheetsEdit == 1 || m_nSheetsEdit == 2)
        return m_nSheetsEdit;
    return m_nEditColumns * m_nEditRows;
}

int CIhmPrintInfo::MacroSectionPages(std::size_t index) const
{
    if (m_nSheetsMacros == 1 || m_nSheetsMacros == 2)
        return m_nSheetsMacros;
    // The row list may be shorter than the column list, and a missing entry counts as no pages.
    // The index itself must be valid for the column list.
    const unsigned rows = index < m_arrMacroRows.size() ? m_arrMacroRows[index] : 0;
    return static_cast<int>(m_arrMacroColumns[index] * rows);
}

int CIhmPrintInfo::GetMacroPageCount() const
{
    if (!m_bMacros)
        return 0;
    int pages = 0;
    for (std::size_t i = 0; i < m_arrMacroColumns.size(); ++i)
        pages += MacroSectionPages(i);
    return pages;
}

int CIhmPrintInfo::GetTablePageCount() const
{
    return m_bSummaryTable ? m_nTablePages : 0;
}

PrintMacroPage CIhmPrintInfo::FindMacroOfPage(int page) const
{
    // Pages count from 1 across the macro sections. With sections of 2 and 3 pages, page 4 passes
    // the first total of 2 and falls under 5, which gives index 1 and page 2 of that section. A
    // section without pages is passed over.
    int before = 0;
    for (std::size_t i = 0; i < m_arrMacroColumns.size(); ++i) {
        const int total = before + MacroSectionPages(i);
        if (page <= total)
            return {static_cast<int>(i), page - before};
        before = total;
    }
    return {};
}

int CIhmPrintInfo::GetTotalPageCount() const
{
    return GetCoverPageCount() + GetEditPageCount() + GetMacroPageCount() + GetTablePageCount();
}

std::uint32_t CIhmPrintInfo::SectionOfPage(int page, int& pageInSection) const
{
    // These are running last pages. With 1 cover, 4 program, 5 macro and 2 table pages they are 1,
    // 5 and 10, so page 8 is the third macro page and page 11 the first table page. Pages below 1
    // or past the end give section 0.
    const int cover = GetCoverPageCount();
    const int program = cover + GetEditPageCount();
    const int macros = program + GetMacroPageCount();
    pageInSection = 0;
    if (page < 1)
        return 0;
    if (page <= cover) {
        pageInSection = page;
        return kPrintSectionCover;
    }
    if (page <= program) {
        pageInSection = page - cover;
        return kPrintSectionProgram;
    }
    if (page <= macros) {
        pageInSection = FindMacroOfPage(page - program).pageInSection;
        return kPrintSectionMacro;
    }
    if (page <= macros + GetTablePageCount()) {
        pageInSection = page - macros;
        return kPrintSectionTables;
    }
    return 0;
}

PrintPageFields MakePrintPageFields(const CIhmProjetDoc& doc, unsigned page, unsigned pageCount, const QDateTime& now,
                                    const QLocale& locale)
{
    PrintPageFields fields;
    fields.locale = locale;
    fields.page = page;
    fields.pageCount = pageCount;
    fields.now = now;
    // A document that has no path yet goes by its title.
    fields.documentName = doc.GetPathName().isEmpty() ? doc.GetTitle() : doc.GetPathName();
    fields.projectName = doc.GetProjectName();
    fields.author = doc.GetAuthor();
    if (const ProgramTable* table = doc.GetProgramTable()) {
        fields.versionMajor = table->Header.VersProj;
        fields.versionMinor = table->Header.RelProj;
    }
    if (doc.GetFileDateStatus() == kDocFileDateValid)
        fields.fileDate = doc.GetFileDate();
    return fields;
}

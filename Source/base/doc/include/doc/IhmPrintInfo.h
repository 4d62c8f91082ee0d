// The print choices of a project: sections printed, zones, sheets per page,
// backgrounds, margins and the six header and footer templates. This is the
// stored part; the print views keep their pagination beside it.
#pragma once

#include "base/BaseObjet.h"
#include "doc/PrintTemplates.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

class CIhmProjetDoc;

inline constexpr std::uint32_t kKindPrintInfo = 0x2000000A;

// Sections of a printout, always in this order, by the kind of their view.
inline constexpr std::uint32_t kPrintSectionCover = 0x10000400;
inline constexpr std::uint32_t kPrintSectionProgram = 0x10000001;
inline constexpr std::uint32_t kPrintSectionMacro = 0x10004000;
inline constexpr std::uint32_t kPrintSectionTables = 0x10000010;

// Where a page of the macro part falls: the macro's index and the page
// inside its section; index -1 beyond the last macro.
struct PrintMacroPage {
    int macroIndex = -1;
    int pageInSection = 0;
};

class CIhmPrintInfo : public CBaseObjet {
public:
    CIhmPrintInfo();

    // Storing: the whole record. Loading: skips kind and id, reads the
    // record (its last three fields only from format version 20), and
    // never keeps the supervision window chosen.
    bool Serialize(CBaseBuffer& stream) override;

    std::int32_t m_nSheetsSupervision = 1;
    std::int32_t m_nSheetsEdit = 1;
    bool m_bCoverPage = true;
    bool m_bEditWindow = true;
    bool m_bSupervisionWindow = false;
    bool m_bSummaryTable = true;
    bool m_bBackgroundEdit = true;
    bool m_bBackgroundSupervision = true;
    std::int32_t m_nZoneEdit = 1;
    std::int32_t m_nZoneSupervision = 1;
    bool m_bStoredFlag = false;
    std::array<std::uint8_t, 3> m_byStoredOptions{1, 1, 1};
    // Left, top, right, bottom, in inches.
    static constexpr double kDefaultMargin = 1 / 2.54;  // 1 cm
    std::array<double, 4> m_dMargins{kDefaultMargin, kDefaultMargin, kDefaultMargin, kDefaultMargin};
    // Header left, centre, right; footer left, centre, right.
    std::array<QString, 6> m_strHeaderFooter;
    bool m_bMacros = true;
    bool m_bBackgroundMacros = true;
    std::int32_t m_nZoneMacros = 1;

    // The templates given, at most six, replace the first cells.
    void SetHeaderFooter(const QStringList& texts);

    // One printout; never stored.
    void ResetPrintout();
    // The current page's cells from the templates.
    void ExpandHeaderFooter(const PrintPageFields& fields);
    int GetCoverPageCount() const;
    int GetEditPageCount() const;
    int GetMacroPageCount() const;
    int GetTablePageCount() const;
    // Page 1 is the first page of the macro part.
    PrintMacroPage FindMacroOfPage(int page) const;
    // The section of printout page `page` (1-based) and its page inside it;
    // section 0 beyond the last page.
    std::uint32_t SectionOfPage(int page, int& pageInSection) const;
    int GetTotalPageCount() const;

    std::int32_t m_nSheetsMacros = 1;
    bool m_bMeasuring = false;
    std::uint32_t m_nCurrentSection = 0;
    PrintCells m_strExpanded;
    bool m_bExpandAtBegin = false;
    int m_nCoverPages = 0;
    int m_nEditColumns = 0;
    int m_nEditRows = 0;
    int m_nTablePages = 0;
    int m_nPageInSection = 0;
    double m_dHeaderHeight = -1.0;
    double m_dFooterHeight = -1.0;
    double m_dFooterTextHeight = -1.0;
    bool m_bSkipEdit = false;
    // One entry per open macro view, by macro index.
    std::vector<unsigned> m_arrMacroColumns;
    std::vector<unsigned> m_arrMacroRows;

private:
    int MacroSectionPages(std::size_t index) const;
};

// The fields of a page of this document: its path (else its title), the
// project's name, author and version, the file's date when it has one; its
// dates and times written as `locale` writes them.
PrintPageFields MakePrintPageFields(const CIhmProjetDoc& doc, unsigned page, unsigned pageCount,
                                    const QDateTime& now, const QLocale& locale);

// The print choices of a project: sections printed, zones, sheets per page,
// backgrounds, margins and the six header and footer templates. This is the
// stored part; the print views keep their pagination beside it.
#pragma once

#include "base/BaseObjet.h"

#include <QString>

#include <array>
#include <cstdint>

inline constexpr std::uint32_t kKindPrintInfo = 0x2000000A;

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
    std::array<double, 4> m_dMargins{1 / 2.54, 1 / 2.54, 1 / 2.54, 1 / 2.54};
    // Header left, centre, right; footer left, centre, right.
    std::array<QString, 6> m_strHeaderFooter;
    bool m_bMacros = true;
    bool m_bBackgroundMacros = true;
    std::int32_t m_nZoneMacros = 1;
};

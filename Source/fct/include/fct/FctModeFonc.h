// The document's usage records: for FBD programs, one record per block type
// that counts the type's blocks against the restriction of the controller's
// operating mode (none, forbidden, limited, obsolete).
#pragma once

#include "base/BaseGestObjet.h"
#include "base/BaseObjet.h"
#include "dev/DevRemarqElem.h"

#include <cstdint>
#include <vector>

class IFctDocument;

// Restriction of a type.
inline constexpr std::uint32_t kUsageFree = 0;
inline constexpr std::uint32_t kUsageForbidden = 1;
inline constexpr std::uint32_t kUsageLimited = 2;
inline constexpr std::uint32_t kUsageObsolete = 3;

class CFctInfo : public CBaseObjet {
public:
    explicit CFctInfo(std::uint16_t type = 0) : m_type(type) {}

    // Counts one more block of the type; whether it may stay.
    bool AddUse();
    // Gives one use back, never below 0.
    void ReleaseUse();

    std::uint32_t GetCount() const { return m_count; }
    void SetCount(std::uint32_t count) { m_count = count; }
    std::uint32_t GetLimit() const { return m_limit; }
    void SetLimit(std::uint32_t limit) { m_limit = limit; }
    std::uint32_t GetState() const { return m_state; }
    void SetState(std::uint32_t state) { m_state = state; }
    std::uint16_t GetType() const { return m_type; }
    // 1 while the type is allowed by the operating mode (the palette reads it).
    std::uint32_t GetModeFlag() const { return m_modeFlag; }
    void SetModeFlag(std::uint32_t flag) { m_modeFlag = flag; }
    // The conditions of the operating mode's block element for the type.
    std::vector<SPropVal>& Conditions() { return m_conditions; }
    const std::vector<SPropVal>& Conditions() const { return m_conditions; }

    // State 0, limit 0, mode flag 1, no condition; the count is kept.
    void Reset();

private:
    std::uint32_t m_count = 0;
    std::uint32_t m_limit = 0;
    std::uint32_t m_state = kUsageFree;
    std::uint16_t m_type = 0;
    std::uint32_t m_modeFlag = 1;
    std::vector<SPropVal> m_conditions;
};

class CFctModeFonc : public CBaseGestObjet {
public:
    CFctModeFonc();

    // One record per block of the source list (one block per type), for an
    // FBD program; earlier records are deleted.
    void Build(IFctDocument* document, const CBaseGestObjet& blocks);
    void ResetCounts();
    IFctDocument* GetDocument() const { return m_document; }

private:
    IFctDocument* m_document = nullptr;
};

// The first record of the list for that type, or null.
CFctInfo* FindFctInfo(const CBaseGestObjet* records, std::uint16_t type);

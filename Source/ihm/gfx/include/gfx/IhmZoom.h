// The zoom of a diagram: ten levels, each a ratio of small integers, and the
// scaling of lengths between document units and screen pixels.
#pragma once

#include <cstdint>
#include <map>

class CIhmZoom {
public:
    static constexpr uint16_t kMinLevel = 0;
    static constexpr uint16_t kMaxLevel = 9;
    static constexpr uint16_t kUnitLevel = 5;  // 1:1

    CIhmZoom();
    virtual ~CIhmZoom() = default;

    // Takes the ratio of the current level from the table.
    void ApplyLevel();
    void ZoomIn();
    void ZoomOut();
    // Steps in or out until the level (clamped to 0-9) is reached.
    void StepToLevel(int level);

    uint16_t GetLevel() const { return m_level; }
    uint8_t GetNumerator() const { return m_numerator; }
    uint8_t GetDenominator() const { return m_denominator; }
    int GetPercent() const;
    // Document length to screen length and back, truncating toward zero.
    int Scale(int length) const;
    int Unscale(int length) const;

private:
    uint16_t m_level = kUnitLevel;
    uint8_t m_numerator = 1;
    uint8_t m_denominator = 1;
    // Level -> numerator << 8 | denominator.
    std::map<uint32_t, uint16_t> m_ratios;
};

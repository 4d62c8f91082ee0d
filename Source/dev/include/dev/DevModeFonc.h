// One operating mode (firmware variant) of a controller and its remarkable
// elements. Modes always come from the catalogue; they are never stored.
#pragma once

#include "DeviceRecords.h"
#include "base/BaseObjet.h"
#include "dev/DevRemarqElem.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// The display name of a mode, from the language texts catalogue.
class CDevModeFoncText : public CBaseObjet {
public:
    QString name;
};

class CDevModeFonc : public CBaseObjet {
public:
    using Triple = std::array<std::uint8_t, 3>;

    CDevModeFonc() = default;
    CDevModeFonc(const CDevModeFonc&) = delete;
    CDevModeFonc& operator=(const CDevModeFonc&) = delete;
    ~CDevModeFonc() override = default;

    void AddRemarqMem(std::uint8_t index, std::uint32_t value, std::uint32_t width);
    void AddRemarqPerf(std::uint32_t value, std::uint8_t index);
    void AddRemarqES(const DES_ES& entry, std::uint8_t index, bool input);
    void AddRemarqExt(const QString& reference, std::int32_t restriction);
    // Returns the element so that the caller fills its conditions.
    CDevRemarqBloc* AddRemarqBloc(std::uint16_t blockType, std::int32_t restriction, std::uint16_t limit);

    // Firmware versions, mode name, then every element in list order.
    void ApplyTo(DES_K7& record) const;
    // Makes this mode the same as `other` (its elements replaced by copies).
    void CopyFrom(const CDevModeFonc& other);

    // The next block element from `position` on (advanced past it); null, and
    // the position -1, at the end of the list.
    const CDevRemarqBloc* GetNextRemarqBloc(qsizetype& position) const;
    bool IsExtensionForbidden(const QString& reference) const;

    const std::vector<std::unique_ptr<CDevRemarqElem>>& Elements() const { return m_elements; }

    QString firmwareName = QStringLiteral("K7DC27");
    std::uint8_t versionMajor = 0;
    std::uint8_t versionMinor = 0;
    QString recordName;
    Triple baseFirmware{};
    Triple daughterFirmware{};
    std::uint32_t number = 0;
    CDevModeFoncText texts;

private:
    std::vector<std::unique_ptr<CDevRemarqElem>> m_elements;
};

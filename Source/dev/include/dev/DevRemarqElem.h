// Remarkable elements: how an operating mode differs from the controller's
// catalogue description.
#pragma once

#include "DeviceRecords.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// A condition of a block element: {kind, value}. The program model's usage
// records keep the conditions of their type's element in this form too.
struct SPropVal {
    std::int32_t kind = 0;
    std::int32_t value = 0;
};

// Kinds of the conditions of a block element.
enum PropValKind : std::int32_t {
    kPropNumber = 0,
    kPropLetter = 3,
    kPropExtensionFamily = 4,
    kPropLineNumber = 5,  // the element's line number in its mode, appended last
};

class CDevRemarqElem {
public:
    enum Kind : std::int32_t { kMemory = 1, kPerformance = 2, kInputOutput = 3, kBlock = 4, kExtension = 5 };

    explicit CDevRemarqElem(Kind kind) : m_kind(kind) {}
    virtual ~CDevRemarqElem() = default;

    Kind GetKind() const { return m_kind; }
    // Applies the element to a controller description record.
    virtual void Apply(DES_K7& record) const = 0;
    virtual std::unique_ptr<CDevRemarqElem> Clone() const = 0;

private:
    Kind m_kind;
};

class CDevRemarqMem : public CDevRemarqElem {
public:
    // Memory indexes, in the order of the catalogue's words.
    enum Index : std::uint8_t {
        kParametres = 0,            // "PARAMETRES"
        kSortiesSurBit = 1,         // "DONNEES_SORTIES_SUR_BIT"
        kSortiesSurByte = 2,        // "DONNEES_SORTIES_SUR_BYTE"
        kViBit = 3,                 // "DONNEES_VI_BIT"
        kViByte = 4,                // "DONNEES_VI_BYTE"
        kProgramme = 5,             // "PROGRAMME_BYTE"
        kProgrammeInit = 6,         // "PROGRAMME_INIT_BYTE"
        kSlotsMetier = 7,           // "NB_SLOTS_METIER"
        kLittleEndian = 8,          // "LITTLE_ENDIAN"
        kTailleFlash = 9,           // "TAILLE_FLASH": kept, changes nothing
    };

    CDevRemarqMem(std::uint8_t index, std::uint32_t value, std::uint32_t width)
        : CDevRemarqElem(kMemory), m_index(index), m_width(width), m_value(value) {}

    void Apply(DES_K7& record) const override;
    std::unique_ptr<CDevRemarqElem> Clone() const override { return std::make_unique<CDevRemarqMem>(*this); }

    std::uint8_t GetIndex() const { return m_index; }
    std::uint32_t GetWidth() const { return m_width; }
    std::uint32_t GetValue() const { return m_value; }

private:
    std::uint8_t m_index;
    std::uint32_t m_width;
    std::uint32_t m_value;
};

class CDevRemarqPerf : public CDevRemarqElem {
public:
    enum Index : std::uint8_t {
        kCycleTotal = 0,      // "CYCLE_TOTAL"
        kCoefMax = 1,         // "COEF_MAX"
        kCoefMin = 2,         // "COEF_MIN": kept, changes nothing
        kCoefDefault = 3,     // "COEF_DEFAULT": kept, changes nothing
        kCycleNonDispo = 4,   // "CYCLE_NON_DISPO"
        kCategPerf = 5,       // "CATEG_PERF"
    };

    CDevRemarqPerf(std::uint8_t index, std::uint32_t value)
        : CDevRemarqElem(kPerformance), m_index(index), m_value(value) {}

    void Apply(DES_K7& record) const override;
    std::unique_ptr<CDevRemarqElem> Clone() const override { return std::make_unique<CDevRemarqPerf>(*this); }

    std::uint8_t GetIndex() const { return m_index; }
    std::uint32_t GetValue() const { return m_value; }

private:
    std::uint8_t m_index;
    std::uint32_t m_value;
};

// Other type words on one input or output.
class CDevRemarqES : public CDevRemarqElem {
public:
    CDevRemarqES(const DES_ES& entry, std::uint8_t index, bool input)
        : CDevRemarqElem(kInputOutput), m_entry(entry), m_index(index), m_input(input) {}

    // Replaces the type-word count and the type words of the entry; its name stays.
    void Apply(DES_K7& record) const override;
    std::unique_ptr<CDevRemarqElem> Clone() const override { return std::make_unique<CDevRemarqES>(*this); }

    const DES_ES& GetEntry() const { return m_entry; }
    std::uint8_t GetIndex() const { return m_index; }
    bool IsInput() const { return m_input; }

private:
    DES_ES m_entry;
    std::uint8_t m_index;
    bool m_input;
};

// A function block that the mode forbids, limits or marks as obsolete; read by
// the document, changes nothing in the record.
class CDevRemarqBloc : public CDevRemarqElem {
public:
    enum Restriction : std::int32_t { kForbidden = 1, kLimited = 2, kObsolete = 3 };

    CDevRemarqBloc(std::uint16_t blockType, std::int32_t restriction, std::uint16_t limit)
        : CDevRemarqElem(kBlock), m_blockType(blockType), m_limit(limit), m_restriction(restriction) {}

    void Apply(DES_K7&) const override {}
    std::unique_ptr<CDevRemarqElem> Clone() const override { return std::make_unique<CDevRemarqBloc>(*this); }

    std::uint16_t GetBlockType() const { return m_blockType; }
    std::uint16_t GetLimit() const { return m_limit; }
    std::int32_t GetRestriction() const { return m_restriction; }
    std::vector<SPropVal>& Conditions() { return m_conditions; }
    const std::vector<SPropVal>& Conditions() const { return m_conditions; }
    // The value of the first extension-family condition.
    bool GetExtensionRef(std::int32_t& family) const;

private:
    std::uint16_t m_blockType;
    std::uint16_t m_limit;
    std::int32_t m_restriction;
    std::vector<SPropVal> m_conditions;
};

// An extension that the mode forbids; read by the controller, changes nothing
// in the record.
class CDevRemarqExt : public CDevRemarqElem {
public:
    static constexpr std::int32_t kForbidden = 1;

    CDevRemarqExt(QString reference, std::int32_t restriction)
        : CDevRemarqElem(kExtension), m_reference(std::move(reference)), m_restriction(restriction) {}

    void Apply(DES_K7&) const override {}
    std::unique_ptr<CDevRemarqElem> Clone() const override { return std::make_unique<CDevRemarqExt>(*this); }

    const QString& GetReference() const { return m_reference; }
    std::int32_t GetRestriction() const { return m_restriction; }

private:
    QString m_reference;
    std::int32_t m_restriction;
};

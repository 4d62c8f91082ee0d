// The abstract catalogue of device descriptions: the controllers and
// extensions of the catalogue files and the choice categories of the module
// choice wizard, read with the catalogue text reader.
#pragma once

#include "base/BaseGestObjet.h"
#include "dev/BaseCatalogue.h"
#include "dev/DevBase.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class CDevVexa;

class CDevCatalogue : public CBaseGestObjet, public CBaseCatalogue {
public:
    CDevCatalogue();
    ~CDevCatalogue() override;

    // Reads the catalogue at `path`; registers its descriptions with the
    // block-model library when `registerDescriptions` is set.
    virtual bool Load(const QString& path, bool registerDescriptions) = 0;
    // Deletes every category and every description and closes the file.
    virtual void Clear();

    // The first description with that reference (exact) and kind (0: any).
    CDevBase* FindDevice(const QString& reference, std::uint32_t kind) const;
    CDevGroupe* FindGroupe(std::int32_t number) const;
    // Gives the device's texts (without the name), or its description data,
    // to the other descriptions of its group of equivalent references; a
    // controller then selects its first operating mode again.
    void PropagateToEquivalents(CDevBase* device, const std::vector<CDevBase*>& group, bool textsOnly);

    // Type 2 with the reference, type 3 with the category number in decimal.
    [[noreturn]] void ThrowRegisterError(const QString& reference) const;
    [[noreturn]] void ThrowPerformanceError(std::uint32_t category) const;

    // Reads the language texts catalogue; true when it was read and every
    // description has its texts.
    bool LoadTexts(const QString& path);
    // Shows text 37214 with every reference lacking a name, a description or a
    // first characteristic; false when there is any.
    bool CheckTexts();
    // Hands the descriptions to the block-model library, in list order; a
    // refusal raises type 2 with the reference.
    void RegisterDescriptions();

    // Word tables of the catalogue files.
    std::uint32_t ParseValueWidth(const QString& word) const;   // "U8" 1, "U16" 2, "U32" 4, else type 0
    std::uint32_t ParseYesNo(const QString& word) const;        // "YES" 1, "NO" 0, else type 0
    static std::uint32_t ParseConnectionKind(const QString& word);   // "EN_BARETTE" 1, else 0
    static std::uint32_t ParseExtensionFamily(const QString& word);  // "XCS1" 1, "XCS2" 2, "XNCONT" 3, else 0

    CBaseGestObjet& Categories() { return m_categories; }
    const CBaseGestObjet& Categories() const { return m_categories; }

    std::int32_t registerFlag = 0;

protected:
    // Longest name, type word and record name of the fixed 32-byte fields.
    static constexpr qsizetype kMaxFieldText = 31;
    static constexpr qsizetype kMaxReference = 8;

    // "a.b" and "a.b.c", each number kept as its low 8 bits; type 0 otherwise.
    std::array<std::uint8_t, 2> NextPair(bool moreExpected);
    std::array<std::uint8_t, 3> NextTriple(bool moreExpected);
    // A reference of at most 8 characters, else type 0.
    void CheckReference(const QString& reference) const;
    static QString UnderscoresToBlanks(QString text) { return text.replace(u'_', u' '); }

private:
    void LoadCategoryNames();
    void LoadControllerNames();
    void LoadExtensionNames();
    // One names section: groups of equivalent references with their texts.
    void LoadDeviceNames(bool controllers);
    void ReadDeviceTexts(CDevBase& device);
    // The first token of each line up to `endKeyword`, underscores turned into
    // blanks, one line each.
    QString ReadTextBlock(const QString& endKeyword);
    void ReadModeNames(CDevVexa& controller);

    CBaseGestObjet m_categories{true};
};

// Registers the controller and extension descriptions with the object factory
// by their kind codes.
void RegisterDevObjectCreators();

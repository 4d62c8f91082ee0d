// The block-name catalogue "K7TxtCls_%u.tk7" (one per language): the name,
// title, choices and pin labels of every standard block type, given to the
// type through the model list's block of that type.
#pragma once

#include "dev/BaseCatalogue.h"
#include "fct/FctModelList.h"
#include "fct/FctTabNames.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class CFctBase;

class CFctCatalogueTextes : public CBaseCatalogue {
public:
    static constexpr char kFileFormat[] = "K7TxtCls_%1.tk7";

    // The model list's block of a type, or null when the list has none.
    using BlockLookup = FctModelListLookup;
    // The pin counts of a type that has no block to take its texts (which
    // are then read and dropped), or none when the type is unknown.
    using PinCountLookup = std::function<std::optional<FctPinCounts>(std::uint16_t type)>;

    // Over the process's model list.
    CFctCatalogueTextes();
    explicit CFctCatalogueTextes(BlockLookup lookup, PinCountLookup withoutBlock = {});

    // The version the header must carry: the controller catalogue's. Without
    // it, the version of the process's controller catalogue is taken.
    void SetExpectedVersion(std::uint16_t major, std::uint16_t minor);

    // Reads the catalogue at `path`, or the catalogue folder's file of the
    // current language when `path` is empty, from its scrambled form; the
    // plain copy is always deleted. Errors are shown; 1 when read, else 0.
    int Load(const QString& path = {});
    // Parses the open file; catalogue errors are thrown.
    void ReadEntries();

    // The standard tabs' names that the last read gave (also handed to the
    // process's table); empty when the file names no tab.
    const FctTabNames& TabNames() const { return m_tabNames; }

private:
    // The next significant line; type 6 for a line longer than any entry.
    bool NextLine();
    // The tokens of the next line joined by ";".
    QString ReadLabelLine();
    // The choice lines up to "FIN_CHOIX", each appended as "\n" CHOICE ";" TEXT.
    void ReadChoices(QString& text1);
    // The optional tab section after the block names.
    void ReadTabNames();

    BlockLookup m_lookup;
    PinCountLookup m_withoutBlock;
    std::uint16_t m_expectedMajor = kUnknownVersion;
    std::uint16_t m_expectedMinor = kUnknownVersion;
    bool m_versionGiven = false;
    FctTabNames m_tabNames;
};

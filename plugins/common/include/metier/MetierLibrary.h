// One plug-in block library: its state for the process and the commands of
// its entry K52DC1A_METIER. Each library derives from it with its block's
// model, page and print-out, and exports the entry and its simulation routine.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include <QImage>
#include <QPointer>
#include <QString>

#include "MetierEntries.h"
#include "SimuInterface.h"
#include "metier/MetierModel.h"
#include "metier/MetierPage.h"
#include "metier/MetierTexts.h"
#include "platform/DrawSurface.h"
#include "platform/Picture.h"

namespace metier {

// How commands 11 and 12 measure and draw the print-out.
enum class PrintStyle {
    Table,         // the table printer, margin 1
    TableGrown,    // the same, its extent grown by 1 on every side
    EmptyGrown,    // an empty text, grown by 1
};

struct MetierLibraryTraits {
    MetierBlockShape shape;
    std::uint8_t index = 0;       // identity and simulation record
    std::uint16_t simuSize = 0;   // simulation record
    SimuRoutine routine = nullptr;
    PrintStyle print = PrintStyle::Table;
    const char* resourcePrefix = "";  // ":/<prefix>/<id>.png"
};

inline constexpr int kMetierPrintTextKey = 11009;

class CMetierLibrary {
public:
    explicit CMetierLibrary(MetierLibraryTraits traits);
    virtual ~CMetierLibrary();
    CMetierLibrary(const CMetierLibrary&) = delete;
    CMetierLibrary& operator=(const CMetierLibrary&) = delete;

    // One command; never throws.
    int Run(const MetierArgs& args) noexcept;

    std::uint16_t Type() const { return m_traits.shape.type; }
    int Language() const { return static_cast<int>(m_infoWords.language); }
    ParamBlock& Params() { return *m_params; }
    const ParamBlock& Params() const { return *m_params; }
    const BlockModelRecord& Model() const { return *m_model; }

    // A page or print text; empty (and the missing text reported) when the
    // current text file lacks it.
    std::u16string PageText(int key) const;
    // A picture of the library's resources; null when it has none.
    QImage Picture(int id) const;

protected:
    // The block's page, made on its first request in a widget application.
    virtual CParamPage* CreatePage() = 0;
    // The print-out as a table (tabs and line feeds).
    virtual std::u16string PrintTable() const { return {}; }

private:
    int Initialise(const MetierInfoWords* words);
    int LoadPictures();
    QString PicturePath(int id) const;
    int MakePage();
    int Descriptor(const MetierArgs& args) const;
    int Page(MetierPageRecord* record);
    int Close();
    int Simulation(const MetierArgs& args);
    int Print(const MetierArgs& args);
    int PrintText(const MetierPrintRecord* record) const;
    int VariableTable(const MetierVariableTable* table) const;

    MetierLibraryTraits m_traits;
    // Records in zeroed pages: most of their bytes stay zero, and those
    // pages are never touched.
    k52::platform::ZeroedPagesPtr<BlockModelRecord> m_keyedModel;
    k52::platform::ZeroedPagesPtr<BlockModelRecord> m_model;
    k52::platform::ZeroedPagesPtr<ParamBlock> m_params;
    MetierInfoWords m_infoWords{};
    std::array<k52::platform::PictureHandle, kMetierPictureCount> m_pictures;
    MetierTextFile m_texts;
    QPointer<CParamPage> m_page;
    bool m_pageMade = false;  // set by command 1, cleared by command 9
};

}  // namespace metier

// The exported entries of a library over its CMetierLibrary.
#define K52_METIER_EXPORT extern "C" __attribute__((visibility("default")))

// The two entries of a library: its one CMetierLibrary of type `Library`
// answers the commands, `simulate` is the routine. The routine must be
// declared before the library's traits name it (K52_METIER_EXPORT void
// K5DC1A_SIMU(void);).
#define K52_METIER_ENTRIES(Library, simulate)                   \
    namespace {                                                  \
    Library& TheLibrary()                                        \
    {                                                            \
        static Library library;                                  \
        return library;                                          \
    }                                                            \
    }                                                            \
    K52_METIER_EXPORT int K52DC1A_METIER(MetierArgs args)        \
    {                                                            \
        return TheLibrary().Run(args);                           \
    }                                                            \
    K52_METIER_EXPORT void K5DC1A_SIMU(void)                     \
    {                                                            \
        simulate();                                              \
    }

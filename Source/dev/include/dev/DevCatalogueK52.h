// The catalogue of the current controller range: "K7dc15_ctlg.tk7" with its
// language texts "K7Txtctl_%u.tk7" become the controller and extension
// descriptions, the choice categories and the execution-time tables, which
// are registered with the block-model library.
#pragma once

#include "DeviceRecords.h"
#include "ExecutionTimeTable.h"
#include "dev/DevCatalogue.h"
#include "dev/DevModeFonc.h"

#include <bitset>
#include <functional>

class CDevExtension;
class CDevVexa;

class CDevCatalogueK52 : public CDevCatalogue {
public:
    static constexpr char kCatalogueFile[] = "K7dc15_ctlg.tk7";
    static constexpr char kTextsFileFormat[] = "K7Txtctl_%1.tk7";
    static constexpr std::uint16_t kSupportedMajor = 1;

    // The one catalogue of the process, created (and installed as the
    // process's catalogue) on first call.
    static CDevCatalogueK52* GetDevCatalogue();

    CDevCatalogueK52() = default;
    ~CDevCatalogueK52() override;

    // Reads the catalogue (the catalogue folder's when `path` is empty) and its
    // texts in the current language; with `registerDescriptions` the
    // descriptions are registered with the block-model library even when the
    // texts are incomplete. Errors are shown; false on any failure.
    bool Load(const QString& path, bool registerDescriptions) override;
    // 1 when the file was read whole; 0 for a path with neither extension, or
    // after text 37095 when there is no file. Catalogue errors are thrown.
    int ParseFile(const QString& path);

private:
    // Where the memory and performance lines put their values: the
    // description record, or remarkable elements of a mode.
    using MemorySink = std::function<void(std::uint8_t index, std::uint32_t value, std::uint32_t width)>;
    using PerformanceSink = std::function<void(std::uint8_t index, std::uint32_t value)>;

    void ReadCategories();
    void ReadControllers();
    void ReadExtensions();
    void ReadPerformances();
    // One "DEBUT_EQUIVALENTS" group of references; the new descriptions are
    // returned in file order.
    template <class Device>
    std::vector<CDevBase*> ReadEquivalents();
    void ReadControllerCharacteristics(CDevVexa& controller);
    void ReadConnections(CDevVexa& controller);
    // An input or output list up to `endKeyword`; a controller input may hold
    // its name alone, which is then also its only word.
    void ReadIoList(DES_ES* entries, std::uint8_t& count, const QString& endKeyword, bool nameAlone);
    // The type words that follow a name on the current line into the entry.
    void ReadTypeWords(DES_ES& entry);
    void ReadCompatibleExtensions(CDevVexa& controller);
    void ReadResources(CDevVexa& controller);
    void ReadModes(CDevVexa& controller);
    void ReadRemarkableIoExt(CDevVexa& controller, CDevModeFonc& mode);
    void ReadRemarkableMemPerf(CDevModeFonc& mode);
    void ReadRemarkableBlocks(CDevModeFonc& mode);
    void ReadElementRef(const QString& token, std::vector<SPropVal>& conditions);
    void ReadCommunication(CDevVexa& controller);
    // Memory lines from the next line on; returns the first token that is not
    // a memory keyword. `seen` records the keywords read.
    QString ParseMemoryConstraint(const MemorySink& sink, std::bitset<10>* seen);
    QString ParseExecutionPerformance(const PerformanceSink& sink, std::bitset<6>* seen);
    void ReadExtensionCharacteristics(CDevExtension& extension);
    // Registers (or drops, without the register flag) one execution-time table.
    void RegisterPerformanceTable(std::uint32_t category, ExecutionTimeTable& table);

    static std::int32_t ParseCommVariant(const QString& word);
    static std::int32_t ParseIoKind(const QString& word);
};

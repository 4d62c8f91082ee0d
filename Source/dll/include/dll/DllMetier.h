// The bridge of one function-block plug-in library: loads it, identifies and
// initialises it, keeps its block model, pictures and simulation routine,
// and answers what the plug-in blocks ask of their library.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <QString>

#include "MetierEntries.h"
#include "dll/DllBase.h"
#include "fct/FctDllMetier.h"
#include "platform/Picture.h"
#include "platform/ZeroedPages.h"

namespace dlltext {
inline constexpr std::uint32_t kMetierUnknown = 37076;     // "Erreur module fonction métier inconnu"
inline constexpr std::uint32_t kMetierLoadError = 37162;   // "Erreur lors du chargement de la fonction métier %s."
inline constexpr std::uint32_t kMetierTexts = 37650;       // "Les textes de cette fonction n'ont pas pu être chargés."
inline constexpr std::uint32_t kMetierPictures = 37651;    // "Les images de cette fonction n'ont pas pu être chargées."
}  // namespace dlltext

// Offset of the block type in a plug-in's model record.
inline constexpr std::size_t kMetierModelTypeOffset = 0x30;
// Version bytes of the model: interface major, build, minor.
inline constexpr std::size_t kMetierModelMajor = 0x1EFD7;
inline constexpr std::size_t kMetierModelBuild = 0x1EFD8;
inline constexpr std::size_t kMetierModelMinor = 0x1EFD9;

class CDllMetier : public CDllBase, public IFctDllMetier {
public:
    CDllMetier();
    ~CDllMetier() override;

    // The library and its command entry (37076 when it has none).
    int Load(const QString& path) override;
    // Closes the library's page and forgets everything that points into the
    // library (pictures, entries) before it is freed.
    void Unload() override;
    // Command 0: the identity, kept as the bridge's version.
    int Init(DllIdentity* identity) override;
    // "version.index (major.minor.build)" with the model's version bytes.
    void GetVersionText(QString& text) const override;

    // Commands 1, 2, 8, the simulation routine, 10 and 16 as the manager
    // runs them when it loads the library; 1 when the library is usable.
    int LoadMetier(bool registerModel);
    int Initialise(std::uint32_t language);
    int GetModele(bool registerModel);
    int LoadBitmaps();
    int ReadVariableTable(std::uint32_t count);
    int Close();
    // Shows 37162 with the path, and the texts or pictures line for codes 9
    // and 4, while the error display is on; the box's answer, 0 when none.
    int ReportError(int code);

    const BlockModelRecord* GetModele() const { return m_model.get(); }
    QString GetModeleName() const;
    // Major, minor and build of the model (bytes 0x1EFD7, 0x1EFD9, 0x1EFD8).
    void GetModeleVersion(std::uint8_t& major, std::uint8_t& minor, std::uint8_t& build) const;
    std::uint16_t GetNumGene() const { return m_type; }
    // Whether the function bar shows the library's block (the user's choice
    // in "FMVis.ini", read when the palette is built).
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    // The simulation routine's index at the shared simulator interface (0
    // when the library gave none) with its size value and index.
    const MetierSimuRecord& GetSimuRecord() const { return m_simuRecord; }
    // Block binaries "K7DC1A%05u_%u.bk7" of the library's folder: the first
    // one found, or every number into `numbers`; true when any.
    bool FindLatestBinary(std::vector<unsigned>* numbers) const;

    // --- IFctDllMetier
    std::uint16_t GetType() const override { return m_type; }
    bool GetSimuDescriptor(FctMetierSimuDescriptor& descriptor) override;
    int GetDescripteur(int category, std::uint8_t* descriptor) override;
    int ReadInfos4(std::uint8_t* infos) override;
    void SetParams(const ParamBlock& block) override;
    void GetParams(ParamBlock& block) override;
    void GetPage(FctMetierPage& page) override;
    void GetParamPrintText(char16_t* buffer) override;
    k52::platform::SurfaceRect MeasureParamPrint(k52::platform::IDrawSurface& dc) override;
    void DrawParamPrint(k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect) override;
    k52::platform::PictureHandle GetBitmap(int i) override;
    k52::platform::PictureHandle GetBitmapSet1(int i) override;
    k52::platform::PictureHandle GetBitmapExtra() override;
    bool HasVariables() override { return m_variableCount != 0; }
    std::uint32_t GetVariableFlags(std::uint32_t key) override;
    void WriteVariables(std::uint32_t key) override;
    void ReadVariables(std::uint32_t key) override;
    int ExchangeVariables(const ParamBlock& block, std::uint32_t key) override;
    bool GetBinaryFile(std::uint8_t family, QString& path) override;

    // The values and flags of the block variables of one instance key, as
    // the exchange buffer carries them.
    struct VariableRecord {
        std::vector<std::uint32_t> values;
        bool flag = false;
    };
    std::vector<VariableRecord>& VariablesOf(std::uint32_t key);

private:
    // The entry with every other field zero but those `fill` sets; codes
    // other than 0 go to ReportError unless `quiet` lists them.
    int Call(MetierArgs args);
    // The picture of a slot: the library's, or the program's own picture of
    // the type (`index`, `set`) in its place when one exists.
    k52::platform::PictureHandle PictureOfSlot(int slot, int index, int set);
    int Checked(MetierArgs args, int quiet = -1);
    std::vector<std::uint32_t> Collect(std::uint32_t value, std::uint32_t key);
    void Distribute(const std::vector<std::uint32_t>& buffer, std::uint32_t key);

    std::uint16_t m_type = 0;
    bool m_visible = true;
    MetierSimuEntry m_simu = nullptr;
    std::uint32_t m_variableCount = 0;
    std::vector<std::uint32_t> m_variableIds;
    std::vector<std::uint32_t> m_variableSizes;
    MetierEntry m_entry = nullptr;
    std::array<k52::platform::PictureHandle, kMetierPictureCount> m_pictures;
    // Whether the program's own picture was looked for in place of each.
    std::array<bool, kMetierPictureCount> m_ownPictureLooked{};
    std::uint32_t m_constructed = 1;
    k52::platform::ZeroedPagesPtr<BlockModelRecord> m_model;  // most of it zero, never touched
    MetierSimuRecord m_simuRecord{};
    std::map<std::uint32_t, std::vector<VariableRecord>> m_variables;
};

// The user-interface language the libraries are initialised in (0 until set).
void SetMetierLanguage(std::uint32_t language);
std::uint32_t GetMetierLanguage();

// A loaded, initialised bridge for the library file `path` (absolute, a
// regular file named "*.so", no symbolic link), or null: every failure
// unloads and deletes the bridge.
std::unique_ptr<CDllMetier> CreateDllMetier(const QString& path, bool registerModel);

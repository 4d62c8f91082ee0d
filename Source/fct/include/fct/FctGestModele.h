// The model palette: one model block per type the standard function bar
// shows, a block per installed plug-in library, the wizards the bars offer
// and the three template blocks 0xFB80 to 0xFB82. It works out which of its
// entries a document may be offered. One palette for the whole run.
#pragma once

#include "dev/DevBarre.h"
#include "fct/FctGestFonction.h"

#include <QString>

#include <cstdint>
#include <memory>

class CFctBaseWizard;
class IFctDocument;

inline constexpr std::uint32_t kTextUncategorisedPlugins = 36615;

// The plug-in library manager's library records, as the palette reads them.
class IFctPluginLibraries {
public:
    virtual ~IFctPluginLibraries() = default;
    virtual int GetLibraryCount() const = 0;
    virtual std::uint16_t GetLibraryType(int index) const = 0;
    // The visible flag of the record (1 unless "FMVis.ini" hides it).
    virtual bool IsLibraryVisible(int index) const = 0;
    virtual void SetLibraryVisible(int index, bool visible) = 0;
};
void SetFctPluginLibraries(IFctPluginLibraries* libraries);
IFctPluginLibraries* GetFctPluginLibraries();

// "FMVis.ini": the user's own file (written by the workshop), else the one
// of the program folder. Whether the plug-in function of that type is shown
// ("FALSE" and "0" hide it, exactly so).
bool IsPluginFunctionVisible(std::uint16_t type);
// The value of the type's key: the user's file's when it has the key, else
// the program folder's, else "VIDE".
QString PluginVisibilityValue(std::uint16_t type);
// The user's "FMVis.ini", where the workshop writes the choice.
QString UserPluginVisibilityFile();
inline constexpr const char* kPluginVisibilitySection = "FM";

class CFctGestModele : public CFctGestFonction, public IDevModelPalette, public IDevWizardCatalogue {
public:
    CFctGestModele();
    ~CFctGestModele() override;

    static CFctGestModele& Instance();

    // Fills the palette from the standard function bar, the plug-in
    // libraries and the wizard catalogue; the result of the last template
    // model load.
    int Build();
    void Clear();
    void ClearWizardList();

    CFctBase* CreateModelBlock(std::uint16_t type, std::int32_t tabId);
    CFctBaseWizard* FindWizard(std::uint16_t id) const;
    CFctBaseWizard* GetOrCreateWizard(std::uint16_t id, std::int32_t tabId);
    void SyncWizards();
    void RemoveWizard(CFctBaseWizard* wizard);
    // Appends the wizards of the tab, keeping `out` sorted by upper-cased
    // name (the timer wizard is not compared).
    void CollectWizardsOfTab(CBaseGestObjet& out, std::int32_t tabId) const;
    CBaseGestObjet& GetWizardList() { return m_wizards; }
    CFctBase* GetTemplateBlock(std::uint16_t type) const;

    // Flags the palette's blocks and wizards for the document and takes
    // those it may not be offered out of the given list (nothing deleted).
    void UpdatePaletteStates(CBaseGestObjet& list, IFctDocument* document);
    void UpdateWizardStates(CBaseGestObjet& list, IFctDocument* document);

    // --- IDevModelPalette.
    int GetModelCount() const override;
    std::uint16_t GetModelType(int index) const override;
    QString GetModelName(int index) const override;
    bool ModelBelongsToTab(int index, std::int32_t tabId) const override;
    void AssignModelToTab(int index, std::int32_t tabId) override;
    // --- IDevWizardCatalogue.
    int GetWizardCount() const override;
    std::int32_t GetWizardNumber(int index) const override;
    QString GetWizardName(int index) const override;
    bool WizardLiesOnTab(int index, std::int32_t tabId) const override;
    void AssignWizardToTab(int index, std::int32_t tabId) override;

private:
    CFctBase* ModelAt(int index) const;
    CFctBaseWizard* WizardAt(int index) const;

    CBaseGestObjet m_wizards;
    std::unique_ptr<CFctBase> m_templateBit;   // 0xFB80
    std::unique_ptr<CFctBase> m_templateWord;  // 0xFB81
    std::unique_ptr<CFctBase> m_templateLong;  // 0xFB82
};

// A wizard's name as the bars sort and show it: its identifier, "" for the
// timer wizard.
QString GetWizardSortName(const CFctBaseWizard& wizard);

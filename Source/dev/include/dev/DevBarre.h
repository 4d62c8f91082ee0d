// The function bars of the edit view: tabs of buttons that drop blocks,
// function models and wizards into a program.
#pragma once

#include "base/BaseObjet.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

// One button of a tab.
class CDevBarreFonctionsOngletBouton : public CBaseObjet {
public:
    enum Kind : std::int32_t { kFunction = 0, kFunctionModel = 1, kWizard = 2, kUnknownKind = 255 };

    CDevBarreFonctionsOngletBouton() = default;
    CDevBarreFonctionsOngletBouton(std::int32_t number, std::int32_t kind, QString wizardName = {})
        : number(number), kind(kind), wizardName(std::move(wizardName)) {}

    // The block type number, or the wizard's number for a wizard button.
    std::int32_t number = 0;
    std::int32_t kind = kFunction;
    QString wizardName;
};

// One tab of a bar.
class CDevBarreFonctionsOnglet : public CBaseObjet {
public:
    enum Type : std::int32_t {
        kStandard = 0,        // "STD"
        kFunctionModels = 1,  // "FCT_M"
        kSpecial = 2,         // "SPE": receives the models of the model palette
        kMacros = 3,          // "MAC"
        kUser = 4,
        kUnknownType = 255,
    };
    using Bouton = CDevBarreFonctionsOngletBouton;

    void SetNom(const QString& text) { name = text; }
    void SetBulle(const QString& text) { tooltip = text; }

    bool HasBouton(std::int32_t number, std::int32_t kind) const { return FindBouton(number, kind) >= 0; }
    bool HasWizardBouton(const QString& wizard, std::int32_t kind) const;
    // The index of the first matching button, or -1.
    int FindBouton(std::int32_t number, std::int32_t kind) const;
    // Deletes every matching button.
    void RemoveBouton(std::int32_t number, std::int32_t kind);
    // Deletes the first matching wizard button.
    void RemoveWizardBouton(const QString& wizard, std::int32_t kind);
    void DeleteAllBoutons() { m_buttons.clear(); }
    void AddBouton(std::unique_ptr<Bouton> button) { m_buttons.push_back(std::move(button)); }
    // Inserts before the button at `index`; appends when the index is the count
    // or negative; refuses (false, the button dropped) beyond the count.
    bool InsertBouton(std::unique_ptr<Bouton> button, int index);
    Bouton* GetFirstBouton();
    Bouton* GetNextBouton();
    const std::vector<std::unique_ptr<Bouton>>& Boutons() const { return m_buttons; }

    std::int32_t firstFlag = 1;
    std::int32_t renamable = 0;
    std::int32_t thirdFlag = 1;
    std::int32_t id = 0;
    std::int32_t type = kStandard;
    QString name;
    QString tooltip;
    std::int32_t displayPosition = 0;

private:
    std::vector<std::unique_ptr<Bouton>> m_buttons;
    std::size_t m_iterator = 0;
};

// An ordered list of tabs; the base of both bars.
class CDevBarre {
public:
    using Onglet = CDevBarreFonctionsOnglet;

    virtual ~CDevBarre() = default;

    Onglet* GetFirstOnglet();
    Onglet* GetNextOnglet();
    void DeleteAllOnglets() { m_tabs.clear(); }
    Onglet* AddOnglet(std::unique_ptr<Onglet> tab);
    Onglet* FindOnglet(std::int32_t id) const;
    // The first tab of that type.
    Onglet* FindOngletByType(std::int32_t type) const;
    Onglet* FindOngletByPosition(std::int32_t position) const;
    const std::vector<std::unique_ptr<Onglet>>& Onglets() const { return m_tabs; }

private:
    std::vector<std::unique_ptr<Onglet>> m_tabs;
    std::size_t m_iterator = 0;
};

// The models of the model palette, as the bars see them: each has a block
// type number and a name and belongs to some bar tabs.
class IDevModelPalette {
public:
    virtual ~IDevModelPalette() = default;
    virtual int GetModelCount() const = 0;
    virtual std::uint16_t GetModelType(int index) const = 0;
    virtual QString GetModelName(int index) const = 0;
    virtual bool ModelBelongsToTab(int index, std::int32_t tabId) const = 0;
    virtual void AssignModelToTab(int index, std::int32_t tabId) = 0;
};

// The wizards of the wizard catalogue, as the bars see them.
class IDevWizardCatalogue {
public:
    virtual ~IDevWizardCatalogue() = default;
    virtual int GetWizardCount() const = 0;
    virtual std::int32_t GetWizardNumber(int index) const = 0;
    virtual QString GetWizardName(int index) const = 0;
    virtual bool WizardLiesOnTab(int index, std::int32_t tabId) const = 0;
    virtual void AssignWizardToTab(int index, std::int32_t tabId) = 0;
};

// The process's palette and wizard catalogue (not owned); null: none.
void SetDevModelPalette(IDevModelPalette* palette);
IDevModelPalette* GetDevModelPalette();
void SetDevWizardCatalogue(IDevWizardCatalogue* wizards);
IDevWizardCatalogue* GetDevWizardCatalogue();

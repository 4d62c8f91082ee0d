// The user's six function-bar tabs, kept in the session settings file.
#pragma once

#include "dev/DevBarre.h"

#include <exception>

class CBaseBuffer;

// A stored user tab that breaks a rule; the type is the rule's failure code.
class CDevBarrePersonnaliseeException : public std::exception {
public:
    enum Code : int {
        kTabCount = 1,
        kThirdFlag = 2,
        kFirstFlag = 3,
        kRenamableFlag = 4,
        kNameLength = 5,
        kTooltipLength = 6,
        kButtonKind = 7,
    };
    explicit CDevBarrePersonnaliseeException(int type) : m_type(type) {}
    int GetType() const { return m_type; }
    const char* what() const noexcept override { return "user bar"; }

private:
    int m_type;
};

class CDevBarrePersonnalisee : public CDevBarre {
public:
    static constexpr int kTabCount = 6;
    static constexpr std::int32_t kFirstId = 10000;

    // Six tabs "TAB 1" to "TAB 6", ids 10000 to 10005, renamable.
    void CreateDefaultOnglets();
    void Save(CBaseBuffer& stream) const;
    // Reads the stored tabs; on any failure the bar holds the six default tabs
    // instead (text 36716 when a stored rule was broken). False then.
    bool Load(CBaseBuffer& stream);
    // Once per run: tells every palette model and wizard the user tabs that
    // hold its button, and gives the wizard buttons the wizards' numbers of
    // this run.
    void AssignOngletsToModels();
    // Deletes the wizard buttons whose wizard no longer exists.
    void RemoveMissingWizards();

    std::int32_t modelsAssigned = 0;

private:
    void ReadOnglets(CBaseBuffer& stream);
    // Gives the tab's wizard buttons of that name the number; false when it
    // has none.
    static bool RenumberWizardBoutons(Onglet& tab, const QString& name, std::int32_t number);
};

// The user bar of the process.
CDevBarrePersonnalisee& GetDevBarrePersonnalisee();

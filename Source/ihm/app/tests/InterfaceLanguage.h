// The texts of one interface language, from its module in the program
// folder, as start-up loads them; the texts the process had come back when
// the scope ends.
#pragma once

#include <optional>

#include <QString>

#include "app/BaseRessources.h"
#include "app/Languages.h"
#include "app/PlatformServices.h"
#include "platform/ProgramFolder.h"

class InterfaceLanguage {
public:
    explicit InterfaceLanguage(int index)
        : m_ressources(QString::fromStdString(k52::platform::ProgramFolder().string()) + u'/',
                       PlatformProfileReader()),
          m_languages(m_ressources, PlatformLangModuleLoader(),
                      {[index] { return std::optional<QString>(QString::number(index)); }, nullptr})
    {
        m_languages.LanguageSetting(false);
        m_languages.LoadLanguageDll();
        m_previous = GetBaseRessources();
        SetBaseRessources(&m_ressources);
    }
    ~InterfaceLanguage() { SetBaseRessources(m_previous); }
    InterfaceLanguage(const InterfaceLanguage&) = delete;
    InterfaceLanguage& operator=(const InterfaceLanguage&) = delete;
    bool Loaded() const { return m_languages.HasLanguageModule(); }

private:
    CBaseRessources m_ressources;
    CLanguages m_languages;
    CBaseRessources* m_previous = nullptr;
};

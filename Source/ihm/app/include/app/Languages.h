// The languages of the workshop: 0 French, 1 English (the fallback of every
// rule), 2 German, 3 Spanish, 4 Italian, 5 Portuguese, 6 to 9 supplied only
// by a language module.
#pragma once

#include <array>
#include <functional>
#include <memory>

#include <QLocale>
#include <QString>

#include "LangModule.h"

class CBaseRessources;

// A loaded language module "Lang_%d.so"; released when destroyed.
class ILangModule {
public:
    virtual ~ILangModule() = default;
    virtual LangLoadStringFn Entry() const = 0;
};

// Loads a language module by full path; null with `error` set on failure.
using LangModuleLoader = std::function<std::unique_ptr<ILangModule>(const QString& path, QString& error)>;

// The value "Lang" of the settings key: read (nothing when absent) and
// written (false when it cannot be).
struct LanguageRegistry {
    std::function<std::optional<QString>()> read;
    std::function<bool(const QString&)> write;
};

class CLanguages {
public:
    static constexpr int kLanguageCount = 10;

    CLanguages(CBaseRessources& ressources, LangModuleLoader loader, LanguageRegistry registry);
    ~CLanguages();

    static int SystemLanguageIndex(QLocale::Language language);
    // The conventions (dates, times) that go with a language index.
    static QLocale LocaleOf(int index);
    // Those of the interface language, which the dates the workshop writes
    // follow (its reports, its printouts); the session's own before the
    // resources exist.
    static QLocale InterfaceLocale();
    void InitSystemLanguage(QLocale::Language language = QLocale::system().language());

    // Read (write = false): the interface, controller and third languages
    // from "Lang"; without a stored choice, the session's language when the
    // program has its texts, else English. Write: stores `index` with "%u";
    // a failure shows 37117.
    void LanguageSetting(bool write, int index = 0);
    // The interface language the next start reads from "Lang": a choice
    // stored during this run shows here, not in GetInterfaceLanguage().
    int NextStartInterfaceLanguage() const;

    // Loads "Lang_%d.so" of the interface language as the language module
    // (37001 with its path when missing: the program's own texts remain) and
    // sets the application title.
    void LoadLanguageDll();
    // The module part of LoadLanguageDll, without a message: the path of the
    // module that could not be loaded, empty when it was.
    QString LoadTextsModule();
    void LoadLanguageNames();
    QString GetLanguageName(int index) const;

    // The language the workshop's texts are in: the interface language's
    // when its module loaded, else the program's own French.
    int TextsLanguage() const;

    int GetSystemLanguage() const { return m_system; }
    int GetInterfaceLanguage() const { return m_interface; }
    int GetControllerLanguage() const { return m_controller; }
    int GetThirdLanguage() const { return m_third; }
    void SetControllerLanguage(int index) { m_controller = index; }
    void SetThirdLanguage(int index) { m_third = index; }
    const QString& GetAppTitle() const { return m_title; }
    bool HasLanguageModule() const { return m_module != nullptr; }

    // How the language shows its messages (the message routine).
    void SetMessageSink(std::function<void(const QString&, std::uint32_t)> sink) { m_message = std::move(sink); }
    // The program file's base name, the title when no text 57344 exists.
    void SetProgramBaseName(const QString& name) { m_programBaseName = name; }

private:
    // The session's language, or English when its texts are missing.
    int SessionLanguage() const;

    CBaseRessources& m_ressources;
    LangModuleLoader m_loader;
    LanguageRegistry m_registry;
    std::function<void(const QString&, std::uint32_t)> m_message;
    std::unique_ptr<ILangModule> m_module;
    std::array<QString, kLanguageCount> m_names;
    QString m_title;
    QString m_programBaseName = QStringLiteral("Ostrane");
    int m_system = 1;
    int m_interface = 1;
    int m_controller = 1;
    int m_third = 1;
};

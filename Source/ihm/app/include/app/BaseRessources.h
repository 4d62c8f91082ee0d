// Texts by number and the branding of the customisation file.
//
// A text is looked up first in the override file "Lang_%d.ini" of the
// interface language (section "CHAINES", key = the number in decimal), then
// in the string table of the language module, which is the program's own
// French table when no module is loaded.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <QString>

#include "LangModule.h"
#include "platform/Picture.h"

class CBaseRessources {
public:
    // Reads a private-profile value: (file, section, key, default) -> value.
    using ProfileReader =
        std::function<QString(const QString&, const QString&, const QString&, const QString&)>;

    static inline const QString kAbsentText = QStringLiteral("XXXXXXXXXX");

    // Computes the images-folder flag and reads the customisation file of
    // `programFolder` (ending in '/').
    CBaseRessources(QString programFolder, ProfileReader reader);

    // Program folder and override file of the interface language.
    void SetLanguage(int languageIndex);
    const QString& GetOverrideFilePath() const { return m_overrideFilePath; }
    const QString& GetProgramFolder() const { return m_programFolder; }

    // The string table in use: a module's entry, or null for the program's own.
    void SetModule(LangLoadStringFn module) { m_module = module; }
    LangLoadStringFn GetModule() const { return m_module; }

    // The override of a text in `overrideFile`, escapes expanded; nothing
    // when the file or key is missing or holds the absent-text marker.
    std::optional<QString> LoadIniString(std::uint32_t number, const QString& overrideFile) const;
    // The text of a string table; empty when absent. Whole texts come back
    // whatever their length.
    static QString LoadStringFromModule(LangLoadStringFn module, std::uint32_t number,
                                        int firstBufferSize = 80);
    // Override first, then the module; `text` is left unchanged when neither
    // has the text. True when a text was found.
    bool LoadString(LangLoadStringFn module, std::uint32_t number, QString& text,
                    int firstBufferSize = 80) const;
    // The same lookup as LoadString, as a new text of the caller's.
    std::u16string LoadStringBuffer(LangLoadStringFn module, std::uint32_t number, int firstBufferSize = 80) const;
    // The text in the interface language; empty when unknown.
    QString LoadResString(std::uint32_t number) const;

    const QString& GetCompanyName() const { return m_companyName; }
    const QString& GetProductName() const { return m_productName; }
    const QString& GetCustomFilePath() const { return m_customFilePath; }
    bool HasImagesFolder() const { return m_hasImagesFolder; }

    // Image folders: index -1 is the all-languages folder.
    QString GetImagesFolder(int languageIndex) const;
    QString GetFctImagesFolder(int languageIndex) const;
    int GetLanguageIndex() const { return m_languageIndex; }

    // Gives a picture of the lookup back to the process's pictogram maker:
    // 1, or 0 when it keeps no such picture.
    int DeleteBitmap(const k52::platform::PictureHandle& picture) const;

    // Reads a profile value through the reader of this instance.
    QString ReadProfile(const QString& file, const QString& section, const QString& key,
                        const QString& defaultValue) const;

private:
    QString ReadCustomName(const QString& key, const QString& defaultName) const;

    ProfileReader m_reader;
    QString m_overrideFilePath;
    QString m_programFolder;
    QString m_customFilePath;
    QString m_companyName;
    QString m_productName;
    bool m_hasImagesFolder = false;
    int m_languageIndex = 0;
    LangLoadStringFn m_module = nullptr;
};

// Expands the escapes of an override text: "\n" or "\N" a line feed, "\t"
// or "\T" a tab; before any other character the backslash stays and the
// character goes. A backslash that ends the text stays.
QString ExpandOverrideEscapes(const QString& value);

// The process's instance, built with the other process-wide objects.
void SetBaseRessources(CBaseRessources* ressources);
CBaseRessources* GetBaseRessources();

// The text of a number in the interface language (empty without instance).
QString LoadShellString(std::uint32_t number);

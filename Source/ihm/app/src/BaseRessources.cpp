/*
 * Resolves the shell's texts by number, the branding names and the picture folders. A text is
 * looked up first in the language's override file, then in the language module, or in the built-in
 * French table when there is no module. SetLanguage must run before overrides apply, since it sets
 * the path of their file. LoadShellString reaches the registered object from anywhere, and still
 * gives built-in texts when none is registered.
 */
#include "app/BaseRessources.h"

#include <vector>

#include <QDir>
#include <QFileInfo>

#include "LangTable.h"
#include "controls/GfxPictoMaker.h"
#include "shell/EscapedText.h"

namespace {

// Borrowed, not owned: registering another object or null deletes nothing, so the owner must
// unregister before destroying its object.
CBaseRessources* g_ressources = nullptr;

std::int32_t BuiltinLoadString(std::uint32_t number, char16_t* buffer, std::int32_t bufferSize)
{
    return CopyLangText(kBuiltinFrenchTexts, number, buffer, bufferSize);
}

// Longer names are taken for cut ones: the branding keeps its defaults.
constexpr qsizetype kCustomNameLimit = 299;

}  // namespace

QString ExpandOverrideEscapes(const QString& value)
{
    return ExpandBackslashEscapes(value);
}

CBaseRessources::CBaseRessources(QString programFolder, ProfileReader reader)
    : m_reader(std::move(reader)), m_programFolder(std::move(programFolder))
{
    m_hasImagesFolder = QFileInfo(m_programFolder + QStringLiteral("K7Images")).isDir();
    m_customFilePath = m_programFolder + QStringLiteral("Custom.ini");
    // An empty path makes ReadProfile return the default without calling the reader, so both names
    // below keep their defaults. The path must therefore be settled before they are read.
    if (!QFileInfo(m_customFilePath).isFile())
        m_customFilePath.clear();
    m_companyName = ReadCustomName(QStringLiteral("COMPANY_NAME"), QStringLiteral("Halvorn"));
    m_productName = ReadCustomName(QStringLiteral("PRODUCT_NAME"), QStringLiteral("vexa"));
}

QString CBaseRessources::ReadProfile(const QString& file, const QString& section, const QString& key,
                                     const QString& defaultValue) const
{
    if (file.isEmpty() || !m_reader)
        return defaultValue;
    return m_reader(file, section, key, defaultValue);
}

QString CBaseRessources::ReadCustomName(const QString& key, const QString& defaultName) const
{
    // The empty default makes a missing key and an empty value look alike; both give the default
    // name.
    const QString name = ReadProfile(m_customFilePath, QStringLiteral("CUSTOM_SECTION"), key, QString());
    if (name.isEmpty() || name.size() >= kCustomNameLimit)
        return defaultName;
    return name;
}

void CBaseRessources::SetLanguage(int languageIndex)
{
    m_languageIndex = languageIndex;
    m_overrideFilePath = m_programFolder + QStringLiteral("Lang_%1.ini").arg(languageIndex);
}

std::optional<QString> CBaseRessources::LoadIniString(std::uint32_t number, const QString& overrideFile) const
{
    // The marker passed as default tells a missing key from an empty one: a missing key falls
    // through to the module, while an empty entry overrides the text with nothing.
    const QString value =
        ReadProfile(overrideFile, QStringLiteral("CHAINES"), QString::number(number), kAbsentText);
    if (value == kAbsentText)
        return std::nullopt;
    return ExpandOverrideEscapes(value);
}

QString CBaseRessources::LoadStringFromModule(LangLoadStringFn module, std::uint32_t number,
                                              int firstBufferSize)
{
    if (!module)
        module = &BuiltinLoadString;
    // A size of 1 or less leaves no room for text beside the terminator, so 80 is used instead.
    std::int32_t size = firstBufferSize > 1 ? firstBufferSize : 80;
    // A text that fills the buffer may have been cut: grow and read again.
    for (;;) {
        std::vector<char16_t> buffer(static_cast<std::size_t>(size), 0);
        const std::int32_t copied = module(number, buffer.data(), size);
        // With a buffer of 80, 78 copied characters are accepted, but 79 fill it and cause a
        // second read with 160. The size test ends the loop for a module that always reports a
        // full buffer: from 80, the last try is at 20971520. The clamp turns a negative count into
        // an empty text and keeps the length inside the buffer.
        if (copied + 1 < size || size > (1 << 24))
            return QString::fromUtf16(buffer.data(), std::max<std::int32_t>(0, std::min(copied, size - 1)));
        size *= 2;
    }
}

bool CBaseRessources::LoadString(LangLoadStringFn module, std::uint32_t number, QString& text,
                                 int firstBufferSize) const
{
    if (!m_overrideFilePath.isEmpty()) {
        if (std::optional<QString> overridden = LoadIniString(number, m_overrideFilePath)) {
            text = *overridden;
            return true;
        }
    }
    text = LoadStringFromModule(module, number, firstBufferSize);
    // True on both paths, so the result does not tell whether the number exists.
    return true;
}

std::u16string CBaseRessources::LoadStringBuffer(LangLoadStringFn module, std::uint32_t number,
                                                 int firstBufferSize) const
{
    QString text;
    LoadString(module, number, text, firstBufferSize);
    return text.toStdU16String();
}

QString CBaseRessources::LoadResString(std::uint32_t number) const
{
    QString text;
    LoadString(m_module, number, text, 80);
    return text;
}

QString CBaseRessources::GetImagesFolder(int languageIndex) const
{
    // Index -1 selects the folder shared by all languages; index 2 gives
    // "K7Images/K7Images_Lang_2/" under the program folder.
    return m_programFolder + QStringLiteral("K7Images/")
           + (languageIndex == -1 ? QStringLiteral("K7Images_Lang_ALL/")
                                  : QStringLiteral("K7Images_Lang_%1/").arg(languageIndex));
}

QString CBaseRessources::GetFctImagesFolder(int languageIndex) const
{
    return m_programFolder + QStringLiteral("K7Images/")
           + (languageIndex == -1 ? QStringLiteral("Fct/")
                                  : QStringLiteral("K7Images_Lang_%1/Fct/").arg(languageIndex));
}

void SetBaseRessources(CBaseRessources* ressources)
{
    g_ressources = ressources;
}

CBaseRessources* GetBaseRessources()
{
    return g_ressources;
}

QString LoadShellString(std::uint32_t number)
{
    // Without a registered object there is no override file either, so the text comes directly
    // from the built-in table.
    return g_ressources ? g_ressources->LoadResString(number)
                        : CBaseRessources::LoadStringFromModule(nullptr, number);
}

int CBaseRessources::DeleteBitmap(const k52::platform::PictureHandle& picture) const
{
    return GetPictoMaker() ? GetPictoMaker()->DeleteBitmap(picture) : 0;
}

/*
 * Chooses the interface language, loads the module that holds its texts and gives the resources
 * access to them. InitSystemLanguage comes first, since LanguageSetting(false) falls back on the
 * session's language when no choice is stored. LoadLanguageDll then works from the index chosen
 * there, and LoadLanguageNames reads the names through the resources so prepared. m_module owns
 * the loaded module while the resources hold only its entry.
 */
#include "app/Languages.h"

#include <utility>

#include <QFileInfo>

#include "app/BaseRessources.h"
#include "app/MessageRoutine.h"
#include "platform/ui/DataExchange.h"
#include "shell/FormatMessageText.h"

namespace {

constexpr std::uint32_t kRegistryError = 37117;
constexpr std::uint32_t kModuleLoadError = 37001;
constexpr std::uint32_t kTitleText = 57344;
// The platform's own texts: the standard checks of dialog fields, the
// question to save a document and the close button of the print preview.
constexpr std::uint32_t kTextBadInteger = 61710;
constexpr std::uint32_t kTextIntegerRange = 61711;
constexpr std::uint32_t kTextMostCharacters = 61712;
constexpr std::uint32_t kTextAskToSave = 61713;
constexpr std::uint32_t kTextClosePreview = 61714;
constexpr std::uint32_t kFirstLanguageName = 34181;
constexpr int kModuleOnlyLanguages = 6;
constexpr int kFrench = 0;
constexpr int kEnglish = 1;
// The languages the workshop names, by their index.
constexpr std::pair<QLocale::Language, int> kBuiltLanguages[] = {
    {QLocale::French, 0},  {QLocale::English, 1}, {QLocale::German, 2},
    {QLocale::Spanish, 3}, {QLocale::Italian, 4}, {QLocale::Portuguese, 5},
};

bool IsAcceptedInterfaceLanguage(unsigned index)
{
    // Filters stored choices only: a stored 5 gives English, while a Portuguese session can still
    // reach 5 through SessionLanguage.
    return index <= 4 || index == 9;
}

}  // namespace

CLanguages::CLanguages(CBaseRessources& ressources, LangModuleLoader loader, LanguageRegistry registry)
    : m_ressources(ressources), m_loader(std::move(loader)), m_registry(std::move(registry))
{
}

// The resource singleton is built after the application object and gone
// before it: the module's entry is not handed back to it here.
CLanguages::~CLanguages() = default;

int CLanguages::SystemLanguageIndex(QLocale::Language language)
{
    for (const auto& [known, index] : kBuiltLanguages)
        if (known == language)
            return index;
    // A language outside the table, such as Dutch, counts as English.
    return kEnglish;
}

QLocale CLanguages::LocaleOf(int index)
{
    for (const auto& [language, known] : kBuiltLanguages)
        if (known == index)
            return QLocale(language);
    // A language only its module knows: the session's own conventions.
    return QLocale::system();
}

QLocale CLanguages::InterfaceLocale()
{
    const CBaseRessources* ressources = GetBaseRessources();
    return ressources ? LocaleOf(ressources->GetLanguageIndex()) : QLocale::system();
}

void CLanguages::InitSystemLanguage(QLocale::Language language)
{
    m_system = SystemLanguageIndex(language);
}

int CLanguages::SessionLanguage() const
{
    // French is the program's own; another language needs its texts'
    // module, and without one English serves rather than the French texts.
    if (m_system == kFrench)
        return m_system;
    // A German session looks for Lang_2.so; the program folder must already end with a separator.
    const QString module = m_ressources.GetProgramFolder() + QStringLiteral("Lang_%1.so").arg(m_system);
    return QFileInfo::exists(module) ? m_system : kEnglish;
}

int CLanguages::NextStartInterfaceLanguage() const
{
    // No reader, no stored value and an empty one all mean that no choice was made, which leaves
    // it to the session's language.
    const std::optional<QString> stored = m_registry.read ? m_registry.read() : std::nullopt;
    if (!stored || stored->isEmpty())
        return SessionLanguage();
    // The leading unsigned decimal number of the value, as "%u" reads it.
    const QString text = stored->trimmed();
    qsizetype digits = 0;
    // Nine digits at most, so the number fits an unsigned. "3abc" gives 3; "12" is read whole and
    // then refused, and "abc" has no digit, so both end as English.
    while (digits < text.size() && digits < 9 && text.at(digits).isDigit())
        ++digits;
    bool ok = digits > 0;
    const unsigned value = ok ? text.left(digits).toUInt(&ok) : 0;
    return ok && IsAcceptedInterfaceLanguage(value) ? static_cast<int>(value) : kEnglish;
}

void CLanguages::LanguageSetting(bool write, int index)
{
    if (write) {
        // Only stores the choice for the next start: m_interface and the texts in use stay as they
        // are. A missing writer is reported like a failed write.
        const bool written = m_registry.write && m_registry.write(QString::number(static_cast<unsigned>(index)));
        if (!written && m_message)
            m_message(m_ressources.LoadResString(kRegistryError), k52::platform::kMbOk);
        return;
    }
    m_interface = NextStartInterfaceLanguage();
    // Indexes from 6 up exist only as modules, so the two other languages fall back to English:
    // interface 3 gives 3 for all three, interface 9 gives 9, 1 and 1.
    m_controller = m_third = m_interface < kModuleOnlyLanguages ? m_interface : kEnglish;
    m_ressources.SetLanguage(m_interface);
}

// Returns an empty string on success, else the path of the module that could not be used, for the
// caller to report or ignore.
QString CLanguages::LoadTextsModule()
{
    // The resources let go of the entry before the module that owns it is released.
    m_ressources.SetModule(nullptr);
    m_module.reset();
    const QString path = m_ressources.GetProgramFolder() + QStringLiteral("Lang_%1.so").arg(m_interface);
    QString error;
    if (m_loader)
        m_module = m_loader(path, error);
    if (m_module && m_module->Entry()) {
        m_ressources.SetModule(m_module->Entry());
        return QString();
    }
    // A module that loaded but has no entry is dropped too, so TextsLanguage answers French just
    // as when the file is absent.
    m_module.reset();
    return path;
}

void CLanguages::LoadLanguageDll()
{
    const QString missing = LoadTextsModule();
    if (!missing.isEmpty() && m_message)
        m_message(FormatMessageText(m_ressources.LoadResString(kModuleLoadError), {missing}), k52::platform::kMbOk);
    QString title;
    m_ressources.LoadString(m_ressources.GetModule(), kTitleText, title, 2048);
    // The title comes from the new module when there is one, so this must follow LoadTextsModule;
    // an empty text gives way to the program's base name.
    m_title = title.isEmpty() ? m_programBaseName : title;
    k52::ui::SetStandardTexts({m_ressources.LoadResString(kTextBadInteger), m_ressources.LoadResString(kTextIntegerRange),
                               m_ressources.LoadResString(kTextMostCharacters),
                               m_ressources.LoadResString(kTextAskToSave),
                               m_ressources.LoadResString(kTextClosePreview)});
}

int CLanguages::TextsLanguage() const
{
    return m_module ? m_interface : kFrench;
}

void CLanguages::LoadLanguageNames()
{
    for (int index = 0; index < kLanguageCount; ++index) {
        // The names are numbered in index order: index 6 has text 34187.
        const std::uint32_t number = kFirstLanguageName + static_cast<std::uint32_t>(index);
        // The current language's module is already in the resources, so only the other module-only
        // languages are opened here. One that does not load takes its name from the current texts
        // below.
        if (index != m_interface && index >= kModuleOnlyLanguages && m_loader) {
            const QString folder = m_ressources.GetProgramFolder();
            QString error;
            std::unique_ptr<ILangModule> module = m_loader(folder + QStringLiteral("Lang_%1.so").arg(index), error);
            if (module && module->Entry()) {
                // A language only its module knows is named in that language.
                const QString overrideFile = folder + QStringLiteral("Lang_%1.ini").arg(index);
                std::optional<QString> name = m_ressources.LoadIniString(number, overrideFile);
                // A name in the ini file wins over the module's own. It is stored now because the
                // module is released at the end of this turn.
                m_names[index] = name ? *name : CBaseRessources::LoadStringFromModule(module->Entry(), number);
                continue;
            }
        }
        m_names[index] = m_ressources.LoadResString(number);
    }
}

QString CLanguages::GetLanguageName(int index) const
{
    // An index out of range gives an empty name, and so does a name read before LoadLanguageNames
    // has run.
    return index >= 0 && index < kLanguageCount ? m_names[index] : QString();
}

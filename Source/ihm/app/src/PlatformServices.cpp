/*
 * Supplies the platform-backed pieces of resource and settings handling: a reader of profile
 * strings, a loader of language modules, and the settings key with the language stored in it. Both
 * factories return lambdas that capture nothing, so the callables carry no state and can outlive
 * the call that made them. A loaded language module travels as one object that owns the library
 * together with the entry looked up in it.
 */
#include "app/PlatformServices.h"

#include "platform/IniFile.h"
#include "platform/Module.h"

namespace {

class PlatformLangModule : public ILangModule {
public:
    explicit PlatformLangModule(k52::platform::Module module)
        : m_module(std::move(module)),
          m_entry(m_module.EntryAs<std::remove_pointer_t<LangLoadStringFn>>(kLangLoadStringEntry))
    {
    }
    LangLoadStringFn Entry() const override { return m_entry; }

private:
    k52::platform::Module m_module;
    // Declared after m_module because its initialiser looks the entry up in that member; the
    // constructor's parameter has been moved from by then.
    LangLoadStringFn m_entry;
};

}  // namespace

CBaseRessources::ProfileReader PlatformProfileReader()
{
    return [](const QString& file, const QString& section, const QString& key, const QString& defaultValue) {
        const std::u16string value = k52::platform::ReadProfileString(
            file.toStdString(), section.toStdU16String(), key.toStdU16String(), defaultValue.toStdU16String());
        return QString::fromStdU16String(value);
    };
}

LangModuleLoader PlatformLangModuleLoader()
{
    return [](const QString& path, QString& error) -> std::unique_ptr<ILangModule> {
        k52::platform::Module module;
        if (!module.Load(path.toStdString())) {
            error = QString::fromStdString(module.error());
            return nullptr;
        }
        auto loaded = std::make_unique<PlatformLangModule>(std::move(module));
        // A library that loads but lacks the entry counts as a failure too, and goes with `loaded`
        // on return.
        if (!loaded->Entry()) {
            error = QStringLiteral("%1: no entry %2").arg(path, QString::fromLatin1(kLangLoadStringEntry));
            return nullptr;
        }
        return loaded;
    };
}

std::unique_ptr<k52::platform::Registry> OpenSettingsKey(const QString& company, const QString& product)
{
    return std::make_unique<k52::platform::Registry>(company, product, QStringLiteral("1.4"));
}

std::optional<QString> ReadLanguageChoice(const k52::platform::Registry& key)
{
    const QString value = key.GetString(QString(), QStringLiteral("Lang"));
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

#include "platform/Registry.h"

#include <mutex>

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace k52::platform {
namespace {

std::mutex basePathMutex;
QString basePathOverride;

// A company or product name as one folder name: it comes from a branding file,
// so it must not name another folder.
QString FolderName(QString name)
{
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    name = name.trimmed();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("_");
    return name;
}

// The name under which `wanted` is stored among `existing`, ignoring case, or
// `wanted` itself when it is not stored yet.
QString StoredName(const QStringList& existing, const QString& wanted)
{
    if (existing.contains(wanted))
        return wanted;
    for (const QString& name : existing)
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return name;
    return wanted;
}

// The settings key of `entry` in `section`, matching the stored names'
// case, with `settings` left at the top level.
QString SettingsKey(QSettings& settings, const QString& section, const QString& entry)
{
    QString group;
    for (const QString& part : QString(section).replace(QLatin1Char('\\'), QLatin1Char('/'))
                                   .split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        settings.beginGroup(group);
        const QString stored = StoredName(settings.childGroups(), part);
        settings.endGroup();
        group += (group.isEmpty() ? QString() : QStringLiteral("/")) + stored;
    }
    settings.beginGroup(group);
    const QString stored = StoredName(settings.childKeys(), entry);
    settings.endGroup();
    return group.isEmpty() ? stored : group + QLatin1Char('/') + stored;
}

// Value names are single names: a separator would reach into a sub-key.
bool IsValueName(const QString& entry)
{
    return !entry.isEmpty() && !entry.contains(QLatin1Char('/')) && !entry.contains(QLatin1Char('\\'));
}

std::optional<QVariant> ReadValue(const QString& file, const QString& section, const QString& entry)
{
    if (!IsValueName(entry))
        return std::nullopt;
    QSettings settings(file, QSettings::IniFormat);
    const QString key = SettingsKey(settings, section, entry);
    if (!settings.contains(key))
        return std::nullopt;
    return settings.value(key);
}

// A value as text: the file holds text, but a value written by this process may
// still be cached as the number it was written as.
std::optional<QString> ReadText(const QString& file, const QString& section, const QString& entry)
{
    const auto value = ReadValue(file, section, entry);
    if (!value || value->typeId() == QMetaType::QByteArray)
        return std::nullopt;
    // A hand-written value with commas reads as a list.
    if (value->typeId() == QMetaType::QStringList)
        return value->toStringList().join(QStringLiteral(", "));
    return value->toString();
}

}  // namespace

Registry::Registry(const QString& company, const QString& product, const QString& version)
    : filePath_(QDir(BasePath()).filePath(FolderName(company) + QLatin1Char('/') +
                                          FolderName(product) + QLatin1Char('/') +
                                          FolderName(version) + QStringLiteral(".ini")))
{
}

QString Registry::BasePath()
{
    {
        std::lock_guard lock(basePathMutex);
        if (!basePathOverride.isEmpty())
            return basePathOverride;
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

void Registry::SetBasePath(const QString& folder)
{
    std::lock_guard lock(basePathMutex);
    basePathOverride = folder;
}

QString Registry::GetString(const QString& section, const QString& entry,
                            const QString& defaultValue) const
{
    return ReadText(filePath_, section, entry).value_or(defaultValue);
}

int Registry::GetInt(const QString& section, const QString& entry, int defaultValue) const
{
    const auto text = ReadText(filePath_, section, entry);
    bool ok = false;
    const int number = text ? text->trimmed().toInt(&ok) : 0;
    return ok ? number : defaultValue;
}

std::optional<QByteArray> Registry::GetBinary(const QString& section, const QString& entry) const
{
    const auto value = ReadValue(filePath_, section, entry);
    if (!value || value->typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return value->toByteArray();
}

bool Registry::WriteString(const QString& section, const QString& entry, const QString& value)
{
    return Write(section, entry, value);
}

bool Registry::WriteInt(const QString& section, const QString& entry, int value)
{
    return Write(section, entry, value);
}

bool Registry::WriteBinary(const QString& section, const QString& entry, const QByteArray& value)
{
    return Write(section, entry, value);
}

bool Registry::Write(const QString& section, const QString& entry, const QVariant& value)
{
    if (!IsValueName(entry))
        return false;
    QSettings settings(filePath_, QSettings::IniFormat);
    settings.setValue(SettingsKey(settings, section, entry), value);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

}  // namespace k52::platform

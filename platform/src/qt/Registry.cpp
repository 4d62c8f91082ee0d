#include "platform/Registry.h"

#include <map>
#include <mutex>

#include <QDir>
#include <QEvent>
#include <QSettings>
#include <QStandardPaths>
#include <QtGlobal>

namespace k52::platform {
namespace {

std::mutex basePathMutex;
QString basePathOverride;

std::mutex rewriteMutex;
Registry::Rewrite rewriteOverride;

}  // namespace

// QSettings rewrites its file from the event loop soon after each change; here
// the pending values wait for the end of a write group or the file's last user.
// Outside the anonymous namespace: Registry::File holds one.
class DeferredSettings final : public QSettings {
public:
    explicit DeferredSettings(const QString& file) : QSettings(file, QSettings::IniFormat) {}

protected:
    bool event(QEvent* event) override
    {
        return event->type() == QEvent::UpdateRequest ? true : QSettings::event(event);
    }
};

namespace {

// QSettings writes a temporary file and renames it over the old one.
bool RewriteFile(QSettings& settings)
{
    settings.sync();
    return settings.status() == QSettings::NoError;
}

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
    const QStringList parts =
        QString(section).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // A value stored under these very names is the one the search below would
    // find, each exact name winning over another case: listing the groups and
    // keys of a large file for every value costs far more than this look.
    const QString exact = parts.isEmpty() ? entry : parts.join(QLatin1Char('/')) + QLatin1Char('/') + entry;
    if (settings.contains(exact))
        return exact;
    QString group;
    for (const QString& part : parts) {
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

std::optional<QVariant> ReadValue(QSettings& settings, const QString& section, const QString& entry)
{
    if (!IsValueName(entry))
        return std::nullopt;
    const QString key = SettingsKey(settings, section, entry);
    if (!settings.contains(key))
        return std::nullopt;
    return settings.value(key);
}

// A value as text: the file holds text, but a value written by this process may
// still be cached as the number it was written as.
std::optional<QString> ReadText(QSettings& settings, const QString& section, const QString& entry)
{
    const auto value = ReadValue(settings, section, entry);
    if (!value || value->typeId() == QMetaType::QByteArray)
        return std::nullopt;
    // A hand-written value with commas reads as a list.
    if (value->typeId() == QMetaType::QStringList)
        return value->toStringList().join(QStringLiteral(", "));
    return value->toString();
}

// Whether the file would hold `value` as it holds `stored` already: bytes as
// bytes, anything else as its text (the file holds text; a value written by
// this process may still be cached as the number it was written as).
bool SameInFile(const QVariant& stored, const QVariant& value)
{
    const bool storedBytes = stored.typeId() == QMetaType::QByteArray;
    const bool valueBytes = value.typeId() == QMetaType::QByteArray;
    if (storedBytes || valueBytes)
        return storedBytes && valueBytes && stored.toByteArray() == value.toByteArray();
    if (stored.typeId() == QMetaType::QStringList || !stored.canConvert<QString>() || !value.canConvert<QString>())
        return false;
    return stored.toString() == value.toString();
}

}  // namespace

// The in-memory copy of one settings file, shared by its Registry objects.
struct Registry::File {
    explicit File(const QString& path) : path(path), settings(path) {}
    ~File() { FlushLocked(); }

    bool FlushLocked()
    {
        if (!pending)
            return true;
        Rewrite rewrite;
        {
            std::lock_guard lock(rewriteMutex);
            rewrite = rewriteOverride;
        }
        if (rewrite ? rewrite(settings) : RewriteFile(settings)) {
            pending = false;
            failureReported = false;
            return true;
        }
        if (!failureReported)
            qWarning("The settings file %s could not be rewritten", qUtf8Printable(path));
        failureReported = true;
        return false;
    }

    const QString path;
    std::mutex mutex;
    DeferredSettings settings;
    int groups = 0;
    bool pending = false;
    bool failureReported = false;
};

namespace {

// One in-memory copy per file path while a Registry object holds it. The lock
// also covers the last holder's rewrite, so a new copy never reads the file
// before the old one's pending values reached it.
std::mutex filesMutex;
std::map<QString, std::weak_ptr<Registry::File>>& Files()
{
    static std::map<QString, std::weak_ptr<Registry::File>> files;
    return files;
}

}  // namespace

Registry::Registry(const QString& company, const QString& product, const QString& version)
    : filePath_(QDir(BasePath()).filePath(FolderName(company) + QLatin1Char('/') +
                                          FolderName(product) + QLatin1Char('/') +
                                          FolderName(version) + QStringLiteral(".ini")))
{
    std::lock_guard lock(filesMutex);
    std::weak_ptr<File>& shared = Files()[filePath_];
    file_ = shared.lock();
    if (!file_) {
        file_ = std::make_shared<File>(filePath_);
        shared = file_;
    }
}

Registry::Registry(const Registry& other) : filePath_(other.filePath_)
{
    std::lock_guard lock(filesMutex);
    file_ = other.file_;
}

Registry::~Registry()
{
    std::lock_guard lock(filesMutex);
    const bool last = file_.use_count() == 1;
    file_.reset();
    if (last)
        Files().erase(filePath_);
}

void Registry::SetRewrite(Rewrite rewrite)
{
    std::lock_guard lock(rewriteMutex);
    rewriteOverride = std::move(rewrite);
}

bool Registry::Flush()
{
    std::lock_guard lock(file_->mutex);
    return file_->FlushLocked();
}

Registry::WriteGroup::WriteGroup(Registry& registry) : registry_(registry)
{
    std::lock_guard lock(registry_.file_->mutex);
    ++registry_.file_->groups;
}

Registry::WriteGroup::~WriteGroup()
{
    std::lock_guard lock(registry_.file_->mutex);
    if (--registry_.file_->groups == 0)
        registry_.file_->FlushLocked();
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
    std::lock_guard lock(file_->mutex);
    return ReadText(file_->settings, section, entry).value_or(defaultValue);
}

int Registry::GetInt(const QString& section, const QString& entry, int defaultValue) const
{
    std::lock_guard lock(file_->mutex);
    const auto text = ReadText(file_->settings, section, entry);
    bool ok = false;
    const int number = text ? text->trimmed().toInt(&ok) : 0;
    return ok ? number : defaultValue;
}

std::optional<QByteArray> Registry::GetBinary(const QString& section, const QString& entry) const
{
    std::lock_guard lock(file_->mutex);
    const auto value = ReadValue(file_->settings, section, entry);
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
    std::lock_guard lock(file_->mutex);
    QSettings& settings = file_->settings;
    const QString key = SettingsKey(settings, section, entry);
    // The same value again (a layout saved unchanged at each exit) leaves
    // the file as it is.
    if (settings.contains(key) && SameInFile(settings.value(key), value))
        return true;
    settings.setValue(key, value);
    file_->pending = true;
    return true;
}

}  // namespace k52::platform

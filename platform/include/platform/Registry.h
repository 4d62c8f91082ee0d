// The per-user key of the application, "Software\<company>\<product>\<version>",
// kept as one settings file: <base>/<company>/<product>/<version>.ini, where
// <base> is the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config).
//
// Values live in sections (the key's sub-keys; '\' separates nested ones, an
// empty section is the application key itself) and are strings, integers or
// binary values. Section and value names compare ignoring case, as the original
// key did.
//
// Every Registry object of one file shares one in-memory copy of it: writes go
// there, reads see them at once, and the file is rewritten (atomically: a
// temporary file renamed over it) at the end of a write group and when the last
// object of the file goes, at exit. A crash loses the writes not yet rewritten,
// never the file. A rewrite that fails is reported once and its values stay
// pending for the next one.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QString>

class QSettings;

namespace k52::platform {

class Registry {
public:
    Registry(const QString& company, const QString& product, const QString& version);
    Registry(const Registry& other);
    Registry& operator=(const Registry&) = delete;
    // The last object of a file rewrites it when values are pending.
    ~Registry();

    // The folder that holds every application's settings file. Tests point it at
    // a temporary folder; an empty folder restores the default.
    static QString BasePath();
    static void SetBasePath(const QString& folder);

    QString filePath() const { return filePath_; }

    QString GetString(const QString& section, const QString& entry,
                      const QString& defaultValue = {}) const;
    // The default when the value is missing or not a number.
    int GetInt(const QString& section, const QString& entry, int defaultValue) const;
    // Empty when the value is missing or not a binary value.
    std::optional<QByteArray> GetBinary(const QString& section, const QString& entry) const;

    // False only for a value name that cannot be stored (empty, or with a separator).
    bool WriteString(const QString& section, const QString& entry, const QString& value);
    bool WriteInt(const QString& section, const QString& entry, int value);
    bool WriteBinary(const QString& section, const QString& entry, const QByteArray& value);

    // Rewrites the file now when values are pending; false when the rewrite failed.
    bool Flush();

    // Writes made while a group of the file lives reach the file together, in
    // one rewrite, when its outermost group ends.
    class WriteGroup {
    public:
        explicit WriteGroup(Registry& registry);
        ~WriteGroup();
        WriteGroup(const WriteGroup&) = delete;
        WriteGroup& operator=(const WriteGroup&) = delete;

    private:
        Registry& registry_;
    };

    // The rewrite of a file from its in-memory copy; true when it reached the
    // file. Tests count or fail rewrites; an empty function restores the real one.
    using Rewrite = std::function<bool(QSettings& settings)>;
    static void SetRewrite(Rewrite rewrite);

    // The in-memory copy of one file, shared by its objects (defined by the implementation).
    struct File;

private:
    bool Write(const QString& section, const QString& entry, const QVariant& value);

    QString filePath_;
    std::shared_ptr<File> file_;
};

}  // namespace k52::platform

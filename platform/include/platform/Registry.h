// The per-user key of the application, "Software\<company>\<product>\<version>",
// kept as one settings file: <base>/<company>/<product>/<version>.ini, where
// <base> is the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config).
//
// Values live in sections (the key's sub-keys; '\' separates nested ones, an
// empty section is the application key itself) and are strings, integers or
// binary values. Section and value names compare ignoring case, as the original
// key did. Writes reach the file at once; a write that cannot be stored returns
// false.
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace k52::platform {

class Registry {
public:
    Registry(const QString& company, const QString& product, const QString& version);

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

    bool WriteString(const QString& section, const QString& entry, const QString& value);
    bool WriteInt(const QString& section, const QString& entry, int value);
    bool WriteBinary(const QString& section, const QString& entry, const QByteArray& value);

private:
    bool Write(const QString& section, const QString& entry, const QVariant& value);

    QString filePath_;
};

}  // namespace k52::platform

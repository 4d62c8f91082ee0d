// The process's private folder for temporary plain copies of catalogue files.
#pragma once

#include <QString>

namespace k52::dev {

// A folder only this user can enter (mode 0700), created on first use and
// removed with its content when the process exits. Empty when it cannot be
// created.
QString DevPrivateTempFolder();

// Deletes a file when it goes out of scope (a plain copy once it has been read).
class DevFileRemover {
public:
    explicit DevFileRemover(QString path = {}) : m_path(std::move(path)) {}
    ~DevFileRemover();
    DevFileRemover(const DevFileRemover&) = delete;
    DevFileRemover& operator=(const DevFileRemover&) = delete;

    void Reset(QString path) { m_path = std::move(path); }
    void Release() { m_path.clear(); }

private:
    QString m_path;
};

}  // namespace k52::dev

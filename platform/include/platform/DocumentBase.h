// The document base of the program's documents, on QtCore only: the file
// path and title, the modified flag and the steps of new, open, save and
// close that a document overrides, with an application reference count that
// keeps the program alive while documents exist.
#pragma once

#include <QFileInfo>
#include <QString>

#include <atomic>

namespace k52::platform {

// References that keep the application running (documents, automation).
inline std::atomic<int> g_appLockCount{0};
inline void AppLock()
{
    ++g_appLockCount;
}
inline void AppUnlock()
{
    --g_appLockCount;
}
inline int AppLockCount()
{
    return g_appLockCount.load();
}

class DocumentBase {
public:
    DocumentBase() = default;
    virtual ~DocumentBase() = default;
    DocumentBase(const DocumentBase&) = delete;
    DocumentBase& operator=(const DocumentBase&) = delete;

    const QString& GetPathName() const { return m_path; }
    // Sets the path and the title (the file name).
    virtual void SetPathName(const QString& path)
    {
        m_path = path;
        m_title = QFileInfo(path).fileName();
    }
    const QString& GetTitle() const { return m_title; }
    virtual void SetTitle(const QString& title) { m_title = title; }
    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true) { m_modified = modified; }

    // The platform's steps: a new document starts empty and unmodified, an
    // opened or saved one takes the path, a closed one empties itself.
    virtual bool OnNewDocument()
    {
        DeleteContents();
        m_path.clear();
        m_modified = false;
        return true;
    }
    virtual bool OnOpenDocument(const QString& path)
    {
        DeleteContents();
        SetPathName(path);
        m_modified = false;
        return true;
    }
    virtual bool OnSaveDocument(const QString& path)
    {
        SetPathName(path);
        m_modified = false;
        return true;
    }
    virtual void OnCloseDocument() { DeleteContents(); }
    virtual void DeleteContents() {}

private:
    QString m_path;
    QString m_title;
    bool m_modified = false;
};

}  // namespace k52::platform

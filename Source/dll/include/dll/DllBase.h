// The bridge base: one object per back-end library that loads the library by
// full path, resolves its command entry by name, learns its identity and
// turns its result codes into texts.
//
// Bridge operations answer 1 for success and 0 for failure; the library's own
// code goes to the bridge's ReportError, which shows it only while the
// error-display flag is 1 (silent mode clears it).
#pragma once

#include <atomic>
#include <cstdint>

#include <QString>

#include "DllIdentity.h"
#include "base/BaseObjet.h"
#include "platform/Module.h"

class CDllBase : public CBaseObjet {
public:
    static constexpr std::uint16_t kUnknownVersion = 255;

    CDllBase();
    ~CDllBase() override;
    CDllBase(const CDllBase&) = delete;
    CDllBase& operator=(const CDllBase&) = delete;

    // Loads the library and resolves its entries; the base only answers 1.
    virtual int Load(const QString& path);
    // Frees the library when one is loaded.
    virtual void Unload();
    // Asks the library its identity (command 0); the base only answers 1.
    virtual int Init(DllIdentity* identity);
    // "version.index".
    virtual void GetVersionText(QString& text) const;

    // Loads the library at `path`, which must be absolute: modules are never
    // searched for. On failure shows 37001 with the path (display on); 0.
    int LoadDll(const QString& path);
    // 1 when `entry` is set; otherwise shows 37078 with the path and the text
    // `textNumber` (display on), unloads the library and answers 0.
    int CheckEntry(const void* entry, std::uint32_t textNumber);
    // Keeps version and index of the record (nothing for null).
    void SetVersion(const DllIdentity* identity);
    // The low bytes of version and index.
    void GetVersion(std::uint8_t& version, std::uint8_t& index) const;
    int IsVersion(std::uint16_t version, std::uint16_t index) const;
    // The path's file name, and its folder up to and including the last '/'.
    void GetFileName(QString& name) const;
    void GetFolder(QString& folder) const;

    // The handle that other libraries receive (null while not loaded).
    void* GetModuleHandle() const { return m_module.handle(); }
    bool IsLoaded() const { return m_module.IsLoaded(); }
    const QString& GetPath() const { return m_path; }
    std::uint16_t GetVersionNumber() const { return m_version; }
    std::uint16_t GetIndexNumber() const { return m_index; }

    int GetErrorDisplay() const { return m_errorDisplay.load(); }
    void SetErrorDisplay(int display) { m_errorDisplay.store(display); }

    // For its lifetime, the errors reported on this thread are shown whatever
    // the display flags say. A thread that must show one failure uses it
    // rather than setting a flag, which would also let a worker's failures
    // show while this thread's box is open.
    class ShownOnThisThread {
    public:
        // Whether one lives on this thread.
        static bool Active();
        ShownOnThisThread();
        ~ShownOnThisThread();
        ShownOnThisThread(const ShownOnThisThread&) = delete;
        ShownOnThisThread& operator=(const ShownOnThisThread&) = delete;

    private:
        bool m_previous;
    };

protected:
    // The entry `name` of the loaded library, checked with CheckEntry and
    // `textNumber`; null (and the library unloaded) when it is missing.
    void* ResolveEntry(const char* name, std::uint32_t textNumber);
    // The entry `name` of the loaded library, or null, without a message.
    void* FindEntry(const char* name) { return m_module.IsLoaded() ? m_module.Entry(name) : nullptr; }
    template <typename Function>
    Function ResolveEntryAs(const char* name, std::uint32_t textNumber)
    {
        return reinterpret_cast<Function>(ResolveEntry(name, textNumber));
    }

    // The common end of every ReportError: `text`, with "\n\n" and the text
    // of `extraText` when it is not 0, shown through the library's error
    // `format` with `code` while the display flag is 1 (or the thread shows its
    // errors, ShownOnThisThread). The answer of the
    // box, 0 when nothing is shown.
    int ShowError(std::uint32_t format, const QString& text, int code, std::uint32_t extraText,
                  std::uint32_t boxType);
    // `text` with the extra text appended as ShowError does.
    static QString WithExtraText(const QString& text, std::uint32_t extraText);

private:
    k52::platform::Module m_module;
    QString m_path;
    std::uint16_t m_version = kUnknownVersion;
    std::uint16_t m_index = kUnknownVersion;
    std::atomic<int> m_errorDisplay{1};
};

// The base of every library bridge: the module loaded by full path, its
// identity, and the error display flag that silent mode clears.
#pragma once

#include <QString>

#include <cstdint>

#include "DllIdentity.h"
#include "base/BaseObjet.h"
#include "platform/Module.h"

class CDllBase : public CBaseObjet {
public:
    CDllBase() = default;
    ~CDllBase() override = default;

    // Concrete bridges load their module and resolve their entries; the base
    // does nothing.
    virtual int Load(const QString& path);
    // Frees the module.
    virtual void Unload();
    // Concrete bridges ask their library's identity; the base does nothing.
    virtual int Init(DllIdentity* identity);
    // "version.index".
    virtual void GetVersionText(QString& text) const;

    // Loads the module at `path`. On failure shows text 37001 with the path
    // while the display is on; 0.
    int LoadDll(const QString& path);
    // 1 when `entry` is set. Otherwise shows 37078 with the path and the text
    // `textNumber` while the display is on, unloads the module, 0.
    int CheckEntry(const void* entry, std::uint32_t textNumber);
    void SetVersion(const DllIdentity* identity);
    void GetVersion(std::uint8_t& version, std::uint8_t& index) const;
    int IsVersion(std::uint16_t version, std::uint16_t index) const;

    void* GetModule() const { return m_module.handle(); }
    // The address of an entry of the loaded module, or null.
    void* ResolveEntry(const char* name);
    const QString& GetPath() const { return m_path; }

    int GetErrorDisplay() const { return m_errorDisplay; }
    void SetErrorDisplay(int on) { m_errorDisplay = on; }

private:
    k52::platform::Module m_module;
    QString m_path;
    std::uint16_t m_version = 255;
    std::uint16_t m_index = 255;
    int m_errorDisplay = 1;
};

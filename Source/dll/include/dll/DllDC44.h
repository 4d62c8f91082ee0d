// The bridges to the simulator build of the panel language
// (K7dc44_SimuFBD_<n>) and to the shared simulator interface (K7dc4c_Interf).
// The program only asks their identities: it runs the simulator through the
// loader, and hands the simulator's module handle to the loader and to the
// plug-in block libraries.
#pragma once

#include "K52Entries.h"
#include "dll/DllBase.h"

// What both bridges share: one entry (command, identity), text 37056 for a
// missing entry, format 37057 for errors.
class CDllSimuEntry : public CDllBase {
public:
    ~CDllSimuEntry() override;

    int Load(const QString& path) override;
    void Unload() override;
    // Command 0 with the identity record.
    int Init(DllIdentity* identity) override;
    // Code 1 has no text of its own, every other code "Erreur inconnue".
    virtual int ReportError(int code, std::uint32_t extraText = 0);

protected:
    explicit CDllSimuEntry(const char* entryName) : m_entryName(entryName) {}
    // The entry's command with the identity record; 1 when it answered 0.
    int CallIdentity(std::uint32_t command, DllIdentity* identity);

private:
    const char* m_entryName;
    DC44_SIMUFBD_FN m_entry = nullptr;
};

class CDllDC44 : public CDllSimuEntry {
public:
    CDllDC44() : CDllSimuEntry("DC44_SIMUFBD") {}
    // Command 4: the identity of the interface the build was made for.
    virtual int GetInterfaceVersion(DllIdentity* identity);
};

class CDllDC4C : public CDllSimuEntry {
public:
    CDllDC4C() : CDllSimuEntry("K5DC4c_INTERF") {}
};

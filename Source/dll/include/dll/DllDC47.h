// The bridges to the two communication libraries with the entry K52_COMM:
// K7dc47_Comm (serial and USB links) and the link driver K7DC48_Comm
// (Ethernet). The program only learns their identities; the loader receives
// the right one's module handle with each call and drives the link.
#pragma once

#include "CommEntries.h"
#include "dll/DllBase.h"

class CDllDC47 : public CDllBase {
public:
    static constexpr std::uint32_t kProductCode = 5;

    ~CDllDC47() override;

    // Resolves K52_COMM (text 38051), and K52_COMM_CAUSE where the library
    // has it.
    int Load(const QString& path) override;
    void Unload() override;
    // K52_COMM with product 5, command 0, the identity and six zero words.
    int Init(DllIdentity* identity) override;
    // Every code reads "Erreur inconnue", in format 37218.
    virtual int ReportError(int code, std::uint32_t extraText = 0);
    // The library's K52_COMM_CAUSE, or null when it is not loaded or has none.
    // Resolved with the library: the workers that report a link's failure
    // read it at once, and a lookup would write the module's error text.
    K52CommCauseEntry CauseEntry() const { return m_causeEntry; }

protected:
    CDllDC47() = default;

private:
    K52CommEntry m_entry = nullptr;
    K52CommCauseEntry m_causeEntry = nullptr;
};

class CDllK52DC47 : public CDllDC47 {};
class CDllK52DC48 : public CDllDC47 {};

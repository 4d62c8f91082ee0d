// The bridge to the monitoring library K7dc43_Monitoring: what start-up needs
// of it (loading, identity, error texts).
#pragma once

#include "K52Entries.h"
#include "dll/DllBase.h"

class CDllDC43 : public CDllBase {
public:
    CDllDC43();
    ~CDllDC43() override;

    int Load(const QString& path) override;
    void Unload() override;
    // Command 0 with the identity record and six nulls.
    int Init(DllIdentity* identity) override;
    // The text of `code` goes to `text` whether or not the box (format 37086)
    // is shown; the box's answer, 0 with the display off.
    virtual int ReportError(int code, QString* text = nullptr, std::uint32_t extraText = 0);

private:
    K5DC43_MONITOR_FN m_entry = nullptr;
};

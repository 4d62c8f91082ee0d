// The bridge to the format converter K7dc49_FormatDC46: what start-up needs
// of it (loading both entries, identity). Encoding and decoding come with the
// loader orders.
#pragma once

#include "K52Entries.h"
#include "dll/DllBase.h"

class CDllK52DC49 : public CDllBase {
public:
    CDllK52DC49();
    ~CDllK52DC49() override;

    // Resolves the decoding, then the encoding entry (text 37081).
    int Load(const QString& path) override;
    void Unload() override;
    // The identity order 68 to destination 5; the version is kept when the
    // converter answers 0. Answers 1 either way: a failing identity is not
    // reported.
    int Init(DllIdentity* identity) override;

private:
    TRAITE_BINAIRE_FROM_DC46_FN m_decode = nullptr;
    TRAITE_BINAIRE_TO_DC46_FN m_encode = nullptr;
};

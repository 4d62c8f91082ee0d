// Blocks that add little to the type layers: the alternate (toggle), the
// archive, the backlight, the one-second flasher and the communication
// block "MESSAGE" of the earlier Qu2 range, which carries its own model and
// a legacy section in its stored record.
#pragma once

#include "fct/blocks/FctPlainBlock.h"

class CFctFbdAlt : public CFctStandardFBD<1> {
public:
    void ShowParamDialog(std::uint8_t index) override;
};

class CFctFbdArchiveS : public CFctStandardFBD<83> {
public:
    void ShowParamDialog(std::uint8_t index) override;
};

class CFctFbdBackLight : public CFctStandardFBD<53> {
public:
    // The keys that light the display and how long it stays lit.
    void ShowParamDialog(std::uint8_t index) override;
};

K52_FCT_PLAIN_BLOCK(CFctFbdIn1Sec, 50);

// The model of type 87 is a record of the program's own: the model library
// is never asked for it, and releasing it only forgets it.
class CFctFbdQu2Com : public CFctStandardFBD<87> {
public:
    void ShowParamDialog(std::uint8_t index) override { RunParamPages(index, {}); }
    QString GetParamSummary() override;
    // Writes an empty message section; reads the earlier range's messages
    // and recipient directory and drops them.
    void SerializeSpecific(CBaseBuffer& stream) override;
    int LoadModel() override;
    void FreeModel() override { s_model = nullptr; }
    BlockModelRecord* GetModel() const override { return s_model; }

private:
    static inline BlockModelRecord* s_model = nullptr;
};

// The built-in "MESSAGE" model record.
const BlockModelRecord& Qu2ComModel();

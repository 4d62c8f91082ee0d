// The bridge to the decompiler K7dc45_decompilateur, which rebuilds program
// data from a program image read back from a target.
#pragma once

#include "K52Entries.h"
#include "ProgramTable.h"
#include "dll/DllBase.h"

class CDllDC41;

class CDllDC45 : public CDllBase {
public:
    // `models` is the bridge whose module handle every call passes on.
    explicit CDllDC45(const CDllDC41* models = nullptr);
    ~CDllDC45() override;

    void SetModelBridge(const CDllDC41* models) { m_models = models; }

    int Load(const QString& path) override;
    void Unload() override;
    // Command 0 with the identity record, two nulls, the block-model handle,
    // a detail word and the program's allocation and release routines.
    int Init(DllIdentity* identity) override;
    // Command 2: `program` (zeroed by the caller) receives the blocks of
    // `binary` (a u32 byte count, then the code image read back from the
    // target), allocated with Allocate; the caller frees them with Release.
    // 1 on success; otherwise the error is reported and 0. The code goes to
    // `result` either way.
    int Decompile(ProgramTable* program, const void* binary, std::int32_t* result);

    // The text of `code` (37090 with the detail word for code 10 when it is
    // not 0) goes to `text` whether or not the box (format 37091) is shown.
    virtual int ReportError(int code, std::uint16_t detail = 0, QString* text = nullptr,
                            std::uint32_t extraText = 0);

    // What the library allocates the blocks it hands back with (zeroed; null
    // on failure), and how the program frees them.
    static void* Allocate(std::uint32_t length);
    static void Release(void* block);

private:
    const CDllDC41* m_models;
    K5DC45_DECOMPILATEUR_FN m_entry = nullptr;
};

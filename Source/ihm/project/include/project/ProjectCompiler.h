// The program model's compiler as the workshop runs it: the compiler bridge
// of the library holder.
#pragma once

#include "fct/FctCompileServices.h"

class CDllDC42;

class CProjectCompiler : public IFctCompilerBridge {
public:
    int StartCompile(std::uint32_t command, ProgramTable* program, const void* controller, const void* extension2,
                     const void* extension3, const void* device, void* output, void* resultRecord, int* result,
                     k52::platform::Event* done, bool progress) override;
    void RequestStop() override;
    bool IsFatalError(int code) const override;
    void ReportError(int code) override;
    int ReportErrorWith(int code, std::uint32_t extraText) override;
    // The result record names no block.
    std::uint16_t GetFlaggedBlock(const void*) const override { return 0; }

private:
    // Null until the holder has loaded the compiler.
    static CDllDC42* Bridge();
};

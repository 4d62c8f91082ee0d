// What a macro definition needs to check itself by compiling: the compiler
// bridge, the wait dialog and the document's compile settings and views.
// Each is filled in by its own subsystem; tests use scripted fakes.
#pragma once

#include "platform/Sync.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>

struct ProgramTable;
class CFctMacro;
class CFctMacroDef;

// Sizes of the buffers a compilation writes.
inline constexpr std::size_t kCompileOutputSize = 361300;
inline constexpr std::size_t kCompileResultRecordSize = 100;

// The compiler bridge (CDllDC42).
class IFctCompilerBridge {
public:
    virtual ~IFctCompilerBridge() = default;
    // Starts a compilation; the worker stores its result and sets `done`.
    // 1 when it runs.
    virtual int StartCompile(std::uint32_t command, ProgramTable* program, const void* controller,
                             const void* extension2, const void* extension3, const void* device, void* output,
                             void* resultRecord, int* result, k52::platform::Event* done, bool progress) = 0;
    virtual void RequestStop() = 0;
    virtual bool IsFatalError(int code) const = 0;
    virtual void ReportError(int code) = 0;
    // The number of the block a compilation flagged, from its result record.
    virtual std::uint16_t GetFlaggedBlock(const void* resultRecord) const = 0;
    // The compiler's text of a code with an extra text (a Yes/No question
    // when it is 38021); the answer.
    virtual int ReportErrorWith(int code, std::uint32_t extraText)
    {
        (void)extraText;
        ReportError(code);
        return 1;
    }
};

// The modal wait dialog: runs until `finished` answers true (true), or until
// the user closes it (false).
class IFctWaitUi {
public:
    virtual ~IFctWaitUi() = default;
    virtual bool RunUntil(const QString& text, const std::function<bool()>& finished) = 0;
};

// What a compile check asks of the project document.
class IFctCompileHost {
public:
    virtual ~IFctCompileHost() = default;
    // The compile option of the project's information block (2 by default).
    virtual int GetCompileOption() const { return 2; }
    virtual const void* GetControllerDescription() const { return nullptr; }
    // The extension record in place 2 or 3, and the record of the device of a
    // catalogue number that a compile takes beside them (asked for 3).
    virtual const void* GetExtension(int place) const
    {
        (void)place;
        return nullptr;
    }
    virtual const void* GetDevice(int number) const
    {
        (void)number;
        return nullptr;
    }
    // Shows a macro in its definition's view; frames the flagged block in red.
    virtual void ShowMacroView(CFctMacro* /*macro*/) {}
    virtual void HighlightFlaggedBlock(CFctMacroDef* /*definition*/, std::uint16_t /*number*/) {}
    virtual void PostPendingCommand() {}
};

void SetFctCompilerBridge(IFctCompilerBridge* bridge);
IFctCompilerBridge* GetFctCompilerBridge();
void SetFctWaitUi(IFctWaitUi* ui);
IFctWaitUi* GetFctWaitUi();
void SetFctCompileHost(IFctCompileHost* host);
IFctCompileHost* GetFctCompileHost();

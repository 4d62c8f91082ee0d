/*
 * Forwards compile requests, stop requests and error reports to the compiler library. The library
 * is fetched anew for each call that needs it, and its absence yields 0 or no action.
 */
#include "project/ProjectCompiler.h"

#include "dll/DllGestDll.h"

CDllDC42* CProjectCompiler::Bridge()
{
    CDllGestDll* libraries = GetGestDll();
    return libraries ? libraries->GetDllCompilateur() : nullptr;
}

int CProjectCompiler::StartCompile(std::uint32_t command, ProgramTable* program, const void* controller,
                                   const void* extension2, const void* extension3, const void* device, void* output,
                                   void* resultRecord, int* result, k52::platform::Event* done, bool progress)
{
    CDllDC42* bridge = Bridge();
    // Returning 0 here means nothing was started: neither the result nor the completion event has
    // been touched.
    if (!bridge)
        return 0;
    // These casts are unchecked, so callers must pass pointers to exactly these record types.
    return bridge->StartCompile(command, program, static_cast<const DES_K7*>(controller),
                                static_cast<const DES_X_K5*>(extension2), static_cast<const DES_X_K5*>(extension3),
                                static_cast<const DES_X_K5*>(device), output, resultRecord, result, done, progress);
}

void CProjectCompiler::RequestStop()
{
    if (CDllDC42* bridge = Bridge())
        bridge->RequestStop();
}

bool CProjectCompiler::IsFatalError(int code) const
{
    // A static test, so it needs no library instance.
    return CDllDC42::IsFatalError(code) != 0;
}

void CProjectCompiler::ReportError(int code)
{
    ReportErrorWith(code, 0);
}

int CProjectCompiler::ReportErrorWith(int code, std::uint32_t extraText)
{
    CDllDC42* bridge = Bridge();
    return bridge ? bridge->ReportError(code, extraText) : 0;
}

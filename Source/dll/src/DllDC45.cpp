#include "dll/DllDC45.h"

#include <cstdlib>
#include <cstring>

#include "CodeImage.h"

#include "dll/DllDC41.h"
#include "dll/DllTexts.h"
#include "dll/DllTrace.h"
#include "platform/MessageBox.h"
#include "shell/FormatMessageText.h"

namespace {

constexpr std::uint32_t kUnknownEntryText = 37080;  // "Erreur fonction décompilateur inconnue"
constexpr std::uint32_t kErrorFormat = 37091;       // "%s\n(erreur n° DC45_%d)"
constexpr std::uint32_t kModelNumberText = 37090;   // "Modèle fonction n° %d non chargé"

QString CodeText(int code, std::uint16_t detail)
{
    switch (code) {
    case 1: return DllText(37023);
    case 10:
        // Code 10 with a detail names the function model that is not loaded: a detail of 12 puts
        // 12 into the model text. A detail of 0 names no model, so a general text is used.
        return detail ? FormatMessageText(DllText(kModelNumberText), {static_cast<long long>(detail)})
                      : DllText(37024);
    case 11: return DllText(37025);
    case 20: return DllText(37027);
    case 40: return DllText(37032);
    case 50: return DllText(37084);
    case 60: return DllText(37083);
    default: return DllText(dlltext::kUnknownError);
    }
}

}  // namespace

CDllDC45::CDllDC45(const CDllDC41* models) : m_models(models) {}

CDllDC45::~CDllDC45()
{
    Unload();
}

void* CDllDC45::Allocate(std::uint32_t length)
{
    // calloc may return null for a size of 0, which would look like a failed allocation, so a
    // length of 0 asks for one byte. Blocks start zeroed and must go back through Release, which
    // frees them on the same heap.
    return std::calloc(length ? length : 1, 1);
}

void CDllDC45::Release(void* block)
{
    std::free(block);
}

int CDllDC45::Load(const QString& path)
{
    if (!LoadDll(path))
        return 0;
    m_entry = ResolveEntryAs<K5DC45_DECOMPILATEUR_FN>("K5DC45_DECOMPILATEUR", kUnknownEntryText);
    return m_entry ? 1 : 0;
}

void CDllDC45::Unload()
{
    m_entry = nullptr;
    CDllBase::Unload();
}

int CDllDC45::Init(DllIdentity* identity)
{
    if (!CheckEntry(reinterpret_cast<const void*>(m_entry), kUnknownEntryText))
        return 0;
    std::uint16_t detail = 0;
    const int result = m_entry(kDc45Identity, identity, nullptr, nullptr,
                               m_models ? m_models->GetModuleHandle() : nullptr, &detail, &Allocate, &Release);
    if (result != 0) {
        ReportError(result, detail);
        return 0;
    }
    SetVersion(identity);
    return 1;
}

int CDllDC45::Decompile(ProgramTable* program, const void* binary, std::int32_t* result)
{
    if (!CheckEntry(reinterpret_cast<const void*>(m_entry), kUnknownEntryText))
        return 0;
    IDllTraceSession* session = GetDllTraceSession();
    IDllTraceUnit* unit = session ? session->OpenUnit(dlltrace::kDecompilerUnit) : nullptr;
    const int command = static_cast<int>(kDc45Decompile);
    // The binary is a byte count followed by the code image; the trace shows
    // the image, and only one the count says is whole.
    if (unit) {
        const auto* bytes = static_cast<const std::uint8_t*>(binary);
        std::uint32_t count = 0;
        if (bytes)
            std::memcpy(&count, bytes, sizeof count);
        unit->WriteIS42(dlltrace::kDecompilerUnit, command,
                        count >= sizeof(CodeImage) ? bytes + sizeof count : nullptr);
    }

    std::uint16_t detail = 0;
    const std::int32_t code = m_entry(kDc45Decompile, nullptr, program, binary,
                                      m_models ? m_models->GetModuleHandle() : nullptr, &detail, &Allocate, &Release);
    // The caller gets the raw code on success and on failure alike; it is left unwritten when the
    // entry is missing.
    if (result)
        *result = code;

    QString text;
    // Reporting comes before the trace of the outcome because it also fills the text that
    // WriteString records.
    if (code != 0)
        ReportError(code, detail, &text);
    if (unit) {
        unit->WriteIS41(dlltrace::kResult, code, program);
        if (code != 0)
            unit->WriteString(dlltrace::kError, code, text, "ERREUR");
        session->CloseUnit(unit);
    }
    return code == 0 ? 1 : 0;
}

int CDllDC45::ReportError(int code, std::uint16_t detail, QString* text, std::uint32_t extraText)
{
    const QString message = WithExtraText(CodeText(code, detail), extraText);
    if (text)
        *text = message;
    // The extra text is already part of the message, so ShowError gets 0 in its place; passing it
    // again would add it twice.
    return ShowError(kErrorFormat, message, code, 0, k52::platform::kMbOk | k52::platform::kMbIconStop);
}

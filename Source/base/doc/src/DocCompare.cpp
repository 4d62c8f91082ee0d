// Comparing the document with the program in the controller.
#include "doc/IhmProjetDoc.h"

#include "base/BaseUserInteraction.h"
#include "dev/DevVexa.h"
#include "dll/DllDC42.h"
#include "doc/DocTargetHosts.h"
#include "platform/Sync.h"

#include <cstring>

namespace {

constexpr std::uint32_t kTextCompileQuestion = 37067;
constexpr std::uint32_t kTextReading = 41237;
constexpr std::uint32_t kTextIdentical = 38032;
constexpr std::uint32_t kTextContentsDiffer = 38033;
constexpr std::uint32_t kTextParamsDiffer = 38034;
constexpr std::uint32_t kTextReadOrWrite = 38035;
constexpr int kStatusSame = 40;
constexpr int kStatusParamsDiffer = 41;
constexpr int kStatusContentsDiffer = 42;

}  // namespace

// True only for an identical program. False covers a difference as well as a failure to read or
// compile, so a caller cannot tell those apart from the return value.
bool CIhmProjetDoc::CompareWithController(bool showIdentical, int destination)
{
    const DocTargetServices& services = GetDocTargetServices();
    IDocTargetOrders* orders = services.orders;
    IDocLoaderBridge* loader = GetCurrentDllChargeur();
    if (!orders || !loader || !m_controller)
        return false;
    DocIdentity identity{};
    int result = 0;
    if (!loader->ReadIdentiteCible(kDocDestController, identity, result))
        return false;
    // Owns the description of the connected controller until the function ends, as the target
    // pointer below may refer to it while the worker runs. Without a description the document's
    // own controller is used.
    std::unique_ptr<CDevVexa> described = services.describeTarget ? services.describeTarget(identity) : nullptr;
    const CDevVexa* target = described ? described.get() : m_controller.get();

    // Starts as "contents differ": if the program types do not match, the compile and the read are
    // skipped and this value goes straight to the warning.
    int status = kStatusContentsDiffer;
    const int typeIndex = orders->GetProgramTypeIndex();
    if (typeIndex >= 0 && static_cast<std::size_t>(typeIndex) < identity.size()
        && identity[typeIndex] == m_programType) {
        // The compile goes to a private buffer, which leaves the document's own image alone.
        std::vector<std::uint8_t> image(kDocImageSize, 0);
        CompileRequest request{0, image.data(), true, kTextCompileQuestion, true, CompileRequest::kAnswerAsk, true};
        if (!CompileProgram(request) || CDllDC42::IsFatalError(request.result))
            return false;
        k52::platform::Event done(k52::platform::Event::ResetMode::Manual);
        if (!orders->StartReadAndCompareAsync(destination, image.data(), *target, target->IsCommunicating(), status,
                                              done))
            return false;
        // Even when the first wait gives up, the worker still uses the image, the status and the
        // event of this call, so the function must not leave before the event is set.
        if (!WaitForWorker(done, 100, LoadResString(kTextReading), false))
            done.Wait();
        if (status == kStatusSame) {
            // The previous error display setting is put back before the result is tested, so the
            // failing return restores it too.
            const bool display = orders->GetErrorDisplay();
            orders->SetErrorDisplay(false);
            const bool read = orders->ReadConfProg(destination, image.data(), result);
            orders->SetErrorDisplay(display);
            // Without the configuration the comparison cannot say "identical".
            if (!read)
                return false;
            {
                ProgramTableHeader header;
                std::memcpy(&header, image.data(), sizeof header);
                // Equal code is not enough: a configuration for another controller counts as
                // differing contents, and any other mismatch as differing parameters.
                const int compared = CompareProgramTable(header);
                if (compared == kDocConfigOtherController)
                    status = kStatusContentsDiffer;
                else if (compared != kDocConfigSame)
                    status = kStatusParamsDiffer;
            }
        } else if (status != kStatusParamsDiffer && status != kStatusContentsDiffer) {
            return false;
        }
    }
    if (status == kStatusSame) {
        // The flag silences only the "identical" message; a difference is reported whatever its
        // value.
        if (showIdentical)
            MessageBoxId(kTextIdentical, kBaseMbOk | kBaseMbIconInformation);
        return true;
    }
    const std::uint32_t first = status == kStatusParamsDiffer ? kTextParamsDiffer : kTextContentsDiffer;
    MessageBoxText(LoadResString(first) + QStringLiteral("\n\n") + LoadResString(kTextReadOrWrite),
                   kBaseMbOk | kBaseMbIconWarning);
    return false;
}

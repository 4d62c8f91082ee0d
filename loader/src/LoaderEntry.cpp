// K5DC46_CHARGEUR: one order of the workshop against one destination.
#include "LinkParameters.h"
#include "OrderContext.h"

#include <dlfcn.h>

#include <memory>

namespace loader {

LoaderState& State()
{
    // Built on the first call and kept until the process ends, so link settings and session flags
    // carry over between calls.
    static LoaderState state;
    return state;
}

namespace {

constexpr std::uint32_t kOrderIdentity = 0;

std::int32_t Dispatch(OrderContext& order)
{
    switch (order.Request().destinataire) {
    case 1:
    case 5: return RunControllerOrder(order);
    case 3: return RunSimulatorOrder(order);
    case 6: return WriteImageFile(order);
    case 7: return WriteXmlApplicationFile(order);
    default: return kUnknownDestination;
    }
}

struct RequestDeleter {
    void operator()(RequestChargeur* request) const { request_chargeur__free_unpacked(request, nullptr); }
};

} // namespace
} // namespace loader

extern "C" __attribute__((visibility("default"))) std::int32_t
K5DC46_CHARGEUR(const std::uint8_t* req, std::uint32_t reqLen, std::uint8_t* resp, std::uint32_t* respLen,
                void (*progress)(std::int32_t, std::uint32_t, std::uint32_t, std::int32_t), void* modelLib,
                void* simuLib, void* commLib)
{
    using namespace loader;
    LoaderState& state = State();
    // The hold marker is cleared once per process; later calls find whatever value it holds by
    // then.
    if (!state.firstCallDone) {
        HoldMarker(state.link) = 0;
        state.firstCallDone = true;
    }
    if (!modelLib || !dlsym(modelLib, "K5DC41_MODELE_LOGIQUE") || !dlsym(modelLib, "K5DC41_MODELE_X"))
        return kMissingModule;
    if (!req || reqLen == 0 || !respLen)
        return kUndecodable;
    // Owned here so that every return frees the message; OrderContext only refers to it and must
    // not outlive it.
    std::unique_ptr<RequestChargeur, RequestDeleter> request(request_chargeur__unpack(nullptr, reqLen, req));
    if (!request)
        return kUndecodable;

    // Without parameters the order runs on the link settings of an earlier call.
    if (request->commparam)
        ApplyLinkParameters(*request->commparam, state);

    OrderContext order(*request, progress, commLib, simuLib);
    std::int32_t result;
    const bool identity = request->ordre == kOrderIdentity;
    if (identity) {
        result = kOk;
    } else {
        const std::uint32_t destination = request->destinataire;
        // Tested ahead of Dispatch so that an unknown destination returns before anything is
        // allocated or packed.
        if (destination != 1 && destination != 3 && destination != 5 && destination != 6 && destination != 7)
            return kUnknownDestination;
        result = order.AllocateResponse();
        if (result == kOk)
            result = Dispatch(order);
        // A missing module returns without a reply, whereas other failures from here on still get
        // one packed.
        if (result == kMissingModule)
            return result;
    }
    const std::int32_t packed = order.Pack(resp, respLen, identity);
    // A packing failure hides the order's own result, since the caller then has no reply to read.
    return packed == kOk ? result : packed;
}

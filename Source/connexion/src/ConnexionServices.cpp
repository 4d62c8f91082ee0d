/*
 * Holds the replaceable services of the connection code and runs calls on the user-interface
 * thread. A service that is not installed falls back on the system clock or the device catalogue.
 * AttachConnexionUiThread must run on the user-interface thread, since its QObject belongs to the
 * thread that makes it; before that, every thread counts as that one and calls run in place.
 */
#include "connexion/ConnexionServices.h"

#include <atomic>
#include <mutex>

#include <QDateTime>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include "dev/DevCatalogue.h"
#include "dev/DevServices.h"
#include "platform/ThreadHandOff.h"

namespace {

std::mutex& ServicesLock()
{
    static std::mutex lock;
    return lock;
}

ConnexionServices& Services()
{
    static ConnexionServices services;
    return services;
}

std::unique_ptr<QObject>& UiContext()
{
    static std::unique_ptr<QObject> context;
    return context;
}

}  // namespace

void SetConnexionServices(const ConnexionServices& services)
{
    std::lock_guard guard(ServicesLock());
    Services() = services;
}

const ConnexionServices& GetConnexionServices()
{
    return Services();
}

std::int64_t ConnexionNow()
{
    const ConnexionServices& services = GetConnexionServices();
    return services.nowSeconds ? services.nowSeconds() : QDateTime::currentSecsSinceEpoch();
}

CDevBase* ConnexionFindDevice(const QString& reference, std::uint32_t kind)
{
    const ConnexionServices& services = GetConnexionServices();
    // The answer of an installed search is final: when it finds nothing, the catalogue is not
    // asked.
    if (services.findDevice)
        return services.findDevice(reference, kind);
    CDevCatalogue* catalogue = GetDevCatalogue();
    return catalogue ? catalogue->FindDevice(reference, kind) : nullptr;
}

void AttachConnexionUiThread()
{
    UiContext() = std::make_unique<QObject>();
}

bool IsConnexionUiThread()
{
    const auto& context = UiContext();
    return !context || context->thread() == QThread::currentThread();
}

void RunOnConnexionUiThread(std::function<void()> call)
{
    if (IsConnexionUiThread()) {
        call();
        return;
    }
    // Queued, so the caller goes on at once: what the call refers to must outlive the caller's
    // scope, and the target thread must run an event loop.
    QMetaObject::invokeMethod(UiContext().get(), k52::platform::HandedOver(std::move(call)), Qt::QueuedConnection);
}

#include "dev/DevCatalogue.h"

#include "base/BaseLoader.h"
#include "dev/DevExtension.h"
#include "dev/DevVexa.h"

CDevCatalogue::CDevCatalogue() : CBaseGestObjet(true) {}

CDevCatalogue::~CDevCatalogue()
{
    CDevCatalogue::Clear();
}

void CDevCatalogue::Clear()
{
    m_categories.DeleteAll();
    DeleteAll();
    CloseFile();
}

CDevBase* CDevCatalogue::FindDevice(const QString& reference, std::uint32_t kind) const
{
    for (CBaseObjet* object : Elements()) {
        auto* device = dynamic_cast<CDevBase*>(object);
        if (device && device->GetReference() == reference && (kind == 0 || device->GetKind() == kind))
            return device;
    }
    return nullptr;
}

CDevGroupe* CDevCatalogue::FindGroupe(std::int32_t number) const
{
    for (CBaseObjet* object : m_categories.Elements()) {
        auto* group = dynamic_cast<CDevGroupe*>(object);
        if (group && group->number == number)
            return group;
    }
    return nullptr;
}

void CDevCatalogue::PropagateToEquivalents(CDevBase* device, const std::vector<CDevBase*>& group, bool textsOnly)
{
    if (!device)
        return;
    for (CDevBase* other : group) {
        if (!other || other == device)
            continue;
        if (textsOnly) {
            other->CopyTexts(*device, false);
            continue;
        }
        other->CopyDescriptionFrom(*device);
        if (auto* controller = dynamic_cast<CDevVexa*>(other))
            controller->SelectOperatingMode(0);
    }
}

void CDevCatalogue::ThrowRegisterError(const QString& reference) const
{
    ThrowError(CBaseCatalogException::kRegisterRefused, reference, {});
}

void CDevCatalogue::ThrowPerformanceError(std::uint32_t category) const
{
    ThrowError(CBaseCatalogException::kPerformanceRefused, QString::number(category), {});
}

void RegisterDevObjectCreators()
{
    RegisterObjectCreator(kDevKindVexa, [](const BaseCreateArgs&) -> CBaseObjet* { return new CDevVexa; });
    RegisterObjectCreator(kDevKindExtension, [](const BaseCreateArgs&) -> CBaseObjet* { return new CDevExtension; });
}

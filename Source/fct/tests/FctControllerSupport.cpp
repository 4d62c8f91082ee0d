// Controller descriptions for the block tests, made apart from the fixture
// (the description and the usage records each declare their own condition
// record).
#include "dev/DevVexa.h"

#include <memory>

std::shared_ptr<CDevVexa> MakeControllerWithVariant(int variant)
{
    auto controller = std::make_shared<CDevVexa>();
    controller->SetCommVariant(variant);
    return controller;
}

void SetControllerVariant(CDevVexa& controller, int variant)
{
    controller.SetCommVariant(variant);
}

// The abstract catalogue of device descriptions: the controllers and
// extensions of the catalogue files and the choice categories of the module
// choice wizard, read with the catalogue text reader.
#pragma once

#include "base/BaseGestObjet.h"
#include "dev/BaseCatalogue.h"
#include "dev/DevBase.h"

#include <QString>

#include <cstdint>
#include <vector>

class CDevCatalogue : public CBaseGestObjet, public CBaseCatalogue {
public:
    CDevCatalogue();
    ~CDevCatalogue() override;

    // Reads the catalogue at `path`; registers its descriptions with the
    // block-model library when `registerDescriptions` is set.
    virtual bool Load(const QString& path, bool registerDescriptions) = 0;
    // Deletes every category and every description and closes the file.
    virtual void Clear();

    // The first description with that reference (exact) and kind (0: any).
    CDevBase* FindDevice(const QString& reference, std::uint32_t kind) const;
    CDevGroupe* FindGroupe(std::int32_t number) const;
    // Gives the device's texts (without the name), or its description data,
    // to the other descriptions of its group of equivalent references; a
    // controller then selects its first operating mode again.
    void PropagateToEquivalents(CDevBase* device, const std::vector<CDevBase*>& group, bool textsOnly);

    // Type 2 with the reference, type 3 with the category number in decimal.
    [[noreturn]] void ThrowRegisterError(const QString& reference) const;
    [[noreturn]] void ThrowPerformanceError(std::uint32_t category) const;

    CBaseGestObjet& Categories() { return m_categories; }
    const CBaseGestObjet& Categories() const { return m_categories; }

    std::int32_t registerFlag = 0;

private:
    CBaseGestObjet m_categories{true};
};

// Registers the controller and extension descriptions with the object factory
// by their kind codes.
void RegisterDevObjectCreators();

// The graphics around blocks as block lists walk them: the connection points
// of a block graphic and the link graphics between them. The diagram editor
// implements these on its graphic objects.
#pragma once

#include <QString>

#include <cstdint>

class CBaseObjet;

inline constexpr std::uint32_t kKindGfxConnexion = 0x40000100;
inline constexpr std::uint32_t kKindGfxLien = 0x40004000;

// A connection point (a subscriber of its block graphic).
class IFctConnexionPoint {
public:
    virtual ~IFctConnexionPoint() = default;
    // 0 output, 1 input, 2 parameter output.
    virtual int GetPinGroup() const = 0;
    // Offers an automatic label; false when the point keeps its own.
    virtual bool AcceptAutoLabel(const QString& label) = 0;
};

// A link graphic (a subscriber of the connection points it joins).
class IFctLinkGraphic {
public:
    virtual ~IFctLinkGraphic() = default;
    // The block graphic at the end other than that connection point, or null.
    virtual CBaseObjet* GetFarBlockGraphic(const CBaseObjet* from) = 0;
};

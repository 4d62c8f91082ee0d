// The plug-in block libraries present in the connected controller, as the
// loader lists them, matched with the libraries the workshop has loaded.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

class CDevVexa;
class CDllGestMetier;
class CDllMetier;

inline constexpr std::size_t kControllerMetierListBytes = 2178;
using ControllerMetierBuffer = std::array<std::uint8_t, kControllerMetierListBytes>;

// Where the list is read from: the connected controller's description and
// the loader's listing (destination 5) for it.
class IControllerMetierSource {
public:
    virtual ~IControllerMetierSource() = default;
    // Null when the controller cannot be identified.
    virtual const CDevVexa* ReadDevCible() = 0;
    virtual bool ListMetier(std::uint8_t* buffer, std::int32_t& result, const CDevVexa& device) = 0;
};

// Fills `list` (which does not own them) with the manager's library of each
// type the controller's answer names: the count in byte 0, entries of 8
// bytes from byte 4, each starting with its u16 type; types the workshop
// has no library for are skipped. The answer stays in `buffer`. False when
// the controller or its listing cannot be read. Under the wait cursor.
bool ReadControllerMetierList(std::vector<CDllMetier*>& list, ControllerMetierBuffer& buffer,
                              IControllerMetierSource& source, const CDllGestMetier* manager);
// The same through the current connection and the installed libraries.
bool ReadControllerMetierList(std::vector<CDllMetier*>& list, ControllerMetierBuffer& buffer);

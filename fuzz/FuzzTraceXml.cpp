// The trace and scenario XML reader: the DOM loader and the value reader
// over any bytes.
#include "instru/InstruXmlDocument.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>

namespace {

void ReadValues(const pugi::xml_node& node, int depth)
{
    if (depth > 64)
        return;
    for (const pugi::xml_node child : node.children()) {
        InstruXmlValue(child);
        ReadValues(child, depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    pugi::xml_document document;
    if (LoadInstruXmlBuffer(document, data, size).ok())
        ReadValues(document, 0);
    return 0;
}

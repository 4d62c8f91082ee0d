// Helpers of the element tests: fragments parsed as the scenario player
// parses a scenario, and a recording unit whose text is read back.
#pragma once

#include "instru/InstruXmlDocument.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>

// Parses `xml` (ISO-8859-1 when it declares so) and answers its root element.
inline pugi::xml_node ParseFragment(pugi::xml_document& document, const std::string& xml)
{
    const InstruXmlResult result = LoadInstruXmlBuffer(document, xml.data(), xml.size());
    EXPECT_TRUE(result.ok()) << result.message.toStdString() << "\n" << xml;
    return document.document_element();
}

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

#include "TraceFixture.h"

#include <functional>

// A recording session whose units are read back as scenario fragments.
class ElementTest : public TraceTest {
protected:
    // The text a unit of `kind` holds after `write`.
    std::string Write(const std::function<void(CInstruAcqUnit&)>& write, int kind = kTraceLoaderOrder)
    {
        session->SetOptions(0xFFFF & ~kInstruRawResultFile);
        if (session->GetState() == CInstruSession::Stopped)
            StartDefault();
        CInstruAcqUnit* unit = session->OpenUnit(kind);
        EXPECT_NE(unit, nullptr);
        if (!unit)
            return {};
        write(*unit);
        unit->EndLog();  // as closing the unit does, so that the text is whole
        std::string text = unit->GetText();
        session->CloseUnit(unit);
        return text;
    }

    // The first element named `name` of a unit's text; each call parses the
    // text anew, so nodes found before are no longer valid.
    pugi::xml_node Find(const std::string& text, const char* name)
    {
        const std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><root>" + text + "</root>";
        const pugi::xml_node root = ParseFragment(document, xml);
        const pugi::xml_node found =
            root.find_node([name](const pugi::xml_node& node) { return std::string(node.name()) == name; });
        EXPECT_TRUE(found) << name << " in\n" << text;
        return found;
    }

    // The text without its line breaks and indentation.
    static std::string Squeeze(const std::string& text)
    {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '\n') {
                out += text[i];
                continue;
            }
            while (i + 1 < text.size() && text[i + 1] == ' ')
                ++i;
        }
        return out;
    }

    pugi::xml_document document;
};

// Reading trace and scenario files (and the other XML files of the program)
// as a DOM: comments and processing instructions are nodes and count as
// children, whitespace-only text is no node, a value is its element's text
// trimmed at both ends. The declared encoding is honoured (ISO-8859-1 for
// traces), UTF-8 otherwise, and UTF-16 by its byte-order mark; bytes that are
// no text of it make the document not well formed. No DTD processing, no
// entity expansion, nothing fetched: the files are untrusted.
#pragma once

#include <QString>

#include <pugixml.hpp>

enum class InstruXmlLoad {
    Loaded,
    AccessDenied,
    Missing,  // no file at the path (or a folder on the way is missing)
    NotWellFormed,
    OtherFailure,
};

struct InstruXmlResult {
    InstruXmlLoad outcome = InstruXmlLoad::OtherFailure;
    QString message;  // why it failed, with the path (and the offset when not well formed)

    bool ok() const { return outcome == InstruXmlLoad::Loaded; }
};

inline constexpr unsigned kInstruXmlParseOptions =
    pugi::parse_default | pugi::parse_comments | pugi::parse_pi | pugi::parse_trim_pcdata;

InstruXmlResult LoadInstruXmlFile(pugi::xml_document& document, const QString& path);
InstruXmlResult LoadInstruXmlBuffer(pugi::xml_document& document, const void* data, size_t size);

// The element's text, trimmed, as the program's wide text.
QString InstruXmlValue(const pugi::xml_node& node);
// The node's name as the program's wide text.
QString InstruXmlName(const pugi::xml_node& node);

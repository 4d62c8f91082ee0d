// Text of the trace file: 8-bit characters (ISO-8859-1, as the declaration
// says), with the markup characters escaped so that every trace reads back.
#pragma once

#include <QString>

#include <string>
#include <string_view>

// Appends a value: &, <, > escaped; C0 controls other than tab and line feed
// as "&#xNN;"; characters beyond ISO-8859-1 as references ("&#x20AC;"), so
// nothing is lost.
void AppendXmlText(std::string& out, const QString& text);

// Appends 8-bit text byte for byte, each byte read as an ISO-8859-1 character
// (never through a code page), with the same escapes as AppendXmlText.
void AppendXmlBytes(std::string& out, std::string_view bytes);

// The text of a comment "<!-- %s -->": "--" becomes "- -", a final "-" gets a
// blank after it, and what a comment cannot hold (controls, characters beyond
// ISO-8859-1) becomes '?'.
std::string XmlCommentText(const QString& text);

// The 8-bit value of a text read back from a trace: each character's low 8 bits.
std::string XmlTextToBytes(const QString& text);

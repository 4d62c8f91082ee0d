// Text of the trace file: 8-bit characters (ISO-8859-1, as the declaration
// says), with the markup characters escaped so that every trace reads back.
#pragma once

#include <QString>

#include <string>
#include <string_view>

// Appends a value: &, <, > escaped; carriage returns and characters beyond
// ISO-8859-1 as references ("&#x20AC;"); what XML 1.0 cannot hold at all
// (C0 controls other than tab, line feed and carriage return, U+FFFE, U+FFFF,
// lone surrogates) as U+FFFD, so that every file stays well-formed.
void AppendXmlText(std::string& out, const QString& text);

// Appends 8-bit text byte for byte, each byte read as an ISO-8859-1 character
// (never through a code page), with the same escapes as AppendXmlText; a
// control byte that XML cannot hold is written as the character 0x100 above
// it, so that XmlTextToBytes gives the byte back.
void AppendXmlBytes(std::string& out, std::string_view bytes);

// The text of a comment "<!-- %s -->": "--" becomes "- -", a final "-" gets a
// blank after it, and what a comment cannot hold (controls, characters beyond
// ISO-8859-1) becomes '?'.
std::string XmlCommentText(const QString& text);

// The 8-bit value of a text read back from a trace: each character's low 8 bits.
std::string XmlTextToBytes(const QString& text);

// The loader's side of the message tests, in a file of its own: the
// protobuf-c structs carry the same names as the C++ message classes (the
// message file has no package), so one source file never includes both.
#pragma once

#include <map>
#include <optional>
#include <string>

// Every field present in the message, by its name in the message file, as text
// (numbers in decimal, strings as they are, bytes as "<len>:<bytes>"), and the
// message as the protobuf-c code packs it again. Nothing when it does not unpack.
struct CMessageView {
    std::map<std::string, std::string> fields;
    std::string repacked;
};

std::optional<CMessageView> ReadRequestWithProtobufC(const std::string& bytes);
std::optional<CMessageView> ReadResponseWithProtobufC(const std::string& bytes);

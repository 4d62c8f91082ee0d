// Reading the compact notation of the built-in model table.
#pragma once

#include <cstdint>
#include <string_view>

namespace modlog {

// One descriptor spec: "5=1R1", "2<I1", "7x50".
struct DescriptorSpec {
    std::int32_t kind = 0;
    std::int32_t value = 0;          // default or initial value
    std::uint16_t retention = 0;     // 1-based retention parameter, 0 none
    std::uint8_t sourceInput = 0;    // 1-based source input, 0 none
    int repeat = 1;
};

// Walks a blank-separated list of descriptor specs.
class DescriptorList {
public:
    explicit DescriptorList(std::string_view text) : rest_(text) {}
    // Reads the next spec; false at the end of the list. A malformed spec
    // comes back once as kind 0 (no valid kind) and ends the list.
    bool Next(DescriptorSpec& spec);

private:
    std::string_view rest_;
};

// Walks a '|'-separated list of whole names.
class NameList {
public:
    explicit NameList(const char* text) : rest_(text ? text : ""), present_(text != nullptr) {}
    bool present() const { return present_; }
    bool Next(std::string_view& name);

private:
    std::string_view rest_;
    bool present_;
};

} // namespace modlog

/*
 * Cuts the built-in model text into descriptor specs and names, one per Next call, without
 * copying: each list only moves a view forward, so the text must outlive it. The helpers take what
 * they match off the front of a token and leave the rest for the next field.
 */
#include "ModelNotation.h"

#include <charconv>

namespace modlog {
namespace {

// Reads a decimal number (with an optional '-') at the front of `text`.
template <typename Int>
bool TakeNumber(std::string_view& text, Int& out)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (error != std::errc{})
        return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

bool TakePrefix(std::string_view& text, std::string_view prefix)
{
    if (!text.starts_with(prefix))
        return false;
    text.remove_prefix(prefix.size());
    return true;
}

// Optional fields count only in this order: =value, R, <I, x. "5=1R1" gives kind 5, value 1,
// retention 1; "5R1=1" leaves "=1" over and fails.
bool ParseSpec(std::string_view token, DescriptorSpec& spec)
{
    spec = DescriptorSpec{};
    if (!TakeNumber(token, spec.kind))
        return false;
    if (TakePrefix(token, "=") && !TakeNumber(token, spec.value))
        return false;
    if (TakePrefix(token, "R") && !TakeNumber(token, spec.retention))
        return false;
    if (TakePrefix(token, "<I") && !TakeNumber(token, spec.sourceInput))
        return false;
    if (TakePrefix(token, "x") && (!TakeNumber(token, spec.repeat) || spec.repeat < 1))
        return false;
    return token.empty();
}

} // namespace

bool DescriptorList::Next(DescriptorSpec& spec)
{
    const auto start = rest_.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return false;
    rest_.remove_prefix(start);
    const auto end = rest_.find(' ');
    const std::string_view token = rest_.substr(0, end);
    rest_.remove_prefix(token.size());
    if (!ParseSpec(token, spec)) {
        spec = DescriptorSpec{};
        rest_ = {};
    }
    return true;
}

// A null data pointer marks the end, not an empty rest: "A|" yields "A" and then one empty name,
// and "" yields one empty name.
bool NameList::Next(std::string_view& name)
{
    if (!present_ || rest_.data() == nullptr)
        return false;
    const auto end = rest_.find('|');
    name = rest_.substr(0, end);
    if (end == std::string_view::npos)
        rest_ = std::string_view{};
    else
        rest_.remove_prefix(end + 1);
    return true;
}

} // namespace modlog

#pragma once
// JSON from files, parsed within limits: nesting depth, string length, elements per array or object, and the
// text's size. A file beyond them (a damaged or crafted one) is refused with a message, never followed into deep
// recursion or huge allocations. Parsing throws nothing (the web build has no exceptions).
#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace eng {

struct JsonLimits {
    size_t MaxBytes = 1u << 20;
    int MaxDepth = 32;
    size_t MaxStringBytes = 4096;
    size_t MaxElements = 4096;  // in any one array or object
};

// Parses text into out; false with `error` (line and column where the parser tells them) when it is not JSON or
// goes beyond a limit.
bool ParseBoundedJson(std::string_view text, const JsonLimits& limits, nlohmann::json& out, std::string& error);

}  // namespace eng

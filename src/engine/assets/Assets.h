#pragma once
// Asset lookup by path without extension: "Heads/ruvo" is <data folder>/Heads/ruvo.png (or another of the
// extensions the loader accepts). Each loader (textures, clips, fonts, material templates) calls Resolve.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

class Assets {
public:
    // The file of the first extension that exists ("" when none does). Paths that climb out of the data folder
    // ("..") or are absolute are refused, so an asset name can never reach other files.
    static std::string Resolve(std::string_view path, std::initializer_list<std::string_view> extensions);
    // The last path component, the asset's name: "Fonts/CJKFont" -> "CJKFont".
    static std::string NameOf(std::string_view path);
    // Reads a whole asset file into memory.
    static std::optional<std::string> ReadBytes(const std::string& file);
};

}  // namespace eng

// trw_strings_dump: prints the game's string table for the content tools.
//
//   trw_strings_dump --all-text   every text of every key and language, one after another, each ending in a line
//                                 break (texts that hold line breaks span several lines); the font subset reads it
//   trw_strings_dump --json       {"zh": {key: text}, "hant": {...}, "en": {...},
//                                  "heads": [{"id", "nameKey", "sloganKey", "isRuvo", "points",
//                                             "spoken": {"zh", "hant", "en"}}]}
//                                 "spoken" is each head's slogan with its pictographs removed, as the game shows
//                                 it and as the voice generator speaks it
//
// Output is UTF-8 on standard output; the exit status is 2 for a missing or unknown option.
#include <cstdio>
#include <iostream>
#include <string_view>

#include <nlohmann/json.hpp>

#include "flying/HeadDefs.h"
#include "ui/Strings.h"

namespace {

constexpr const char* LangNames[trw::Strings::LanguageCount] = {"zh", "hant", "en"};

int Usage() {
    std::fprintf(stderr, "usage: trw_strings_dump --all-text | --json\n");
    return 2;
}

void PrintAllText() {
    for (const std::string& key : trw::Strings::AllKeys())
        for (int lang = 0; lang < trw::Strings::LanguageCount; ++lang)
            std::cout << trw::Strings::Get(lang, key) << '\n';
}

void PrintJson() {
    using nlohmann::ordered_json;
    ordered_json root = ordered_json::object();
    for (int lang = 0; lang < trw::Strings::LanguageCount; ++lang) {
        ordered_json texts = ordered_json::object();
        for (const std::string& key : trw::Strings::AllKeys()) texts[key] = trw::Strings::Get(lang, key);
        root[LangNames[lang]] = std::move(texts);
    }
    ordered_json heads = ordered_json::array();
    for (const trw::HeadDefs::Def& d : trw::HeadDefs::All()) {
        ordered_json spoken = ordered_json::object();
        for (int lang = 0; lang < trw::Strings::LanguageCount; ++lang)
            spoken[LangNames[lang]] = trw::Strings::StripEmoji(trw::Strings::Get(lang, d.SloganKey));
        heads.push_back({{"id", d.Id},
                         {"nameKey", d.NameKey},
                         {"sloganKey", d.SloganKey},
                         {"isRuvo", d.IsRuvo},
                         {"points", d.Points},
                         {"spoken", std::move(spoken)}});
    }
    root["heads"] = std::move(heads);
    std::cout << root.dump(2) << '\n';
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return Usage();
    const std::string_view mode = argv[1];
    if (mode == "--all-text") {
        PrintAllText();
    } else if (mode == "--json") {
        PrintJson();
    } else {
        return Usage();
    }
    std::cout.flush();
    return std::cout.good() ? 0 : 1;
}

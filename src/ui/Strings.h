#pragma once
// Strings: every text the game puts on screen, in simplified Chinese, traditional Chinese and English, under short
// ASCII keys. One static table, built on first use and never changed afterwards; main thread only.
//
// Texts are UTF-8. Chinese texts use full-width punctuation; the ": " between a HUD label and its value is added by
// the UI, not stored here. Some texts hold "\n" line breaks and the placeholders {0} and {1} that callers fill in.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace trw {

class Strings {
public:
    // Language codes, the index into each key's three texts.
    static constexpr int ZH = 0;    // simplified Chinese
    static constexpr int HANT = 1;  // traditional Chinese
    static constexpr int EN = 2;    // English
    static constexpr int LanguageCount = 3;

    // Number of keys in the table.
    static constexpr int KeyCount = 62;

    // The text of key in language lang, unchanged (even if empty). When the key is not in the table or lang is
    // outside 0..2 the result is the key in square brackets ("[key]"): it never fails and never logs. The
    // reference stays valid for the life of the process; looking up a present key copies nothing.
    static const std::string& Get(int lang, std::string_view key);

    // True exactly when the key is in the table with three non-empty texts (the completeness probe of the
    // diagnostics).
    static bool HasAllLanguages(std::string_view key);

    // Every key of the table. The order is the order the table was filled in, but callers must not rely on it.
    static const std::vector<std::string>& AllKeys();

    // s without pictographs and their joiners (U+1F000..U+1FAFF, U+2600..U+27BF, U+2194, U+200D, U+FE0F), and
    // without leading white space; trailing white space stays. The banners use it so a slogan starts with its
    // first word. Bytes that are not well-formed UTF-8 are copied through unchanged, one by one.
    static std::string StripEmoji(std::string_view s);
    // The same into out (replacing what it held): a caller that keeps out builds no new string once it is large
    // enough. s must not lie inside out.
    static void StripEmojiInto(std::string_view s, std::string& out);

    Strings() = delete;
};

}  // namespace trw

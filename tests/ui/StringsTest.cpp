/*
 * Checks the game's text table and the filter that takes pictographs out of a text before it is
 * shown. The tests work through the static functions of Strings alone, so they share no state and
 * can run in any order. The first ones fix how a lookup behaves, including unknown keys and
 * languages; the middle ones fix the wording rules of single texts, with the head definitions
 * supplying the name and slogan keys. The last one feeds the filter hand-written strings at the
 * edges of its ranges. Texts are compared as UTF-8 bytes, so offsets and sizes here count bytes
 * and not characters.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

#include "flying/HeadDefs.h"
#include "ui/Strings.h"

using trw::Strings;

namespace {

// Each pass stores the text before a separator and moves from past it; the rest is stored at the
// end, so n separators give n + 1 parts and an empty text gives one empty part. "a\nb" cut at "\n"
// gives "a", then from is 2 and the rest is "b". The separator must not be empty, because from
// would then never advance.
std::vector<std::string> Split(const std::string& s, const std::string& sep) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t at; (at = s.find(sep, from)) != std::string::npos; from = at + sep.size())
        parts.push_back(s.substr(from, at - from));
    parts.push_back(s.substr(from));
    return parts;
}

// Searching backwards from position 0 can match only at position 0, so the rest of the text is not
// scanned.
bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.rfind(prefix, 0) == 0;
}
bool EndsWith(const std::string& s, const std::string& suffix) {
    // The size test must come first: the sizes are unsigned, so a suffix longer than the text
    // would wrap the start position to a huge value.
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

const char* const Crown = "\U0001F451";

}  // namespace

TEST(StringsTest, GetGivesTheTextOrTheKeyInBrackets) {
    struct Case {
        int lang;
        std::string key;
        std::string expected;
    };
    // A language outside the table gives the bracketed key even when the key exists, and the two
    // extreme int values would expose an index taken before the range check. Placeholders such as
    // {0} come back unfilled, since filling them is the caller's work.
    const std::vector<Case> cases = {
        {Strings::EN, "start", "Start Game"},
        {Strings::HANT, "best", "最高分"},
        {Strings::ZH, "liferestore", "+1 命！"},
        {Strings::ZH, "trackfmt", "曲目 {0}/6：{1}"},
        {Strings::EN, "combo", "COMBO x{0} +{1}"},
        {3, "start", "[start]"},
        {-1, "start", "[start]"},
        {INT_MIN, "start", "[start]"},
        {INT_MAX, "pause", "[pause]"},
        {Strings::EN, "no_such_key", "[no_such_key]"},
        {Strings::ZH, "Start", "[Start]"},  // keys are case-sensitive
        {Strings::EN, "", "[]"},
        {7, "also_missing", "[also_missing]"},
    };
    for (const Case& c : cases) {
        // The checks in the loop share one source line, so the trace tells which key and language
        // failed.
        SCOPED_TRACE(c.key + " lang " + std::to_string(c.lang));
        EXPECT_EQ(Strings::Get(c.lang, c.key), c.expected);
    }
}

// Addresses are compared, not contents. One key is put together at run time, so the match must
// come from its characters and not from the string object passed in.
TEST(StringsTest, GetHandsOutTheStoredTextWithoutCopying) {
    // The HUD asks every frame: the same object each time, for present and missing keys alike.
    EXPECT_EQ(&Strings::Get(Strings::EN, "score"), &Strings::Get(Strings::EN, std::string("sc") + "ore"));
    EXPECT_NE(&Strings::Get(Strings::EN, "score"), &Strings::Get(Strings::ZH, "score"));
    // The reference is held across a second lookup and read again afterwards, so a missing key's
    // text has to be stored somewhere that lasts. The language plays no part in it: both lookups
    // give one object.
    const std::string& missing = Strings::Get(Strings::EN, "gone_key");
    EXPECT_EQ(&missing, &Strings::Get(Strings::ZH, "gone_key"));
    EXPECT_EQ(missing, "[gone_key]");
}

TEST(StringsTest, AllSixtyTwoKeysInOrderWithThreeTexts) {
    const std::vector<std::string> expected = {
        "title",          "motto",         "start",       "restart",     "totitle",      "resume",
        "pause",          "paused",        "gameover",    "bombed",      "score",        "best",
        "lives",          "sliced",        "soundon",     "soundoff",    "track",        "language",
        "newbest",        "liferestore",   "combo",       "bgline1",     "bgline2",      "trackfmt",
        "credit",         "howto",         "boom_ruvo",   "boom_demla",  "shout_hobrun", "shout_corvath",
        "shout_ostravin", "shout_fonwi",   "shout_murto", "shout_gurno", "shout_ufrid",  "shout_kesh",
        "shout_fasquel",  "shout_abrix",   "shout_palik", "shout_jelko", "shout_wardu",  "shout_tazmerel",
        "shout_bilzo",    "shout_nebrosk", "nm_ruvo",     "nm_demla",    "nm_hobrun",    "nm_corvath",
        "nm_ostravin",    "nm_fonwi",      "nm_murto",    "nm_gurno",    "nm_ufrid",     "nm_kesh",
        "nm_fasquel",     "nm_abrix",      "nm_palik",    "nm_jelko",    "nm_wardu",     "nm_tazmerel",
        "nm_bilzo",       "nm_nebrosk"};
    // Guards the list above against a slip in editing; comparing the vectors then checks the order
    // of the keys as well as their presence.
    ASSERT_EQ(expected.size(), 62u);
    EXPECT_EQ(Strings::AllKeys(), expected);
    for (const std::string& key : expected) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(Strings::HasAllLanguages(key));
        // A non-empty text proves little alone, since a lookup that fails gives the bracketed key;
        // HasAllLanguages is what rules that out.
        for (int lang = 0; lang < Strings::LanguageCount; ++lang) EXPECT_FALSE(Strings::Get(lang, key).empty());
    }
    EXPECT_FALSE(Strings::HasAllLanguages("no_such_key"));
    EXPECT_FALSE(Strings::HasAllLanguages(""));
    EXPECT_FALSE(Strings::HasAllLanguages("[start]"));
}

TEST(StringsTest, ChineseTextsUseFullWidthPunctuation) {
    for (const std::string& key : Strings::AllKeys())
        for (int lang : {Strings::ZH, Strings::HANT}) {
            const std::string& text = Strings::Get(lang, key);
            SCOPED_TRACE(key + ": " + text);
            // Searching byte by byte is sound here because ASCII values never occur inside a
            // multi-byte UTF-8 character, so the full-width marks cannot match by accident.
            EXPECT_EQ(text.find_first_of("!?,:;()"), std::string::npos);
        }
}

TEST(StringsTest, TitleMottoAndCreditHaveTheirForms) {
    for (int lang : {Strings::ZH, Strings::HANT}) {
        const std::string& title = Strings::Get(lang, "title");
        EXPECT_TRUE(StartsWith(title, "《") && EndsWith(title, "》")) << title;
        const auto phrases = Split(Strings::Get(lang, "motto"), " · ");
        EXPECT_EQ(phrases.size(), 4u);
        EXPECT_EQ(Strings::Get(lang, "motto").find('\n'), std::string::npos);
        const auto credits = Split(Strings::Get(lang, "credit"), " · ");
        // Stops the test on a wrong count, as does the check on each label and name, because the
        // parts are indexed right after it.
        ASSERT_EQ(credits.size(), 2u);
        for (const std::string& credit : credits) {
            const auto labelAndName = Split(credit, "：");
            ASSERT_EQ(labelAndName.size(), 2u) << credit;
            EXPECT_FALSE(labelAndName[0].empty());
            EXPECT_FALSE(labelAndName[1].empty());
        }
    }
    // English spreads the four phrases over two lines of two, while the Chinese mottos above keep
    // all four on one line.
    const auto lines = Split(Strings::Get(Strings::EN, "motto"), "\n");
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& line : lines) EXPECT_EQ(Split(line, " · ").size(), 2u) << line;
    EXPECT_EQ(Split(Strings::Get(Strings::EN, "credit"), " · ").size(), 2u);
    for (int lang = 0; lang < Strings::LanguageCount; ++lang)
        for (const char* key : {"title", "bgline1", "bgline2"})
            EXPECT_EQ(Strings::Get(lang, key).find('\n'), std::string::npos) << key;
}

TEST(StringsTest, HowToHasFiveLinesNamingTheSpecialHead) {
    // The rows are indexed by language number, so their order must follow the constants in
    // Strings, and a further language needs a further row.
    const std::vector<std::vector<std::string>> expected = {
        {"拖动手指或鼠标切开头像得分。", "头像 +50 分（稀有）。", "一次划切 3 个以上有连击加成。",
         "切到炸弹立即结束，漏切扣 1 命。", "每得 100 分恢复 1 命（最多 3 命）。"},
        {"拖動手指或鼠標切開頭像得分。", "頭像 +50 分（稀有）。", "一次劃切 3 個以上有連擊加成。",
         "切到炸彈立即結束，漏切扣 1 命。", "每得 100 分恢復 1 命（最多 3 命）。"},
        {"Drag to slice the heads and score.", "'s head is +50 (rare).", "Slice 3+ in one swipe for a combo bonus.",
         "Slicing the bomb ends the game at once.",
         "Missing a head costs 1 life. Every 100 points restores 1 life (max 3)."}};
    for (int lang = 0; lang < Strings::LanguageCount; ++lang) {
        SCOPED_TRACE(lang);
        const auto lines = Split(Strings::Get(lang, "howto"), "\n");
        ASSERT_EQ(lines.size(), 5u);
        for (size_t i = 0; i < lines.size(); ++i) {
            // The second line is the head's display name followed by the expected remainder, so
            // renaming the head in the table does not break this test.
            const std::string want = i == 1 ? Strings::Get(lang, "nm_ruvo") + expected[lang][1] : expected[lang][i];
            EXPECT_EQ(lines[i], want);
        }
    }
}

TEST(StringsTest, SlogansHaveTheirForms) {
    struct Boom {
        const char* key;
        const char* pictograph;
    };
    // Both slogans are a pictograph, one blank and the words. The crown takes four bytes, so the
    // words start at byte 5, which is what must be left after stripping.
    for (const Boom& b : {Boom{"boom_ruvo", Crown}, Boom{"boom_demla", "\U0001F4A5"}})
        for (int lang = 0; lang < Strings::LanguageCount; ++lang) {
            const std::string& text = Strings::Get(lang, b.key);
            SCOPED_TRACE(text);
            EXPECT_TRUE(StartsWith(text, std::string(b.pictograph) + " "));
            EXPECT_TRUE(EndsWith(text, lang == Strings::EN ? "!" : "！"));
            // The banner shows it from the first word on.
            EXPECT_EQ(Strings::StripEmoji(text), text.substr(std::string(b.pictograph).size() + 1));
        }

    for (const auto& def : trw::HeadDefs::All()) {
        // Slogans under other keys have another form and are left out here.
        if (!StartsWith(def.SloganKey, "shout_")) continue;
        for (int lang = 0; lang < Strings::LanguageCount; ++lang) {
            const std::string& name = Strings::Get(lang, def.NameKey);
            const std::string& slogan = Strings::Get(lang, def.SloganKey);
            SCOPED_TRACE(slogan);
            const std::string separator = lang == Strings::EN ? " \u2014 " : "，";
            // Must stop on failure: the substr below throws when its start lies beyond the end of
            // the slogan.
            ASSERT_TRUE(StartsWith(slogan, name + separator));
            const std::string phrase = slogan.substr(name.size() + separator.size());
            EXPECT_FALSE(phrase.empty());
            // One head's slogan is a question in all languages; the others end in an exclamation
            // mark, full-width in Chinese.
            const bool asks = def.Id == "tazmerel";
            const std::string end = lang == Strings::EN ? (asks ? "?" : "!") : (asks ? "？" : "！");
            EXPECT_TRUE(EndsWith(phrase, end));
            EXPECT_EQ(Strings::StripEmoji(slogan), slogan);  // nothing for the banner to take away
        }
    }
}

TEST(StringsTest, DisplayNamesAreDistinct) {
    for (int lang = 0; lang < Strings::LanguageCount; ++lang) {
        std::set<std::string> names;
        for (const auto& def : trw::HeadDefs::All()) names.insert(Strings::Get(lang, def.NameKey));
        // The set drops duplicates, so two heads sharing a name would make it smaller than the
        // list of heads.
        EXPECT_EQ(names.size(), trw::HeadDefs::All().size()) << lang;
    }
}

TEST(StringsTest, StripEmojiRemovesPictographsAndLeadingWhiteSpace) {
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    // The range cases come in pairs, the last code point that goes beside the first that stays:
    // U+1FAFF and U+1FB00, U+27BF and U+27C0. Joiners and the emoji mark go along with their
    // pictographs. White space is cut only at the front of what remains, so "Go " keeps its blank
    // once the crown behind it is gone. The malformed literals are split because a hex escape
    // would otherwise take a following b as one more digit.
    const std::vector<Case> cases = {
        {"empty", "", ""},
        {"crown", std::string(Crown) + " Pause", "Pause"},
        {"plain text unchanged", "Start Game", "Start Game"},
        {"chinese unchanged", "切到炸弹！", "切到炸弹！"},
        {"pair outside the range stays", "a\U00020000b", "a\U00020000b"},
        {"heart with emoji mark", "a\u2764\uFE0Fb", "ab"},
        {"leftwards arrow stays", "a\u2190b", "a\u2190b"},
        {"left right arrow goes", "a\u2194b", "ab"},
        {"joined family", "\U0001F468\u200D\U0001F469\u200D\U0001F467 hi", "hi"},
        {"range start U+1F000", "x\U0001F000y", "xy"},
        {"range end U+1FAFF", "x\U0001FAFFy", "xy"},
        {"just past U+1FAFF", "x\U0001FB00y", "x\U0001FB00y"},
        {"just before U+2600", "x\u25FFy", "x\u25FFy"},
        {"U+2600", "x\u2600y", "xy"},
        {"U+27BF", "x\u27BFy", "xy"},
        {"just past U+27BF", "x\u27C0y", "x\u27C0y"},
        {"leading blanks and breaks go, trailing stay", " \n\t Go \n", "Go \n"},
        {"ideographic space leads", "\u3000\u00A0Go", "Go"},
        {"white space after a pictograph", std::string(Crown) + "  \n X", "X"},
        {"inner white space stays", "a  b", "a  b"},
        {"only pictographs", std::string(Crown) + "\U0001F4A5", ""},
        {"only white space", "  \n ", ""},
        {"pictograph at the end", std::string("Go ") + Crown, "Go "},
        {"malformed bytes are kept",
         "a\xFF"
         "b\xC3",
         "a\xFF"
         "b\xC3"},
        {"encoded surrogate is kept byte by byte",
         "\xED\xA0\x80"
         "x",
         "\xED\xA0\x80"
         "x"},
        {"truncated pictograph is kept", "\xF0\x9F\x91", "\xF0\x9F\x91"},
    };
    for (const Case& c : cases) EXPECT_EQ(Strings::StripEmoji(c.in), c.out) << c.name;
}

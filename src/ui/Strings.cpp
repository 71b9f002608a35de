#include "ui/Strings.h"

#include <cstdint>
#include <functional>
#include <unordered_map>

namespace trw {

namespace {

using Texts = std::array<std::string, Strings::LanguageCount>;

// Hash that accepts string views, so a lookup by std::string_view builds no std::string.
struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

using Table = std::unordered_map<std::string, Texts, KeyHash, std::equal_to<>>;

// One character of the cast: its display name and the phrase that follows the name in its slogan.
struct Character {
    const char* Id;
    Texts Name;
    Texts Phrase;
};

// The sixteen heads whose slogans are "name, phrase". Their display names also open their slogans.
constexpr int CastSize = 16;

const Character& CastMember(int i) {
    static const Character cast[CastSize] = {
        {"hobrun", {"面包师霍布", "麵包師霍布", "Baker Hobrun"}, {"面粉就是力量！", "麵粉就是力量！", "Flour power!"}},
        {"corvath",
         {"柯瓦斯伯爵", "柯瓦斯伯爵", "Count Corvath"},
         {"夜晚才刚开始！", "夜晚才剛開始！", "The night is young!"}},
        {"ostravin",
         {"奥斯特船长", "奧斯特船長", "Captain Ostravin"},
         {"全员上甲板！", "全員上甲板！", "All hands on deck!"}},
        {"fonwi", {"DJ芳薇", "DJ芳薇", "DJ Fonwi"}, {"节拍走起！", "節拍走起！", "Drop the beat!"}},
        {"murto", {"莫托爷爷", "莫托爺爺", "Grandpa Murto"}, {"想当年！", "想當年！", "Back in my day!"}},
        {"gurno", {"大力古诺", "大力古諾", "Gurno the Mighty"}, {"肌肉至上！", "肌肉至上！", "Muscles first!"}},
        {"ufrid", {"巫师乌弗", "巫師烏弗", "Ufrid the Wizard"}, {"变变变！", "變變變！", "Abracadabra!"}},
        {"kesh",
         {"杂技演员凯什", "雜技演員凱什", "Kesh the Acrobat"},
         {"你追不上我！", "你追不上我！", "Too fast for you!"}},
        {"fasquel", {"法斯凯夫人", "法斯凱夫人", "Madame Fasquel"}, {"美翻全场！", "美翻全場！", "Simply fabulous!"}},
        {"abrix",
         {"机器人阿布", "機器人阿布", "Robo Abrix"},
         {"哔哔，过载啦！", "嗶嗶，過載啦！", "Beep boop, overload!"}},
        {"palik",
         {"小丑帕利", "小丑帕利", "Palik the Clown"},
         {"叭叭，笑一个！", "叭叭，笑一個！", "Honk honk, smile!"}},
        {"jelko", {"太空人杰科", "太空人傑科", "Astro Jelko"}, {"冲向星辰！", "衝向星辰！", "To the stars!"}},
        {"wardu", {"瓦杜爵士", "瓦杜爵士", "Sir Wardu"}, {"为了荣耀！", "為了榮耀！", "For honour!"}},
        {"tazmerel", {"塔兹侦探", "塔茲偵探", "Detective Tazmerel"}, {"谁干的？", "誰幹的？", "Whodunit?"}},
        {"bilzo", {"牛仔比佐", "牛仔比佐", "Cowboy Bilzo"}, {"咿哈！", "咿哈！", "Yee-haw!"}},
        {"nebrosk", {"摇滚内布", "搖滾內布", "Nebrosk the Rocker"}, {"嗨起来！", "嗨起來！", "Rock and roll!"}},
    };
    return cast[i];
}

struct Built {
    Table T;
    std::vector<std::string> Keys;
};

Built Build() {
    // The two heads whose slogans are a pictograph and an exclamation.
    const Texts ruvoName = {"鲁沃大王", "魯沃大王", "King Ruvo"};
    const Texts demlaName = {"爆破戴拉", "爆破戴拉", "Demla Dynamite"};

    Built b;
    b.T.reserve(Strings::KeyCount);
    b.Keys.reserve(Strings::KeyCount);
    auto add = [&b](std::string key, Texts texts) {
        b.Keys.push_back(key);
        b.T.emplace(std::move(key), std::move(texts));
    };
    // Name + separator + phrase, per language: the slogan form of the sixteen ordinary heads.
    auto slogan = [](const Character& c) {
        return Texts{c.Name[0] + "，" + c.Phrase[0], c.Name[1] + "，" + c.Phrase[1],
                     c.Name[2] + " \u2014 " + c.Phrase[2]};
    };

    add("title", {"《塔洛维克：头头是刀》", "《塔洛維克：頭頭是刀》", "Tarrowick: Heads Up!"});
    add("motto", {"眼要快 · 手要稳 · 刀要狠 · 别碰雷", "眼要快 · 手要穩 · 刀要狠 · 別碰雷",
                  "Quick eyes · Steady hands\nSharp blade · No bombs"});
    add("start", {"开始游戏", "開始遊戲", "Start Game"});
    add("restart", {"重新开始", "重新開始", "Restart"});
    add("totitle", {"回到标题", "回到標題", "Back to Title"});
    add("resume", {"继续", "繼續", "Resume"});
    add("pause", {"暂停", "暫停", "Pause"});
    add("paused", {"已暂停", "已暫停", "Paused"});
    add("gameover", {"游戏结束", "遊戲結束", "Game Over"});
    add("bombed", {"切到炸弹！", "切到炸彈！", "Bomb sliced!"});
    add("score", {"分数", "分數", "Score"});
    add("best", {"最高分", "最高分", "Best"});
    add("lives", {"生命", "生命", "Lives"});
    add("sliced", {"已切", "已切", "Sliced"});
    add("soundon", {"声音：开", "聲音：開", "Sound: On"});
    add("soundoff", {"声音：关", "聲音：關", "Sound: Off"});
    add("track", {"音乐", "音樂", "Music"});
    add("language", {"语言", "語言", "Language"});
    add("newbest", {"新纪录！", "新紀錄！", "New Best!"});
    add("liferestore", {"+1 命！", "+1 命！", "+1 LIFE!"});
    add("combo", {"连击 x{0} +{1}", "連擊 x{0} +{1}", "COMBO x{0} +{1}"});
    add("bgline1", {"手起刀落", "手起刀落", "SLICE THE SKY"});
    add("bgline2", {"一刀一个准", "一刀一個準", "NEVER MISS A HEAD"});
    add("trackfmt", {"曲目 {0}/6：{1}", "曲目 {0}/6：{1}", "Track {0}/6: {1}"});
    add("credit", {"出品：夜枭工坊 · 创始：刀刀船长", "出品：夜梟工坊 · 創始：刀刀船長",
                   "Produced by Night Owl Works · Founded by Captain Slash"});
    add("howto", {"拖动手指或鼠标切开头像得分。\n" + ruvoName[0] +
                      "头像 +50 分（稀有）。\n"
                      "一次划切 3 个以上有连击加成。\n"
                      "切到炸弹立即结束，漏切扣 1 命。\n"
                      "每得 100 分恢复 1 命（最多 3 命）。",
                  "拖動手指或鼠標切開頭像得分。\n" + ruvoName[1] +
                      "頭像 +50 分（稀有）。\n"
                      "一次劃切 3 個以上有連擊加成。\n"
                      "切到炸彈立即結束，漏切扣 1 命。\n"
                      "每得 100 分恢復 1 命（最多 3 命）。",
                  "Drag to slice the heads and score.\n" + ruvoName[2] +
                      "'s head is +50 (rare).\n"
                      "Slice 3+ in one swipe for a combo bonus.\n"
                      "Slicing the bomb ends the game at once.\n"
                      "Missing a head costs 1 life. Every 100 points restores 1 life (max 3)."});
    // U+1F451 crown and U+1F4A5 collision: StripEmoji takes them (and the blank after them) off the banner.
    add("boom_ruvo", {"\U0001F451 本王驾到！", "\U0001F451 本王駕到！", "\U0001F451 Bow to the King!"});
    add("boom_demla", {"\U0001F4A5 轰隆隆！", "\U0001F4A5 轟隆隆！", "\U0001F4A5 Kaboom!"});
    for (int i = 0; i < CastSize; ++i) add(std::string("shout_") + CastMember(i).Id, slogan(CastMember(i)));
    add("nm_ruvo", ruvoName);
    add("nm_demla", demlaName);
    for (int i = 0; i < CastSize; ++i) add(std::string("nm_") + CastMember(i).Id, CastMember(i).Name);
    return b;
}

const Built& Data() {
    static const Built built = Build();
    return built;
}

// Decodes one well-formed UTF-8 sequence at s[i]. Returns its length in bytes and sets cp, or 0 when the byte at
// s[i] does not start a well-formed sequence (stray continuation byte, overlong form, encoded surrogate, truncated
// sequence, value above U+10FFFF).
size_t DecodeUtf8(std::string_view s, size_t i, uint32_t& cp) {
    const auto byte = [&s](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    size_t len;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        const unsigned char c = byte(i + k);
        if (k == 1 ? (c < lo || c > hi) : (c < 0x80 || c > 0xBF)) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    return len;
}

bool IsPictograph(uint32_t cp) {
    return (cp >= 0x1F000 && cp <= 0x1FAFF) || (cp >= 0x2600 && cp <= 0x27BF) || cp == 0x200D || cp == 0x2194 ||
           cp == 0xFE0F;
}

// The Unicode White_Space set.
bool IsWhiteSpace(uint32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

}  // namespace

const std::string& Strings::Get(int lang, std::string_view key) {
    const Table& t = Data().T;
    if (auto it = t.find(key); it != t.end() && lang >= 0 && lang < static_cast<int>(it->second.size()))
        return it->second[static_cast<size_t>(lang)];
    // The bracketed form is made once per distinct key and kept, so the caller can hold the reference like any
    // other text. Only keys the code asks for land here, a small and fixed set.
    static std::unordered_map<std::string, std::string, KeyHash, std::equal_to<>> missing;
    if (auto it = missing.find(key); it != missing.end()) return it->second;
    std::string bracketed;
    bracketed.reserve(key.size() + 2);
    bracketed.append("[").append(key).append("]");
    return missing.emplace(std::string(key), std::move(bracketed)).first->second;
}

bool Strings::HasAllLanguages(std::string_view key) {
    const Table& t = Data().T;
    auto it = t.find(key);
    if (it == t.end() || it->second.size() != LanguageCount) return false;
    for (const std::string& text : it->second)
        if (text.empty()) return false;
    return true;
}

const std::vector<std::string>& Strings::AllKeys() {
    return Data().Keys;
}

std::string Strings::StripEmoji(std::string_view s) {
    std::string out;
    StripEmojiInto(s, out);
    return out;
}

void Strings::StripEmojiInto(std::string_view s, std::string& out) {
    out.clear();
    if (s.empty()) return;
    out.reserve(s.size());
    bool leading = true;  // still inside the white space at the start of the result
    for (size_t i = 0; i < s.size();) {
        uint32_t cp = 0;
        const size_t len = DecodeUtf8(s, i, cp);
        if (len == 0) {
            out.push_back(s[i]);
            leading = false;
            ++i;
            continue;
        }
        if (!IsPictograph(cp) && !(leading && IsWhiteSpace(cp))) {
            out.append(s.substr(i, len));
            leading = false;
        }
        i += len;
    }
}

}  // namespace trw

#pragma once
// Font: a TrueType or OpenType face (.ttf, .otf, or the first face of a .ttc collection) with its glyph atlas.
//
// Glyphs are rasterised with stb_truetype and turned into signed distance fields (DistanceField), BakeEm pixels
// to the em with Padding pixels of distance around each, and packed into one AtlasSize x AtlasSize single-channel atlas
// the first time they are asked for; so only the glyphs that are used are made, and one atlas serves every size (the
// text shader turns the distance into a sharp edge at any scale). A code point the font lacks has no glyph: text skips
// it. When the atlas is full, further new glyphs are skipped the same way, with one warning.
//
// Fonts load by asset path: Font::Load("Fonts/CJKFont") finds assets/Fonts/CJKFont.otf, .ttf or .ttc; the font's
// name is the asset's name ("CJKFont"). Loads are cached by path, so every text of the game shares one atlas.
//
// Making a glyph costs a fraction of a millisecond, too much for a first frame of a hundred glyphs or a frame of
// play that meets new ones. So the build bakes every glyph of the font once (tools/bake-glyphs) into a file
// beside it, "Fonts/CJKFont.glyphs", which Load reads when it is there and made from these very font bytes and
// atlas settings (anything else is skipped with a warning, and glyphs are made as needed). Where there is no such
// file (the web page, which keeps its first download small), PrepareSome makes the rest of the font's glyphs a
// few at a time, within a time budget, between frames.
// A missing, unreadable, truncated or damaged font (a table outside the file or failing its checksum) loads as
// none (null) with an error log line naming the path. The checks catch damaged files, not fonts made to attack
// the parser: fonts are the game's own assets.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/DistanceField.h"

struct stbtt_fontinfo;
struct stbrp_context;
struct stbrp_node;

namespace eng {

// One glyph, measured in ems (multiply by the font size for canvas units), y up, relative to the pen on the
// baseline. The box includes the distance-field padding.
struct Glyph {
    int Index = 0;          // glyph index in the font (for kerning)
    float Advance = 0.f;    // pen advance
    glm::vec2 BoxMin{0.f};  // quad corners
    glm::vec2 BoxMax{0.f};
    glm::vec2 UvMin{0.f};  // atlas coordinates of BoxMin (u right, v down the atlas rows)
    glm::vec2 UvMax{0.f};
    bool Visible = false;  // false for blanks (space) and glyphs the atlas had no room for
};

class Font {
public:
    static constexpr int AtlasSize = 2048;
    static constexpr int BakeEm = 48;
    static constexpr int Padding = 6;
    static constexpr uint8_t OnEdge = 128;
    static constexpr int Fine = 2;  // glyphs are rasterised this many times finer before the distance transform

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // By asset path without extension; cached. Null (with an error log line) when missing or corrupt.
    static std::shared_ptr<Font> Load(std::string_view path);
    // Begins Load's work for this path (finding, reading and checking the files, setting the font up) on a thread
    // of its own (see eng::Ahead), so the Load that first asks for it takes it made. That Load logs what went
    // wrong, as it would have without; the baked glyphs are still taken in by it.
    static void LoadAhead(std::string_view path);
    // From a file path; face picks the face of a collection. Not cached.
    static std::shared_ptr<Font> LoadFile(const std::string& file, std::string name, int face = 0);
    // From bytes in memory; null (with an error log line naming `origin`) when they are not a usable font.
    static std::shared_ptr<Font> FromBytes(std::string bytes, std::string name, int face, std::string_view origin);
    // Forgets the cache of Load and a load begun ahead (tests); fonts in use stay alive.
    static void ClearCache();

    const std::string& Name() const { return _name; }
    // A number no other font of this run shares.
    uint64_t Serial() const { return _serial; }
    // Vertical metrics in ems: ascent above the baseline (positive), descent below it (negative), line gap.
    float Ascent() const { return _ascent; }
    float Descent() const { return _descent; }
    float LineGap() const { return _lineGap; }

    bool HasGlyph(uint32_t codepoint) const;
    // The glyph of a code point, made on first use; null when the font has none.
    const Glyph* GetGlyph(uint32_t codepoint);
    // Kerning between two glyph indices, in ems.
    float Kerning(int leftIndex, int rightIndex) const;
    // Makes the glyphs of a text now (for example behind a loading screen) instead of at first draw.
    void Prepare(std::string_view text);
    // Makes glyphs of the font's code points not made yet, for about `seconds`; returns how many are left.
    int PrepareSome(double seconds);

    // ---- baked glyphs ----
    // Every code point the font maps, in increasing order (looked up once).
    const std::vector<uint32_t>& CodePoints();
    // The glyphs made so far and their atlas rows, as the bytes of a .glyphs file.
    std::string SaveBaked() const;
    // Takes the glyphs of a .glyphs file made from this font; false (with a warning naming `origin`, nothing
    // changed) when the file is damaged or was made from other font bytes or other atlas settings.
    bool LoadBaked(std::string_view bytes, std::string_view origin);

    // ---- the atlas ----
    const std::vector<uint8_t>& AtlasPixels() const { return _atlas; }
    int GlyphCount() const { return static_cast<int>(_glyphs.size()); }
    bool AtlasFull() const { return _atlasFull; }
    // The GL texture of the atlas, with every glyph made so far uploaded (needs a current GL context).
    unsigned int Texture();
    // Drops the GL texture (its context is going away); the next Texture() makes it again.
    void ReleaseTexture();

private:
    // What Load needs of a path, made without writing to the log: the font set up (null with the line to log
    // in Failure) and the bytes of its baked glyphs when they are there.
    struct Prepared {
        std::shared_ptr<Font> Made;
        std::string Failure;
        std::string BakedFile;
        std::optional<std::string> Baked;
    };
    struct AheadLoad;
    static AheadLoad& LoadingAhead();
    static Prepared PrepareLoad(const std::string& path);
    // A font from a file; null with the line to log in `why`.
    static std::shared_ptr<Font> Make(const std::string& file, std::string name, int face, std::string& why);

    Font() = default;
    bool Init(std::string bytes, std::string name, int face, std::string_view origin, std::string& why);
    bool Bake(int glyphIndex, Glyph& glyph);

    std::string _name;
    uint64_t _serial = 0;
    std::string _bytes;
    std::unique_ptr<stbtt_fontinfo> _info;
    float _unitsToEm = 0.f;
    float _bakeScale = 0.f;
    float _ascent = 0.f, _descent = 0.f, _lineGap = 0.f;
    bool _hasKerning = false;

    uint64_t _fingerprint = 0;                    // of the font bytes, face and atlas settings (baked files)
    std::vector<uint32_t> _codePoints;            // filled by CodePoints()
    size_t _nextToPrepare = 0;                    // PrepareSome's place in _codePoints
    bool _allOffered = false;                     // PrepareSome has nothing left to do
    std::unordered_map<uint32_t, Glyph> _glyphs;  // made glyphs
    std::unordered_set<uint32_t> _missing;        // code points known to have no glyph
    std::vector<uint8_t> _atlas;
    std::unique_ptr<stbrp_context> _packer;
    std::vector<stbrp_node> _packNodes;
    bool _atlasFull = false;
    std::vector<uint8_t> _fine;  // scratch of Bake: fine coverage and the glyph's field
    std::vector<uint8_t> _sdf;
    DistanceField _field;

    unsigned int _texture = 0;
    int _dirtyMinY = 0, _dirtyMaxY = 0;  // rows not yet uploaded: [min, max)
    int _rowsUsed = 0;                   // rows [0, this) hold every glyph made (the only rows uploaded)
};

}  // namespace eng

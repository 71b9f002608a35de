#include "engine/ui/Font.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include "engine/assets/Assets.h"
#include "engine/core/Ahead.h"
#include "engine/core/AppInfo.h"
#include "engine/core/Log.h"
#include "engine/ui/Utf8.h"

namespace eng {

namespace {

std::unordered_map<std::string, std::shared_ptr<Font>>& Cache() {
    static std::unordered_map<std::string, std::shared_ptr<Font>> cache;
    return cache;
}

uint32_t ReadU32(const std::string& b, size_t at) {
    const auto u = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])); };
    return (u(0) << 24) | (u(1) << 16) | (u(2) << 8) | u(3);
}
uint32_t ReadU16(const std::string& b, size_t at) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 8) | static_cast<uint8_t>(b[at + 1]);
}

// The checksum of a table as the font format defines it: the sum of its big-endian 32-bit words, the last one
// padded with zeros. The head table's checksum is taken with its checkSumAdjustment field (bytes 8..11) as zero.
uint32_t TableChecksum(const std::string& b, size_t start, size_t length, bool head) {
    uint32_t sum = 0;
    for (size_t i = 0; i < length; i += 4) {
        uint32_t word = 0;
        for (size_t k = 0; k < 4; ++k)
            word = (word << 8) | (i + k < length ? static_cast<uint8_t>(b[start + i + k]) : 0u);
        if (head && i == 8) word = 0;
        sum += word;
    }
    return sum;
}

// The character map stb_truetype chose (at `at`), checked as its glyph look-up reads it: every array and every
// place a segment points to must lie inside the file, and the binary-search fields of a format-4 table must be the
// ones its segment count implies (the look-up follows them without looking). A crafted font that passes the
// checksums can no longer send the look-up outside the file.
bool CharacterMapIntact(const std::string& b, size_t at) {
    const size_t n = b.size();
    auto fits = [&](size_t from, uint64_t length) { return from <= n && length <= n - from; };
    if (!fits(at, 4)) return false;
    switch (ReadU16(b, at)) {
        case 0:  // a byte per code, up to the table's length
            return fits(at, ReadU16(b, at + 2)) && ReadU16(b, at + 2) >= 6;
        case 6:  // a run of codes from the first one
            return fits(at, 10) && fits(at + 10, uint64_t{ReadU16(b, at + 8)} * 2);
        case 4: {
            if (!fits(at, 14)) return false;
            const uint32_t segX2 = ReadU16(b, at + 6), range = ReadU16(b, at + 8), selector = ReadU16(b, at + 10),
                           shift = ReadU16(b, at + 12);
            const uint32_t segments = segX2 / 2;
            if (segments == 0 || segX2 % 2 != 0) return false;
            uint32_t power = 1, log = 0;
            while (power * 2 <= segments) power *= 2, ++log;
            if (range != 2 * power || selector != log || shift != segX2 - range) return false;
            // endCode[], a pad, startCode[], idDelta[], idRangeOffset[]
            const size_t ends = at + 14, starts = ends + segX2 + 2, offsets = starts + 2 * uint64_t{segX2};
            if (!fits(ends, 4 * uint64_t{segX2} + 2)) return false;
            for (uint32_t i = 0; i < segments; ++i) {
                const uint32_t end = ReadU16(b, ends + 2 * i), start = ReadU16(b, starts + 2 * i);
                const uint32_t rangeOffset = ReadU16(b, offsets + 2 * i);
                if (start > end) return false;
                if (rangeOffset != 0 && !fits(offsets + 2 * i + rangeOffset, uint64_t{end - start} * 2 + 2))
                    return false;
            }
            return true;
        }
        case 12:
        case 13:  // groups of codes, searched by halves
            return fits(at, 16) && fits(at + 16, uint64_t{ReadU32(b, at + 12)} * 12);
        default:  // formats the look-up does not read: every code is missing
            return true;
    }
}

// stb_truetype trusts the file's offsets and does not defend against damaged data. A damaged file is caught here,
// before it is parsed: the table directory must lie inside the file, every table it lists too, and each table
// must match the checksum the directory gives for it (so a flipped byte anywhere in a table is found).
bool TablesIntact(const std::string& bytes, size_t offset) {
    if (offset + 12 > bytes.size()) return false;
    const uint32_t tables = ReadU16(bytes, offset + 4);
    if (tables == 0 || offset + 12 + static_cast<size_t>(tables) * 16 > bytes.size()) return false;
    for (uint32_t i = 0; i < tables; ++i) {
        const size_t record = offset + 12 + static_cast<size_t>(i) * 16;
        const uint64_t start = ReadU32(bytes, record + 8);
        const uint64_t length = ReadU32(bytes, record + 12);
        if (start + length > bytes.size()) return false;
        const bool head = bytes.compare(record, 4, "head") == 0;
        if (TableChecksum(bytes, start, length, head) != ReadU32(bytes, record + 4)) return false;
        // The character map's encoding records, which the parser walks before anything else checks them.
        if (bytes.compare(record, 4, "cmap") == 0 &&
            (length < 4 || 4 + uint64_t{ReadU16(bytes, start + 2)} * 8 > length))
            return false;
    }
    return true;
}

// FNV-1a, 64 bits: the fingerprint that ties a .glyphs file to the font bytes and settings it was made from.
uint64_t Fnv1a(uint64_t hash, const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
    return hash;
}

constexpr char BakedMagic[] = "ENGGLYPHS1";
constexpr size_t BakedMagicSize = sizeof BakedMagic - 1;
constexpr size_t BakedRecordSize = 4 + 4 + 9 * 4 + 1;

void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFFu));
}
void PutF32(std::string& out, float f) {
    uint32_t v = 0;
    std::memcpy(&v, &f, 4);
    PutU32(out, v);
}
uint32_t GetU32(std::string_view in, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(static_cast<uint8_t>(in[at + static_cast<size_t>(i)])) << (8 * i);
    return v;
}
float GetF32(std::string_view in, size_t at) {
    const uint32_t v = GetU32(in, at);
    float f = 0.f;
    std::memcpy(&f, &v, 4);
    return f;
}

}  // namespace

Font::~Font() {
    ReleaseTexture();
}

// The one load begun ahead, by its asset path.
struct Font::AheadLoad {
    std::string Path;
    Ahead<Prepared> Work;
};

Font::AheadLoad& Font::LoadingAhead() {
    static AheadLoad load;
    return load;
}

std::shared_ptr<Font> Font::Load(std::string_view path) {
    const std::string key(path);
    auto& cache = Cache();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::optional<Prepared> ready;
    if (LoadingAhead().Path == key) ready = LoadingAhead().Work.Take();
    if (!ready) ready = PrepareLoad(key);
    if (!ready->Made) {
        Log::Error(ready->Failure);
        return nullptr;
    }
    std::shared_ptr<Font> font = std::move(ready->Made);
    // The glyphs the build baked for this font, when they are beside it.
    if (ready->Baked) font->LoadBaked(*ready->Baked, ready->BakedFile);
    cache.emplace(key, font);
    return font;
}

void Font::LoadAhead(std::string_view path) {
    const std::string key(path);
    if (Cache().count(key) || (LoadingAhead().Path == key && LoadingAhead().Work.Begun())) return;
    LoadingAhead().Path = key;
    LoadingAhead().Work.Begin([key] { return PrepareLoad(key); });
}

Font::Prepared Font::PrepareLoad(const std::string& path) {
    Prepared ready;
    const std::string file = Assets::Resolve(path, {".otf", ".ttf", ".ttc"});
    if (file.empty()) {
        ready.Failure = "font not found: " + path + " (.otf, .ttf or .ttc)";
        return ready;
    }
    ready.Made = Make(file, Assets::NameOf(path), 0, ready.Failure);
    if (!ready.Made) return ready;
    if (std::string baked = Assets::Resolve(path, {".glyphs"}); !baked.empty() && !Assets::IsDeferred(baked)) {
        ready.Baked = Assets::ReadBytes(baked);
        ready.BakedFile = std::move(baked);
    }
    return ready;
}

std::shared_ptr<Font> Font::Make(const std::string& file, std::string name, int face, std::string& why) {
    std::string error;
    auto bytes = Assets::ReadBytes(file, &error);
    if (!bytes) {
        why = "font could not be read: " + file + " (" + error + ")";
        return nullptr;
    }
    std::shared_ptr<Font> font(new Font());
    if (!font->Init(std::move(*bytes), std::move(name), face, file, why)) return nullptr;
    return font;
}

std::shared_ptr<Font> Font::LoadFile(const std::string& file, std::string name, int face) {
    std::string why;
    auto font = Make(file, std::move(name), face, why);
    if (!font) Log::Error(why);
    return font;
}

std::shared_ptr<Font> Font::FromBytes(std::string bytes, std::string name, int face, std::string_view origin) {
    std::shared_ptr<Font> font(new Font());
    std::string why;
    if (!font->Init(std::move(bytes), std::move(name), face, origin, why)) {
        Log::Error(why);
        return nullptr;
    }
    return font;
}

void Font::ClearCache() {
    Cache().clear();
    LoadingAhead().Work.Take();  // a load begun ahead and not taken is waited for and dropped
}

bool Font::Init(std::string bytes, std::string name, int face, std::string_view origin, std::string& why) {
    const std::string where(origin);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < 12) {
        why = "font is not a TrueType or OpenType file: " + where;
        return false;
    }
    const bool collection = std::memcmp(bytes.data(), "ttcf", 4) == 0;
    if (collection) {
        // The offsets table of the collection must fit before stb_truetype walks it.
        if (bytes.size() < 16 || 12 + static_cast<size_t>(ReadU32(bytes, 8)) * 4 > bytes.size()) {
            why = "font collection is damaged: " + where;
            return false;
        }
    }
    const int count = stbtt_GetNumberOfFonts(data);
    if (count <= 0 || face < 0 || face >= count) {
        why = "font has no face " + std::to_string(face) + ": " + where;
        return false;
    }
    const int offset = stbtt_GetFontOffsetForIndex(data, face);
    if (offset < 0 || !TablesIntact(bytes, static_cast<size_t>(offset))) {
        why = "font is damaged or truncated: " + where;
        return false;
    }
    _bytes = std::move(bytes);
    _info = std::make_unique<stbtt_fontinfo>();
    if (!stbtt_InitFont(_info.get(), reinterpret_cast<const unsigned char*>(_bytes.data()), offset)) {
        why = "font could not be parsed: " + where;
        return false;
    }
    if (_info->index_map <= 0 || !CharacterMapIntact(_bytes, static_cast<size_t>(_info->index_map))) {
        why = "font's character map is damaged: " + where;
        return false;
    }
    _name = std::move(name);
    static std::atomic<uint64_t> serials{0};  // fonts may be set up on a thread of their own (LoadAhead)
    _serial = ++serials;
    _unitsToEm = stbtt_ScaleForMappingEmToPixels(_info.get(), 1.f);
    _bakeScale = stbtt_ScaleForMappingEmToPixels(_info.get(), static_cast<float>(BakeEm));
    int ascent = 0, descent = 0, gap = 0;
    // The horizontal header's metrics: the line height fonts are made for (the typographic ones of CJK fonts are
    // one em, too tight for lines of Chinese).
    stbtt_GetFontVMetrics(_info.get(), &ascent, &descent, &gap);
    _ascent = static_cast<float>(ascent) * _unitsToEm;
    _descent = static_cast<float>(descent) * _unitsToEm;
    _lineGap = static_cast<float>(gap) * _unitsToEm;
    if (_ascent - _descent <= 0.f) {  // broken metrics: fall back to the usual proportions
        _ascent = 0.88f;
        _descent = -0.12f;
    }
    _hasKerning = _info->kern != 0 || _info->gpos != 0;
    const int settings[] = {offset, BakeEm, Padding, Fine, AtlasSize, OnEdge};
    _fingerprint = Fnv1a(Fnv1a(14695981039346656037ull, _bytes.data(), _bytes.size()), settings, sizeof settings);

    _atlas.assign(static_cast<size_t>(AtlasSize) * AtlasSize, 0);
    _packer = std::make_unique<stbrp_context>();
    _packNodes.resize(AtlasSize);
    stbrp_init_target(_packer.get(), AtlasSize, AtlasSize, _packNodes.data(), AtlasSize);
    return true;
}

bool Font::HasGlyph(uint32_t codepoint) const {
    return stbtt_FindGlyphIndex(_info.get(), static_cast<int>(codepoint)) != 0;
}

const Glyph* Font::GetGlyph(uint32_t codepoint) {
    if (auto it = _glyphs.find(codepoint); it != _glyphs.end()) return &it->second;
    if (_missing.count(codepoint)) return nullptr;
    const int index = stbtt_FindGlyphIndex(_info.get(), static_cast<int>(codepoint));
    if (index == 0) {
        _missing.insert(codepoint);
        return nullptr;
    }
    Glyph glyph;
    glyph.Index = index;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(_info.get(), index, &advance, &bearing);
    glyph.Advance = static_cast<float>(advance) * _unitsToEm;
    if (!Bake(index, glyph)) glyph.Visible = false;
    return &_glyphs.emplace(codepoint, glyph).first->second;
}

bool Font::Bake(int glyphIndex, Glyph& glyph) {
    if (stbtt_IsGlyphEmpty(_info.get(), glyphIndex)) return false;
    if (_atlasFull) return false;
    // The glyph's box at Fine times the atlas resolution, widened to whole atlas texels plus the padding.
    const float fineScale = _bakeScale * static_cast<float>(Fine);
    int ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
    stbtt_GetGlyphBitmapBox(_info.get(), glyphIndex, fineScale, fineScale, &ix0, &iy0, &ix1, &iy1);
    if (ix1 <= ix0 || iy1 <= iy0) return false;
    const auto floorDiv = [](int a) { return a >= 0 ? a / Fine : -((-a + Fine - 1) / Fine); };
    const int xoff = floorDiv(ix0) - Padding, yoff = floorDiv(iy0) - Padding;
    const int w = -floorDiv(-ix1) + Padding - xoff, h = -floorDiv(-iy1) + Padding - yoff;
    const int fineWidth = w * Fine, fineHeight = h * Fine;
    _fine.assign(static_cast<size_t>(fineWidth) * static_cast<size_t>(fineHeight), 0);
    const size_t at = static_cast<size_t>(iy0 - yoff * Fine) * static_cast<size_t>(fineWidth) +
                      static_cast<size_t>(ix0 - xoff * Fine);
    stbtt_MakeGlyphBitmap(_info.get(), &_fine[at], ix1 - ix0, iy1 - iy0, fineWidth, fineScale, fineScale, glyphIndex);
    _sdf.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    _field.Build(_fine.data(), fineWidth, fineHeight, Fine, static_cast<float>(Padding), OnEdge, _sdf.data());
    const uint8_t* sdf = _sdf.data();

    stbrp_rect rect{};
    rect.w = w + 1;  // one empty texel between neighbours, so filtering never bleeds one glyph into the next
    rect.h = h + 1;
    stbrp_pack_rects(_packer.get(), &rect, 1);
    if (!rect.was_packed) {
        _atlasFull = true;
        Log::Warning("font atlas of " + _name + " is full; further new glyphs are not drawn");
        return false;
    }
    for (int row = 0; row < h; ++row)
        std::memcpy(&_atlas[static_cast<size_t>(rect.y + row) * AtlasSize + static_cast<size_t>(rect.x)],
                    sdf + static_cast<size_t>(row) * static_cast<size_t>(w), static_cast<size_t>(w));

    // The rows to upload take in the empty row below the glyph too: the texture holds only rows uploaded.
    const int below = std::min(rect.y + h + 1, AtlasSize);
    _rowsUsed = std::max(_rowsUsed, below);
    if (_dirtyMinY == _dirtyMaxY) {
        _dirtyMinY = rect.y;
        _dirtyMaxY = below;
    } else {
        _dirtyMinY = std::min(_dirtyMinY, rect.y);
        _dirtyMaxY = std::max(_dirtyMaxY, below);
    }

    const float em = static_cast<float>(BakeEm);
    glyph.BoxMin = {static_cast<float>(xoff) / em, -static_cast<float>(yoff + h) / em};
    glyph.BoxMax = {static_cast<float>(xoff + w) / em, -static_cast<float>(yoff) / em};
    const float size = static_cast<float>(AtlasSize);
    // BoxMin is the glyph's bottom-left: the last bitmap row.
    glyph.UvMin = {static_cast<float>(rect.x) / size, static_cast<float>(rect.y + h) / size};
    glyph.UvMax = {static_cast<float>(rect.x + w) / size, static_cast<float>(rect.y) / size};
    glyph.Visible = true;
    return true;
}

float Font::Kerning(int leftIndex, int rightIndex) const {
    if (!_hasKerning) return 0.f;
    return static_cast<float>(stbtt_GetGlyphKernAdvance(_info.get(), leftIndex, rightIndex)) * _unitsToEm;
}

void Font::Prepare(std::string_view text) {
    for (size_t pos = 0; pos < text.size();) GetGlyph(Utf8::Next(text, pos));
}

int Font::PrepareSome(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    if (_allOffered) return 0;
    const std::vector<uint32_t>& points = CodePoints();
    while (_nextToPrepare < points.size()) {
        const uint32_t cp = points[_nextToPrepare++];
        if (_glyphs.count(cp)) continue;
        GetGlyph(cp);
        if (std::chrono::steady_clock::now() >= until) break;
    }
    _allOffered = _nextToPrepare == points.size();
    return static_cast<int>(points.size() - _nextToPrepare);
}

const std::vector<uint32_t>& Font::CodePoints() {
    // The Basic Multilingual Plane: the game's texts (Chinese and Latin script) lie in it.
    if (_codePoints.empty())
        for (uint32_t cp = 1; cp <= 0xFFFF; ++cp)
            if (stbtt_FindGlyphIndex(_info.get(), static_cast<int>(cp)) != 0) _codePoints.push_back(cp);
    return _codePoints;
}

std::string Font::SaveBaked() const {
    std::vector<std::pair<uint32_t, const Glyph*>> glyphs;
    uint32_t rows = 0;
    for (const auto& [cp, g] : _glyphs) {
        glyphs.emplace_back(cp, &g);
        if (g.Visible) rows = std::max(rows, static_cast<uint32_t>(g.UvMin.y * AtlasSize + 0.5f) + 1);
    }
    rows = std::min<uint32_t>(rows, AtlasSize);
    std::sort(glyphs.begin(), glyphs.end());
    std::string out(BakedMagic, BakedMagicSize);
    PutU32(out, static_cast<uint32_t>(_fingerprint));
    PutU32(out, static_cast<uint32_t>(_fingerprint >> 32));
    PutU32(out, static_cast<uint32_t>(glyphs.size()));
    PutU32(out, rows);
    for (const auto& [cp, g] : glyphs) {
        PutU32(out, cp);
        PutU32(out, static_cast<uint32_t>(g->Index));
        for (float f : {g->Advance, g->BoxMin.x, g->BoxMin.y, g->BoxMax.x, g->BoxMax.y, g->UvMin.x, g->UvMin.y,
                        g->UvMax.x, g->UvMax.y})
            PutF32(out, f);
        out.push_back(g->Visible ? 1 : 0);
    }
    out.append(reinterpret_cast<const char*>(_atlas.data()), static_cast<size_t>(rows) * AtlasSize);
    return out;
}

bool Font::LoadBaked(std::string_view bytes, std::string_view origin) {
    const auto refuse = [&](const char* why) {
        Log::Warning(App::Tagged("baked glyphs ") + std::string(origin) + " not used (" + why +
                     "); glyphs are made as needed");
        return false;
    };
    const size_t header = BakedMagicSize + 16;
    if (bytes.size() < header || bytes.compare(0, BakedMagicSize, BakedMagic) != 0) return refuse("not a glyphs file");
    const uint64_t fingerprint =
        GetU32(bytes, BakedMagicSize) | (static_cast<uint64_t>(GetU32(bytes, BakedMagicSize + 4)) << 32);
    if (fingerprint != _fingerprint) return refuse("made from another font or other atlas settings");
    if (!_glyphs.empty()) return refuse("the font has glyphs already");
    const uint32_t count = GetU32(bytes, BakedMagicSize + 8), rows = GetU32(bytes, BakedMagicSize + 12);
    const uint64_t size =
        header + static_cast<uint64_t>(count) * BakedRecordSize + static_cast<uint64_t>(rows) * AtlasSize;
    if (rows > AtlasSize || size != bytes.size()) return refuse("damaged: its size does not add up");
    std::unordered_map<uint32_t, Glyph> glyphs;
    size_t at = header;
    for (uint32_t i = 0; i < count; ++i, at += BakedRecordSize) {
        Glyph g;
        g.Index = static_cast<int>(GetU32(bytes, at + 4));
        float f[9];
        for (size_t k = 0; k < 9; ++k) f[k] = GetF32(bytes, at + 8 + 4 * k);
        g.Advance = f[0];
        g.BoxMin = {f[1], f[2]};
        g.BoxMax = {f[3], f[4]};
        g.UvMin = {f[5], f[6]};
        g.UvMax = {f[7], f[8]};
        g.Visible = bytes[at + 44] != 0;
        const bool inside = std::min({g.UvMin.x, g.UvMin.y, g.UvMax.x, g.UvMax.y}) >= 0.f &&
                            std::max({g.UvMin.x, g.UvMax.x}) <= 1.f &&
                            std::max({g.UvMin.y, g.UvMax.y}) * AtlasSize <= static_cast<float>(rows) + 0.5f;
        if (g.Visible && !inside) return refuse("damaged: a glyph lies outside its rows");
        glyphs.emplace(GetU32(bytes, at), g);
    }
    std::memcpy(_atlas.data(), bytes.data() + at, static_cast<size_t>(rows) * AtlasSize);
    _glyphs = std::move(glyphs);
    // Glyphs made later go below the baked rows.
    if (rows > 0) {
        stbrp_rect taken{};
        taken.w = AtlasSize;
        taken.h = static_cast<int>(rows);
        stbrp_pack_rects(_packer.get(), &taken, 1);
    }
    _dirtyMinY = 0;
    _dirtyMaxY = _rowsUsed = static_cast<int>(rows);
    _allOffered = true;  // the build bakes every glyph of the font
    return true;
}

unsigned int Font::Texture() {
    if (_texture == 0) {
        glGenTextures(1, &_texture);
        glBindTexture(GL_TEXTURE_2D, _texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Made empty, and only the rows that hold glyphs sent (below): the atlas is mostly empty at first, and
        // sending all 4 MB costs the first frame several milliseconds in a browser. Rows never sent are never
        // sampled (each glyph's rows and the empty row below it are sent with it).
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, AtlasSize, AtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        _dirtyMinY = 0;  // every row that holds glyphs
        _dirtyMaxY = _rowsUsed;
    }
    if (_dirtyMaxY > _dirtyMinY) {
        glBindTexture(GL_TEXTURE_2D, _texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, _dirtyMinY, AtlasSize, _dirtyMaxY - _dirtyMinY, GL_RED, GL_UNSIGNED_BYTE,
                        _atlas.data() + static_cast<size_t>(_dirtyMinY) * AtlasSize);
        _dirtyMinY = _dirtyMaxY = 0;
    }
    return _texture;
}

void Font::ReleaseTexture() {
    if (_texture != 0) glDeleteTextures(1, &_texture);
    _texture = 0;
}

}  // namespace eng

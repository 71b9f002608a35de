#include "scene/Backdrop.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/core/Ahead.h"
#include "engine/render/Color32.h"
#include "engine/render/Texture.h"

namespace trw {
namespace {

float Clamp01(float v) {
    return v < 0.f ? 0.f : (v > 1.f ? 1.f : v);
}
glm::vec4 Rgb(float r, float g, float b) {
    return {r, g, b, 1.f};
}

const glm::vec4 RidgeColor = Rgb(0.14f, 0.08f, 0.24f);
const glm::vec4 SilhouetteColor = Rgb(0.07f, 0.04f, 0.13f);
const glm::vec4 WindowColor = Rgb(0.98f, 0.80f, 0.40f);
const glm::vec4 MistColor = Rgb(0.72f, 0.66f, 0.92f);

// Everything of a column that does not depend on the row: the ridge line B, the silhouette line K (with the
// towers), the window hash of the silhouette's top band, and the sine factors of the haze and the low mist.
struct Column {
    float B;
    float K;
    bool Lit;
    float HazeWave;
    float MistWave;
};

Column ColumnAt(int j) {
    const float x = static_cast<float>(j);
    Column c{};
    c.B = 168.f + 26.f * std::sin(0.021f * x + 1.3f) + 16.f * std::sin(0.053f * x + 0.4f);
    float k = 92.f + 18.f * std::sin(0.017f * x + 2.1f) + 10.f * std::sin(0.061f * x);
    for (int p : {64, 192, 320, 448}) {
        const int l = std::abs(j - p);
        if (l > 29) continue;
        float m = 92.f + 46.f * Clamp01(1.12f - static_cast<float>(l) / 26.f);
        if (l >= 25) m += 9.f;
        k = std::max(k, m);
    }
    c.K = k;
    c.Lit = Backdrop::Hash01(3 * j + 5, 2 * static_cast<int>(std::trunc(k)) + 11) > 0.986f;
    c.HazeWave = 0.5f + 0.5f * std::sin(0.03f * x + 1.f);
    c.MistWave = 0.5f + 0.5f * std::sin(0.021f * x + 4.f);
    return c;
}

glm::vec4 SkyRow(int i) {
    const float d = static_cast<float>(i) / 511.f;
    const glm::vec4 low = Rgb(0.05f, 0.03f, 0.09f), mid = Rgb(0.13f, 0.06f, 0.20f), high = Rgb(0.22f, 0.11f, 0.32f);
    glm::vec4 c = d <= 0.5f ? low + (mid - low) * std::clamp(2.f * d, 0.f, 1.f)
                            : mid + (high - mid) * std::clamp(2.f * d - 1.f, 0.f, 1.f);
    const float g = (static_cast<float>(i) - 175.f) / 70.f;
    return Backdrop::BlendOver(c, Rgb(0.85f, 0.55f, 0.25f), Clamp01(0.1f * std::exp(-g * g)));
}

glm::vec4 Pixel(int i, int j, glm::vec4 c, const Column& col) {
    const float fi = static_cast<float>(i);
    // Moon disc and halo.
    const float di = fi - 408.f, dj = static_cast<float>(j) - 400.f;
    const float r = std::sqrt(di * di + dj * dj);
    if (r < 26.f) {
        c = Rgb(0.98f, 0.95f, 0.84f);
    } else if (r < 115.f) {
        const float f = 1.f - r / 115.f;
        c = Backdrop::BlendOver(c, Rgb(0.95f, 0.88f, 0.70f), Clamp01(0.32f * f * f));
    }
    // Star dots.
    if (i >= 251) {
        const float s = Backdrop::Hash01(7 * j + 13, 3 * i + 7);
        if (s > 0.9986f) {
            c = Rgb(1.f, 1.f, 0.95f);
        } else if (s > 0.9972f) {
            c = glm::vec4(glm::vec3(c) * 0.3f + 0.7f, 1.f);
        }
    }
    // Warm dots.
    if (i >= 120 && i <= 260 && Backdrop::Hash01(11 * j + 41, 5 * i + 3) > 0.9992f) c = Rgb(0.95f, 0.78f, 0.35f);
    // Far ridge: hides the moon and every dot below it.
    if (fi <= col.B) c = RidgeColor;
    // Haze band.
    const float m = Clamp01(1.f - std::fabs(fi - 205.f) / 55.f);
    const float h = m * 0.1f * col.HazeWave;
    const float hc = 10.f * h * h;
    if (hc > 0.f) c = Backdrop::BlendOver(c, MistColor, hc);
    // Near silhouette: towers, lit window streaks in its top band.
    if (fi <= col.K) c = (fi > col.K - 26.f && fi < col.K - 6.f && col.Lit) ? WindowColor : SilhouetteColor;
    // Low mist band, over open sky only.
    const float l = Clamp01(1.f - std::fabs(fi - 70.f) / 48.f);
    const float n = l * 0.07f * col.MistWave;
    if (n > 0.f && fi > col.K) c = Backdrop::BlendOver(c, MistColor, n);
    // Vignette: darker and a little see-through towards the corners.
    const float v = Backdrop::Vignette(j, i);
    return {c.r * v, c.g * v, c.b * v, v};
}

// Texels as a texture keeps them, painted by PaintAhead's thread: the sky's and the moon's.
struct Painted {
    std::vector<eng::Color32> Sky, Moon;
};
eng::Ahead<Painted> g_paintedAhead;
std::optional<Painted> g_painted;  // taken from g_paintedAhead, until both textures have taken theirs

std::vector<eng::Color32> ToTexels(const std::vector<glm::vec4>& pixels) {
    std::vector<eng::Color32> texels(pixels.size());
    std::transform(pixels.begin(), pixels.end(), texels.begin(), eng::Color32::FromVec4);
    return texels;
}

// The texels painted ahead for one of the pictures (emptied once taken); empty when none were.
std::vector<eng::Color32> TakePainted(std::vector<eng::Color32> Painted::*picture) {
    if (!g_painted) g_painted = g_paintedAhead.Take();
    if (!g_painted) return {};
    std::vector<eng::Color32> texels = std::move(*g_painted.*picture);
    (*g_painted.*picture).clear();
    if (g_painted->Sky.empty() && g_painted->Moon.empty()) g_painted.reset();
    return texels;
}

constexpr int MoonSide = 128;

// The moon sprite's pixels (MoonSide x MoonSide): the disc with its seas and a soft halo around it.
std::vector<glm::vec4> PaintMoon() {
    constexpr float MoonDiscShare = Backdrop::MoonDiscShare;
    constexpr int N = MoonSide;
    constexpr float C = 63.5f;
    // Faint grey seas on the disc: centre (x, y) and radius as shares of the disc radius, and their depth.
    struct Sea {
        float x, y, r, depth;
    };
    constexpr Sea Seas[] = {{-0.28f, 0.22f, 0.34f, 0.10f},
                            {0.22f, 0.30f, 0.22f, 0.08f},
                            {0.05f, -0.25f, 0.30f, 0.07f},
                            {-0.45f, -0.30f, 0.16f, 0.06f}};
    const glm::vec4 disc = Rgb(0.98f, 0.95f, 0.84f), halo = Rgb(0.95f, 0.88f, 0.70f);
    std::vector<glm::vec4> pixels(static_cast<size_t>(N) * N);
    for (int row = 0; row < N; ++row)
        for (int col = 0; col < N; ++col) {
            const float a = (static_cast<float>(row) - C) / C, b = (static_cast<float>(col) - C) / C;
            const float r = std::sqrt(a * a + b * b);
            const float u = r / MoonDiscShare;  // 1 at the disc's rim
            // The disc, its rim softened over a texel and a half, a little darker towards the rim and the seas.
            float shade = 0.9f + 0.1f * std::sqrt(std::max(0.f, 1.f - u * u));
            for (const Sea& sea : Seas) {
                const float dx = b / MoonDiscShare - sea.x, dy = a / MoonDiscShare - sea.y;
                const float w = 1.f - (dx * dx + dy * dy) / (sea.r * sea.r);
                if (w > 0.f) shade -= sea.depth * w * w;
            }
            const float cover = Clamp01((MoonDiscShare - r) * C / 1.5f + 0.5f);
            // A soft halo from the rim to the edge of the sprite.
            const float h = Clamp01(1.f - (r - MoonDiscShare) / (1.f - MoonDiscShare));
            const float haloAlpha = 0.3f * h * h;
            const glm::vec3 rgb = glm::vec3(disc) * shade * cover + glm::vec3(halo) * (1.f - cover);
            pixels[static_cast<size_t>(row * N + col)] = {rgb, cover + (1.f - cover) * haloAlpha};
        }
    return pixels;
}

std::vector<eng::Color32> SkyTexels() {
    std::vector<glm::vec4> sky(static_cast<size_t>(Backdrop::Side) * Backdrop::Side);
    Backdrop::PaintSky(sky.data());
    return ToTexels(sky);
}

}  // namespace

float Backdrop::Hash01(int x, int y) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h ^= h >> 13;
    h *= 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFFFu) / 16777216.f;
}

glm::vec4 Backdrop::BlendOver(glm::vec4 dst, glm::vec4 src, float a) {
    const float t = Clamp01(a);
    return {src.r * t + dst.r * (1.f - t), src.g * t + dst.g * (1.f - t), src.b * t + dst.b * (1.f - t), 1.f};
}

void Backdrop::PaintSky(glm::vec4* pixels) {
    std::array<Column, Side> columns;
    for (int j = 0; j < Side; ++j) columns[static_cast<size_t>(j)] = ColumnAt(j);
    for (int i = 0; i < Side; ++i) {
        const glm::vec4 row = SkyRow(i);
        for (int j = 0; j < Side; ++j)
            pixels[static_cast<size_t>(i) * Side + static_cast<size_t>(j)] =
                Pixel(i, j, row, columns[static_cast<size_t>(j)]);
    }
}

void Backdrop::PaintAhead() {
    g_painted.reset();
    g_paintedAhead.Begin([] {
        Painted painted;
        painted.Sky = SkyTexels();
        painted.Moon = ToTexels(PaintMoon());
        return painted;
    });
}

std::shared_ptr<eng::Texture> Backdrop::MakeSkyTexture() {
    auto tex = std::make_shared<eng::Texture>(Side, Side, false);
    tex->Name = "Background";
    // Clamped, so the sky's top row never bleeds into the silhouette at the bottom edge.
    tex->Wrap = eng::TextureWrap::Clamp;
    std::vector<eng::Color32> texels = TakePainted(&Painted::Sky);
    if (texels.empty()) texels = SkyTexels();
    tex->SetPixels32(texels);
    tex->Apply(false, true);
    return tex;
}

std::shared_ptr<eng::Texture> Backdrop::MakeMistTexture() {
    std::vector<glm::vec4> pixels(static_cast<size_t>(MistWidth) * MistHeight);
    for (int i = 0; i < MistHeight; ++i)
        for (int j = 0; j < MistWidth; ++j) {
            const float a = (static_cast<float>(i) - 32.f) / 32.f;
            const float b = (static_cast<float>(j) - 128.f) / 128.f;
            const float q = Clamp01(1.f - (a * a + 0.85f * b * b));
            pixels[static_cast<size_t>(i * MistWidth + j)] = {0.8f, 0.76f, 0.95f, 0.9f * q * q};
        }
    auto tex = std::make_shared<eng::Texture>(MistWidth, MistHeight, false);
    tex->Name = "Mist";
    tex->Wrap = eng::TextureWrap::Clamp;
    tex->SetPixels(pixels);
    tex->Apply(false, true);
    return tex;
}

float Backdrop::Vignette(int j, int i) {
    const float vi = (static_cast<float>(i) - 256.f) / 256.f, vj = (static_cast<float>(j) - 256.f) / 256.f;
    return 1.f - 0.3f * std::min(1.f, vi * vi + vj * vj);
}

std::shared_ptr<eng::Texture> Backdrop::MakeMoonTexture() {
    auto tex = std::make_shared<eng::Texture>(MoonSide, MoonSide, false);
    tex->Name = "Moon";
    tex->Wrap = eng::TextureWrap::Clamp;
    std::vector<eng::Color32> texels = TakePainted(&Painted::Moon);
    if (texels.empty()) texels = ToTexels(PaintMoon());
    tex->SetPixels32(texels);
    tex->Apply(false, true);
    return tex;
}

glm::vec2 Backdrop::MoonPosition(glm::vec3 backdropPosition, glm::vec3 backdropScale) {
    const float side = static_cast<float>(Side);
    return {backdropPosition.x + ((MoonTexel.x + 0.5f) / side - 0.5f) * side * backdropScale.x,
            backdropPosition.y + ((MoonTexel.y + 0.5f) / side - 0.5f) * side * backdropScale.y};
}

Backdrop::MoonDisc Backdrop::MoonCover(glm::vec3 backdropPosition, glm::vec3 backdropScale) {
    const glm::vec2 moon = MoonPosition(backdropPosition, backdropScale);
    // The stretched moon's semi-axes in world units.
    const float ax = MoonTexelRadius * backdropScale.x, by = MoonTexelRadius * backdropScale.y;
    // The radius a disc centred `shift` to the left of the stretched moon needs to cover it, with a little spare.
    const auto radiusFor = [&](float shift) {
        float r2 = 0.f;
        for (int k = 0; k < 64; ++k) {
            const float t = static_cast<float>(k) * (6.28318530718f / 64.f);
            const float x = ax * std::cos(t) + shift, y = by * std::sin(t);
            r2 = std::max(r2, x * x + y * y);
        }
        return 1.06f * std::sqrt(r2);
    };
    // The view the backdrop was sized for (it covers one unit beyond every edge).
    const float h = backdropScale.y * static_cast<float>(Side), w = backdropScale.x * static_cast<float>(Side);
    const float halfWidth = (h * 0.5f - 1.f) * (h > 0.f ? (w - 2.f) / h : 0.f);
    const float edge = backdropPosition.x + halfWidth - 0.15f;
    float shift = 0.f, radius = radiusFor(0.f);
    for (int step = 1; step <= 50 && moon.x - shift + radius > edge; ++step) {
        const float next = 0.02f * static_cast<float>(step);
        const float r = radiusFor(next);
        // Stop where moving further in no longer helps, or would make the moon much larger than the sky's.
        if (moon.x - next + r >= moon.x - shift + radius || r > 1.27f * std::max(ax, by)) break;
        shift = next;
        radius = r;
    }
    return {{moon.x - shift, moon.y}, 2.f * radius / MoonDiscShare};
}

glm::vec3 Backdrop::CoverScale(float o, float a) {
    const float h = 2.f * o + 2.f;
    return {(a * h + 2.f) / static_cast<float>(Side), h / static_cast<float>(Side), 1.f};
}

}  // namespace trw

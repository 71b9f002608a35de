#pragma once
// Backdrop: the pictures behind the play, painted pixel by pixel at start-up. The night sky (512 x 512: gradient,
// horizon glow, moon and halo, star and warm dots, far ridge, haze, a near silhouette with four towers and lit
// window streaks, a low mist band, a vignette) and the soft mist strip (256 x 64) that drifts in front of it.
// Also the fixed values of the three mist layers and the backdrop's cover size for a camera.
#include <array>
#include <cstdint>
#include <memory>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace eng {
class Texture;
}

namespace trw {

class Backdrop {
public:
    static constexpr int Side = 512;
    static constexpr int MistWidth = 256;
    static constexpr int MistHeight = 64;
    static constexpr int BackgroundOrder = -100;
    static constexpr float BackgroundZ = 5.f;
    static constexpr int MistOrder = -98;
    static constexpr float MistZ = 4.5f;
    static constexpr glm::vec4 MistTint{1.f, 1.f, 1.f, 0.13f};
    static constexpr glm::vec3 MistScale{15.f, 2.4f, 1.f};

    struct MistLayer {
        glm::vec2 Start;
        float Speed;  // world units per second, to the right
    };
    static constexpr std::array<MistLayer, 3> MistLayers{
        {{{-4.f, 2.3f}, 0.14f}, {{1.f, 0.1f}, 0.2f}, {{5.f, -2.5f}, 0.1f}}};

    // A fixed integer hash of (x, y) in [0, 1): Hash01(0, 0) = 0, (1, 0) = 0.0798620, (0, 1) = 0.6782859.
    static float Hash01(int x, int y);
    // src · t + dst · (1 − t) with t = a clamped to 0..1; alpha 1.
    static glm::vec4 BlendOver(glm::vec4 dst, glm::vec4 src, float a);

    // The sky's pixels, bottom row first (row i from the bottom, column j from the left), as float colours.
    static void PaintSky(glm::vec4* pixels);
    // The sky texture (no mipmaps, clamped at its edges), uploaded at the next draw and kept readable. Its pixels
    // are the ones PaintAhead made, when it was called, and painted now otherwise.
    static std::shared_ptr<eng::Texture> MakeSkyTexture();
    // Begins painting the sky and the moon on a thread of their own (see eng::Ahead), for the next
    // MakeSkyTexture and MakeMoonTexture: the start-up calls it before the window is made, so the ~11 ms of
    // painting overlap the platform's own start.
    static void PaintAhead();
    // The mist strip: (0.8, 0.76, 0.95) with alpha 0.9 q², q falling from the centre to the edges.
    static std::shared_ptr<eng::Texture> MakeMistTexture();

    // The moon drawn round over the sky. The sky is stretched to the view's shape, which would turn its moon into
    // an oval; this disc with its own halo is laid over it, round on every screen and large enough to hide the
    // stretched one. Its sprite is one world unit across; the disc fills MoonDiscShare of it.
    static constexpr int MoonOrder = -99;
    static constexpr float MoonDiscShare = 0.62f;
    static constexpr glm::vec2 MoonTexel{400.f, 408.f};  // the sky's moon centre (column, row)
    static constexpr float MoonTexelRadius = 26.f;
    // The moon's sprite (128 x 128, clamped, no mipmaps): painted by PaintAhead, when it was called, or now.
    static std::shared_ptr<eng::Texture> MakeMoonTexture();
    // The vignette factor of a sky pixel (column j, row i).
    static float Vignette(int j, int i);
    // Where the sky's moon lies in the world, for a backdrop of this scale at this position.
    static glm::vec2 MoonPosition(glm::vec3 backdropPosition, glm::vec3 backdropScale);
    // The round moon that covers it: its centre and the local scale of its sprite. On a narrow view the disc
    // moves in from the right edge (still covering the stretched moon), so that it shows whole.
    struct MoonDisc {
        glm::vec2 Centre;
        float Size;
    };
    static MoonDisc MoonCover(glm::vec3 backdropPosition, glm::vec3 backdropScale);

    // Local scale of the 512-unit backdrop sprite that covers a view of half-height o and aspect a with one unit
    // to spare above and below: ((a (2o + 2) + 2) / 512, (2o + 2) / 512, 1).
    static glm::vec3 CoverScale(float o, float a);
    // Where a mist layer wraps to the left edge: half the view's width plus 8.
    static float MistWrapLimit(float o, float a) { return o * a + 8.f; }

    Backdrop() = delete;
};

}  // namespace trw

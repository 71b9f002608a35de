/*
 * Renders a small scene into an offscreen target and keeps the read-back in memory, so that tests
 * can compare single pixels with expected colours. Setup builds the scene, target and camera; a
 * test then adds meshes or sprites, calls Draw, and looks pixels up by target or world position.
 * The stored pixels are empty before the first Draw and replaced by each later one, so a test that
 * compares two frames copies them in between. The mesh, texture and material builders are static
 * and public, so tests outside the fixture can use them too.
 */
#pragma once
// A small scene drawn offscreen for rendering tests: an orthographic camera at (0, 0, -10) looking at z = 0 with
// a view half-height of 1, drawing into a 64 x 64 target, and helpers to build simple meshes and textures.
// Set TRW_RENDER_DUMP=folder to also save every read-back as a PNG there for a look.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "support/GlTestContext.h"

namespace rendertest {

class RenderFixture : public ::testing::Test {
protected:
    static constexpr int Size = 64;

    void SetUp() override {
        // The skip returns from SetUp and keeps the test body from running, so no test sees the
        // null scene and target.
        if (!testsupport::GlTestContext::Get(Size, Size)) GTEST_SKIP() << "no GL ES 3 context";
        scene = std::make_unique<eng::Scene>();
        // With no ambient light, lit surfaces show only what a test adds itself.
        scene->SetAmbientLight(glm::vec3(0.f));
        target = std::make_unique<eng::RenderTarget>(Size, Size);
        eng::Node* camNode = scene->CreateNode("Main Camera");
        camNode->LocalPosition = {0.f, 0.f, -10.f};
        camera = camNode->AddComponent<eng::Camera>();
        // The target is square, so x and y both span -1 to 1 and one world unit covers 32 pixels.
        camera->OrthographicSize = 1.f;
        camera->BackgroundColor = {0.f, 0.f, 0.f, 1.f};
        camera->TargetTexture = target.get();
    }

    // Draws the scene and reads the target back.
    void Draw() {
        // Must come before the read-back, which takes whatever the target holds at that moment.
        renderer.Render(*scene);
        pixels = target->ReadPixels();
        if (const char* dir = std::getenv("TRW_RENDER_DUMP")) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            // The index grows with each dumped Draw, so a test that draws several times gets a
            // separate picture for each.
            std::string name = std::string(dir) + "/" + info->test_suite_name() + "_" + info->name() + "_" +
                               std::to_string(dumpIndex++) + ".png";
            for (char& c : name)
                if (c == '\\') c = '_';
            // Four times as large, so a person can see it.
            constexpr int Zoom = 4;
            std::vector<eng::Color32> big(static_cast<size_t>(Size * Zoom * Size * Zoom));
            for (int y = 0; y < Size * Zoom; ++y)
                for (int x = 0; x < Size * Zoom; ++x) {
                    // Integer division repeats each source pixel in a 4 x 4 block: columns 0 to 3
                    // all read column 0. No smoothing hides single-pixel errors.
                    eng::Color32 c = At(x / Zoom, y / Zoom);
                    // Only the enlarged copy is made opaque; pixels keeps the alpha that was read,
                    // which tests may check.
                    c.a = 255;
                    big[static_cast<size_t>(y * Size * Zoom + x)] = c;
                }
            eng::Screenshot::WritePng(name, Size * Zoom, Size * Zoom, big);
        }
    }
    // Row 0 is the bottom of the picture. Both coordinates must lie in 0..Size - 1 and Draw must
    // have run first, as the index goes straight into the vector.
    eng::Color32 At(int x, int y) const { return pixels[static_cast<size_t>(y * Size + x)]; }
    // Pixel centre (px, py) of the target for a world point on z = 0.
    glm::ivec2 PixelOf(float wx, float wy) const {
        // The casts drop the fraction, giving the pixel that contains the point: x = 0.25 gives 32
        // + 8 = 40. Points must lie inside the view, since x = 1 would give 64, one past the last
        // column. Needs the camera node to be still alive.
        const glm::vec3 s = camera->WorldToScreenPoint({wx, wy, 0.f});
        return {static_cast<int>(s.x), static_cast<int>(s.y)};
    }
    eng::Color32 AtWorld(float wx, float wy) const {
        const glm::ivec2 p = PixelOf(wx, wy);
        return At(p.x, p.y);
    }

public:
    // A square of side `side` in the plane z = 0, corners clockwise on screen (front-facing), uv 0..1 (times uvScale
    // plus uvOffset).
    static std::shared_ptr<eng::Mesh> Quad(float side = 1.f, glm::vec2 uvScale = {1.f, 1.f},
                                           glm::vec2 uvOffset = {0.f, 0.f}, bool clockwise = true) {
        auto m = std::make_shared<eng::Mesh>("quad");
        const float h = side * 0.5f;
        m->SetVertices({{-h, -h, 0.f}, {-h, h, 0.f}, {h, h, 0.f}, {h, -h, 0.f}});
        // The normals point along -z, towards the camera, and stay so when the winding is
        // reversed.
        m->SetNormals(std::vector<glm::vec3>(4, glm::vec3(0.f, 0.f, -1.f)));
        std::vector<glm::vec2> uv = {{0.f, 0.f}, {0.f, 1.f}, {1.f, 1.f}, {1.f, 0.f}};
        // Scale comes before offset: scale 1 with offset 1 turns u from 0..1 into 1..2, which
        // shows how the texture wraps.
        for (auto& t : uv) t = t * uvScale + uvOffset;
        m->SetUVs(uv);
        // (bl, tl, tr) runs clockwise on screen; reversed runs counter-clockwise.
        if (clockwise)
            m->SetTriangles({0, 1, 2, 0, 2, 3});
        else
            m->SetTriangles({0, 2, 1, 0, 3, 2});
        m->RecalculateBounds();
        return m;
    }

    // A latitude-longitude sphere with outward normals.
    static std::shared_ptr<eng::Mesh> Sphere(float r, int lon = 32, int lat = 16) {
        auto m = std::make_shared<eng::Mesh>("sphere");
        std::vector<glm::vec3> pos, nrm;
        std::vector<glm::vec2> uv;
        std::vector<int> tri;
        const float pi = 3.14159265f;
        // Both loops include their end value, so the last column repeats the positions of the
        // first with u one higher. Without that seam the last strip would run back through the
        // whole texture. The defaults give 17 x 33 = 561 vertices.
        for (int i = 0; i <= lat; ++i)
            for (int j = 0; j <= lon; ++j) {
                const float phi = static_cast<float>(i) * pi / static_cast<float>(lat);
                const float th = static_cast<float>(j) * 2.f * pi / static_cast<float>(lon);
                // phi runs from the top pole down to the bottom one, and th = 0 faces -z, towards
                // the camera. The vector has length 1, so it serves as the normal and, times r, as
                // the position.
                const glm::vec3 n(std::sin(phi) * std::sin(th), std::cos(phi), -std::sin(phi) * std::cos(th));
                pos.push_back(n * r);
                nrm.push_back(n);
                // u runs from 0.5 to 1.5, so a texture with a picture on it needs repeat wrapping.
                // v is 1 at the top pole.
                uv.push_back({th / (2.f * pi) + 0.5f, 1.f - static_cast<float>(i) / static_cast<float>(lat)});
            }
        const int stride = lon + 1;
        for (int i = 0; i < lat; ++i)
            for (int j = 0; j < lon; ++j) {
                // b and d lie one ring below a and c. With 32 columns, i = 1 and j = 0 give a =
                // 33, b = 66, c = 34, d = 67. At each pole one triangle of the pair shrinks to
                // nothing because two of its corners coincide.
                const int a = i * stride + j, b = a + stride, c = a + 1, d = b + 1;
                tri.insert(tri.end(), {a, b, c, c, b, d});
            }
        m->SetVertices(pos);
        m->SetNormals(nrm);
        m->SetUVs(uv);
        m->SetTriangles(tri);
        m->RecalculateBounds();
        return m;
    }

    // One colour throughout means filtering and the exact sampling position cannot change the
    // result.
    static std::shared_ptr<eng::Texture> Solid(eng::Color32 c, int w = 4, int h = 4) {
        auto t = std::make_shared<eng::Texture>(w, h, false);
        std::vector<eng::Color32> px(static_cast<size_t>(w * h), c);
        t->SetPixels32(px);
        t->Apply();
        return t;
    }

    // Culling is off so that winding does not decide whether a mesh shows. Each call makes a new
    // material; tests of instancing must pass the same one to several meshes.
    static std::shared_ptr<eng::Material> Unlit(glm::vec4 color) {
        auto m = std::make_shared<eng::Material>(eng::Shader::Find(eng::Shader::UnlitTextureName));
        m->Color = color;
        m->Cull = eng::CullMode::Off;
        return m;
    }

protected:
    // The material is shared, not copied, so a caller that keeps its pointer can change it between
    // draws. The scene owns the returned renderer.
    eng::MeshRenderer* AddMesh(const std::string& name, std::shared_ptr<eng::Mesh> mesh,
                               std::shared_ptr<eng::Material> material, glm::vec3 position = {0.f, 0.f, 0.f}) {
        eng::Node* n = scene->CreateNode(name);
        n->LocalPosition = position;
        auto* r = n->AddComponent<eng::MeshRenderer>();
        r->Mesh = std::move(mesh);
        r->SharedMaterial = std::move(material);
        return r;
    }

    eng::SpriteRenderer* AddSprite(const std::string& name, std::shared_ptr<eng::Texture> tex, float ppu,
                                   glm::vec3 position, int order, glm::vec4 color = glm::vec4(1.f)) {
        eng::Node* n = scene->CreateNode(name);
        n->LocalPosition = position;
        auto* r = n->AddComponent<eng::SpriteRenderer>();
        // The pivot is the centre, so position is the middle of the sprite. Its width is texture
        // pixels divided by ppu: 4 pixels at 8 per unit cover half a unit.
        r->Sprite = eng::Sprite::Create(std::move(tex), {0.5f, 0.5f}, ppu);
        r->SortingOrder = order;
        r->Color = color;
        return r;
    }

    std::unique_ptr<eng::Scene> scene;
    std::unique_ptr<eng::RenderTarget> target;
    // Borrowed from the scene, and dangling once a test destroys the camera node.
    eng::Camera* camera = nullptr;
    eng::Renderer renderer;
    std::vector<eng::Color32> pixels;
    int dumpIndex = 0;
};

// Solid colours the rendering tests fill and compare with.
inline constexpr eng::Color32 Red{255, 0, 0, 255}, Green{0, 255, 0, 255}, Blue{0, 0, 255, 255},
    White{255, 255, 255, 255}, Black{0, 0, 0, 255};

// Channel comparisons with a tolerance for filtering and rounding.
inline ::testing::AssertionResult Near(eng::Color32 got, eng::Color32 want, int tolerance = 3) {
    // Alpha is left out, so tests that care about it compare it themselves. The subtraction is
    // done in int and can go negative without wrapping.
    const bool ok = std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
                    std::abs(got.b - want.b) <= tolerance;
    if (ok) return ::testing::AssertionSuccess();
    // The casts make the channels print as numbers instead of characters.
    return ::testing::AssertionFailure() << "got (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b)
                                         << "), want (" << int(want.r) << ", " << int(want.g) << ", " << int(want.b)
                                         << ")";
}

}  // namespace rendertest

// Sliceable: what a flying object looks like (the shared sphere in its material) and the bomb's moving front parts.
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "flying/Sliceable.h"
#include "game/GameManager.h"
#include "game/HeadAssets.h"
#include "models/HeadGeometry.h"

namespace trw {

namespace {
// The sphere's triangles face into it, so a body drawn from outside culls its front faces. Objects whose picture
// is missing are drawn in this plain lit material.
const std::shared_ptr<eng::Material>& PlainBodyMaterial() {
    static const std::shared_ptr<eng::Material> material = [] {
        auto m = std::make_shared<eng::Material>(*eng::Material::DefaultLit());
        m->Name = "TRW_PlainBody";
        m->Cull = eng::CullMode::Front;
        return m;
    }();
    return material;
}
}  // namespace

void Sliceable::AttachBody(bool bomb) {
    auto* renderer = GetNode()->GetComponent<eng::MeshRenderer>();  // a pooled object has one from before
    if (!renderer) renderer = GetNode()->AddComponent<eng::MeshRenderer>();
    renderer->Mesh = HeadGeometry::SphereMesh();
    if (GameManager* gm = GameManager::Instance()) {
        renderer->SharedMaterial = bomb ? gm->Assets().BombMaterial() : gm->Assets().HeadMaterial(Def.Id);
        renderer->TextureLayer = bomb ? 0 : gm->Assets().HeadTextureLayer(Def.Id);
    }
    if (!renderer->SharedMaterial) renderer->SharedMaterial = PlainBodyMaterial();
}

namespace {
// The bomb's fuse: a quadratic curve from just inside the body's top, arching up and to the right, to the spark.
constexpr glm::vec3 FuseStart{0.05f, 0.46f, 0.f};
constexpr glm::vec3 FuseBend{0.2f, 0.8f, 0.02f};
constexpr glm::vec3 FuseEnd{0.44f, 0.7f, 0.05f};
constexpr int FuseBeads = 7;
// The halos' colours as built (their alpha breathes in flight).
constexpr glm::vec4 SparkHaloColor{1.f, 0.6f, 0.15f, 0.75f};
constexpr glm::vec4 DangerHaloColor{1.f, 0.12f, 0.08f, 0.14f};

eng::Node* Part(eng::Node* parent, const char* name, glm::vec3 pos, float scale) {
    eng::Node* node = parent->GetScene()->CreateNode(name, parent);
    node->LocalPosition = pos;
    node->LocalScale = glm::vec3(scale);
    return node;
}

void ShowMesh(eng::Node* node, const std::shared_ptr<eng::Mesh>& mesh, std::shared_ptr<eng::Material> material) {
    auto* renderer = node->AddComponent<eng::MeshRenderer>();
    renderer->Mesh = mesh;
    renderer->SharedMaterial = std::move(material);
}

// How the danger halo is drawn. Its colour and its breathing alpha (0.08 to 0.18) are faint by design, and the glow
// texture's alpha t^2 has fallen to under a tenth where the halo leaves the body's outline, so blended plainly
// the halo showed under 1/255 of red. Drawn as a glow instead, it adds its colour to the sky, at full strength
// at the body's outline (t of 0.29 to 0.34 as the halo breathes) and fading to its own rim. The body draws only
// its far wall, which lies behind the halo, so the glow also fades out a little way inside the outline: a red
// rim on the body's edge, not a red body.
const std::shared_ptr<eng::Material>& DangerHaloMaterial() {
    static const std::shared_ptr<eng::Material> material = [] {
        auto shader = eng::Shader::Register("TRW/HaloGlow", R"(
void main() {
    float t = sqrt(texture(u_MainTex, v_UV).a);
    vec4 c = v_Color * u_Color;
    o_Color = vec4(c.rgb, c.a * smoothstep(0.0, 0.3, t) * (1.0 - smoothstep(0.33, 0.45, t)));
}
)");
        auto m = std::make_shared<eng::Material>(*eng::Material::DefaultSprite());
        m->Shader = shader;
        m->Name = "TRW_DangerHalo";
        m->DstBlend = eng::BlendFactor::One;  // adds its light: a glow behind the body
        return m;
    }();
    return material;
}

// A halo of its own around the shared glow texture: 0.64 units across before scaling.
eng::SpriteRenderer* ShowGlow(eng::Node* node, glm::vec4 color, int order,
                              std::shared_ptr<eng::Material> material = nullptr) {
    auto* renderer = node->AddComponent<eng::SpriteRenderer>();
    renderer->Sprite = eng::Sprite::Create(HeadGeometry::RadialGlowTexture(), {0.5f, 0.5f}, 100.f);
    renderer->Color = color;
    renderer->SortingOrder = order;
    renderer->Material = std::move(material);
    return renderer;
}
}  // namespace

void Sliceable::BuildBombFront(GameManager* gm) {
    eng::Node* front = Part(GetNode(), "Front", glm::vec3(0.f), 1.f);
    _frontGroup = front;

    // The medallion sits inside the body just behind its front surface; the body draws only its far wall, so
    // the disc shows in full with its rim just outside the outline of the sphere there.
    if (gm && gm->Assets().MedallionMaterial())
        ShowMesh(Part(front, "Medallion", {0.f, 0.02f, -0.43f}, 0.56f), HeadGeometry::FacingDisc(),
                 gm->Assets().MedallionMaterial());

    const std::shared_ptr<eng::Material> fuse = gm ? gm->Assets().FuseMaterial() : nullptr;
    for (int i = 0; i < FuseBeads; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(FuseBeads - 1);
        const glm::vec3 pos = (1.f - t) * (1.f - t) * FuseStart + 2.f * t * (1.f - t) * FuseBend + t * t * FuseEnd;
        ShowMesh(Part(front, "FuseBead", pos, 0.09f), HeadGeometry::SphereMesh(), fuse);
    }

    _sparkBaseScale = 0.12f;
    eng::Node* spark = Part(front, "Spark", FuseEnd, _sparkBaseScale);
    ShowMesh(spark, HeadGeometry::SphereMesh(), gm ? gm->Assets().SparkMaterial() : nullptr);
    _spark = spark;
    _sparkHalo = ShowGlow(Part(spark, "SparkHalo", glm::vec3(0.f), 6.f), SparkHaloColor, 3);
    _dangerHalo =
        ShowGlow(Part(front, "DangerHalo", {0.f, 0.f, 0.25f}, 2.2f), DangerHaloColor, 0, DangerHaloMaterial());
}

bool Sliceable::ReuseBombFront(GameManager* gm) {
    eng::Node* front = GetNode()->FindChild("Front");
    if (!front) return false;
    eng::Node* medallion = front->FindChild("Medallion");
    eng::Node* spark = front->FindChild("Spark");
    eng::Node* sparkHalo = spark ? spark->FindChild("SparkHalo") : nullptr;
    eng::Node* dangerHalo = front->FindChild("DangerHalo");
    // A medallion whose material was not there when the front was built: the front is built again.
    if (!spark || !sparkHalo || !dangerHalo || (!medallion && gm && gm->Assets().MedallionMaterial())) {
        GetScene()->Destroy(front);
        return false;
    }
    front->LocalRotation = glm::quat(1.f, 0.f, 0.f, 0.f);
    _frontGroup = front;
    _spark = spark;
    _sparkBaseScale = 0.12f;
    spark->LocalScale = glm::vec3(_sparkBaseScale);
    _sparkHalo = sparkHalo->GetComponent<eng::SpriteRenderer>();
    _dangerHalo = dangerHalo->GetComponent<eng::SpriteRenderer>();
    if (eng::SpriteRenderer* halo = SparkHalo()) halo->Color = SparkHaloColor;
    if (eng::SpriteRenderer* halo = DangerHalo()) halo->Color = DangerHaloColor;
    dangerHalo->LocalScale = glm::vec3(2.2f);
    // The materials of now (the pictures may have arrived since the front was built).
    const auto give = [](eng::Node* node, const std::shared_ptr<eng::Material>& material) {
        if (auto* renderer = node ? node->GetComponent<eng::MeshRenderer>() : nullptr)
            renderer->SharedMaterial = material;
    };
    if (gm) {
        give(medallion, gm->Assets().MedallionMaterial());
        for (eng::Node* part : front->Children())
            if (part->Name() == "FuseBead") give(part, gm->Assets().FuseMaterial());
        give(spark, gm->Assets().SparkMaterial());
    }
    return true;
}

eng::SpriteRenderer* Sliceable::SparkHalo() const {
    return static_cast<eng::SpriteRenderer*>(_sparkHalo.Get());
}
eng::SpriteRenderer* Sliceable::DangerHalo() const {
    return static_cast<eng::SpriteRenderer*>(_dangerHalo.Get());
}

void Sliceable::AnimateBombFront(eng::Node* front, float tiltX, float tiltY, float t) {
    front->SetRotation(eng::EulerToQuat({0.4f * tiltX, 0.4f * tiltY, 0.f}));
    const float p = 0.5f + 0.5f * std::sin(6.f * t + _phase);
    if (eng::Node* spark = _spark.Get()) spark->LocalScale = glm::vec3(_sparkBaseScale * (0.85f + 0.35f * p));
    if (eng::SpriteRenderer* halo = SparkHalo()) halo->Color.a = 0.45f + 0.35f * p;
    if (eng::SpriteRenderer* halo = DangerHalo()) {
        halo->Color.a = 0.08f + 0.1f * p;
        halo->GetNode()->LocalScale = glm::vec3(2.2f + 0.15f * p);
    }
}

}  // namespace trw

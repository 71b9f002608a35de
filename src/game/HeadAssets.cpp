// HeadAssets: the head pictures and their materials, the bomb's materials, the juice colours sampled from the
// pictures, the juice bursts (with their stand-in particle systems) and the halves of a cut head.
#include "game/HeadAssets.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "effects/SliceEffects.h"
#include "engine/assets/Assets.h"
#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Shader.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureArray.h"
#include "flying/HalfPiece.h"
#include "flying/HeadDefs.h"
#include "flying/Sliceable.h"
#include "game/GameManager.h"
#include "models/HeadGeometry.h"

namespace trw {
namespace {

constexpr float PicturePixelsPerUnit = 512.f;

// Hexcone HSV, every component in 0..1, hue 0 red.
glm::vec3 RgbToHsv(glm::vec3 c) {
    const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    const float delta = mx - mn;
    float h = 0.f;
    if (delta > 0.f) {
        if (mx == c.r) {
            h = (c.g - c.b) / delta;
        } else if (mx == c.g) {
            h = 2.f + (c.b - c.r) / delta;
        } else {
            h = 4.f + (c.r - c.g) / delta;
        }
        h /= 6.f;
        if (h < 0.f) h += 1.f;
    }
    const float s = mx > 0.f ? delta / mx : 0.f;
    return {h, s, mx};
}

glm::vec3 HsvToRgb(float h, float s, float v) {
    h = h - std::floor(h);
    const float h6 = h * 6.f;
    const int sector = std::min(static_cast<int>(h6), 5);
    const float f = h6 - static_cast<float>(sector);
    const float p = v * (1.f - s), q = v * (1.f - s * f), t = v * (1.f - s * (1.f - f));
    switch (sector) {
        case 0:
            return {v, t, p};
        case 1:
            return {q, v, p};
        case 2:
            return {p, v, t};
        case 3:
            return {p, q, v};
        case 4:
            return {t, p, v};
        default:
            return {v, p, q};
    }
}

// The id's UTF-16 code units (ids are ASCII words, but any text hashes the same way everywhere). A broken UTF-8
// sequence counts its bytes one by one.
std::vector<uint16_t> Utf16Units(const std::string& s) {
    std::vector<uint16_t> units;
    for (size_t i = 0; i < s.size();) {
        const auto lead = static_cast<unsigned char>(s[i]);
        const size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        uint32_t cp = lead;
        bool whole = len > 1 && i + len <= s.size();
        if (whole) {
            cp = lead & (0x7Fu >> len);
            for (size_t k = 1; k < len && whole; ++k) {
                const auto cont = static_cast<unsigned char>(s[i + k]);
                whole = (cont & 0xC0u) == 0x80u;
                cp = (cp << 6) | (cont & 0x3Fu);
            }
        }
        if (!whole) cp = lead;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            units.push_back(static_cast<uint16_t>(0xD800 + (cp >> 10)));
            units.push_back(static_cast<uint16_t>(0xDC00 + (cp & 0x3FFu)));
        } else {
            units.push_back(static_cast<uint16_t>(cp));
        }
        i += whole ? len : 1;
    }
    return units;
}

}  // namespace

HeadAssets::HeadAssets(GameManager& owner) : _owner(owner) {}

HeadAssets::~HeadAssets() = default;

// ---- pictures and materials ----

void HeadAssets::LoadSprites() {
    while (_picturesRequested < PictureCount) RequestNextPicture();
}

void HeadAssets::FinishPictures() {
    LoadSprites();
    _jobs.FinishAll();
}

void HeadAssets::StreamPictures() {
    // At most one picture is taken in a frame (its sphere layer goes up to the GPU at the next frame drawn).
    _jobs.Poll(1);
    // Once the first frame is on screen, two are on their way at a time: the worker (or the download) works on
    // the next while the last waits for its frame.
    while (_firstFrameDone && _picturesPending < PicturesUnderWay && _picturesRequested < PictureCount)
        RequestNextPicture();
    _firstFrameDone = true;
}

HeadAssets::Prepared HeadAssets::Prepare(int index, const std::string& path, const std::string& file,
                                         const std::optional<std::string>& bytes, std::string readError) {
    Prepared p;
    p.picture = eng::Texture::FromFileBytes(path, file, bytes, std::move(readError), &p.errorLine);
    if (!p.picture) return p;
    if (index < HeadDefs::Count) {
        p.juice = SampleJuiceColor(*p.picture, HeadDefs::All()[static_cast<size_t>(index)].Id);
        if (p.picture->MipChain())
            p.levels = eng::TextureArray::MipChain(p.picture->Pixels(), p.picture->Width(), p.picture->Height());
    } else {
        p.medallion = HeadGeometry::BuildMedallionTexture(*p.picture);
    }
    return p;
}

void HeadAssets::RequestNextPicture() {
    static_assert(PictureCount == HeadDefs::Count + 1);
    const int i = _picturesRequested++;
    ++_picturesPending;
    const std::string path =
        i < HeadDefs::Count ? "Heads/" + HeadDefs::All()[static_cast<size_t>(i)].Id : "Misc/sindle-bomb-pd";
    const std::string file = eng::Assets::Resolve(path, {".png"});
    // The job reads the file (unless the platform brings it: the web page's pictures come after its first frame),
    // decodes it and makes the sphere picture, its mipmaps and the juice colour, or the medallion; the step that
    // finishes it takes them in on the main thread. Jobs finish in the order asked for.
    auto jobFor = [this, i, path, file](std::optional<std::string> bytes, std::string readError) {
        return [this, i, path, file, bytes = std::move(bytes), readError = std::move(readError)]() {
            auto prepared = std::make_shared<Prepared>(Prepare(i, path, file, bytes, readError));
            return [this, i, prepared] { TakePicture(i, std::move(*prepared)); };
        };
    };
    if (file.empty()) {  // nothing to read: missing now
        TakePicture(i, Prepared{});
        return;
    }
    if (!eng::Assets::IsDeferred(file)) {
        _jobs.Post([jobFor, file]() {
            std::string error;
            std::optional<std::string> bytes = eng::Assets::ReadBytes(file, &error);
            return jobFor(std::move(bytes), std::move(error))();
        });
        return;
    }
    // The bytes may arrive after the controller (and so this object) is gone.
    const eng::Ref<GameManager> self(&_owner);
    eng::Assets::Fetch(file, [self, jobFor, file](std::optional<std::string> bytes) {
        if (!self.Get()) return;
        std::string error = bytes ? std::string() : eng::Assets::WhyNotRead(file);
        self->Assets()._jobs.Post(jobFor(std::move(bytes), std::move(error)));
    });
}

void HeadAssets::TakePicture(int index, Prepared prepared) {
    --_picturesPending;
    if (!prepared.errorLine.empty()) eng::Log::Error(prepared.errorLine);
    if (index < HeadDefs::Count) {
        TakeHeadPicture(index, std::move(prepared));
    } else {
        TakeBombPicture(std::move(prepared));
    }
}

void HeadAssets::TakeHeadPicture(int index, Prepared prepared) {
    const std::string& id = HeadDefs::All()[static_cast<size_t>(index)].Id;
    if (!prepared.picture) {
        eng::Log::Error("TRW missing head texture: " + id);
        return;
    }
    _headSprites[id] = eng::Sprite::Create(prepared.picture, {0.5f, 0.5f}, PicturePixelsPerUnit);
    _juiceColors[id] = prepared.juice;
    std::shared_ptr<eng::Material> material = ShareSphereLayer(index, *prepared.picture, std::move(prepared.levels));
    if (material) {
        _headLayers[id] = index;
    } else if (auto sphere = HeadGeometry::BuildSphereTexture(*prepared.picture)) {
        material = HeadGeometry::LitMaterial(std::move(sphere), 0.38f, 0.f);
        material->Name = "TRW_Head_" + id;
    }
    if (material) {
        _halfPool.ShellMaterial(material);  // made now, so no cut makes it
        _headMaterials[id] = std::move(material);
    }
}

std::shared_ptr<eng::Material> HeadAssets::ShareSphereLayer(int index, const eng::Texture& picture,
                                                            eng::TextureArray::Levels levels) {
    if (!_sphereLayers) {
        // A layer is the portrait itself, not the sphere picture made of it (HeadGeometry::BuildSphereTexture,
        // twice as wide: the portrait between its own halves turned round). The material's texture scale and
        // offset and the array's mirrored wrap across make the same picture of it, texel for texel and level
        // for level, at half the memory: the driver clears the array's storage when it is made, 25 MB instead
        // of 50.
        _sphereLayers =
            std::make_shared<eng::TextureArray>(picture.Width(), picture.Height(), HeadDefs::Count, picture.MipChain());
        _sphereLayers->Name = "TRW_HeadSpheres";
        _sphereLayers->WrapU = eng::TextureWrap::MirroredRepeat;
        _sphereLayers->WrapV = eng::TextureWrap::Repeat;
        _sphereLayers->Filter = eng::TextureFilter::Bilinear;
        _sharedHeadMaterial = HeadGeometry::LitMaterial(nullptr, 0.38f, 0.f);
        _sharedHeadMaterial->MainTextureArray = _sphereLayers;
        // The sphere picture's u, from 0 to 1 around, is the portrait's 2u - 1/2: from the middle of its left
        // half's mirror image, through the portrait, to the middle of its right half's.
        glm::vec2& scale = _sharedHeadMaterial->MainTextureScale;
        glm::vec2& offset = _sharedHeadMaterial->MainTextureOffset;
        offset.x = 2.f * offset.x - 0.5f;
        scale.x *= 2.f;
        _sharedHeadMaterial->Name = "TRW_Heads";
        // Its program (and the see-through shells', the same shader) is then compiled before the first head shows.
        if (_sharedHeadMaterial->Shader) _sharedHeadMaterial->Shader->ExpectTextureArrays();
    }
    if (picture.Width() != _sphereLayers->Width() || picture.Height() != _sphereLayers->Height()) {
        eng::Log::Warning("TRW head picture " + HeadDefs::All()[static_cast<size_t>(index)].Id + " is " +
                          std::to_string(picture.Width()) + "x" + std::to_string(picture.Height()) +
                          ", unlike the first (" + std::to_string(_sphereLayers->Width()) + "x" +
                          std::to_string(_sphereLayers->Height()) + "): it is drawn with a texture of its own");
        return nullptr;
    }
    if (levels.empty()) levels.push_back(picture.Pixels());
    if (!_sphereLayers->SetLayer(index, std::move(levels))) return nullptr;
    return _sharedHeadMaterial;
}

void HeadAssets::TakeBombPicture(Prepared prepared) {
    if (!prepared.picture) {
        eng::Log::Error("TRW missing bomb texture");
        return;
    }
    _bombSprite = eng::Sprite::Create(prepared.picture, {0.5f, 0.5f}, PicturePixelsPerUnit);

    // The body draws only its far wall (lit as its front), so the medallion just inside its front shows whole.
    auto body = HeadGeometry::LitMaterial(nullptr, 0.75f, 0.35f);
    body->Color = {0.03f, 0.03f, 0.035f, 1.f};
    _bombMaterial = HeadGeometry::FarWallMaterial(*body);
    _bombMaterial->Name = "TRW_BombBody";

    // A picture too small for the medallion's block gives a bomb without a medallion (logged by the cut).
    if (prepared.medallion) {
        _medallionMaterial = HeadGeometry::UnlitMaterial(std::move(prepared.medallion));
        _medallionMaterial->Name = "TRW_Medallion";
    }

    _fuseMaterial = HeadGeometry::LitMaterial(nullptr, 0.5f, 0.1f);
    _fuseMaterial->Name = "TRW_Fuse";
    _fuseMaterial->Color = {0.23f, 0.14f, 0.07f, 1.f};

    _sparkMaterial = HeadGeometry::LitMaterial(nullptr, 0.3f, 0.f);
    _sparkMaterial->Name = "TRW_Spark";
    _sparkMaterial->Color = {1.f, 0.55f, 0.1f, 1.f};
    _sparkMaterial->EmissionColor = glm::vec4(1.f, 0.45f, 0.05f, 1.f) * 2.2f;
    _sparkMaterial->EmissionEnabled = true;
}

std::shared_ptr<eng::Material> HeadAssets::HeadMaterial(const std::string& id) const {
    EnsurePictures();
    const auto it = _headMaterials.find(id);
    return it == _headMaterials.end() ? nullptr : it->second;
}

int HeadAssets::HeadTextureLayer(const std::string& id) const {
    EnsurePictures();
    const auto it = _headLayers.find(id);
    return it == _headLayers.end() ? 0 : it->second;
}

std::shared_ptr<eng::Sprite> HeadAssets::HeadSprite(const std::string& id) const {
    EnsurePictures();
    const auto it = _headSprites.find(id);
    return it == _headSprites.end() ? nullptr : it->second;
}

bool HeadAssets::HeadsAre3D() const {
    return HeadMaterialCount() == HeadDefs::Count && _bombMaterial != nullptr;
}

int HeadAssets::SphereVertexCount() const {
    return HeadGeometry::SphereMesh()->VertexCount();
}

// ---- juice colours ----

glm::vec4 HeadAssets::FallbackJuiceColor(const std::string& id) {
    int32_t hash = 0;
    for (uint16_t unit : Utf16Units(id))
        hash = static_cast<int32_t>(static_cast<uint32_t>(hash) * 31u + unit);  // wraps like 32-bit ints do
    int m = hash % 360;
    if (m < 0) m += 360;
    return glm::vec4(HsvToRgb(static_cast<float>(m) / 360.f, 0.7f, 0.9f), 1.f);
}

glm::vec4 HeadAssets::SampleJuiceColor(const eng::Texture& tex, const std::string& id) {
    const int w = tex.Width(), h = tex.Height();
    if (h < 1 || w < 1) return FallbackJuiceColor(id);
    std::vector<eng::Color32> pixels;
    std::string error;
    if (!tex.TryGetPixels32(0, 0, w, h, pixels, error)) {
        eng::Log::Warning("TRW juice sampling failed for " + id + ": " + error);
        return FallbackJuiceColor(id);
    }

    // Every third pixel of every third row, skipping the dark and the grey ones.
    auto visit = [&](auto&& use) {
        for (int y = 0; y < h; y += 3) {
            for (int x = 0; x < w; x += 3) {
                const glm::vec3 rgb = glm::vec3(
                    pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)].ToVec4());
                const glm::vec3 hsv = RgbToHsv(rgb);
                if (hsv.z < 0.12f || hsv.y < 0.15f) continue;
                use(rgb, hsv);
            }
        }
    };

    constexpr int Bins = 72;
    float bins[Bins] = {};
    visit([&](glm::vec3, glm::vec3 hsv) { bins[std::clamp(static_cast<int>(hsv.x * Bins), 0, Bins - 1)] += hsv.y; });
    int best = 0;
    for (int i = 1; i < Bins; ++i)
        if (bins[i] > bins[best]) best = i;
    const float centre = (static_cast<float>(best) + 0.5f) / Bins;

    glm::vec3 sum(0.f);
    float weight = 0.f;
    visit([&](glm::vec3 rgb, glm::vec3 hsv) {
        const float d = hsv.x - centre;
        if (std::abs(d - std::floor(d + 0.5f)) > 0.0694444f) return;  // more than 25 degrees round the circle
        sum += hsv.y * rgb;
        weight += hsv.y;
    });
    if (!(weight > 0.f)) return FallbackJuiceColor(id);

    const glm::vec3 mean = RgbToHsv(sum / weight);
    return glm::vec4(HsvToRgb(mean.x, std::max(mean.y, 0.68f), std::max(mean.z, 0.88f)), 1.f);
}

glm::vec4 HeadAssets::JuiceColor(const std::string& id) const {
    EnsurePictures();
    const auto it = _juiceColors.find(id);
    return it == _juiceColors.end() ? DefaultJuiceColor : it->second;
}

bool HeadAssets::HasJuiceColor(const std::string& id) const {
    EnsurePictures();
    return _juiceColors.count(id) > 0;
}

glm::vec4 HeadAssets::LastJuiceColor() const {
    return _owner.Effects ? _owner.Effects->LastJuiceColor() : glm::vec4(0.f);
}

const std::string& HeadAssets::LastJuiceHeadId() const {
    static const std::string none;
    return _owner.Effects ? _owner.Effects->LastJuiceHeadId() : none;
}

// ---- bursts ----

void HeadAssets::BuildParticles() {
    _juice = MakeParticles("JuiceParticles", 300, 0.7f, 4.5f, 0.14f, DefaultJuiceColor, 1);
    _explosion = MakeParticles("ExplosionParticles", 100, 0.9f, 7.f, 0.3f, {1.f, 0.55f, 0.1f, 1.f}, 1);
    _halfPool.Build(*_owner.GetScene());
}

eng::ParticleSystem* HeadAssets::MakeParticles(const char* name, int max, float life, float speed, float size,
                                               glm::vec4 color, int order) {
    eng::Node* node = _owner.GetScene()->CreateNode(name);
    node->SetPosition(glm::vec3(0.f));
    auto* ps = node->AddComponent<eng::ParticleSystem>();
    ps->Loop = false;
    ps->PlayOnAwake = false;
    ps->MaxParticles = max;
    ps->StartLifetime = life;
    ps->StartSpeed = speed;
    ps->StartSize = size;
    ps->StartColor = color;
    ps->GravityModifier = 1.f;
    ps->Space = eng::SimulationSpace::World;
    ps->EmissionEnabled = false;
    ps->ShapeRadius = 0.15f;
    ps->SortingOrder = order + 5;
    return ps;
}

void HeadAssets::BurstJuice(glm::vec3 pos, glm::vec4 color, const std::string& headId, int count) {
    if (SliceEffects* effects = _owner.Effects) {
        effects->BurstJuice(pos, color, headId, count);
    } else {
        BurstJuice(pos, count);
    }
}

void HeadAssets::BurstJuice(glm::vec3 pos, int count) {
    if (SliceEffects* effects = _owner.Effects) {
        static const std::string legacy = "legacy";
        effects->BurstJuice(pos, DefaultJuiceColor, legacy, count);
        return;
    }
    eng::ParticleSystem* juice = _juice.Get();
    if (!juice) return;
    eng::ParticleSystem::EmitParams params;
    params.Position = pos;
    params.Velocity = glm::vec3(0.f);
    params.StartColor = DefaultJuiceColor;
    juice->Emit(params, std::min(count, 40));
}

// ---- halves ----

void HeadAssets::SpawnHalves(Sliceable* s) {
    const std::shared_ptr<eng::Material> headMat = HeadMaterial(s->Def.Id);
    if (!headMat) return;
    const glm::vec3 p = s->GetNode()->Position();
    const float side = s->Velocity.x < 0.f ? -1.f : 1.f;
    const glm::vec4 juice = JuiceColor(s->Def.Id);
    const int layer = HeadTextureLayer(s->Def.Id);
    // The halves come from the pool and draw with its shared materials: the shell's of this head kind and the
    // one of every cut face, whose darkened juice colour (and every fade) is the renderer's own colour.
    const std::shared_ptr<eng::Material> shellMat = _halfPool.ShellMaterial(headMat);
    const std::shared_ptr<eng::Material>& cutMat = _halfPool.CutMaterial();

    // Both cut faces show the disc facing +x: the second half's turned half a turn about y, which is the disc
    // facing -x point for point (the faces are untextured), so all the cut faces draw in one call.
    struct HalfSpec {
        const std::shared_ptr<eng::Mesh>& shell;
        glm::quat faceTurn;
        float sign;  // -1 for the first half, +1 for the second
    };
    const HalfSpec halves[2] = {{HeadGeometry::HemisphereLeft(), glm::quat(1.f, 0.f, 0.f, 0.f), -1.f},
                                {HeadGeometry::HemisphereRight(), glm::quat(0.f, 0.f, 1.f, 0.f), 1.f}};
    for (const HalfSpec& half : halves) {
        HalfPiece* piece = _halfPool.Take();
        if (!piece) return;
        eng::Node* node = piece->GetNode();
        node->SetPosition({p.x + half.sign * 0.3f * side, p.y, p.z});
        node->LocalRotation = glm::quat(1.f, 0.f, 0.f, 0.f);
        node->LocalScale = glm::vec3(GameManager::HeadScale);
        eng::MeshRenderer* shell = piece->ShellRenderer();
        eng::MeshRenderer* cut = piece->CutRenderer();
        ENG_ASSERT(shell != nullptr && cut != nullptr, "a pooled half has its shell and cut face renderers");
        if (!shell || !cut) continue;
        shell->Mesh = half.shell;
        shell->SharedMaterial = shellMat;
        shell->TextureLayer = layer;
        shell->Color = glm::vec4(1.f);
        cut->Mesh = HeadGeometry::CutDiscPosX();
        cut->GetNode()->LocalRotation = half.faceTurn;
        cut->SharedMaterial = cutMat;
        cut->Color = juice * 0.55f;
        piece->Init3D({half.sign * 2.6f * side + 0.4f * s->Velocity.x, 3.2f}, -half.sign * 240.f * side, shellMat,
                      cutMat);
    }
}

}  // namespace trw

#pragma once
// HeadAssets: what the controller makes from the head pictures and the bomb picture. Each head picture becomes a
// flat sprite, a juice colour and a lit sphere material; the bomb picture becomes a sprite and the bomb's four
// materials. Also the juice bursts (with the two particle systems that stand in for the effects component when it
// is missing) and the halves of a cut head. The controller owns one (GameManager::Assets()); code that draws or
// counts heads includes this header, the rest of the controller's users do not.
#include <memory>
#include <string>
#include <unordered_map>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Object.h"
#include "flying/HalfPool.h"

namespace eng {
class Material;
class ParticleSystem;
class Sprite;
class Texture;
}  // namespace eng

namespace trw {

class GameManager;
class Sliceable;

class HeadAssets {
public:
    static constexpr glm::vec4 DefaultJuiceColor{0.85f, 0.08f, 0.1f, 1.f};
    // The pictures: the heads in catalogue order, then the bomb.
    static constexpr int PictureCount = 19;

    explicit HeadAssets(GameManager& owner);
    HeadAssets(const HeadAssets&) = delete;
    HeadAssets& operator=(const HeadAssets&) = delete;
    ~HeadAssets();

    // ---- pictures ----
    // A missing picture is logged and skipped. The title screen shows none of them, so they are not loaded
    // before the first frame: from the second frame on, one picture a frame (StreamPictures, once a frame), and
    // all that are left at once the moment anything asks for what they make (a head thrown, a game started, a
    // count read). LoadSprites asks for every picture not yet asked for; on the web a picture that is still on
    // its way arrives between frames, and PicturesLoaded tells when all have.
    void LoadSprites();
    void StreamPictures();
    bool PicturesLoaded() const { return _picturesRequested == PictureCount && _picturesPending == 0; }
    // The share of the pictures that have arrived, for the platform's loading bar.
    float LoadedShare() const { return static_cast<float>(_picturesRequested - _picturesPending) / PictureCount; }

    // ---- materials and sprites ----
    // The lit sphere material of a head (null when its picture is missing), and the bomb's materials (null when
    // the bomb picture is missing).
    std::shared_ptr<eng::Material> HeadMaterial(const std::string& id) const;
    int HeadMaterialCount() const {
        EnsurePictures();
        return static_cast<int>(_headMaterials.size());
    }
    std::shared_ptr<eng::Material> BombMaterial() const {
        EnsurePictures();
        return _bombMaterial;
    }
    std::shared_ptr<eng::Material> MedallionMaterial() const {
        EnsurePictures();
        return _medallionMaterial;
    }
    std::shared_ptr<eng::Material> FuseMaterial() const {
        EnsurePictures();
        return _fuseMaterial;
    }
    std::shared_ptr<eng::Material> SparkMaterial() const {
        EnsurePictures();
        return _sparkMaterial;
    }
    // Flat sprites of the pictures (nothing draws them; the diagnostics count them). There are no half pictures.
    std::shared_ptr<eng::Sprite> HeadSprite(const std::string& id) const;
    std::shared_ptr<eng::Sprite> BombSprite() const {
        EnsurePictures();
        return _bombSprite;
    }
    int HeadSpriteCount() const {
        EnsurePictures();
        return static_cast<int>(_headSprites.size());
    }
    std::shared_ptr<eng::Sprite> HalfSprites(const std::string&) const { return nullptr; }
    // Every head of the catalogue and the bomb have their materials.
    bool HeadsAre3D() const;
    // Vertices of the shared sphere (building it if needed): 375.
    int SphereVertexCount() const;

    // ---- juice colours ----
    // The head's juice colour, or DefaultJuiceColor when its picture did not load.
    glm::vec4 JuiceColor(const std::string& id) const;
    bool HasJuiceColor(const std::string& id) const;
    int JuiceColorCount() const {
        EnsurePictures();
        return static_cast<int>(_juiceColors.size());
    }
    // The last juice burst of the effects (transparent black and "" without an effects component).
    glm::vec4 LastJuiceColor() const;
    const std::string& LastJuiceHeadId() const;

    // ---- bursts and halves ----
    // Start-up: the two particle systems that stand in for the effects component when it is missing, and the
    // pool of halves.
    void BuildParticles();
    // A juice burst by the effects, or (without them) by the stand-in particle system.
    void BurstJuice(glm::vec3 pos, glm::vec4 color, const std::string& headId, int count);
    void BurstJuice(glm::vec3 pos, int count);
    // Replaces a cut head by two hemispheres closed by cut faces in its darkened juice colour, taken from the
    // pool of halves.
    void SpawnHalves(Sliceable* s);
    const HalfPool& Halves() const { return _halfPool; }

private:
    friend struct HeadAssetsTestAccess;
    // The dominant saturated hue of a picture, made vivid; a colour hashed from the id when none qualifies.
    static glm::vec4 SampleJuiceColor(const eng::Texture& tex, const std::string& id);
    static glm::vec4 FallbackJuiceColor(const std::string& id);
    eng::ParticleSystem* MakeParticles(const char* name, int max, float life, float speed, float size, glm::vec4 color,
                                       int order);
    void RequestNextPicture();
    void TakeHeadPicture(const std::string& id, std::shared_ptr<eng::Texture> picture);
    void TakeBombPicture(std::shared_ptr<eng::Texture> bomb);
    // Asks for every picture left (the queries above are const, but what they read is only made later).
    void EnsurePictures() const {
        if (_picturesRequested < PictureCount) const_cast<HeadAssets*>(this)->LoadSprites();
    }

    GameManager& _owner;
    int _picturesRequested = 0;
    int _picturesPending = 0;  // asked for, not yet arrived
    bool _firstFrameDone = false;

    std::unordered_map<std::string, std::shared_ptr<eng::Sprite>> _headSprites;
    std::unordered_map<std::string, std::shared_ptr<eng::Material>> _headMaterials;
    std::unordered_map<std::string, glm::vec4> _juiceColors;
    std::shared_ptr<eng::Sprite> _bombSprite;
    std::shared_ptr<eng::Material> _bombMaterial;
    std::shared_ptr<eng::Material> _medallionMaterial;
    std::shared_ptr<eng::Material> _fuseMaterial;
    std::shared_ptr<eng::Material> _sparkMaterial;
    eng::Ref<eng::ParticleSystem> _juice;
    eng::Ref<eng::ParticleSystem> _explosion;
    HalfPool _halfPool;
};

}  // namespace trw

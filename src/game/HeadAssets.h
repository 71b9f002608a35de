#pragma once
// HeadAssets: what the controller makes from the head pictures and the bomb picture. Each head picture becomes a
// flat sprite, a juice colour and a lit sphere material; the bomb picture becomes a sprite and the bomb's four
// materials. Also the juice bursts (with the two particle systems that stand in for the effects component when it
// is missing) and the halves of a cut head. The controller owns one (GameManager::Assets()); code that draws or
// counts heads includes this header, the rest of the controller's users do not.
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/BackgroundJobs.h"
#include "engine/core/Object.h"
#include "engine/render/TextureArray.h"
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
    // Pictures asked for and not yet taken in, at most, while the title streams them.
    static constexpr int PicturesUnderWay = 2;

    explicit HeadAssets(GameManager& owner);
    HeadAssets(const HeadAssets&) = delete;
    HeadAssets& operator=(const HeadAssets&) = delete;
    ~HeadAssets();

    // ---- pictures ----
    // A missing or broken picture is logged and skipped. The title screen shows none of them, so they are not
    // loaded before the first frame: from the second frame on they are asked for in turn, PicturesUnderWay at a
    // time. A worker
    // (BackgroundJobs) reads and decodes each and makes what the main thread would otherwise compute (the sphere
    // picture and its mipmaps, the juice colour, the medallion); the main thread takes in at most one a frame
    // (StreamPictures, once a frame), so the heads' texture array goes up a layer a frame. LoadSprites asks for
    // every picture not yet asked for (a game started: it begins once PicturesLoaded, see GameManager);
    // FinishPictures also takes them all in at once, waiting for the worker, which the queries below do when
    // anything asks for what the pictures make before they are in. On the web a picture still on its way arrives
    // between frames (and there, with no worker, a frame decodes at most one).
    void LoadSprites();
    void FinishPictures();
    void StreamPictures();
    bool PicturesLoaded() const { return _picturesRequested == PictureCount && _picturesPending == 0; }
    // The share of the pictures that have arrived, for the platform's loading bar.
    float LoadedShare() const { return static_cast<float>(_picturesRequested - _picturesPending) / PictureCount; }

    // ---- materials and sprites ----
    // The lit sphere material of a head (null when its picture is missing), and the bomb's materials (null when
    // the bomb picture is missing). The heads share one material: their sphere pictures are the layers of one
    // texture array (so every head, and every shell of a half, draws in one call), and a renderer that shows a
    // head's material shows its layer, HeadTextureLayer. Only a picture whose size differs from the first one's
    // gets a material and texture of its own (its layer is then 0, which its material ignores).
    std::shared_ptr<eng::Material> HeadMaterial(const std::string& id) const;
    int HeadTextureLayer(const std::string& id) const;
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
    // What the worker makes of one picture for the main thread to take in.
    struct Prepared {
        std::shared_ptr<eng::Texture> picture;  // null: missing, or broken (errorLine then says why)
        std::string errorLine;
        glm::vec4 juice{DefaultJuiceColor};       // heads
        eng::TextureArray::Levels levels;         // heads: the picture's mipmap chain, for its layer
        std::shared_ptr<eng::Texture> medallion;  // the bomb
    };
    // The worker's part for picture `index` (the heads in catalogue order, then the bomb), from the bytes of its
    // file. Touches nothing of this object, so any thread may run it.
    static Prepared Prepare(int index, const std::string& path, const std::string& file,
                            const std::optional<std::string>& bytes, std::string readError);
    // The dominant saturated hue of a picture, made vivid; a colour hashed from the id when none qualifies.
    static glm::vec4 SampleJuiceColor(const eng::Texture& tex, const std::string& id);
    static glm::vec4 FallbackJuiceColor(const std::string& id);
    eng::ParticleSystem* MakeParticles(const char* name, int max, float life, float speed, float size, glm::vec4 color,
                                       int order);
    void RequestNextPicture();
    void TakePicture(int index, Prepared prepared);
    void TakeHeadPicture(int index, Prepared prepared);
    // The shared material, with the picture (and its mipmaps, when made) given to the head's layer (the array made
    // with the first picture); null, with a warning, when its size is not the array's.
    std::shared_ptr<eng::Material> ShareSphereLayer(int index, const eng::Texture& picture,
                                                    eng::TextureArray::Levels levels);
    void TakeBombPicture(Prepared prepared);
    // Takes in every picture left (the queries above are const, but what they read is only made later).
    void EnsurePictures() const {
        if (!PicturesLoaded()) const_cast<HeadAssets*>(this)->FinishPictures();
    }

    GameManager& _owner;
    int _picturesRequested = 0;
    int _picturesPending = 0;  // asked for, not yet arrived
    bool _firstFrameDone = false;

    std::unordered_map<std::string, std::shared_ptr<eng::Sprite>> _headSprites;
    std::unordered_map<std::string, std::shared_ptr<eng::Material>> _headMaterials;
    std::unordered_map<std::string, int> _headLayers;
    std::shared_ptr<eng::TextureArray> _sphereLayers;  // a layer per head, in catalogue order
    std::shared_ptr<eng::Material> _sharedHeadMaterial;
    std::unordered_map<std::string, glm::vec4> _juiceColors;
    std::shared_ptr<eng::Sprite> _bombSprite;
    std::shared_ptr<eng::Material> _bombMaterial;
    std::shared_ptr<eng::Material> _medallionMaterial;
    std::shared_ptr<eng::Material> _fuseMaterial;
    std::shared_ptr<eng::Material> _sparkMaterial;
    eng::Ref<eng::ParticleSystem> _juice;
    eng::Ref<eng::ParticleSystem> _explosion;
    HalfPool _halfPool;
    // Last, so that it goes first: no picture is taken in once the rest is gone.
    eng::BackgroundJobs _jobs;
};

}  // namespace trw

// The head pictures and bomb picture turned into sprites and materials at start-up, and what a missing picture
// costs.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureArray.h"
#include "flying/HalfPiece.h"
#include "flying/HeadDefs.h"
#include "game/AssetGameFixture.h"
#include "game/HeadAssets.h"
#include "models/HeadGeometry.h"

using testsupport::AssetGameFixture;

namespace {

class HeadAssetsTest : public AssetGameFixture {};

// The pictures as the game gets them: asked for after the first frame, read and decoded by the worker.
class StreamedPicturesTest : public AssetGameFixture {
protected:
    bool PicturesAtBuild() const override { return false; }
    // Frames until every picture is in (the worker takes its time: a millisecond between frames), each frame
    // taking in at most one; false if that does not happen within a minute.
    bool FramesUntilLoaded(int& frames) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        float share = gm->Assets().LoadedShare();
        for (frames = 0; !gm->Assets().PicturesLoaded() && std::chrono::steady_clock::now() < deadline; ++frames) {
            Frames(1);
            const float now = gm->Assets().LoadedShare();
            EXPECT_LE(now - share, 1.f / trw::HeadAssets::PictureCount + 1e-5f) << "one picture a frame at most";
            share = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return gm->Assets().PicturesLoaded();
    }
};

// The game's assets with some pictures left out, in a folder of its own; the start-up log is captured.
class MissingPictureTest : public AssetGameFixture {
protected:
    void BeforeBuild() override {
        namespace fs = std::filesystem;
        _folder = fs::temp_directory_path() / ("trw-assets-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(_folder);
        fs::create_directories(_folder);
        fs::copy(std::string(TRW_SOURCE_DIR) + "/assets/Heads", _folder / "Heads");
        fs::copy(std::string(TRW_SOURCE_DIR) + "/assets/Misc", _folder / "Misc");
        fs::copy(std::string(TRW_SOURCE_DIR) + "/assets/Materials", _folder / "Materials");
        for (const std::string& name : Missing()) fs::remove(_folder / (name + ".png"));
        Alter(_folder);
        log = std::make_unique<eng::LogCapture>();
        AssetGameFixture::BeforeBuild();
    }
    void TearDown() override {
        AssetGameFixture::TearDown();
        std::filesystem::remove_all(_folder);
    }
    std::string DataFolder() const override { return _folder.string(); }
    virtual std::vector<std::string> Missing() const = 0;
    virtual void Alter(const std::filesystem::path&) {}

    std::unique_ptr<eng::LogCapture> log;

private:
    std::filesystem::path _folder;
};

class OneHeadMissingTest : public MissingPictureTest {
protected:
    std::vector<std::string> Missing() const override { return {"Heads/kesh"}; }
};

class BombPictureMissingTest : public MissingPictureTest {
protected:
    std::vector<std::string> Missing() const override { return {"Misc/sindle-bomb-pd"}; }
};

// One head's picture smaller than the others: a plain green 256 x 256.
class OddSizedPictureTest : public MissingPictureTest {
protected:
    std::vector<std::string> Missing() const override { return {}; }
    void Alter(const std::filesystem::path& folder) override {
        const std::vector<eng::Color32> green(256 * 256, eng::Color32{40, 200, 60, 255});
        ASSERT_TRUE(eng::Screenshot::WritePng((folder / "Heads/kesh.png").string(), 256, 256, green));
    }
};

}  // namespace

// The title shows no picture: none is read before the first frame; then they come in one after another, at most
// one a frame.
TEST_F(StreamedPicturesTest, PicturesComeAfterTheFirstFrameAtMostOneAFrame) {
    EXPECT_FALSE(gm->Assets().PicturesLoaded());
    EXPECT_FLOAT_EQ(gm->Assets().LoadedShare(), 0.f);
    Frames(1);
    EXPECT_FALSE(gm->Assets().PicturesLoaded()) << "the first frame asks for none";
    int frames = 0;
    ASSERT_TRUE(FramesUntilLoaded(frames));
    EXPECT_GE(frames, trw::HeadAssets::PictureCount);
    EXPECT_TRUE(gm->Assets().HeadsAre3D());
}

// A game started on the title begins once the worker has read them all, which it does while the frames go on.
TEST_F(StreamedPicturesTest, AGameStartedBeforeThePicturesAreReadBeginsWhenTheyAreIn) {
    Frames(2);
    gm->StartGame();
    EXPECT_TRUE(gm->WaitingForPictures()) << "no frame reads and decodes them all";
    EXPECT_NE(gm->CurrentState, trw::GameManager::State::Playing);
    int frames = 0;
    ASSERT_TRUE(FramesUntilLoaded(frames));
    Frames(1);
    EXPECT_EQ(gm->CurrentState, trw::GameManager::State::Playing);
    EXPECT_TRUE(gm->Assets().HeadsAre3D());
}

// Anything that asks for what the pictures make before they are in gets them all at once.
TEST_F(StreamedPicturesTest, AQueryBeforeTheyAreInTakesThemAllIn) {
    Frames(3);
    EXPECT_FALSE(gm->Assets().PicturesLoaded());
    EXPECT_EQ(gm->Assets().HeadMaterialCount(), 18);
    EXPECT_TRUE(gm->Assets().PicturesLoaded());
    EXPECT_NE(gm->Assets().BombMaterial(), nullptr);
}

// The web page fetches the pictures after its first frame: a game started before they are all here begins when
// the last one arrives, and the pictures are taken as they come.
class DownloadedPicturesTest : public AssetGameFixture {
protected:
    bool PicturesAtBuild() const override { return false; }
    void BeforeBuild() override {
        AssetGameFixture::BeforeBuild();
        std::vector<std::string> files;
        for (const auto& def : trw::HeadDefs::All()) files.push_back(DataFolder() + "/Heads/" + def.Id + ".png");
        files.push_back(DataFolder() + "/Misc/sindle-bomb-pd.png");
        eng::Assets::SetDeferred(files);
        eng::Assets::SetFetcher([this](const std::string& file, eng::Assets::FetchDone done) {
            pending.emplace_back(file, std::move(done));
        });
    }
    void TearDown() override {
        eng::Assets::SetDeferred({});
        eng::Assets::SetFetcher(nullptr);
        AssetGameFixture::TearDown();
    }
    void DeliverAll() {
        for (auto& [file, done] : pending) done(eng::Assets::ReadBytes(file));
        pending.clear();
    }
    std::vector<std::pair<std::string, eng::Assets::FetchDone>> pending;
};

TEST_F(DownloadedPicturesTest, AGameStartedBeforeThePicturesArriveBeginsWithTheLast) {
    Frames(3);
    gm->StartGame();
    EXPECT_TRUE(gm->WaitingForPictures());
    EXPECT_NE(gm->CurrentState, trw::GameManager::State::Playing);
    EXPECT_EQ(pending.size(), 19u) << "every picture left is asked for at once";
    Frames(2);
    EXPECT_NE(gm->CurrentState, trw::GameManager::State::Playing);
    DeliverAll();
    EXPECT_FALSE(gm->Assets().PicturesLoaded()) << "arrived, but decoded off the main thread";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (gm->CurrentState != trw::GameManager::State::Playing && std::chrono::steady_clock::now() < deadline) {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(gm->Assets().PicturesLoaded());
    EXPECT_EQ(gm->CurrentState, trw::GameManager::State::Playing);
    EXPECT_FALSE(gm->WaitingForPictures());
    EXPECT_TRUE(gm->Assets().HeadsAre3D());
}

TEST_F(StreamedPicturesTest, AQueryBeforeTheFirstFrameLoadsEveryPicture) {
    EXPECT_EQ(gm->Assets().HeadMaterial("ruvo") != nullptr, true);
    EXPECT_TRUE(gm->Assets().PicturesLoaded());
    EXPECT_EQ(gm->Assets().HeadMaterialCount(), 18);
}

TEST_F(HeadAssetsTest, EveryPictureGivesASpriteAJuiceColourAndAMaterial) {
    EXPECT_EQ(gm->Assets().HeadMaterialCount(), 18);
    EXPECT_EQ(gm->Assets().HeadSpriteCount(), 18);
    EXPECT_EQ(gm->Assets().JuiceColorCount(), 18);
    EXPECT_TRUE(gm->Assets().HeadsAre3D());
    EXPECT_EQ(gm->Assets().SphereVertexCount(), 375);
    // One material for every head: the sphere pictures are the layers of its texture array, in catalogue order.
    const auto shared = gm->Assets().HeadMaterial("ruvo");
    ASSERT_NE(shared, nullptr);
    const auto& layers = shared->MainTextureArray;
    ASSERT_NE(layers, nullptr);
    // A layer is the 512-pixel portrait itself; mirrored across, from its 2u - 1/2, it makes the sphere picture.
    EXPECT_EQ(layers->Width(), 512);
    EXPECT_EQ(layers->Height(), 512);
    EXPECT_EQ(layers->Layers(), 18);
    EXPECT_EQ(layers->LevelCount(), 10) << "a full chain of mipmaps";
    EXPECT_EQ(layers->WrapU, eng::TextureWrap::MirroredRepeat);
    EXPECT_EQ(layers->WrapV, eng::TextureWrap::Repeat);
    EXPECT_EQ(shared->MainTextureScale, glm::vec2(2.f, 1.f));
    EXPECT_EQ(shared->MainTextureOffset, glm::vec2(-0.5f, 0.f));
    EXPECT_FLOAT_EQ(shared->Smoothness, 0.38f);
    EXPECT_FLOAT_EQ(shared->Metallic, 0.f);
    EXPECT_EQ(shared->Color, glm::vec4(1.f)) << "the portrait shows in its own colours";
    for (size_t i = 0; i < trw::HeadDefs::All().size(); ++i) {
        const auto& def = trw::HeadDefs::All()[i];
        SCOPED_TRACE(def.Id);
        EXPECT_EQ(gm->Assets().HeadMaterial(def.Id), shared);
        EXPECT_EQ(gm->Assets().HeadTextureLayer(def.Id), static_cast<int>(i));
        EXPECT_TRUE(layers->HasLayer(static_cast<int>(i)));
        auto sprite = gm->Assets().HeadSprite(def.Id);
        ASSERT_NE(sprite, nullptr);
        EXPECT_FLOAT_EQ(sprite->PixelsPerUnit(), 512.f);
        EXPECT_EQ(sprite->Pivot(), glm::vec2(0.5f));
        EXPECT_EQ(gm->Assets().HalfSprites(def.Id), nullptr);
    }
    EXPECT_EQ(gm->Assets().HeadMaterial("nobody"), nullptr);
    EXPECT_EQ(gm->Assets().HeadTextureLayer("nobody"), 0);
    EXPECT_EQ(gm->Assets().HeadSprite("nobody"), nullptr);
    EXPECT_EQ(gm->Assets().HalfSprites("nobody"), nullptr);
}

TEST_F(HeadAssetsTest, BombMaterials) {
    ASSERT_NE(gm->Assets().BombSprite(), nullptr);
    EXPECT_FLOAT_EQ(gm->Assets().BombSprite()->PixelsPerUnit(), 512.f);

    auto body = gm->Assets().BombMaterial();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->MainTexture, nullptr);
    EXPECT_EQ(body->Color, glm::vec4(0.03f, 0.03f, 0.035f, 1.f));
    EXPECT_FLOAT_EQ(body->Smoothness, 0.75f);
    EXPECT_FLOAT_EQ(body->Metallic, 0.35f);
    EXPECT_FALSE(body->EmissionEnabled);

    auto medallion = gm->Assets().MedallionMaterial();
    ASSERT_NE(medallion, nullptr);
    ASSERT_NE(medallion->MainTexture, nullptr);
    EXPECT_EQ(medallion->MainTexture->Width(), 560);
    EXPECT_EQ(medallion->Shader, eng::Shader::Find(eng::Shader::UnlitTextureName));

    auto fuse = gm->Assets().FuseMaterial();
    ASSERT_NE(fuse, nullptr);
    EXPECT_EQ(fuse->Color, glm::vec4(0.23f, 0.14f, 0.07f, 1.f));
    EXPECT_FLOAT_EQ(fuse->Smoothness, 0.5f);
    EXPECT_FLOAT_EQ(fuse->Metallic, 0.1f);

    auto spark = gm->Assets().SparkMaterial();
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(spark->Color, glm::vec4(1.f, 0.55f, 0.1f, 1.f));
    EXPECT_FLOAT_EQ(spark->Smoothness, 0.3f);
    EXPECT_TRUE(spark->EmissionEnabled);
    EXPECT_NEAR(spark->EmissionColor.r, 2.2f, 1e-5f);
    EXPECT_NEAR(spark->EmissionColor.g, 0.99f, 1e-5f);
    EXPECT_NEAR(spark->EmissionColor.b, 0.11f, 1e-5f);
    EXPECT_NEAR(spark->EmissionColor.a, 2.2f, 1e-5f);
}

TEST_F(OneHeadMissingTest, CostsOnlyThatHeadItsLook) {
    EXPECT_EQ(gm->Assets().HeadMaterialCount(), 17);
    EXPECT_EQ(gm->Assets().HeadSpriteCount(), 17);
    EXPECT_FALSE(gm->Assets().HeadsAre3D());
    EXPECT_EQ(log->Count("TRW missing head texture: "), 1);
    EXPECT_EQ(log->Count("TRW missing head texture: kesh"), 1);
    EXPECT_EQ(gm->Assets().HeadMaterial("kesh"), nullptr);
    EXPECT_FALSE(gm->Assets().HasJuiceColor("kesh"));
    EXPECT_EQ(gm->Assets().JuiceColor("kesh"), trw::HeadAssets::DefaultJuiceColor);
    EXPECT_NE(gm->Assets().HeadMaterial("palik"), nullptr);
    EXPECT_NE(gm->Assets().BombMaterial(), nullptr);

    // The head still flies (plainly drawn) and can be cut, but leaves no halves.
    StartQuietGame();
    auto* kesh = HeadAt("kesh", {0.f, 0.f});
    auto* renderer = kesh->GetNode()->GetComponent<eng::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_NE(renderer->SharedMaterial, nullptr);
    EXPECT_EQ(gm->TrySliceSegment({-2.f, 0.f}, {2.f, 0.f}, 1), 1);
    EXPECT_EQ(gm->Score(), 1);
    EXPECT_TRUE(scene.FindAll<trw::HalfPiece>().empty());

    HeadAt("palik", {0.f, 1.f});
    EXPECT_EQ(gm->TrySliceSegment({-2.f, 1.f}, {2.f, 1.f}, 2), 1);
    EXPECT_EQ(scene.FindAll<trw::HalfPiece>().size(), 2u);
}

TEST_F(OddSizedPictureTest, GetsATextureOfItsOwnWhileTheOthersShareTheirs) {
    EXPECT_EQ(gm->Assets().HeadMaterialCount(), 18);
    EXPECT_TRUE(gm->Assets().HeadsAre3D());
    EXPECT_EQ(log->Count("TRW head picture kesh is 256x256, unlike the first (512x512)"), 1);
    const auto kesh = gm->Assets().HeadMaterial("kesh");
    ASSERT_NE(kesh, nullptr);
    EXPECT_EQ(kesh->MainTextureArray, nullptr);
    ASSERT_NE(kesh->MainTexture, nullptr);
    EXPECT_EQ(kesh->MainTexture->Width(), 512);
    EXPECT_FLOAT_EQ(kesh->Smoothness, 0.38f);
    EXPECT_EQ(gm->Assets().HeadTextureLayer("kesh"), 0);
    const auto shared = gm->Assets().HeadMaterial("palik");
    EXPECT_NE(shared, kesh);
    EXPECT_EQ(gm->Assets().HeadMaterial("ruvo"), shared);
    EXPECT_NE(shared->MainTextureArray, nullptr);

    // Its head and the shells of its halves draw with that texture.
    StartQuietGame();
    auto* head = HeadAt("kesh", {0.f, 0.f});
    EXPECT_EQ(head->GetNode()->GetComponent<eng::MeshRenderer>()->SharedMaterial, kesh);
    EXPECT_EQ(gm->TrySliceSegment({-2.f, 0.f}, {2.f, 0.f}, 1), 1);
    const auto halves = scene.FindAll<trw::HalfPiece>();
    ASSERT_EQ(halves.size(), 2u);
    for (trw::HalfPiece* h : halves) EXPECT_EQ(h->ShellMaterial()->MainTexture, kesh->MainTexture);
}

TEST_F(BombPictureMissingTest, LeavesEveryBombMaterialEmpty) {
    gm->Assets().LoadSprites();  // the pictures are read when first wanted; the lines come then
    EXPECT_EQ(log->Count("TRW missing bomb texture"), 1);
    EXPECT_EQ(log->Count("TRW missing head texture"), 0);
    EXPECT_EQ(gm->Assets().HeadMaterialCount(), 18);
    EXPECT_FALSE(gm->Assets().HeadsAre3D());
    EXPECT_EQ(gm->Assets().BombSprite(), nullptr);
    EXPECT_EQ(gm->Assets().BombMaterial(), nullptr);
    EXPECT_EQ(gm->Assets().MedallionMaterial(), nullptr);
    EXPECT_EQ(gm->Assets().FuseMaterial(), nullptr);
    EXPECT_EQ(gm->Assets().SparkMaterial(), nullptr);

    // A bomb still flies, without a medallion but with its fuse, spark and halos, and still ends the game.
    StartQuietGame();
    auto* bomb = spawner->ForceSpawnBomb({0.f, 0.f}, {0.f, 0.f});
    eng::Node* front = bomb->FrontGroup();
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->FindChild("Medallion"), nullptr);
    EXPECT_NE(front->FindChild("Spark/SparkHalo"), nullptr);
    EXPECT_NE(front->FindChild("DangerHalo"), nullptr);
    EXPECT_EQ(front->ChildCount(), 9);
    EXPECT_EQ(gm->TrySliceSegment({-2.f, 0.f}, {2.f, 0.f}, 1), 1);
    EXPECT_EQ(gm->CurrentState, trw::GameManager::State::Over);
}

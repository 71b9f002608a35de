// The head pictures and bomb picture turned into sprites and materials at start-up, and what a missing picture
// costs.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Sprite.h"
#include "flying/HalfPiece.h"
#include "flying/HeadDefs.h"
#include "game/AssetGameFixture.h"
#include "game/HeadAssets.h"
#include "models/HeadGeometry.h"

using testsupport::AssetGameFixture;

namespace {

class HeadAssetsTest : public AssetGameFixture {};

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
        log = std::make_unique<eng::LogCapture>();
        AssetGameFixture::BeforeBuild();
    }
    void TearDown() override {
        AssetGameFixture::TearDown();
        std::filesystem::remove_all(_folder);
    }
    std::string DataFolder() const override { return _folder.string(); }
    virtual std::vector<std::string> Missing() const = 0;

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

}  // namespace

// The title shows no picture: none is read before the first frame, then one a frame; anything that asks for what
// they make gets them all at once.
TEST_F(HeadAssetsTest, PicturesComeOneAFrameAfterTheFirstOrAllAtOnceWhenAskedFor) {
    EXPECT_FALSE(gm->Assets().PicturesLoaded());
    Frames(1);
    EXPECT_FALSE(gm->Assets().PicturesLoaded());
    Frames(18);  // the 18 heads
    EXPECT_FALSE(gm->Assets().PicturesLoaded());
    Frames(1);  // the bomb
    EXPECT_TRUE(gm->Assets().PicturesLoaded());
    EXPECT_TRUE(gm->Assets().HeadsAre3D());
}

// The web page fetches the pictures after its first frame: a game started before they are all here begins when
// the last one arrives, and the pictures are taken as they come.
class DownloadedPicturesTest : public AssetGameFixture {
protected:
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
    EXPECT_TRUE(gm->Assets().PicturesLoaded());
    Frames(1);
    EXPECT_EQ(gm->CurrentState, trw::GameManager::State::Playing);
    EXPECT_FALSE(gm->WaitingForPictures());
    EXPECT_TRUE(gm->Assets().HeadsAre3D());
}

TEST_F(HeadAssetsTest, AQueryBeforeTheFirstFrameLoadsEveryPicture) {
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
    for (const auto& def : trw::HeadDefs::All()) {
        SCOPED_TRACE(def.Id);
        auto m = gm->Assets().HeadMaterial(def.Id);
        ASSERT_NE(m, nullptr);
        ASSERT_NE(m->MainTexture, nullptr);
        EXPECT_EQ(m->MainTexture->Width(), 1024) << "the 512-pixel portrait wrapped twice as wide";
        EXPECT_FLOAT_EQ(m->Smoothness, 0.38f);
        EXPECT_FLOAT_EQ(m->Metallic, 0.f);
        EXPECT_EQ(m->Color, glm::vec4(1.f)) << "the portrait shows in its own colours";
        auto sprite = gm->Assets().HeadSprite(def.Id);
        ASSERT_NE(sprite, nullptr);
        EXPECT_FLOAT_EQ(sprite->PixelsPerUnit(), 512.f);
        EXPECT_EQ(sprite->Pivot(), glm::vec2(0.5f));
        EXPECT_EQ(gm->Assets().HalfSprites(def.Id), nullptr);
    }
    EXPECT_NE(gm->Assets().HeadMaterial("kesh"), gm->Assets().HeadMaterial("palik"));
    EXPECT_EQ(gm->Assets().HeadMaterial("nobody"), nullptr);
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

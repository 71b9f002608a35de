// The two databases behind one interface: schema and migrations, batches committed whole, the summary's figures,
// and the group commit. The PostgreSQL cases run when TRW_TEST_POSTGRES_URL names a database (the program test
// collector.postgresql starts a throw-away cluster and runs them); they are skipped otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "collector/Schema.h"
#include "collector/Storage.h"
#include "collector/Summary.h"
#include "collector/Writer.h"
#include <atomic>

using namespace collector;

namespace {

constexpr long long DayMs = 86400000;
// 2026-03-10 12:00 UTC.
constexpr long long Now = 1773144000000;

StoredRecord Record(long long receivedMs, long long score, const char* reason = "misses", const char* lang = "zh",
                    long long duration = 42, long long combo = 0, const char* platform = "apk") {
    return {receivedMs, {score, score / 2, combo, reason, duration, platform, lang, "v2"}};
}

std::string PostgresUrl() {
    const char* url = std::getenv("TRW_TEST_POSTGRES_URL");
    return url ? url : "";
}

// A folder of its own for each test, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "trw-collector-XXXXXX").string();
        _path = mkdtemp(pattern.data()) ? pattern : "";
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    const std::string& Path() const { return _path; }

private:
    std::string _path;
};

class StorageTest : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (std::string(GetParam()) == "postgresql") {
            _database = PostgresUrl();
            if (_database.empty()) GTEST_SKIP() << "TRW_TEST_POSTGRES_URL is not set (see collector.postgresql)";
            // Each test starts from an empty database, as a first start finds it.
            MakeStorage(_database)->Execute("DROP TABLE IF EXISTS game_records; DROP TABLE IF EXISTS schema_version");
        } else {
            _database = _dir.Path() + "/stats.db";
        }
    }

    // And leaves the shared database empty for whatever runs next.
    void TearDown() override {
        if (std::string(GetParam()) == "postgresql" && !_database.empty())
            MakeStorage(_database)->Execute("DROP TABLE IF EXISTS game_records; DROP TABLE IF EXISTS schema_version");
    }

    std::unique_ptr<Storage> Open() {
        auto s = MakeStorage(_database);
        s->Open();
        return s;
    }

    static long long Count(Storage& s) { return std::stoll(s.Select("SELECT COUNT(*) FROM game_records", {})[0][0]); }

    TempFolder _dir;
    std::string _database;
};

}  // namespace

TEST_P(StorageTest, AFreshDatabaseGetsTheNewestSchemaAndAReopenKeepsTheRecords) {
    {
        auto s = Open();
        EXPECT_EQ(s->Select("SELECT version FROM schema_version", {}),
                  (std::vector<Row>{{std::to_string(Schema::NewestVersion())}}));
        s->Insert({Record(Now, 5), Record(Now, 7)});
    }
    auto again = Open();
    EXPECT_EQ(again->Select("SELECT COUNT(*) FROM schema_version", {}), (std::vector<Row>{{"1"}}));
    EXPECT_EQ(again->Select("SELECT received_ms, game, score, sliced, max_combo, end_reason, duration_sec, platform, "
                            "lang, build FROM game_records ORDER BY score",
                            {}),
              (std::vector<Row>{{std::to_string(Now), "tarrowick", "5", "2", "0", "misses", "42", "apk", "zh", "v2"},
                                {std::to_string(Now), "tarrowick", "7", "3", "0", "misses", "42", "apk", "zh", "v2"}}));
}

TEST_P(StorageTest, ADatabaseOfANewerCollectorIsRefusedWithAClearMessage) {
    Open()->Execute("UPDATE schema_version SET version = 99");
    auto s = MakeStorage(_database);
    try {
        s->Open();
        FAIL() << "opened a database at version 99";
    } catch (const StorageError& e) {
        EXPECT_NE(std::string(e.what()).find("schema version 99"), std::string::npos) << e.what();
    }
}

TEST_P(StorageTest, ABatchIsCommittedWholeOrNotAtAll) {
    auto s = Open();
    s->Insert({Record(Now, 1)});
    // A record that breaks a column's rule in the middle of a batch: nothing of that batch stays.
    s->Execute("CREATE UNIQUE INDEX one_score ON game_records (score)");
    EXPECT_THROW(s->Insert({Record(Now, 2), Record(Now, 1), Record(Now, 3)}), StorageError);
    EXPECT_EQ(Count(*s), 1);
    // And the next batch is stored as usual.
    s->Insert({Record(Now, 4)});
    EXPECT_EQ(Count(*s), 2);
}

TEST_P(StorageTest, TheSummaryCountsPercentilesSharesAndDistributions) {
    auto s = Open();
    std::vector<StoredRecord> batch;
    // 100 games today with scores 1..100; every fourth by a bomb; languages zh, hant, en in turn; durations 0..99.
    for (int i = 1; i <= 100; ++i)
        batch.push_back(Record(Now - i * 1000, i, i % 4 == 0 ? "bomb" : "misses",
                               i % 3 == 0   ? "zh"
                               : i % 3 == 1 ? "hant"
                                            : "en",
                               i - 1,
                               i % 10 == 0  ? 12
                               : i % 5 == 0 ? 3
                                            : 0,
                               i <= 10 ? "web" : "apk"));
    // Two games two days ago, one of 500 points, and one outside a 7-day window.
    batch.push_back(Record(Now - 2 * DayMs, 500));
    batch.push_back(Record(Now - 2 * DayMs, 0));
    batch.push_back(Record(Now - 8 * DayMs, 900));
    s->Insert(batch);

    const nlohmann::json week = Summary::Build(*s, 7, Now);
    EXPECT_EQ(week["games"], 102);
    EXPECT_EQ(week["from"], "2026-03-04");
    EXPECT_EQ(week["to"], "2026-03-10");
    ASSERT_EQ(week["gamesPerDay"].size(), 7u);
    EXPECT_EQ(week["gamesPerDay"][4], (nlohmann::json{{"day", "2026-03-08"}, {"games", 2}}));
    EXPECT_EQ(week["gamesPerDay"][6], (nlohmann::json{{"day", "2026-03-10"}, {"games", 100}}));
    EXPECT_EQ(week["gamesPerDay"][5]["games"], 0);
    // Scores 0, 1..100, 500: nearest rank.
    EXPECT_EQ(week["score"], (nlohmann::json{{"p50", 50}, {"p90", 91}, {"p99", 100}, {"max", 500}}));
    EXPECT_DOUBLE_EQ(week["endReason"]["bomb"].get<double>(), 25.0 / 102);
    EXPECT_DOUBLE_EQ(week["endReason"]["misses"].get<double>(), 77.0 / 102);
    EXPECT_DOUBLE_EQ(week["lang"]["hant"].get<double>(), 34.0 / 102);
    EXPECT_DOUBLE_EQ(week["lang"]["zh"].get<double>(), 35.0 / 102);
    EXPECT_DOUBLE_EQ(week["lang"]["en"].get<double>(), 33.0 / 102);
    EXPECT_DOUBLE_EQ(week["platform"]["web"].get<double>(), 10.0 / 102);
    // Scores up to 500 in bins of 50: 0..49 holds the 0 and 1..49.
    ASSERT_EQ(week["scoreHistogram"].size(), 11u);
    EXPECT_EQ(week["scoreHistogram"][0], (nlohmann::json{{"from", 0}, {"to", 50}, {"games", 50}}));
    EXPECT_EQ(week["scoreHistogram"][10]["games"], 1);
    // Durations 0..99 today plus two of 42: 10 in [0,10), 15 in [30,45), 10 in [90,120).
    EXPECT_EQ(week["durationSec"][0]["games"], 10);
    EXPECT_EQ(week["durationSec"][3], (nlohmann::json{{"from", 30}, {"to", 45}, {"games", 17}}));
    EXPECT_EQ(week["durationSec"][6]["games"], 10);
    EXPECT_EQ(week["durationSec"].back(), (nlohmann::json{{"from", 600}, {"games", 0}}));
    EXPECT_EQ(week["maxCombo"][0], (nlohmann::json{{"combo", 0}, {"games", 82}}));
    EXPECT_EQ(week["maxCombo"][1], (nlohmann::json{{"combo", 3}, {"games", 10}}));
    EXPECT_EQ(week["maxCombo"].back(), (nlohmann::json{{"combo", 10}, {"games", 10}, {"orMore", true}}));

    EXPECT_EQ(Summary::Build(*s, 30, Now)["games"], 103);
    EXPECT_EQ(Summary::Build(*s, 1, Now)["games"], 100);
    const nlohmann::json none = Summary::Build(*s, 1, Now + 5 * DayMs);
    EXPECT_EQ(none["games"], 0);
    EXPECT_EQ(none["score"], (nlohmann::json{{"p50", 0}, {"p90", 0}, {"p99", 0}, {"max", 0}}));
}

TEST_P(StorageTest, TheGroupCommitStoresEveryRecordItAcknowledges) {
    auto s = Open();
    Writer writer(*s, 16);
    std::vector<std::thread> senders;
    std::atomic<int> stored{0};
    for (int t = 0; t < 8; ++t) {
        senders.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                if (writer.Submit(Record(Now, t * 1000 + i)) == Writer::Outcome::Stored) ++stored;
            }
        });
    }
    for (auto& t : senders) t.join();
    writer.Close();
    EXPECT_EQ(stored.load(), 400);
    EXPECT_EQ(Count(*s), 400);
    EXPECT_EQ(writer.Committed(), 400u);
    EXPECT_EQ(writer.Submit(Record(Now, 1)), Writer::Outcome::Closed);
}

TEST_P(StorageTest, AFailingCommitIsReportedToEveryRecordOfItsBatch) {
    auto s = Open();
    Writer writer(*s);
    s->Execute("DROP TABLE game_records");
    EXPECT_EQ(writer.Submit(Record(Now, 1)), Writer::Outcome::Failed);
    EXPECT_FALSE(writer.Healthy());
}

INSTANTIATE_TEST_SUITE_P(Databases, StorageTest, testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return std::string(info.param); });

TEST(StorageOpenTest, AnUnopenableDatabaseSaysWhichAndWhy) {
    TempFolder dir;
    const std::string notADatabase = dir.Path() + "/stats.db";
    std::FILE* f = std::fopen(notADatabase.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("these are not the records you are looking for, and not a database either\n", f);
    std::fclose(f);
    for (const std::string& path :
         {std::string("/proc/no-such-folder/stats.db"), std::string("/dev/null/stats.db"), notADatabase}) {
        auto s = MakeStorage(path);
        try {
            s->Open();
            FAIL() << "opened " << path;
        } catch (const StorageError& e) {
            EXPECT_NE(std::string(e.what()).find("/stats.db"), std::string::npos) << e.what();
        }
    }
}

TEST(StorageOpenTest, APostgresPasswordNeverReachesTheLog) {
    EXPECT_EQ(MakeStorage("postgresql://ann:s3cret@db.example:5432/stats")->Describe(),
              "postgresql://ann:***@db.example:5432/stats");
    EXPECT_EQ(MakeStorage("postgres://db/stats?user=ann&password=s3cret&sslmode=require")->Describe(),
              "postgres://db/stats?user=ann&password=***&sslmode=require");
}

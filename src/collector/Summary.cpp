/*
 * Turns the stored records of the last days into one JSON object by running a series of grouped
 * queries and filling the gaps in their results. The public Build opens a single Read and passes
 * its selector to the private one, so totals, shares and histograms all describe the same set of
 * records even while new ones arrive. The total and the highest score are read early because the
 * shares, the percentiles and the score bins are computed from them. Days are UTC days, counted as
 * whole numbers since 1970-01-01.
 */
#include "collector/Summary.h"

#include <cmath>
#include <ctime>
#include <map>
#include <string>

namespace collector {

namespace {

constexpr long long DayMs = 86400000;

// Day 0 is 1970-01-01 and day 1 is 1970-01-02.
std::string DayName(long long day) {
    const std::time_t t = static_cast<std::time_t>(day * 86400);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
    return text;
}

// The selector returns "" for NULL, which is what MAX(score) gives when no record matches;
// std::stoll would throw on it.
long long Number(const std::string& s) {
    return s.empty() ? 0 : std::stoll(s);
}

// {"tag": share} for one column, shares of all games from 0 to 1.
nlohmann::json Shares(const Storage::Selector& select, const char* column, long long since, long long games) {
    nlohmann::json out = nlohmann::json::object();
    // The column name becomes part of the SQL text, as a name cannot be bound, so pass only fixed
    // names here.
    const std::string sql = std::string("SELECT ") + column + ", COUNT(*) FROM game_records WHERE received_ms >= $1 " +
                            "GROUP BY " + column + " ORDER BY " + column;
    for (const Row& r : select(sql, {since}))
        out[r[0]] = games > 0 ? static_cast<double>(Number(r[1])) / static_cast<double>(games) : 0.0;
    return out;
}

// Counts per bucket, the bucket given by a CASE expression over the column.
std::map<long long, long long> Buckets(const Storage::Selector& select, const std::string& bucketExpr, long long since,
                                       std::vector<long long> extra = {}) {
    // since is always $1, so the extra values start at $2 in bucketExpr.
    std::vector<long long> params = {since};
    params.insert(params.end(), extra.begin(), extra.end());
    std::map<long long, long long> counts;
    const std::string sql = "SELECT b, COUNT(*) FROM (SELECT " + bucketExpr +
                            " AS b FROM game_records WHERE received_ms >= $1) AS t GROUP BY b ORDER BY b";
    for (const Row& r : select(sql, params)) counts[Number(r[0])] = Number(r[1]);
    return counts;
}

// A round bin width (1, 2 or 5 times a power of ten) that shows scores up to `top` in at most 20 bars.
long long ScoreBinWidth(long long top) {
    long long width = 1;
    for (;;) {
        for (long long m : {1LL, 2LL, 5LL}) {
            // For top 137, widths 1, 2 and 5 need 138, 69 and 28 bars, and 10 needs 14, so 10 is
            // returned. A top of 0 gives width 1, so the result is never zero and can be divided
            // by.
            if ((top / (width * m)) + 1 <= 20) return width * m;
        }
        width *= 10;
    }
}

}  // namespace

nlohmann::json Summary::Build(Storage& storage, int days, long long nowMs) {
    nlohmann::json out;
    storage.Read([&](const Storage::Selector& select) { out = Build(select, days, nowMs); });
    return out;
}

nlohmann::json Summary::Build(const Storage::Selector& select, int days, long long nowMs) {
    const long long today = nowMs / DayMs;
    // Today counts as one of the days: with today 100 and days 30 the range is 71 to 100, starting
    // at midnight UTC of day 71.
    const long long firstDay = today - days + 1;
    const long long since = firstDay * DayMs;

    nlohmann::json out;
    out["days"] = days;
    out["from"] = DayName(firstDay);
    out["to"] = DayName(today);

    // An aggregate without GROUP BY returns one row even when nothing matches, so at(0) holds.
    const Row totals = select("SELECT COUNT(*), MAX(score) FROM game_records WHERE received_ms >= $1", {since}).at(0);
    const long long games = Number(totals[0]);
    const long long highest = Number(totals[1]);
    out["games"] = games;

    nlohmann::json perDay = nlohmann::json::array();
    std::map<long long, long long> dayCounts;
    // The divisor in the SQL must stay equal to DayMs, or the keys would not match the day numbers
    // below.
    for (const Row& r : select("SELECT received_ms / 86400000 AS d, COUNT(*) FROM game_records "
                               "WHERE received_ms >= $1 GROUP BY d ORDER BY d",
                               {since}))
        dayCounts[Number(r[0])] = Number(r[1]);
    // The query leaves out days without games; walking the whole range gives those a zero.
    for (long long d = firstDay; d <= today; ++d)
        perDay.push_back({{"day", DayName(d)}, {"games", dayCounts.count(d) ? dayCounts[d] : 0}});
    out["gamesPerDay"] = perDay;

    // Nearest-rank percentiles: the smallest score that at least p% of the games reach or stay below.
    nlohmann::json score;
    for (int p : {50, 90, 99}) {
        long long value = 0;
        if (games > 0) {
            // With 7 games, p50 is ceil(3.5) = 4, so OFFSET 3 picks the fourth lowest score; p90
            // is ceil(6.3) = 7, the highest.
            const long long rank = static_cast<long long>(std::ceil(p / 100.0 * static_cast<double>(games)));
            const auto rows =
                select("SELECT score FROM game_records WHERE received_ms >= $1 ORDER BY score LIMIT 1 OFFSET $2",
                       {since, std::max(0LL, rank - 1)});
            if (!rows.empty()) value = Number(rows[0][0]);
        }
        std::string key = "p";
        key.append(std::to_string(p));
        score[key] = value;
    }
    score["max"] = highest;
    out["score"] = score;

    out["endReason"] = Shares(select, "end_reason", since, games);
    out["lang"] = Shares(select, "lang", since, games);
    out["platform"] = Shares(select, "platform", since, games);

    // Scores in round bins from 0 up to the highest.
    const long long width = ScoreBinWidth(highest);
    nlohmann::json scoreBins = nlohmann::json::array();
    const auto scoreCounts = Buckets(select, "score / $2", since, {width});
    // A highest score of 137 has width 10 and bins 0 to 13, the last from 130 to 140. The upper
    // bound is exclusive, and empty bins are still listed.
    for (long long b = 0; b <= highest / width; ++b) {
        const auto it = scoreCounts.find(b);
        scoreBins.push_back(
            {{"from", b * width}, {"to", (b + 1) * width}, {"games", it == scoreCounts.end() ? 0 : it->second}});
    }
    out["scoreHistogram"] = scoreBins;

    std::string durationCase = "CASE";
    // CASE takes the first match, so the edges must ascend: 25 seconds fails the tests for 10 and
    // 20, passes the one for 30 and lands in bucket 2, from 20 to 30.
    for (std::size_t i = 0; i < std::size(DurationEdges); ++i)
        durationCase += " WHEN duration_sec < " + std::to_string(DurationEdges[i]) + " THEN " + std::to_string(i);
    durationCase += " ELSE " + std::to_string(std::size(DurationEdges)) + " END";
    const auto durationCounts = Buckets(select, durationCase, since);
    nlohmann::json durations = nlohmann::json::array();
    for (std::size_t i = 0; i <= std::size(DurationEdges); ++i) {
        nlohmann::json bin = {{"from", i == 0 ? 0 : DurationEdges[i - 1]}};
        // The last bucket has no "to": 600 seconds and longer fall there through the ELSE.
        if (i < std::size(DurationEdges)) bin["to"] = DurationEdges[i];
        const auto it = durationCounts.find(static_cast<long long>(i));
        bin["games"] = it == durationCounts.end() ? 0 : it->second;
        durations.push_back(bin);
    }
    out["durationSec"] = durations;

    // Folds high combos together, so a best combo of 14 is counted under 10.
    const std::string comboCase = "CASE WHEN max_combo >= " + std::to_string(ComboTop) + " THEN " +
                                  std::to_string(ComboTop) + " ELSE max_combo END";
    const auto comboCounts = Buckets(select, comboCase, since);
    nlohmann::json combos = nlohmann::json::array();
    // Only the listed values get a bin; a count under another value, such as 1 or 2, does not
    // appear in the output.
    for (long long c : {0LL, 3LL, 4LL, 5LL, 6LL, 7LL, 8LL, 9LL, ComboTop}) {
        const auto it = comboCounts.find(c);
        nlohmann::json bin = {{"combo", c}, {"games", it == comboCounts.end() ? 0 : it->second}};
        if (c == ComboTop) bin["orMore"] = true;
        combos.push_back(bin);
    }
    out["maxCombo"] = combos;
    return out;
}

}  // namespace collector

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/prefs/PrefsStore.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct GameRun {
    int exitCode = -1;
    std::string output;
    std::vector<std::string> lines;
};

bool StartsWith(const std::string& line, const char* prefix) {
    return line.rfind(prefix, 0) == 0;
}

/// Runs the game headless (or, with `windowed`, in a window) under autoplay with `arguments`. Once
/// `races` race lines and then the next level load were printed, the game is sent `stopSignal`
/// (SIGTERM ends a run cleanly); otherwise it runs to its own end.
GameRun RunAutoplay(const std::string& arguments, int races, int stopSignal = SIGTERM,
                    bool windowed = false) {
    const std::string command = std::string("exec ") + KNOCKABOUT_EXECUTABLE +
                                (windowed ? "" : " --headless") + " --autoplay --no-analytics " + arguments;
    GameRun run;
    const engine::testing::SpawnedProgram program = engine::testing::SpawnProgram(command);
    if (program.pid < 0) {
        return run;
    }
    const pid_t pid = program.pid;
    FILE* in = program.output;
    int seen = 0;
    bool stopped = false;
    char buffer[1024];
    std::string line;
    while (fgets(buffer, sizeof buffer, in) != nullptr) {
        line += buffer;
        if (line.empty() || line.back() != '\n') {
            continue;
        }
        line.pop_back();
        run.output += line + "\n";
        seen += StartsWith(line, "race: ") ? 1 : 0;
        if (!stopped && seen >= races && line.find(" running: ") != std::string::npos) {
            kill(pid, stopSignal);
            stopped = true;
        }
        run.lines.push_back(std::move(line));
        line.clear();
    }
    fclose(in);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

json ReadJson(const fs::path& path) {
    std::ifstream in(path);
    return in ? json::parse(in, nullptr, false) : json();
}

std::vector<std::string> Matching(const GameRun& run, const char* prefix) {
    std::vector<std::string> found;
    for (const std::string& line : run.lines) {
        if (StartsWith(line, prefix)) {
            found.push_back(line);
        }
    }
    return found;
}

std::string Errors(const GameRun& run) {
    std::string errors;
    for (const std::string& line : Matching(run, "error:")) {
        errors += line + "\n";
    }
    return errors;
}

std::string Ordinal(int n) {
    const int tens = n % 100;
    const char* suffix = tens >= 11 && tens <= 13 ? "th"
                         : n % 10 == 1            ? "st"
                         : n % 10 == 2            ? "nd"
                         : n % 10 == 3            ? "rd"
                                                  : "th";
    return std::to_string(n) + suffix;
}

/// The line the game prints for a race of the report.
std::string LineOf(const json& race) {
    char time[32];
    std::snprintf(time, sizeof time, "%.2f", race["time"].get<double>());
    return "race: level " + std::to_string(race["level"].get<int>()) + " (" +
           race["scene"].get<std::string>() + ") " + race["result"].get<std::string>() + ", place " +
           Ordinal(race["place"].get<int>()) + ", time " + time + " s, coins " +
           std::to_string(race["coins"].get<int>());
}

/// The level index of the last "level N running: name" line.
int LastLevelRunning(const GameRun& run) {
    const std::vector<std::string> loads = Matching(run, "level ");
    int level = -1;
    if (!loads.empty()) {
        std::istringstream(loads.back().substr(6)) >> level;
    }
    return level;
}

constexpr int LevelCount = 15;
constexpr int LastLevel = LevelCount - 1;

/// The win screen's reward of the level at `level`: 50 coins, and 10 more for each level on.
int RewardOf(int level) {
    return 50 + 10 * level;
}

class AutoplayLevel : public ::testing::TestWithParam<int> {};

// Every level can be won: the driver at its best wins it within two minutes. Even at its best it
// loses some races to the field and the hazards, so seeds are tried in turn, at most three; every
// race is reported as printed.
TEST_P(AutoplayLevel, TheBestDriverWinsWithinTwoMinutesAndTheRaceIsReportedAsPrinted) {
    const int level = GetParam();
    constexpr int Seeds = 3;
    bool won = false;
    for (int seed = 1; seed <= Seeds && !won; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        engine::testing::TempDir data;
        const GameRun run = RunAutoplay("--level " + std::to_string(level) + " --skill 1 --seed " +
                                            std::to_string(seed) + " --seconds 125 --report " +
                                            data.File("report.json") + " --data-dir " + data.Path().string(),
                                        1);
        const json races = ReadJson(data.Path() / "report.json");
        ASSERT_TRUE(races.is_array() && !races.empty()) << run.output;
        const json& race = races[0];
        EXPECT_EQ(race["level"], level);
        EXPECT_FALSE(race["scene"].get<std::string>().empty());
        EXPECT_TRUE(race["result"] == "win" || race["result"] == "lose") << race;
        won = race["result"] == "win";
        EXPECT_EQ(race["place"].get<int>() == 1, won) << race;
        EXPECT_GT(race["time"].get<double>(), 0);
        EXPECT_LE(race["time"].get<double>(), 120);
        ASSERT_FALSE(Matching(run, "race: ").empty()) << run.output;
        EXPECT_EQ(Matching(run, "race: ").front(), LineOf(race));
        EXPECT_EQ(Errors(run), "");
        EXPECT_EQ(run.exitCode, 0) << run.output;
    }
    EXPECT_TRUE(won) << "lost on seeds 1 to " << Seeds;
}

// The level list's levels; the hardest comes last.
INSTANTIATE_TEST_SUITE_P(ShippedLevels, AutoplayLevel, ::testing::Range(0, LevelCount),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param + 1);
                         });

/// Checks the report's knock-downs of `race`: listed with their count, each named, in time order,
/// and a player who got up did so where his ragdoll came down, which a throw can carry a few
/// metres back, never far down the course (a ragdoll left behind on a block once stood him up
/// there, 200 m back).
void ExpectKnockdownsWhereTheBodyLay(const json& race) {
    SCOPED_TRACE(race.dump());
    ASSERT_TRUE(race["knockdowns"].is_array());
    EXPECT_EQ(race["knockdownCount"], race["knockdowns"].size());
    double last = 0;
    for (const json& knock : race["knockdowns"]) {
        EXPECT_FALSE(knock["by"].get<std::string>().empty());
        EXPECT_GE(knock["time"].get<double>(), last);
        last = knock["time"].get<double>();
        if (!knock["upAt"].is_null()) {
            EXPECT_NEAR(knock["upAt"].get<double>(), knock["at"].get<double>(), 8);
        }
    }
}

// The opponents are real competition on the hardest level: over ten seeds the player wins some
// races and loses some, and every race is decided in time.
TEST(Autoplay, OnTheHardestLevelThePlayerWinsSomeSeedsAndLosesOthers) {
    constexpr int Seeds = 10;
    std::vector<engine::testing::TempDir> data(Seeds);
    std::vector<std::future<GameRun>> runs;
    for (int seed = 0; seed < Seeds; ++seed) {
        runs.push_back(std::async(std::launch::async, [&data, seed] {
            return RunAutoplay("--level " + std::to_string(LastLevel) + " --seconds 125 --seed " +
                                   std::to_string(seed + 1) + " --report " + data[seed].File("report.json") +
                                   " --data-dir " + data[seed].Path().string(),
                               1);
        }));
    }
    int wins = 0;
    int losses = 0;
    for (int seed = 0; seed < Seeds; ++seed) {
        const GameRun run = runs[seed].get();
        const json races = ReadJson(data[seed].Path() / "report.json");
        ASSERT_TRUE(races.is_array() && !races.empty()) << "seed " << seed + 1 << "\n" << run.output;
        EXPECT_LE(races[0]["time"].get<double>(), 120);
        ExpectKnockdownsWhereTheBodyLay(races[0]);
        (races[0]["result"] == "win" ? wins : losses) += 1;
        EXPECT_EQ(Errors(run), "");
    }
    EXPECT_GT(wins, 0);
    EXPECT_GT(losses, 0);
}

// Both generations race in the demos and the first through the finish of either decides: every
// seed ends in a decided race (a weak driver, so falls and losses come too). The mixed demo's
// player is of the second generation, the legacy-player demo's of the first, driven through its
// VariableJoystick and double taps.
class AutoplayDemo : public ::testing::TestWithParam<const char*> {};

TEST_P(AutoplayDemo, TheRaceOfBothGenerationsIsDecidedOnEverySeed) {
    const std::string scene = GetParam();
    constexpr int Seeds = 3;
    std::vector<engine::testing::TempDir> data(Seeds);
    std::vector<std::future<GameRun>> runs;
    for (int seed = 0; seed < Seeds; ++seed) {
        runs.push_back(std::async(std::launch::async, [&data, &scene, seed] {
            return RunAutoplay("--scene scenes/demo/" + scene + ".scene.json --skill 0 --seconds 40 --seed " +
                                   std::to_string(seed + 1) + " --report " + data[seed].File("report.json") +
                                   " --data-dir " + data[seed].Path().string(),
                               1);
        }));
    }
    for (int seed = 0; seed < Seeds; ++seed) {
        const GameRun run = runs[seed].get();
        const json races = ReadJson(data[seed].Path() / "report.json");
        ASSERT_TRUE(races.is_array() && !races.empty()) << "seed " << seed + 1 << "\n" << run.output;
        EXPECT_EQ(races[0]["scene"], scene);
        EXPECT_TRUE(races[0]["result"] == "win" || races[0]["result"] == "lose") << races[0];
        EXPECT_LE(races[0]["time"].get<double>(), 30);
        EXPECT_EQ(races[0]["coins"], races[0]["result"] == "win" ? 50 : 0) << "the win screen's reward";
        // Opened on its own, the demo has no level loader to take the start report.
        std::string errors = Errors(run);
        const std::string noLoader =
            "error: exception in Countdown/RaceCountdown.Update: StartLevel: no LevelLoader is running to "
            "report the level start\n";
        if (const auto at = errors.find(noLoader); at != std::string::npos) {
            errors.erase(at, noLoader.size());
        }
        EXPECT_EQ(errors, "");
    }
}

INSTANTIATE_TEST_SUITE_P(BothGenerations, AutoplayDemo,
                         ::testing::Values("mixed-race", "legacy-player-race"));

/// Counts the game-analytics progression events of `status` ("Complete", "Fail") and sums the
/// coin income in a data folder's analytics file.
struct Progression {
    int completed = 0;
    int failed = 0;
    int income = 0;
};
Progression ReadProgression(const fs::path& dataDir) {
    Progression progression;
    std::ifstream in(dataDir / "analytics" / "game.jsonl");
    for (std::string line; std::getline(in, line);) {
        const json event = json::parse(line, nullptr, false);
        if (event.value("kind", "") == "progression") {
            progression.completed += event.value("status", "") == "Complete" ? 1 : 0;
            progression.failed += event.value("status", "") == "Fail" ? 1 : 0;
        } else if (event.value("kind", "") == "resource" && event.value("flowType", "") == "Source") {
            progression.income += static_cast<int>(event.value("amount", 0.0));
        }
    }
    return progression;
}

// Level after level from the last one: a win pays the level's reward into the stored coins,
// reports the level completed and moves on (after the last level the first follows); a loss
// pays nothing and plays the same level again.
TEST(Autoplay, WinsPayTheRewardAndMoveOnLossesRestartAndTheLastLevelWrapsToTheFirst) {
    engine::testing::TempDir data;
    const GameRun run =
        RunAutoplay("--level " + std::to_string(LastLevel) + " --seed 1 --skill 1 --seconds 400 --report " +
                        data.File("report.json") + " --data-dir " + data.Path().string(),
                    3);
    const json report = ReadJson(data.Path() / "report.json");
    ASSERT_TRUE(report.is_array()) << run.output;
    // Purchases in the shop between the races spend their price.
    json races = json::array();
    int coins = 0;
    for (const json& entry : report) {
        if (entry.contains("bought")) {
            coins -= entry["price"].get<int>();
            EXPECT_EQ(entry["coins"], coins) << entry;
            continue;
        }
        coins += entry["result"] == "win" ? RewardOf(entry["level"].get<int>()) : 0;
        EXPECT_EQ(entry["coins"], coins) << entry;
        races.push_back(entry);
    }
    ASSERT_GE(races.size(), 3u) << run.output;
    ASSERT_EQ(races[0]["level"], LastLevel);
    int wins = 0;
    bool wrapped = false;
    for (std::size_t i = 0; i < races.size(); ++i) {
        const json& race = races[i];
        const int level = race["level"].get<int>();
        const bool won = race["result"] == "win";
        wins += won ? 1 : 0;
        if (i + 1 < races.size()) {
            EXPECT_EQ(races[i + 1]["level"], won ? (level + 1) % LevelCount : level) << race;
            wrapped = wrapped || (won && level == LastLevel);
        }
    }
    EXPECT_TRUE(wrapped) << "no win on the last level to wrap from (try another seed)\n" << run.output;
    const Progression progression = ReadProgression(data.Path());
    EXPECT_EQ(progression.completed, wins);
    EXPECT_EQ(progression.failed, static_cast<int>(races.size()) - wins);
    int income = 0;
    for (const json& race : races) {
        income += race["result"] == "win" ? RewardOf(race["level"].get<int>()) : 0;
    }
    EXPECT_EQ(progression.income, income);
    EXPECT_EQ(Errors(run), "");
}

/// The stored value of `key` in a data folder's preferences.
int StoredPref(const fs::path& dataDir, const char* key) {
    return engine::PrefsStore::OpenFile((dataDir / "prefs.sqlite3").string())->GetInt(key, -1);
}

// A fresh player wins two races, which pay for the cheapest skin (the first win's coins do not,
// and the driver does not go to look): the driver opens the shop, drags
// the strip, taps the icon and buy, and goes back. The store owns and wears that skin, every race
// after the purchase shows it on the player, and a second run still does.
TEST(Autoplay, TwoWinsBuyTheCheapestSkinWhichThePlayerWearsFromThenOnAlsoAfterARestart) {
    engine::testing::TempDir data;
    const std::string dataDir = " --data-dir " + data.Path().string();
    const GameRun run =
        RunAutoplay("--level 0 --seed 1 --seconds 400 --report " + data.File("first.json") + dataDir, 3);
    const json report = ReadJson(data.Path() / "first.json");
    ASSERT_TRUE(report.is_array()) << run.output;
    const auto bought =
        std::find_if(report.begin(), report.end(), [](const json& e) { return e.contains("bought"); });
    ASSERT_NE(bought, report.end()) << run.output;
    const int skin = (*bought)["bought"].get<int>();
    EXPECT_EQ(skin, 1);  // the cheapest after the free one
    EXPECT_EQ((*bought)["price"], 100);
    EXPECT_EQ(Matching(run, "shop: bought ").size(), 1u) << run.output;
    EXPECT_TRUE(Matching(run, "shop: nothing to buy").empty())
        << "the first win's 50 coins buy nothing: no visit\n"
        << run.output;
    EXPECT_EQ(Matching(run, "shop: bought ").front(),
              "shop: bought skin 1 for 100, coins " + std::to_string((*bought)["coins"].get<int>()));
    ASSERT_NE(bought + 1, report.end()) << "no race after the purchase\n" << run.output;
    for (auto entry = report.begin(); entry != report.end(); ++entry) {
        if (entry != bought) {
            EXPECT_EQ((*entry)["skin"], entry < bought ? 0 : skin) << *entry;
        }
    }
    EXPECT_EQ(StoredPref(data.Path(), "Skin_1"), 1);
    EXPECT_EQ(StoredPref(data.Path(), "PlayerSkin"), skin);
    EXPECT_EQ(Errors(run), "");

    const GameRun second = RunAutoplay("--seconds 125 --report " + data.File("second.json") + dataDir, 1);
    const json next = ReadJson(data.Path() / "second.json");
    ASSERT_TRUE(next.is_array() && !next.empty()) << second.output;
    EXPECT_EQ(next[0]["skin"], skin) << second.output;
}

TEST(Autoplay, TheSameSeedPlaysTheSameRaces) {
    engine::testing::TempDir first;
    engine::testing::TempDir second;
    const auto play = [](const engine::testing::TempDir& data) {
        return RunAutoplay("--level 0 --seed 11 --seconds 200 --report " + data.File("report.json") +
                               " --data-dir " + data.Path().string(),
                           2);
    };
    // The two runs share nothing but the seed; they run side by side.
    auto other = std::async(std::launch::async, play, std::cref(second));
    const GameRun a = play(first);
    const GameRun b = other.get();
    const json reportA = ReadJson(first.Path() / "report.json");
    ASSERT_TRUE(reportA.is_array() && reportA.size() >= 2) << a.output;
    EXPECT_EQ(reportA, ReadJson(second.Path() / "report.json"));
    EXPECT_EQ(Matching(a, "race: "), Matching(b, "race: "));
}

// The skill setting changes how the driver plays (a sharp driver and a loose one on the level with
// cannons, a sweeper and gaps do not run the same race), and the same seed and skill repeat it.
TEST(Autoplay, TheSameSeedAndSkillPlayTheSameRaceAndAnotherSkillAnotherOne) {
    const char* skills[] = {"0.2", "0.2", "1"};
    std::vector<engine::testing::TempDir> data(3);
    std::vector<std::future<GameRun>> runs;
    for (int i = 0; i < 3; ++i) {
        runs.push_back(std::async(std::launch::async, [&data, &skills, i] {
            return RunAutoplay(std::string("--level 1 --seed 2 --seconds 125 --skill ") + skills[i] +
                                   " --report " + data[i].File("report.json") + " --data-dir " +
                                   data[i].Path().string(),
                               1);
        }));
    }
    std::vector<json> races;
    for (int i = 0; i < 3; ++i) {
        const GameRun run = runs[i].get();
        races.push_back(ReadJson(data[i].Path() / "report.json"));
        ASSERT_TRUE(races.back().is_array() && !races.back().empty()) << "skill " << skills[i] << "\n"
                                                                      << run.output;
    }
    EXPECT_EQ(races[0][0], races[1][0]);
    EXPECT_NE(races[0][0]["time"], races[2][0]["time"]);
}

TEST(Autoplay, ASecondRunContinuesAtTheLevelWhereTheFirstStoppedWithItsCoins) {
    engine::testing::TempDir data;
    const std::string dataDir = " --data-dir " + data.Path().string();
    const GameRun first =
        RunAutoplay("--level 0 --seconds 125 --report " + data.File("first.json") + dataDir, 1);
    const json played = ReadJson(data.Path() / "first.json");
    ASSERT_TRUE(played.is_array() && played.size() == 1) << first.output;
    const int stoppedAt = LastLevelRunning(first);
    EXPECT_EQ(stoppedAt, played[0]["result"] == "win" ? 1 : 0) << first.output;

    const GameRun second = RunAutoplay("--seconds 125 --report " + data.File("second.json") + dataDir, 1);
    const std::vector<std::string> loads = Matching(second, "level ");
    ASSERT_FALSE(loads.empty()) << second.output;
    EXPECT_EQ(loads.front().rfind("level " + std::to_string(stoppedAt) + " running: ", 0), 0u)
        << loads.front();
    const json next = ReadJson(data.Path() / "second.json");
    ASSERT_TRUE(next.is_array() && !next.empty()) << second.output;
    EXPECT_EQ(next[0]["level"], stoppedAt);
    // A lost race pays nothing, so the balance shows as it was stored; a won one adds its reward.
    if (next[0]["result"] == "lose") {
        EXPECT_EQ(next[0]["coins"], played[0]["coins"]);
    } else {
        EXPECT_GT(next[0]["coins"].get<int>(), played[0]["coins"].get<int>());
    }
}

// A skin whose icon starts beyond the strip's right edge: the driver drags the strip until the
// icon is in view, then buys it.
TEST(Autoplay, AnIconBeyondTheStripsEdgeIsDraggedIntoViewAndBought) {
    engine::testing::TempDir data;
    {
        const auto store = engine::PrefsStore::OpenFile((data.Path() / "prefs.sqlite3").string());
        store->SetInt("PlayerCoins", 1000);
        for (int skin = 0; skin < 6; ++skin) {
            store->SetInt(("Skin_" + std::to_string(skin)).c_str(), 1);
        }
    }
    const GameRun run = RunAutoplay("--level 0 --seed 5 --seconds 120 --data-dir " + data.Path().string(), 2);
    const std::vector<std::string> bought = Matching(run, "shop: bought ");
    ASSERT_EQ(bought.size(), 1u) << run.output;
    EXPECT_EQ(bought.front(), "shop: bought skin 6 for 400, coins 650");  // 1000 + 50 for the win - 400
    EXPECT_EQ(StoredPref(data.Path(), "Skin_6"), 1);
    EXPECT_EQ(StoredPref(data.Path(), "PlayerSkin"), 6);
}

/// The shipped content with the level list replaced by one course made for the test: two
/// platforms with a 3 m gap between them, crossed by an off-mesh link unless `withLink` is off.
class GapCourse : public ::testing::Test {
protected:
    void Build(bool withLink) {
        fs::copy(KNOCKABOUT_CONTENT_DIR, content.Path(), fs::copy_options::recursive);
        json scene = ReadJson(fs::path(KNOCKABOUT_E2E_DATA_DIR) / "gap-course.scene.json");
        ASSERT_TRUE(scene.is_object());
        if (!withLink) {
            for (json& object : scene["objects"]) {
                if (object["id"] == "navigation") {
                    object["components"][0]["fields"].erase("_offMeshLinks");
                }
            }
        }
        fs::create_directories(content.Path() / "scenes" / "test");
        std::ofstream(content.Path() / "scenes" / "test" / "gap-course.scene.json") << scene.dump(1);
        json levels = ReadJson(content.Path() / "levels.asset.json");
        levels["fields"]["_levels"] = json::array({"scenes/test/gap-course.scene.json"});
        std::ofstream(content.Path() / "levels.asset.json") << levels.dump(1);
    }

    GameRun Play(const std::string& report, int races = 1, int stopSignal = SIGTERM) {
        return RunAutoplay("--seconds 40 --content " + content.Path().string() + " --data-dir " +
                               (content.Path() / "data").string() + " --report " + report,
                           races, stopSignal);
    }

    engine::testing::TempDir content;
};

TEST_F(GapCourse, ThePlayerJumpsTheGapAtItsLinkAndFallsIntoOneWithout) {
    engine::testing::TempDir out;
    Build(true);
    const GameRun jumped = Play(out.File("jumped.json"));
    const json won = ReadJson(out.Path() / "jumped.json");
    ASSERT_TRUE(won.is_array() && !won.empty()) << jumped.output;
    EXPECT_EQ(won[0]["result"], "win") << jumped.output;
    EXPECT_EQ(Errors(jumped), "");

    fs::remove_all(content.Path());
    fs::create_directories(content.Path());
    Build(false);
    const GameRun fell = Play(out.File("fell.json"));
    const json lost = ReadJson(out.Path() / "fell.json");
    ASSERT_TRUE(lost.is_array() && !lost.empty()) << fell.output;
    EXPECT_EQ(lost[0]["result"], "lose") << fell.output;
    // Lost where the player left the course (the gap lies between 24 and 27 m), alone in the race.
    EXPECT_EQ(lost[0]["place"], 1);
    const std::string lostAt = lost[0]["lostAt"].get<std::string>();
    int metres = -1;
    std::sscanf(lostAt.c_str(), "course edge at %d m", &metres);
    EXPECT_TRUE(metres >= 24 && metres <= 27) << lostAt;
}

TEST_F(GapCourse, AnUnwritableReportIsAWarningAndTheRacesGoOn) {
    Build(true);
    const GameRun run = Play((content.Path() / "no-such-folder" / "report.json").string());
    EXPECT_NE(run.output.find("warning: race report: cannot write"), std::string::npos) << run.output;
    EXPECT_EQ(Matching(run, "race: ").size(), 1u) << run.output;
    EXPECT_EQ(run.exitCode, 0);
}

TEST_F(GapCourse, AKilledRunLeavesTheReportOfTheRacesItFinished) {
    Build(true);
    const std::string report = (content.Path() / "report.json").string();
    const GameRun run = Play(report, 2, SIGKILL);
    EXPECT_EQ(run.exitCode, -1);
    const json races = ReadJson(report);
    ASSERT_TRUE(races.is_array()) << run.output;
    EXPECT_EQ(races.size(), 2u) << run.output;
    EXPECT_FALSE(fs::exists(report + ".tmp"));
}

// The race a player plays in a window, in real time on the wall clock (the frames as fast as the
// machine draws them, several physics steps in a slow one), is the race the headless run plays:
// level 1-1 is won on the seeds the headless run wins. Two seeds, side by side: half a minute.
TEST(Autoplay, ARealTimeWindowedRaceWinsTheSeedsTheHeadlessRunWins) {
    if (std::getenv("DISPLAY") == nullptr) {
        GTEST_SKIP() << "needs a display (the suite runs under xvfb-run)";
    }
    const int seeds[] = {2, 4};
    std::vector<engine::testing::TempDir> folders(std::size(seeds));
    std::vector<std::future<GameRun>> windowed;
    for (std::size_t i = 0; i < std::size(seeds); ++i) {
        const std::string arguments = "--level 0 --races 1 --seed " + std::to_string(seeds[i]) +
                                      " --data-dir " + folders[i].Path().string();
        windowed.push_back(
            std::async(std::launch::async, [arguments] { return RunAutoplay(arguments, 1, SIGTERM, true); }));
    }
    for (std::size_t i = 0; i < std::size(seeds); ++i) {
        SCOPED_TRACE("seed " + std::to_string(seeds[i]));
        engine::testing::TempDir data;
        const GameRun headless = RunAutoplay(
            "--level 0 --races 1 --seed " + std::to_string(seeds[i]) + " --data-dir " + data.Path().string(),
            1);
        const GameRun window = windowed[i].get();
        const std::vector<std::string> expected = Matching(headless, "race: ");
        const std::vector<std::string> played = Matching(window, "race: ");
        ASSERT_EQ(expected.size(), 1u) << headless.output;
        ASSERT_EQ(played.size(), 1u) << window.output;
        EXPECT_NE(expected[0].find(" win, place 1st"), std::string::npos) << expected[0];
        EXPECT_NE(played[0].find(" win, place 1st"), std::string::npos) << played[0];
        EXPECT_EQ(window.exitCode, 0) << window.output;
    }
}

TEST(AutoplayCommandLine, AReportOrASkillWithoutAutoplayAndBadSkillsSeedsOrLevelRangesAreRefused) {
    const struct {
        const char* arguments;
        const char* message;
    } cases[] = {
        {" --headless --report r.json", "--report needs --autoplay"},
        {" --headless --skill 0.5", "--skill needs --autoplay"},
        {" --headless --autoplay --skill 1.5", "bad value '1.5' for --skill"},
        {" --headless --autoplay --skill -0.1", "bad value '-0.1' for --skill"},
        {" --headless --autoplay --skill nan", "bad value 'nan' for --skill"},
        {" --balance --levels 3-1", "bad value '3-1' for --levels"},
        {" --balance --levels 0-2", "bad value '0-2' for --levels"},
        {" --balance --levels 1-99", "--levels 1-99: there are"},
        {" --balance --seeds 0", "bad value '0' for --seeds"},
    };
    for (const auto& c : cases) {
        const auto run = engine::testing::RunProgram(std::string(KNOCKABOUT_EXECUTABLE) + c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.arguments;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
}

// The recorder's file: one row per frame (the whole frame, then each phase) and a summary whose
// percentiles are ordered and whose phases add up to the frame.
TEST(FrameStatsCommandLine, EveryFrameIsRecordedWithItsPhasesAndSummedUp) {
    engine::testing::TempDir data;
    const std::string file = data.File("frames.json");
    const auto run =
        engine::testing::RunProgram(std::string(KNOCKABOUT_EXECUTABLE) +
                                    " --headless --autoplay --no-analytics --frames 300 --frame-stats " +
                                    file + " --data-dir " + data.Path().string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("frame stats: 300 frames, p50 "), std::string::npos) << run.output;
    const json stats = ReadJson(file);
    ASSERT_EQ(stats["frames"], 300) << stats;
    const json& columns = stats["columns"];
    ASSERT_EQ(columns.size(), 9u);
    EXPECT_EQ(columns[0], "total_us");
    EXPECT_EQ(columns[2], "physics_us");
    ASSERT_EQ(stats["perFrame"].size(), 300u);
    for (const json& row : stats["perFrame"]) {
        ASSERT_EQ(row.size(), columns.size());
        double phases = 0;
        for (std::size_t i = 1; i < row.size(); ++i) {
            EXPECT_GE(row[i].get<double>(), 0);
            phases += row[i].get<double>();
        }
        EXPECT_NEAR(phases, row[0].get<double>(), 0.06) << row;
    }
    for (const auto& [phase, summary] : stats["summary"].items()) {
        SCOPED_TRACE(phase);
        EXPECT_LE(summary["p50_us"].get<double>(), summary["p99_us"].get<double>());
        EXPECT_LE(summary["p99_us"].get<double>(), summary["max_us"].get<double>());
    }
    EXPECT_GT(stats["summary"]["total"]["max_us"].get<double>(), 0);
    // The main thread's CPU time of each frame, never more than the frame took.
    const json& cpu = stats["cpuPerFrame"];
    ASSERT_EQ(cpu.size(), stats["perFrame"].size());
    for (std::size_t i = 0; i < cpu.size(); ++i) {
        EXPECT_GE(cpu[i].get<double>(), 0);
        EXPECT_LE(cpu[i].get<double>(), stats["perFrame"][i][0].get<double>() + 1) << i;
    }
    // The energy figure: the frames' CPU time over the seconds of play they covered (300 headless
    // frames of 1/60 s).
    EXPECT_NEAR(stats["playSeconds"].get<double>(), 5.0, 1e-3);
    double cpuSeconds = 0;
    for (const json& each : cpu) {
        cpuSeconds += each.get<double>() * 1e-6;
    }
    EXPECT_NEAR(stats["cpuMsPerSecondOfPlay"].get<double>(), cpuSeconds / 5.0 * 1e3, 0.05);
    EXPECT_NE(run.output.find(" ms per second of play"), std::string::npos) << run.output;
}

}  // namespace

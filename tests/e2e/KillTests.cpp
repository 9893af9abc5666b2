// The game killed (SIGKILL) right after each durable write of two races and a shop visit in turn,
// and at random moments while the win screen counts up its reward and while the autoplay driver is
// in the shop: a win (reward and next level) and a purchase (skin, price, worn skin) are stored
// whole or not at all, banked coins and owned skins survive, and the stored balance only ever
// falls by the price of a skin that is stored as owned.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/prefs/PrefsStore.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int Skins = 10;
constexpr int Prices[Skins] = {0, 100, 150, 200, 250, 300, 400, 500, 650, 800};  // the shop scene's

/// What a data folder's store holds of coins, skins and progress; read without writing, so that it
/// can be read while the game runs.
struct Stored {
    int coins = 0;
    int level = 0;
    int worn = 0;
    bool owned[Skins] = {};

    static Stored Read(const fs::path& dataDir) {
        Stored stored;
        sqlite3* db = nullptr;
        const std::string path = (dataDir / "prefs.sqlite3").string();
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, 1000);
            sqlite3_stmt* query = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &query, nullptr) == SQLITE_OK) {
                while (sqlite3_step(query) == SQLITE_ROW) {
                    const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
                    const int value = sqlite3_column_int(query, 1);
                    if (key == "PlayerCoins") {
                        stored.coins = value;
                    } else if (key == "level_index") {
                        stored.level = value;
                    } else if (key == "PlayerSkin") {
                        stored.worn = value;
                    } else if (key.rfind("Skin_", 0) == 0 && std::stoi(key.substr(5)) < Skins) {
                        stored.owned[std::stoi(key.substr(5))] = value == 1;
                    }
                }
            }
            sqlite3_finalize(query);
        }
        sqlite3_close(db);
        return stored;
    }

    /// What the skins owned here and not in `earlier` cost; a skin owned earlier and not here fails
    /// the calling test.
    int PriceOfSkinsBoughtSince(const Stored& earlier) const {
        int price = 0;
        for (int skin = 0; skin < Skins; ++skin) {
            EXPECT_TRUE(owned[skin] || !earlier.owned[skin]) << "skin " << skin << " was lost";
            price += owned[skin] && !earlier.owned[skin] ? Prices[skin] : 0;
        }
        return price;
    }
};

/// The game under autoplay, headless, its output read line by line on a thread.
class Game {
public:
    /// `environment`: variable assignments for the game's process.
    explicit Game(const std::string& arguments, const std::string& environment = "") {
        const std::string command = environment + " exec " + KNOCKABOUT_EXECUTABLE +
                                    " --headless --autoplay --no-analytics --seconds 300 " + arguments;
        const engine::testing::SpawnedProgram program = engine::testing::SpawnProgram(command);
        _pid = program.pid;
        if (_pid < 0) {
            return;
        }
        _reader = std::thread([this, in = program.output] {
            char buffer[1024];
            while (fgets(buffer, sizeof buffer, in) != nullptr) {
                const std::lock_guard lock(_mutex);
                _output += buffer;
            }
            fclose(in);
        });
    }
    ~Game() {
        Kill();
        if (_reader.joinable()) {
            _reader.join();
        }
    }

    std::string Output() {
        const std::lock_guard lock(_mutex);
        return _output;
    }
    bool Running() { return _pid > 0 && waitpid(_pid, nullptr, WNOHANG) == 0; }
    /// Waits for the game to end by itself; whether SIGKILL ended it.
    bool WaitKilled() {
        int status = 0;
        const bool reaped = _pid > 0 && waitpid(_pid, &status, 0) == _pid;
        _pid = -1;
        return reaped && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }
    void Kill() {
        if (_pid > 0) {
            kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
            _pid = -1;
        }
    }

private:
    pid_t _pid = -1;
    std::thread _reader;
    std::mutex _mutex;  // guards _output
    std::string _output;
};

/// Waits (up to a few minutes) until `ready` holds, checking every 5 ms; false when the game ended.
template <class Ready>
bool WaitFor(Game& game, Ready ready) {
    for (auto until = std::chrono::steady_clock::now() + 180s; std::chrono::steady_clock::now() < until;) {
        if (ready()) {
            return true;
        }
        if (!game.Running()) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

class KillTest : public ::testing::Test {
protected:
    /// Levels 0 and 1, which seed 5 wins at the first try.
    std::string Arguments(int level) const {
        return "--level " + std::to_string(level) + " --seed 5 --data-dir " + _data.Path().string();
    }
    const fs::path& Data() const { return _data.Path(); }
    /// A wall-clock pause of up to `most`, drawn afresh each time (and shown when a check fails).
    std::chrono::milliseconds Pause(int most) {
        return std::chrono::milliseconds(std::uniform_int_distribution<int>(0, most)(_random));
    }

private:
    engine::testing::TempDir _data;
    std::mt19937 _random{std::random_device{}()};
};

/// A variable assignment that preloads the sync counter into the game.
std::string KillAtSync(int sync, const fs::path& countFile) {
    return std::string("LD_PRELOAD=") + KNOCKABOUT_SYNC_KILL +
           " ASAN_OPTIONS=verify_asan_link_order=0 KNOCKABOUT_KILL_AT_SYNC=" + std::to_string(sync) +
           " KNOCKABOUT_SYNC_COUNT_FILE=" + countFile.string();
}

/// The balances the autoplay driver printed after each race ("race: ... win|lose, ..., coins N")
/// and each purchase ("shop: bought skin S for P, coins N"), in order.
struct Printed {
    bool race = false;
    bool won = false;
    int coins = 0;
};
std::vector<Printed> PrintedBalances(const std::string& output) {
    std::vector<Printed> printed;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t coins = line.rfind(", coins ");
        if (coins == std::string::npos || !(line.starts_with("race: ") || line.starts_with("shop: "))) {
            continue;
        }
        printed.push_back({line.starts_with("race: "), line.find(") win,") != std::string::npos,
                           std::stoi(line.substr(coins + 8))});
    }
    return printed;
}

/// Runs two races from level 0 with coins for every skin, so that the driver wins the first
/// (seed 5), buys a skin on the next pre-race screen and races again; the game is killed right
/// after each durable write of its store in turn, from a fresh copy of the same start.
class KillAtEveryWriteTest : public ::testing::Test {
protected:
    static constexpr int StartCoins = 5000;
    static std::string Arguments(const fs::path& data) {
        return "--level 0 --seed 5 --races 2 --data-dir " + data.string();
    }
    static void Seed(const fs::path& data) {
        auto store = engine::PrefsStore::OpenFile((data / "prefs.sqlite3").string());
        store->SetInt("PlayerCoins", StartCoins);
        store->SetInt("level_index", 0);
    }
};

// The level stored says how many wins are banked; the balance must hold exactly their rewards
// less the price of every skin owned, and the worn skin must be owned: a win or a purchase found
// half stored fails.
TEST_F(KillAtEveryWriteTest, EveryKillFindsEachWinAndPurchaseWholeOrNotAtAll) {
    engine::testing::TempDir reference;
    Seed(reference.Path());
    const fs::path countFile = reference.Path() / "syncs";
    std::string output;
    {
        Game game(Arguments(reference.Path()), KillAtSync(0, countFile));
        while (game.Running()) {
            std::this_thread::sleep_for(20ms);
        }
        output = game.Output();
    }
    std::vector<int> rewards;  // of the races won, in order
    int balance = StartCoins;
    for (const Printed& printed : PrintedBalances(output)) {
        if (printed.race && printed.won) {
            rewards.push_back(printed.coins - balance);
        }
        balance = printed.coins;
    }
    ASSERT_FALSE(rewards.empty()) << output;
    ASSERT_GT(rewards.front(), 0) << output;
    ASSERT_NE(output.find("shop: bought skin"), std::string::npos) << output;
    int syncs = 0;
    std::ifstream(countFile) >> syncs;
    ASSERT_GT(syncs, 3);

    auto killAt = [&](int sync) {
        engine::testing::TempDir data;
        Seed(data.Path());
        Game game(Arguments(data.Path()), KillAtSync(sync, data.Path() / "syncs"));
        const bool killed = game.WaitKilled();
        return std::make_pair(killed, Stored::Read(data.Path()));
    };
    int killedRuns = 0;
    constexpr int AtOnce = 4;
    for (int first = 1; first <= syncs; first += AtOnce) {
        std::vector<std::future<std::pair<bool, Stored>>> runs;
        for (int sync = first; sync < first + AtOnce && sync <= syncs; ++sync) {
            runs.push_back(std::async(std::launch::async, killAt, sync));
        }
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const auto [killed, after] = runs[i].get();
            SCOPED_TRACE("killed after sync " + std::to_string(first + static_cast<int>(i)) + " of " +
                         std::to_string(syncs));
            killedRuns += killed ? 1 : 0;
            ASSERT_GE(after.level, 0);
            ASSERT_LE(after.level, static_cast<int>(rewards.size()));
            int banked = 0;
            for (int win = 0; win < after.level; ++win) {
                banked += rewards[static_cast<std::size_t>(win)];
            }
            const int spent = after.PriceOfSkinsBoughtSince(Stored{});
            EXPECT_EQ(after.coins, StartCoins + banked - spent)
                << "level " << after.level << " stored with a balance that is not its wins' rewards less "
                << spent << " spent";
            EXPECT_TRUE(after.owned[after.worn] || after.worn == 0)
                << "skin " << after.worn << " worn, not owned";
        }
    }
    // The writes of a run may be grouped differently from run to run; most kills must land.
    EXPECT_GE(killedRuns, syncs * 3 / 4);
}

// One game per data folder: a second one is refused with a reason while the first plays on, and
// the folder is free again once the first is killed (the kernel drops its lock).
TEST_F(KillTest, ASecondGameOnTheSameDataFolderIsRefusedAndTheFirstPlaysOn) {
    Game first(Arguments(0));
    ASSERT_TRUE(WaitFor(first, [&] { return first.Output().find("level 0 running") != std::string::npos; }))
        << first.Output();
    const engine::testing::RunResult second =
        engine::testing::RunProgram(std::string(KNOCKABOUT_EXECUTABLE) +
                                    " --headless --no-analytics --frames 30 --data-dir " + Data().string());
    EXPECT_EQ(second.exitCode, 1) << second.output;
    EXPECT_NE(second.output.find("the game is already running with the data folder " + Data().string()),
              std::string::npos)
        << second.output;
    EXPECT_TRUE(first.Running());
    const int coins = Stored::Read(Data()).coins;
    EXPECT_TRUE(WaitFor(first, [&] { return Stored::Read(Data()).coins > coins; }))
        << "the first game plays on";
    first.Kill();
    const engine::testing::RunResult after =
        engine::testing::RunProgram(std::string(KNOCKABOUT_EXECUTABLE) +
                                    " --headless --no-analytics --frames 30 --data-dir " + Data().string());
    EXPECT_EQ(after.exitCode, 0) << after.output;
}

// Each run is killed at a random moment after the win has been banked (while the label counts up
// or soon after); the reward and the next level stay stored. The driver may already have bought a
// skin on the next pre-race screen: the balance falls by no more than what is owned anew.
TEST_F(KillTest, AKillDuringTheCountUpKeepsTheBankedRewardAndTheNextLevel) {
    for (int run = 0; run < 3; ++run) {
        const Stored before = Stored::Read(Data());
        Game game(Arguments(run % 2));
        Stored banked;
        ASSERT_TRUE(WaitFor(game, [&] { return (banked = Stored::Read(Data())).coins > before.coins; }))
            << "no win in run " << run << "\n"
            << game.Output();
        const auto pause = Pause(400);
        std::this_thread::sleep_for(pause);
        game.Kill();
        const Stored after = Stored::Read(Data());
        SCOPED_TRACE("run " + std::to_string(run) + ", killed " + std::to_string(pause.count()) +
                     " ms after the win");
        EXPECT_GE(after.coins, banked.coins - after.PriceOfSkinsBoughtSince(banked));
        EXPECT_EQ(after.level, run % 2 + 1);
    }
}

// Each run wins a race with coins enough for every skin and is killed at a random moment of the
// shop visit that follows; a purchase that was paid is always owned, and nothing owned is lost.
TEST_F(KillTest, AKillInTheShopNeverPaysForASkinThatIsNotOwned) {
    engine::PrefsStore::OpenFile((Data() / "prefs.sqlite3").string())->SetInt("PlayerCoins", 5000);
    for (int run = 0; run < 3; ++run) {
        Stored before;
        Game game(Arguments(run % 2));
        ASSERT_TRUE(WaitFor(game,
                            [&] {
                                before = Stored::Read(Data());
                                return game.Output().find(" running: shop") != std::string::npos;
                            }))
            << "no shop visit in run " << run << "\n"
            << game.Output();
        const auto pause = Pause(1500);
        std::this_thread::sleep_for(pause);
        game.Kill();
        const Stored after = Stored::Read(Data());
        SCOPED_TRACE("run " + std::to_string(run) + ", killed " + std::to_string(pause.count()) +
                     " ms into the shop");
        const int newlyOwned = after.PriceOfSkinsBoughtSince(before);
        EXPECT_LE(after.coins, before.coins);
        EXPECT_GE(after.coins, before.coins - newlyOwned) << "coins were paid for no skin";
    }
}

}  // namespace

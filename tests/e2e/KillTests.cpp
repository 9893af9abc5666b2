// The game killed (SIGKILL) at random moments while the win screen counts up its reward and while
// the autoplay driver is in the shop: banked coins and owned skins survive, and the stored balance
// only ever falls by the price of a skin that is stored as owned.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>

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
    explicit Game(const std::string& arguments) {
        const std::string command = std::string("exec ") + KNOCKABOUT_EXECUTABLE +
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
    std::mutex _mutex;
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

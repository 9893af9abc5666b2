/*
 * Checks the coin wallet, the reward paid at the end of a level and the arithmetic behind it. Both
 * components work on one balance stored in Prefs under "PlayerCoins": the wallet reads it, shows
 * it and pays from it, while the reward screen adds to it as soon as it is activated and then
 * counts its label up over later frames. Tests that need a starting balance store it before they
 * spawn the component that uses it. What was earned and spent is also read back from the analytics
 * events.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "engine/core/Errors.h"
#include "engine/platform/AnalyticsSdk.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Text.h"
#include "game/shop/Coins.h"
#include "game/shop/EndScreenFillCoins.h"
#include "tests/support/GameContentFixture.h"

namespace Rework::testing {
namespace {

using engine::Prefs;

/// Scratch content with a wallet label and a reward screen that starts hidden.
class CoinsTest : public GameContentFixture {
protected:
    CoinsTest() : GameContentFixture(ContentFolder::Scratch) { engine::AnalyticsSdk::Get().Initialize(); }

    /// A live wallet whose label is a child of its object.
    ::Coins& Wallet() {
        // The label starts as "?" so that a written "0" can be told from a label that was never
        // updated.
        Write("wallet.prefab.json", R"({"object": {"id": "w", "components": [{"type": "Coins"}],
          "children": [{"id": "label", "components": [{"type": "engine.Text", "fields": {"_text": "?"}}]}]}})");
        return *Spawn("wallet.prefab.json").GetComponent<::Coins>();
    }
    static std::string Label(const ::Coins& wallet) {
        return wallet.GetGameObject().FindChild("label")->GetComponent<engine::Text>()->GetText();
    }

    /// An inactive end screen paying `reward` at `speed` coins per second.
    engine::GameObject& Screen(int reward, float speed) {
        const std::string path = "screen" + std::to_string(_screens++) + ".prefab.json";
        // The object starts inactive so that a test decides when the payment happens, by calling
        // SetActive(true).
        Write(path, R"({"object": {"id": "s", "active": false, "components": [
          {"type": "EndScreenFillCoins", "fields": {"_coinsPerLevel": )" +
                        std::to_string(reward) + R"(, "_speedFillingCoinsPerSecond": )" +
                        std::to_string(speed) + R"(}}],
          "children": [{"id": "count", "components": [{"type": "engine.Text", "fields": {"_text": "authored"}}]}]}})");
        return Spawn(path);
    }
    static std::string Count(const engine::GameObject& screen) {
        return screen.FindChild("count")->GetComponent<engine::Text>()->GetText();
    }

    /// The amounts of the resource events of `flow`, in order.
    static std::vector<float> Reported(engine::ResourceFlowType flow) {
        std::vector<float> amounts;
        for (const auto& event : engine::AnalyticsSdk::Get().ResourceEvents()) {
            if (event.flowType == flow) {
                amounts.push_back(event.amount);
            }
        }
        return amounts;
    }
    static std::vector<float> Income() { return Reported(engine::ResourceFlowType::Source); }
    static std::vector<float> Spending() { return Reported(engine::ResourceFlowType::Sink); }

private:
    int _screens = 0;  // prefabs are cached by path, so each screen gets its own file
};

TEST_F(CoinsTest, TheWalletShowsTheStoredBalanceOrZero) {
    ::Coins& empty = Wallet();
    EXPECT_EQ(empty.CountCoins(), 0);
    EXPECT_EQ(Label(empty), "0");
    // The balance changes after the first wallet was spawned, so a second one is spawned to read
    // it.
    Prefs::SetInt("PlayerCoins", 1234);
    ::Coins& stored = Wallet();
    EXPECT_EQ(stored.CountCoins(), 1234);
    EXPECT_EQ(Label(stored), "1234");
}

TEST_F(CoinsTest, ANegativeStoredBalanceCountsAsZeroWithAWarning) {
    Prefs::SetInt("PlayerCoins", -500);
    engine::LogCapture log;
    ::Coins& wallet = Wallet();
    EXPECT_EQ(wallet.CountCoins(), 0);
    EXPECT_EQ(Label(wallet), "0");
    EXPECT_TRUE(log.Contains("negative balance (-500)", engine::LogLevel::Warning));
    EXPECT_FALSE(wallet.TryBuy(1));

    engine::GameObject& screen = Screen(30, 600);
    screen.SetActive(true);
    StepFrames(1);
    // Adding to the raw value would have stored -470.
    EXPECT_EQ(Prefs::GetInt("PlayerCoins"), 30) << "the reward is added to 0, not to the debt";
}

TEST_F(CoinsTest, BuyingPaysWhenTheBalanceCoversThePrice) {
    Prefs::SetInt("PlayerCoins", 300);
    ::Coins& wallet = Wallet();
    EXPECT_FALSE(wallet.TryBuy(301)) << "one coin short";
    EXPECT_EQ(wallet.CountCoins(), 300);
    EXPECT_TRUE(Spending().empty()) << "a refused purchase reports nothing";

    // The two purchases use up the balance: 300 - 120 leaves 180, and a price equal to the balance
    // is still accepted.
    EXPECT_TRUE(wallet.TryBuy(120));
    EXPECT_TRUE(wallet.TryBuy(180)) << "exactly the balance";
    EXPECT_EQ(wallet.CountCoins(), 0);
    // The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(Prefs::GetInt("PlayerCoins", -1), 0);
    EXPECT_EQ(Label(wallet), "0");
    EXPECT_EQ(Spending(), (std::vector<float>{120, 180}));
    EXPECT_THROW(wallet.TryBuy(-5), engine::ArgumentOutOfRangeError) << "a negative price would mint coins";
    // The refused price left the stored balance alone; subtracting -5 would have made it 5.
    EXPECT_EQ(Prefs::GetInt("PlayerCoins", -1), 0);
}

TEST_F(CoinsTest, BuyingComparesWithTheBalanceLastRead) {
    Prefs::SetInt("PlayerCoins", 50);
    ::Coins& wallet = Wallet();
    Prefs::SetInt("PlayerCoins", 10);  // paid out elsewhere after the wallet read it
    // The wallet still remembers 50, so a price of 30 passes although only 10 is stored. The new
    // balance is 50 - 30 = 20 and overwrites the stored 10.
    EXPECT_TRUE(wallet.TryBuy(30));
    EXPECT_EQ(Prefs::GetInt("PlayerCoins"), 20);
    EXPECT_EQ(Label(wallet), "20");
}

TEST_F(CoinsTest, TheRewardIsBankedWhenTheScreenShowsThenOnlyTheLabelCountsUp) {
    Prefs::SetInt("PlayerCoins", 40);
    // 600 coins per second at 60 frames per second is 10 a step; the first shown frame steps twice
    // (at its start and at its end), each later frame once.
    engine::GameObject& screen = Screen(95, 600);
    StepFrames(5);
    EXPECT_EQ(Count(screen), "authored") << "hidden screens do not count";
    EXPECT_TRUE(Income().empty());
    screen.SetActive(true);
    StepFrames(1);
    EXPECT_EQ(Income(), std::vector<float>{95}) << "the whole reward, reported once, at once";
    EXPECT_EQ(Prefs::GetInt("PlayerCoins"), 135);
    EXPECT_EQ(Count(screen), "+ 20");
    // The first frame brought the count to 20, and four more steps of 10 make 60.
    StepFrames(4);
    EXPECT_EQ(Count(screen), "+ 60");
    EXPECT_FALSE(screen.GetComponent<EndScreenFillCoins>()->CountFinished());
    // Four further steps would reach 100, so the label is held at 95.
    StepFrames(4);
    EXPECT_EQ(Count(screen), "+ 95") << "the count stops at the reward";
    StepFrames(1);
    EXPECT_TRUE(screen.GetComponent<EndScreenFillCoins>()->CountFinished());

    screen.SetActive(false);
    screen.SetActive(true);
    // Twenty frames are more than the whole count took, so a second payment or a restarted count
    // would have had time to show.
    StepFrames(20);
    EXPECT_EQ(Income().size(), 1u) << "paid once per component";
    EXPECT_EQ(Prefs::GetInt("PlayerCoins"), 135);
}

// The win screen's balance stays hidden while the reward counts up and then shows the stored
// balance with the reward in it.
TEST_F(CoinsTest, TheBalanceShowsWithTheRewardInItOnceTheCountIsOver) {
    Prefs::SetInt("PlayerCoins", 40);
    // The wallet sits on the inactive "Balance" child, which _shownWhenCounted points to. It first
    // becomes active after the reward is stored, so it reads 40 + 95 = 135 and never shows the old
    // balance.
    Write("win.prefab.json", R"({"object": {"id": "s", "active": false, "components": [
      {"type": "EndScreenFillCoins", "fields": {"_coinsPerLevel": 95, "_speedFillingCoinsPerSecond": 600,
        "_shownWhenCounted": {"ref": "s/Balance"}}}],
      "children": [{"name": "count", "components": [{"type": "engine.Text"}]},
        {"name": "Balance", "active": false, "components": [{"type": "Coins"}],
         "children": [{"name": "label", "components": [{"type": "engine.Text", "fields": {"_text": "?"}}]}]}]}})");
    engine::GameObject& screen = Spawn("win.prefab.json");
    screen.SetActive(true);
    // Three frames bring the count to 40 of 95, so it is still under way.
    StepFrames(3);
    const engine::GameObject& balance = *screen.FindChild("Balance");
    EXPECT_FALSE(balance.ActiveSelf()) << "hidden while counting";
    StepFrames(20);
    ASSERT_TRUE(balance.ActiveSelf());
    EXPECT_EQ(Label(*balance.GetComponent<::Coins>()), "135");
}

TEST_F(CoinsTest, ZeroRewardPaysZeroAndZeroSpeedShowsTheWholeRewardAtOnce) {
    Prefs::SetInt("PlayerCoins", 7);
    engine::GameObject& none = Screen(0, 50);
    none.SetActive(true);
    StepFrames(1);
    // A reward of zero is still reported, as one event with the amount 0.
    EXPECT_EQ(Income(), std::vector<float>{0});
    EXPECT_EQ(Count(none), "authored") << "the label is never touched";
    EXPECT_EQ(Prefs::GetInt("PlayerCoins", -1), 7);

    // At zero speed a gradual count would never reach the reward, so the label must jump to its
    // final value.
    engine::GameObject& still = Screen(10, 0);
    still.SetActive(true);
    StepFrames(2);
    EXPECT_EQ(Count(still), "+ 10");
    // The events of both screens add up within the test, so the first screen's 0 stands before the
    // 10.
    EXPECT_EQ(Income(), (std::vector<float>{0, 10}));
    EXPECT_EQ(Prefs::GetInt("PlayerCoins"), 17);
}

TEST_F(CoinsTest, LeavingWhileCountingKeepsTheReward) {
    engine::GameObject& screen = Screen(1000, 600);
    screen.SetActive(true);
    StepFrames(3);
    engine::Destroy(screen);
    // At 10 coins a step the full count needs about 100 frames. Running 200 after the screen is
    // destroyed shows that nothing is paid a second time or taken back.
    StepFrames(200);
    EXPECT_EQ(Income(), std::vector<float>{1000});
    EXPECT_EQ(Prefs::GetInt("PlayerCoins", -1), 1000);
}

TEST_F(CoinsTest, LargeBalancesKeepEveryCoin) {
    // Above 16,777,216 a single-precision float holds only even whole numbers, so the odd sum
    // 20,000,003 shows whether the addition stays in integers.
    Prefs::SetInt("PlayerCoins", 20'000'000);
    engine::GameObject& screen = Screen(3, 181);  // 3.02 after one frame
    screen.SetActive(true);
    StepFrames(3);
    EXPECT_EQ(Income(), std::vector<float>{3});
    EXPECT_EQ(Prefs::GetInt("PlayerCoins"), 20'000'003) << "single-precision floats would store 20,000,004";

    Prefs::SetInt("PlayerCoins", INT_MAX - 1);
    // A component pays only once, so the second case needs a new screen. Its sum would pass
    // INT_MAX by 2.
    engine::GameObject& more = Screen(3, 181);
    more.SetActive(true);
    StepFrames(3);
    EXPECT_EQ(Prefs::GetInt("PlayerCoins"), INT_MAX) << "saturates instead of wrapping";
}

TEST(CoinArithmeticTests, SumsSaturateAndCountsAreCutTowardsZero) {
    // 16,777,217 is the first whole number a single-precision float cannot hold. The next two sums
    // leave the int range at the top and at the bottom, and each stops at the nearer limit.
    EXPECT_EQ(EndScreenFillCoins::AddCoins(16'777'216, 1), 16'777'217);
    EXPECT_EQ(EndScreenFillCoins::AddCoins(INT_MAX, INT_MAX), INT_MAX);
    EXPECT_EQ(EndScreenFillCoins::AddCoins(INT_MIN, -1), INT_MIN);
    EXPECT_EQ(EndScreenFillCoins::AddCoins(-5, 3), -2);
    // Fractions are cut, not rounded: 104.99 gives 104, and -0.5 gives 0 where rounding down would
    // give -1.
    EXPECT_EQ(EndScreenFillCoins::WholeCoins(104.99f), 104);
    EXPECT_EQ(EndScreenFillCoins::WholeCoins(-0.5f), 0);
    // Converting a float outside the int range, or a NaN, to int is undefined in C++, so these
    // inputs need defined results of their own: the nearer limit, and 0 for NaN.
    EXPECT_EQ(EndScreenFillCoins::WholeCoins(1e20f), INT_MAX);
    EXPECT_EQ(EndScreenFillCoins::WholeCoins(-1e20f), INT_MIN);
    EXPECT_EQ(EndScreenFillCoins::WholeCoins(std::nanf("")), 0);
}

}  // namespace
}  // namespace Rework::testing

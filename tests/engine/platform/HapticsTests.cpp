/*
 * Plays haptic pulses through the engine and checks what is recorded, what is logged and what
 * reaches game controllers. Virtual SDL joysticks stand in for hardware: SDL calls back into the
 * pad object with the motor strengths, and the pad appends them to a list that the tests compare.
 * The fixture starts SDL's controller subsystem before a test plugs in pads, and the pads are
 * locals of the test, so they are detached before the subsystem is released.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/platform/Haptics.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::HapticKind;

// Both ids also appear as text in the hint set by HapticsTests. If the two places differ, SDL
// ignores the virtual pads and no pulse finds a controller.
constexpr std::uint16_t PadVendor = 0x1209;
constexpr std::uint16_t PadProduct = 0x0001;

/// The motor strengths SDL sent a pad, in order; (0, 0) is SDL stopping the motors.
struct Rumble {
    std::uint16_t low;
    std::uint16_t high;
    // Needed to compare single rumbles and whole vectors of them with EXPECT_EQ.
    bool operator==(const Rumble&) const = default;
};

/// A virtual game controller, plugged in for its lifetime, that records every rumble it gets.
class VirtualPad {
public:
    VirtualPad() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.vendor_id = PadVendor;
        desc.product_id = PadProduct;
        desc.name = "Knockabout test pad";
        // SDL hands this pointer back to the callback, so the pad must stay at one address while
        // attached; that is why copying is deleted.
        desc.userdata = this;
        // A lambda without captures converts to the C function pointer SDL wants, and the object
        // comes in through userdata. Returning 0 tells SDL the rumble worked.
        desc.Rumble = [](void* self, Uint16 low, Uint16 high) {
            static_cast<VirtualPad*>(self)->rumbles.push_back({low, high});
            return 0;
        };
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        // EXPECT rather than ASSERT, because ASSERT returns from the function and cannot be used
        // in a constructor.
        EXPECT_GE(index, 0) << SDL_GetError();
        // A device index shifts as pads come and go, while the instance id stays with this pad
        // until it is unplugged.
        id = SDL_JoystickGetDeviceInstanceID(index);
    }
    ~VirtualPad() { Unplug(); }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    // Looks up the pad's present index from its instance id. A second call finds no match and does
    // nothing, so the destructor can follow an explicit Unplug.
    void Unplug() {
        for (int index = 0; index < SDL_NumJoysticks(); ++index) {
            if (SDL_JoystickGetDeviceInstanceID(index) == id) {
                SDL_JoystickDetachVirtual(index);
                return;
            }
        }
    }

    SDL_JoystickID id = -1;
    std::vector<Rumble> rumbles;
};

/// Holds SDL's controller subsystem up for the virtual pads, apart from the haptics service's
/// own hold. Only the test pads count as game controllers, so a pad on the test machine changes
/// nothing.
class HapticsTests : public engine::testing::EngineFixture {
protected:
    HapticsTests() {
        SDL_SetHint(SDL_HINT_GAMECONTROLLER_IGNORE_DEVICES_EXCEPT, "0x1209/0x0001");
        // The outcome is kept for SetUp to assert on, since a constructor cannot use ASSERT.
        _sdl = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    }
    ~HapticsTests() override {
        // SDL counts initialisations of a subsystem, so quitting without a successful start would
        // release someone else's hold.
        if (_sdl) {
            SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        }
    }
    void SetUp() override { ASSERT_TRUE(_sdl) << SDL_GetError(); }

    // Counts every level other than Info as trouble, not just warnings and errors.
    bool LoggedTrouble() const {
        const auto lines = Logged().Lines();
        return std::any_of(lines.begin(), lines.end(),
                           [](const engine::LogLine& line) { return line.level != engine::LogLevel::Info; });
    }

private:
    bool _sdl = false;
};

TEST_F(HapticsTests, EveryPulseIsRecordedInOrderWithItsFrameAndLogged) {
    engine::Haptics::LightImpact();
    StepFrames(2);
    engine::Haptics::Play(HapticKind::Failure,
                          {.vibrationFallback = true, .controllerRumble = true, .controllerId = 3});
    engine::Haptics::Success();

    const auto& pulses = engine::Haptics::Pulses();
    ASSERT_EQ(pulses.size(), 3u);
    EXPECT_EQ(pulses[0].kind, HapticKind::LightImpact);
    // Frames count from 0, so the pulse played after StepFrames(2) carries frame 2.
    EXPECT_EQ(pulses[0].frame, 0u);
    EXPECT_TRUE(pulses[0].options.controllerRumble);
    // The named shortcuts ask for controller rumble, with -1 as the id when no pad is chosen.
    EXPECT_EQ(pulses[0].options.controllerId, -1);
    EXPECT_EQ(pulses[1].kind, HapticKind::Failure);
    EXPECT_EQ(pulses[1].frame, 2u);
    EXPECT_TRUE(pulses[1].options.vibrationFallback);
    EXPECT_EQ(pulses[1].options.controllerId, 3);
    EXPECT_EQ(pulses[2].kind, HapticKind::Success);
    // No controller: the record and the log line are all there is.
    for (const auto& pulse : pulses) {
        EXPECT_EQ(pulse.rumbledControllers, 0);
    }

    EXPECT_TRUE(Logged().Contains("Haptic pulse: light impact"));
    EXPECT_TRUE(Logged().Contains("Haptic pulse: failure"));
    EXPECT_TRUE(Logged().Contains("Haptic pulse: success"));
    EXPECT_FALSE(LoggedTrouble());
}

TEST_F(HapticsTests, EachKindRumblesThePadWithItsStrengthsUntilItsTimeIsUp) {
    struct Case {
        void (*play)();
        Rumble rumble;
        int milliseconds;
    };
    const Case cases[] = {
        {engine::Haptics::LightImpact, {0x2000, 0x6000}, 60},
        {engine::Haptics::Success, {0x6000, 0x9000}, 180},
        {engine::Haptics::Failure, {0xD000, 0xB000}, 450},
    };
    VirtualPad pad;
    for (const Case& c : cases) {
        // Drops the previous case's start and stop entries, so the size check below sees this
        // pulse alone.
        pad.rumbles.clear();
        c.play();
        EXPECT_EQ(engine::Haptics::Pulses().back().rumbledControllers, 1);
        ASSERT_EQ(pad.rumbles.size(), 1u);
        EXPECT_EQ(pad.rumbles[0], c.rumble);

        // Headless, nothing pumps SDL: the frames must end the rumble.
        std::this_thread::sleep_for(std::chrono::milliseconds(c.milliseconds + 30));
        StepFrames(1);
        EXPECT_EQ(pad.rumbles.back(), (Rumble{0, 0}));
    }
}

TEST_F(HapticsTests, APulseRumblesOnlyTheChosenPadAndNoneWithoutControllerRumble) {
    VirtualPad first;
    VirtualPad second;
    engine::Haptics::Play(HapticKind::Success, {.controllerRumble = true, .controllerId = second.id});
    // Play without options does not ask for controller rumble, so this pulse must reach neither
    // pad.
    engine::Haptics::Play(HapticKind::Failure);

    const auto& pulses = engine::Haptics::Pulses();
    EXPECT_EQ(pulses[0].rumbledControllers, 1);
    EXPECT_EQ(pulses[1].rumbledControllers, 0);
    EXPECT_TRUE(first.rumbles.empty());
    // Exactly one entry: no frame has run, so no stop has been sent either.
    EXPECT_EQ(second.rumbles, (std::vector<Rumble>{{0x6000, 0x9000}}));
}

TEST_F(HapticsTests, PadsPluggedInAndOutMidRunAreFoundAndDroppedWithoutError) {
    VirtualPad first;
    VirtualPad second;
    engine::Haptics::LightImpact();
    first.Unplug();
    StepFrames(2);
    engine::Haptics::Success();
    // Plugged in with no frame before the next pulse, so the service must notice new pads at the
    // time of the pulse, not just between frames.
    VirtualPad third;
    engine::Haptics::Failure();
    second.Unplug();
    third.Unplug();
    engine::Haptics::LightImpact();
    StepFrames(1);

    const auto& pulses = engine::Haptics::Pulses();
    ASSERT_EQ(pulses.size(), 4u);
    // The counts follow the plugging: first and second, then second alone, then second and third,
    // then none.
    EXPECT_EQ(pulses[0].rumbledControllers, 2);
    EXPECT_EQ(pulses[1].rumbledControllers, 1);
    EXPECT_EQ(pulses[2].rumbledControllers, 2);
    EXPECT_EQ(pulses[3].rumbledControllers, 0);
    // The first pad got the opening pulse and was then unplugged, so later pulses and stops must
    // not reach it.
    EXPECT_EQ(first.rumbles.size(), 1u);
    EXPECT_EQ(third.rumbles, (std::vector<Rumble>{{0xD000, 0xB000}}));
    EXPECT_TRUE(Logged().Contains("Haptic pulse: light impact"));
    EXPECT_FALSE(LoggedTrouble());
}

// Uses plain TEST, because the fixture would create the engine whose absence is being checked.
TEST(HapticsWithoutEngineTests, ACallWithoutARunningEngineIsAClearError) {
    EXPECT_THROW(engine::Haptics::Success(), engine::InvalidOperationError);
}

}  // namespace

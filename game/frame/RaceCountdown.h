#pragma once

#include <string>

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

class StartGame;

/// The count between the start button and the race. `Begin` (bound to the start button) closes
/// the pre-race UI and shows "3", "2", "1" on the label, one a step, each with the countdown
/// sound; then "GO!" and the gate's StartLevel, so every racer starts on GO. The count runs in
/// game time, so a pause (time scale 0) holds it, and the label hides while the game is paused.
class RaceCountdown : public engine::Component {
public:
    static constexpr const char* GoText = "GO!";

    /// Starts the count; a press while counting or after GO changes nothing.
    void Begin();
    /// Between Begin and GO.
    bool Counting() const { return _phase == Phase::Counting; }
    /// GO has been shown and the race started.
    bool Went() const { return _phase == Phase::Went; }
    /// The text on the label, or "" while it is hidden.
    std::string Shown() const;

    /// The count has begun (the start button was pressed).
    engine::Event<> Began;

    void Update() override;

    static void Reflect(engine::TypeBuilder<RaceCountdown>& type);

private:
    enum class Phase { Waiting, Counting, Went };

    void Show(const std::string& text);
    void Go();
    void Pop();

    engine::Ref<StartGame> _startGame;
    engine::Ref<engine::Text> _label;
    /// The number counted from. [Limit: >= 1]
    int _count = 3;
    /// Game seconds each number stays. [Limit: > 0]
    float _stepSeconds = 1.0f;
    /// Game seconds "GO!" stays after the start.
    float _goSeconds = 0.8f;

    Phase _phase = Phase::Waiting;
    double _elapsed = 0;  // game seconds since Begin
    int _shownStep = -1;  // 0 for the first number, _count for GO
    double _shownAt = 0;  // _elapsed when the shown text appeared
};

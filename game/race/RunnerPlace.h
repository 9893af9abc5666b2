#pragma once

#include <climits>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/ui/Text.h"
#include "game/body/IRacerBody.h"
#include "game/frame/IStartable.h"

/// The player's live place in the race: once started, every frame orders the racers by how far
/// each still has to go to `_finish` along `_globalForward`, writes the place label ("1st", "2nd"
/// ...) and sets "Raise" or "Lower" on the label's animator when the place gets better or worse.
class RunnerPlace : public engine::Component, public IStartable {
public:
    /// The bodies to compare, of either generation; must come before EnableInGame. Racers whose
    /// body is gone later are left out of the ordering. Throws engine::ArgumentNullError("player")
    /// for a null player.
    void SetTargets(Rework::IRacerBody* player, const std::vector<Rework::IRacerBody*>& enemies);
    /// (Re)starts the per-frame placing, with a first pass at once. Throws
    /// engine::InvalidOperationError when SetTargets has not given a player yet.
    void EnableInGame() override;
    /// Stops the placing; the label keeps the last place written.
    void DisableInGame() override;
    /// Writes the label for `place` (1-based) and animates a change of place.
    void ChangeUIText(int place);
    /// Raised with the places gained when the player's place gets better (not for the first
    /// place written), after the overtake sound.
    engine::Event<int> PlacesGained;
    /// The place last written to the label (1-based); INT_MAX before the first.
    int LastPlace() const { return _previousPlace; }
    /// The race has been placed and placing has stopped: the race is over for the player.
    bool RaceOver() const { return !_placing && _previousPlace != INT_MAX; }
    /// The racers given by SetTargets (null until then, or once a body is gone).
    const Rework::IRacerBody* Player() const { return _player.Get(); }
    const std::vector<engine::Ref<Rework::IRacerBody>>& Enemies() const { return _enemies; }
    /// The finish line and the course direction the places are measured along.
    const engine::Transform* Finish() const { return _finish.Get(); }
    engine::Vector3 GlobalForward() const { return _globalForward; }

    /// The English ordinal of `place`: "1st", "2nd", "3rd", "4th", "11th", "21st", "112th".
    static std::string Ordinal(int place);
    /// 1-based place of `player` when `enemies` (in order) and then the player are ordered by their
    /// distance left along `forward`; ties keep that order, so a level player is placed behind.
    static int Place(const engine::Vector3& player, const std::vector<engine::Vector3>& enemies,
                     const engine::Vector3& finish, const engine::Vector3& forward);

    void Awake() override;

    static void Reflect(engine::TypeBuilder<RunnerPlace>& t) {
        t.Field("_placeText", &RunnerPlace::_placeText)
            .Field("_finish", &RunnerPlace::_finish)
            .Required()
            .Field("_globalForward", &RunnerPlace::_globalForward);
    }

private:
    void AnimateText(int place);
    engine::Routine UpdatingPlace();
    /// One ordering pass over `racers` (the opponents, then the player); skipped when the
    /// player's body or the finish is gone.
    void UpdatePlaceOnce(const std::vector<engine::Ref<Rework::IRacerBody>>& racers);

    engine::Ref<engine::Text> _placeText;
    engine::Ref<engine::Transform> _finish;
    /// Course direction in world space, used without normalising.
    engine::Vector3 _globalForward = engine::Vector3::Forward();
    bool _placing = false;
    engine::Ref<Rework::IRacerBody> _player;
    std::vector<engine::Ref<Rework::IRacerBody>> _enemies;
    std::vector<engine::Vector3> _enemyPositions;  // UpdatePlaceOnce's, kept between frames
    engine::Ref<engine::Animator> _textAnimator;
    engine::RoutineHandle _checkPlace;
    int _previousPlace = INT_MAX;
};

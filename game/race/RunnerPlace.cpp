/*
 * Ranks the player once a frame and turns each change of rank into label text, animator triggers,
 * a sound and an event. SetTargets stores the bodies, EnableInGame starts the routine, and each
 * pass goes through Place to ChangeUIText. WinLoseSetup also calls ChangeUIText directly to set
 * the final place, so both routes update the same _previousPlace.
 */
#include "game/race/RunnerPlace.h"

#include <cstdlib>

#include "engine/core/Errors.h"
#include "game/sound/GameSounds.h"

void RunnerPlace::Awake() {
    _textAnimator = _placeText ? engine::Ref<engine::Animator>(_placeText->GetComponent<engine::Animator>())
                               : engine::Ref<engine::Animator>();
}

void RunnerPlace::SetTargets(Rework::IRacerBody* player, const std::vector<Rework::IRacerBody*>& enemies) {
    if (player == nullptr) {
        throw engine::ArgumentNullError("player");
    }
    _player = engine::RefToInterface(player);
    _enemies.clear();
    for (Rework::IRacerBody* enemy : enemies) {
        _enemies.push_back(engine::RefToInterface(enemy));
    }
}

void RunnerPlace::EnableInGame() {
    if (!_player) {
        throw engine::InvalidOperationError(Describe() +
                                            ": SetTargets must give the player's body before EnableInGame");
    }
    // Two routines running together would both write the label.
    if (_checkPlace) {
        StopRoutine(_checkPlace);
    }
    // Set before the routine starts: its first pass runs at once, and a PlacesGained listener may
    // ask RaceOver().
    _placing = true;
    _checkPlace = StartRoutine(UpdatingPlace());
}

void RunnerPlace::DisableInGame() {
    _placing = false;
    StopRoutine(_checkPlace);
}

engine::Routine RunnerPlace::UpdatingPlace() {
    // The racers of the first pass stay the racers for the routine's whole life.
    std::vector<engine::Ref<Rework::IRacerBody>> racers = _enemies;
    // UpdatePlaceOnce takes the last entry as the player.
    racers.push_back(_player);
    while (true) {
        UpdatePlaceOnce(racers);
        co_await engine::NextFrame();
    }
}

void RunnerPlace::UpdatePlaceOnce(const std::vector<engine::Ref<Rework::IRacerBody>>& racers) {
    const Rework::IRacerBody* player = racers.back().Get();
    if (player == nullptr || !_finish) {
        return;
    }
    _enemyPositions.clear();
    for (std::size_t i = 0; i + 1 < racers.size(); ++i) {
        if (const Rework::IRacerBody* enemy = racers[i].Get()) {
            _enemyPositions.push_back(enemy->Position());
        }
    }
    ChangeUIText(Place(player->Position(), _enemyPositions, _finish->Position(), _globalForward));
}

int RunnerPlace::Place(const engine::Vector3& player, const std::vector<engine::Vector3>& enemies,
                       const engine::Vector3& finish, const engine::Vector3& forward) {
    // A stable ascending sort of enemies-then-player puts the player behind every enemy whose
    // distance left is smaller or equal, so counting those gives the same place without sorting.
    const float playerLeft = engine::Vector3::Dot(forward, finish - player);
    // With 30 m left for the player and 10, 30 and 50 m for the opponents, two count as ahead and
    // the place is 3.
    int place = 1;
    for (const engine::Vector3& enemy : enemies) {
        if (engine::Vector3::Dot(forward, finish - enemy) <= playerLeft) {
            ++place;
        }
    }
    return place;
}

void RunnerPlace::ChangeUIText(int place) {
    std::string text = Ordinal(place);
    // Runs before the label is written, so PlacesGained listeners still find the old text there.
    AnimateText(place);
    if (_placeText) {
        _placeText->SetText(std::move(text));
    }
}

void RunnerPlace::AnimateText(int place) {
    if (_textAnimator) {
        if (place < _previousPlace) {
            _textAnimator->SetTrigger("Raise");
            // The first place written compares as better than INT_MAX and sets "Raise", but the
            // difference would be no real gain. Going from 4th to 2nd reports 2.
            if (_previousPlace != INT_MAX) {
                Rework::GameSounds::Play(Rework::SoundCue::Overtake, 0.8f);
                PlacesGained(_previousPlace - place);
            }
        } else if (place > _previousPlace) {
            _textAnimator->SetTrigger("Lower");
        }
    }
    // Recorded with or without an animator, and after the event, so LastPlace() still gives the
    // old place inside a PlacesGained handler.
    _previousPlace = place;
}

std::string RunnerPlace::Ordinal(int place) {
    // Widened first, because the magnitude of INT_MIN does not fit an int.
    const long long magnitude = std::llabs(static_cast<long long>(place));
    const char* suffix = "th";
    // 11 to 13 keep "th" in every hundred: 112 leaves 12 and gets "th", while 22 gets "nd".
    if (magnitude % 100 < 11 || magnitude % 100 > 13) {
        switch (magnitude % 10) {
            case 1:
                suffix = "st";
                break;
            case 2:
                suffix = "nd";
                break;
            case 3:
                suffix = "rd";
                break;
            default:
                break;
        }
    }
    return std::to_string(place) + suffix;
}

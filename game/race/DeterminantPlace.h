#pragma once

#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "game/race/RunnerPlace.h"

/// Straight-line distances to the finish. Unlike RunnerPlace, which measures along the course
/// direction, this ignores the course's shape; nothing in the race reads it.
class DeterminantPlace : public engine::Component {
public:
    /// Metres between `runner` and `_finish`. Throws engine::InvalidOperationError when `_finish`
    /// is not set or gone.
    float GetDistance(const engine::Transform& runner) const;

    static void Reflect(engine::TypeBuilder<DeterminantPlace>& t) {
        t.Field("_finish", &DeterminantPlace::_finish)
            .Field("_runnerPlaces", &DeterminantPlace::_runnerPlaces);
    }

private:
    engine::Ref<engine::Transform> _finish;
    std::vector<engine::Ref<RunnerPlace>> _runnerPlaces;
};

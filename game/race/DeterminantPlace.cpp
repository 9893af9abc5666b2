/*
 * Takes the length of the full 3D vector from runner to finish, so height counts too.
 */
#include "game/race/DeterminantPlace.h"

#include "engine/core/Errors.h"

float DeterminantPlace::GetDistance(const engine::Transform& runner) const {
    if (!_finish) {
        throw engine::InvalidOperationError(Describe() + ": _finish is not set");
    }
    return (_finish->Position() - runner.Position()).Magnitude();
}

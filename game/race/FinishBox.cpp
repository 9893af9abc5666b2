/*
 * Scales a random point of the unit disc by half the extents: with _size.x 4, disc.x 0.5 lands 1
 * metre from the centre.
 */
#include "game/race/FinishBox.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"

namespace Rework {

engine::Vector3 FinishBox::GetRandomPoint() const {
    const engine::Vector2 disc = engine::Random::InsideUnitCircle();
    const engine::Vector3 centre = GetTransform().Position();
    return {centre.x + disc.x * _size.x / 2, centre.y, centre.z + disc.y * _size.z / 2};
}

}  // namespace Rework

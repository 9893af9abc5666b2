#pragma once

#include "game/race/ICharacter.h"

namespace Rework {
class IRacerBody;
}

/// A racer as the race outcome handles it, of either generation: the win contract, where it is,
/// and how it leaves the race.
class IRacer : public ICharacter {
public:
    /// The body the placing and the catch-up boost follow; null when the racer lacks one.
    virtual Rework::IRacerBody* Body() = 0;
    /// Another racer won. A racer that hears the finish itself has taken its defeat already and
    /// does nothing more here.
    virtual void LoseRace() = 0;
    /// The racer fell off the course: it goes limp and is out of the race.
    virtual void FallOff() = 0;
    /// True from the first outcome on (a win, a defeat or a fall), for the rest of the level.
    virtual bool RaceOver() const = 0;
};

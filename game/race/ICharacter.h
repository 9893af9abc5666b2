#pragma once

/// The win contract shared by every kind of racer (the component-composed characters and the
/// first-generation ones).
class ICharacter {
public:
    virtual ~ICharacter() = default;
    /// Switches the character to its win state.
    virtual void Win() = 0;
};

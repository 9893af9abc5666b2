#pragma once

/// The level's end screens, as the race outcome shows them.
class IFinishScreen {
public:
    virtual ~IFinishScreen() = default;
    /// The player won: show the win screen.
    virtual void ShowWinScreen() = 0;
    /// The player lost: show the lose screen.
    virtual void ShowLoseScreen() = 0;
};

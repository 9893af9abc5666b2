#pragma once

#include "engine/core/Component.h"

namespace engine {
class Engine;
class GameObject;
class Text;
}  // namespace engine

/// A banner at the top of the screen about saved progress, built in code. When the store cannot
/// be written at all it says so once, for `CannotSaveSeconds`; while writes fail (a full disk) it
/// shows until a write succeeds again.
class SaveNotice : public engine::Component {
public:
    static constexpr double CannotSaveSeconds = 6;
    static constexpr const char* CannotSaveText = "Progress cannot be saved on this device";
    static constexpr const char* NotSavingText = "Progress is not being saved: the disk is full or failing";
    /// While another tab of the page holds the saved progress (web); shown for as long as it lasts.
    static constexpr const char* OpenElsewhereText = "Knockabout is open in another tab";

    /// Makes a scene of its own holding one notice, kept across scene changes.
    static SaveNotice& Create(engine::Engine& engine);

    bool Showing() const;
    /// The text shown, or "" while hidden.
    std::string Shown() const;

    void Awake() override;
    void Update() override;

private:
    void Show(const char* text);

    engine::GameObject* _canvasObject = nullptr;
    engine::Text* _text = nullptr;
    double _cannotSaveUntil = -1;  // unscaled time; < 0 until first seen
};

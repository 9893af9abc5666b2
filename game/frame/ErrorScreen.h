#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {
class Button;
class Engine;
class GameObject;
class Text;
}  // namespace engine

/// A full-screen message over everything else, with one button. Its tree is built in code, so it
/// shows even when no content file loads. Hidden until `Show`; once the level loader exists, a
/// failed level load shows it with a button back to the level before (or the first one).
class ErrorScreen : public engine::Component {
public:
    /// Characters per line of the message before it wraps.
    static constexpr std::size_t LineLength = 44;

    /// Makes a scene of its own holding one error screen, kept across scene changes.
    static ErrorScreen& Create(engine::Engine& engine);

    /// Shows `message` (wrapped) and a button labelled `buttonText` that hides the screen and
    /// calls `pressed`.
    void Show(const std::string& message, const std::string& buttonText, std::function<void()> pressed);
    void Hide();
    bool Showing() const;
    const std::string& Message() const { return _message; }

    /// Raised when the screen is shown, with its message.
    engine::Event<const std::string&> Shown;

    void Awake() override;
    void Update() override;

private:
    void Build();
    void OnLevelLoadFailed(const std::string& error);

    engine::GameObject* _canvasObject = nullptr;
    engine::Text* _messageText = nullptr;
    engine::Text* _buttonText = nullptr;
    engine::Button* _button = nullptr;
    std::function<void()> _pressed;
    std::string _message;
    bool _subscribed = false;
};

/// `text` broken into lines of at most `width` characters, at spaces or after '/' where it can.
std::string WrapText(const std::string& text, std::size_t width);

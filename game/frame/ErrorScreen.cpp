/*
 * Shows an error message with one button on a canvas built entirely in code. Awake builds the
 * canvas and hides it; Show fills in the texts, keeps the callback and activates it, and a press
 * hides it again before running the callback. Update waits for the level loader to exist and
 * subscribes to its failure event once, which leads back into Show.
 */
#include "game/frame/ErrorScreen.h"

#include "engine/assets/SceneManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/frame/LevelLoader.h"
#include "game/frame/detail/CodeBuiltUi.h"

namespace {

constexpr int SortingOrder = 1000;  // above the loading screen and every level canvas

using detail::AddLabel;

}  // namespace

// Copies the text character by character and breaks a line once it grows past width. Newlines
// already in the text are kept and restart the count.
std::string WrapText(const std::string& text, std::size_t width) {
    std::string wrapped;
    std::size_t lineStart = 0;
    std::size_t lastBreak = std::string::npos;  // index in `wrapped` after which a line may end
    for (const char c : text) {
        wrapped += c;
        if (c == '\n') {
            lineStart = wrapped.size();
            lastBreak = std::string::npos;
            continue;
        }
        if (c == ' ' || c == '/') {
            lastBreak = wrapped.size() - 1;
        }
        if (wrapped.size() - lineStart > width) {
            // Breaks at the latest space or slash of this line. The space is replaced by the
            // newline, while a slash stays at the line's end: with width 5, "abc defg" becomes
            // "abc" and "defg", and "abc/de" becomes "abc/" and "de".
            if (lastBreak != std::string::npos && lastBreak >= lineStart) {
                const bool space = wrapped[lastBreak] == ' ';
                wrapped.insert(lastBreak + 1, "\n");
                if (space) {
                    wrapped.erase(lastBreak, 1);
                }
                lineStart = space ? lastBreak + 1 : lastBreak + 2;
            } else {
                // A word with no break point is cut before the character that overflowed: "abcdef"
                // at width 5 gives "abcde" and "f".
                wrapped.insert(wrapped.size() - 1, "\n");
                lineStart = wrapped.size() - 1;
            }
            // The latest break point has been passed, so the rest of the line holds none yet.
            lastBreak = std::string::npos;
        }
    }
    return wrapped;
}

ErrorScreen& ErrorScreen::Create(engine::Engine& engine) {
    engine::SceneManager& scenes = engine.Scenes();
    engine::Scene& scene = scenes.CreateScene("error-screen");
    engine::GameObject& object = scene.CreateObject("ErrorScreen");
    scenes.DontDestroyOnLoad(object);
    return object.AddComponent<ErrorScreen>();
}

void ErrorScreen::Awake() {
    Build();
    Hide();
}

void ErrorScreen::Build() {
    engine::Scene& scene = *GetGameObject().GetScene();
    _canvasObject = &scene.CreateObject("ErrorCanvas", &GetGameObject());
    _canvasObject->AddComponent<engine::Canvas>().SetSortingOrder(SortingOrder);

    engine::GameObject& backdrop = scene.CreateObject("Backdrop", _canvasObject);
    detail::PlaceRect(backdrop, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    backdrop.AddComponent<engine::Image>().SetColor({0.55f, 0.12f, 0.14f});

    AddLabel(scene, *_canvasObject, "Title", {0, 560}, {1000, 160}, 96).SetText("Something went wrong");
    _messageText = &AddLabel(scene, *_canvasObject, "Message", {0, 80}, {1000, 800}, 40);

    engine::GameObject& button = scene.CreateObject("ErrorButton", _canvasObject);
    detail::PlaceRect(button, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -520}, {600, 160});
    button.AddComponent<engine::Image>().SetColor({1, 0.84f, 0.2f});
    _button = &button.AddComponent<engine::Button>();
    _button->OnClick().Add([this] {
        // Hiding comes before the callback, because the callback may show a new error that must
        // stay visible. Moving the callback into a local keeps it alive while it runs, even if
        // that new Show assigns _pressed.
        Hide();
        if (auto pressed = std::move(_pressed)) {
            pressed();
        }
    });
    _buttonText = &AddLabel(scene, button, "Label", {0, 0}, {600, 160}, 56);
    _buttonText->SetColor({0.2f, 0.1f, 0.05f});
}

void ErrorScreen::Show(const std::string& message, const std::string& buttonText,
                       std::function<void()> pressed) {
    // The unwrapped text is kept for Message() and for listeners; only the label gets line breaks.
    _message = message;
    _messageText->SetText(WrapText(message, LineLength));
    _buttonText->SetText(buttonText);
    _pressed = std::move(pressed);
    _canvasObject->SetActive(true);
    // Raised last, so listeners find the screen already filled in and showing.
    Shown(message);
}

void ErrorScreen::Hide() {
    // Switches off the child canvas, not this component's own object, so Update can go on looking
    // for the loader.
    _canvasObject->SetActive(false);
}

bool ErrorScreen::Showing() const {
    return _canvasObject->ActiveSelf();
}

void ErrorScreen::Update() {
    LevelLoader* loader = LevelLoader::Instance();
    if (!_subscribed && loader != nullptr) {
        _subscribed = true;
        loader->LevelLoadFailed.Add(this, &ErrorScreen::OnLevelLoadFailed);
    }
}

void ErrorScreen::OnLevelLoadFailed(const std::string& error) {
    Show(error, "Back", [] {
        // The loader is looked up when the button is pressed, since it may be gone by then.
        if (LevelLoader* loader = LevelLoader::Instance()) {
            loader->ReturnAfterFailure();
        }
    });
}

#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/render/DrawList2D.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class Canvas;
class Font;
class Graphic;

/// The UI of one engine: the live canvases, their drawing in the overlay pass, and pointer
/// routing. Each touch is its own pointer: it goes down on the topmost raycast target under it
/// (handlers are looked up from the hit object towards the root), drags and releases there, and
/// clicks when released over the same click handler.
class EventSystem : public Service {
public:
    explicit EventSystem(Engine& engine);
    /// The current engine's UI.
    static EventSystem& Get();

    /// Raised after any button's press has run its listeners (UI sounds listen).
    Event<> ButtonPressed;

    void Add(Canvas& canvas);
    void Remove(Canvas& canvas);

    /// The topmost raycast-target graphic at a screen point, or null.
    Graphic* Raycast(Vector2 screenPoint) const;
    /// Graphics of the live canvases in drawing order (later ones on top).
    std::vector<Graphic*> DrawOrder() const;
    /// Whether a pointer is down on something.
    bool IsPointerOverGameObject(int pointerId) const;

    /// DejaVu Sans: "fonts/DejaVuSans.ttf" of the content folder when present, else the system's
    /// copy from fonts-dejavu-core. Loaded on first use; null (logged once) when neither reads.
    const Font* DefaultFont();

    /// Frame phases (InstallUi hooks them).
    void ProcessPointers();
    void Draw(DrawList2D& list) const;

private:
    struct Pointer {
        PointerEventData data;
        Ref<Component> press;
        Ref<Component> drag;
        Ref<Component> up;
        Ref<Component> click;
    };

    void Press(int id, Vector2 position);
    void Move(int id, Vector2 position);
    void Release(int id, Vector2 position, bool canceled);
    struct Drawn {
        Graphic* graphic;
        std::optional<PixelRect> clip;
    };
    std::vector<Canvas*> SortedCanvases() const;
    std::vector<Drawn> Collect() const;

    Engine* _engine;
    std::vector<Canvas*> _canvases;
    std::map<int, Pointer> _pointers;
    std::shared_ptr<Font> _font;
    bool _fontTried = false;
};

/// Registers the UI types and hooks pointer routing and UI drawing. Call once per engine, after
/// InstallInput and InstallRender.
void InstallUi(Engine& engine);

}  // namespace engine

/*
 * Flattens the enabled canvases into one back-to-front list of graphics, which is drawn forwards
 * and searched backwards for touches, so the graphic seen on top is the first one tested. Each
 * touch has a record from press to release, holding the handlers found at press time; later events
 * go to those and not to whatever lies under the finger by then. The list is rebuilt for each draw
 * and each raycast, so a change made by a handler counts from the next one on.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/FileRead.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/RenderService.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

constexpr const char* ContentFont = "fonts/DejaVuSans.ttf";
constexpr const char* SystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The nearest object with an enabled handler wins, and a disabled one is passed over in favour of
// its parents. Each event type is looked up separately, so a press on a button can give the click
// to the button and the drag to a parent that handles drags. A null start gives null.
template <class Handler>
Component* FindHandler(GameObject* from) {
    for (GameObject* o = from; o != nullptr; o = o->Parent()) {
        for (const auto& c : o->Components()) {
            if (dynamic_cast<Handler*>(c.get()) != nullptr && c->IsActiveAndEnabled()) {
                return c.get();
            }
        }
    }
    return nullptr;
}

// Calls one handler; its failure is logged and the other pointers go on.
template <class Handler, class Call>
void Deliver(const Ref<Component>& target, const char* what, Call call) {
    // The reference is resolved at delivery, so a handler disabled since the press, or one that no
    // longer resolves, gets nothing.
    Component* component = target.Get();
    if (component == nullptr || !component->IsActiveAndEnabled()) {
        return;
    }
    try {
        // The target must come from FindHandler with the same Handler type: that search is what
        // makes this cast succeed.
        call(*dynamic_cast<Handler*>(component));
    } catch (const std::exception& e) {
        Log::Error(component->Describe() + ": " + what + " failed: " + e.what());
    }
}

// No value means unclipped, so rectangles that do not meet must give an empty one instead. Spans
// 0..100 and 150..200 give x0 = 150 and x1 = 100, and the width is held at 0.
std::optional<PixelRect> Intersect(const std::optional<PixelRect>& a, const PixelRect& b) {
    if (!a) {
        return b;
    }
    const float x0 = std::max(a->x, b.x);
    const float y0 = std::max(a->y, b.y);
    const float x1 = std::min(a->x + a->width, b.x + b.width);
    const float y1 = std::min(a->y + a->height, b.y + b.height);
    return PixelRect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// A zero (or broken) x/y local scale collapses the object and all it carries: nothing drawn, nothing hit.
bool Collapsed(const GameObject& object) {
    // Negative scales mirror the object and do not count as collapsed; z is not looked at.
    const Vector3 scale = object.GetTransform().LocalScale();
    return !(std::isfinite(scale.x) && std::isfinite(scale.y)) || scale.x == 0 || scale.y == 0;
}

}  // namespace

EventSystem::EventSystem(Engine& engine) : _engine(&engine) {}

EventSystem& EventSystem::Get() {
    return Engine::Current().GetService<EventSystem>();
}

// A canvas already listed keeps its place, which matters because ties in the sorting order follow
// this list. The list holds plain pointers, so a canvas must be removed before it is destroyed.
void EventSystem::Add(Canvas& canvas) {
    if (std::find(_canvases.begin(), _canvases.end(), &canvas) == _canvases.end()) {
        _canvases.push_back(&canvas);
    }
}

void EventSystem::Remove(Canvas& canvas) {
    std::erase(_canvases, &canvas);
}

// Camera canvases under overlays; then by sorting order; ties keep the order they came alive in.
std::vector<Canvas*> EventSystem::SortedCanvases() const {
    std::vector<Canvas*> sorted;
    for (Canvas* canvas : _canvases) {
        // Collect reaches nested canvases through their root's tree; listing them here as well
        // would draw their graphics twice.
        if (canvas->IsRoot()) {
            sorted.push_back(canvas);
        }
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const Canvas* a, const Canvas* b) {
        const bool aOverlay = a->GetRenderMode() == RenderMode::ScreenSpaceOverlay;
        const bool bOverlay = b->GetRenderMode() == RenderMode::ScreenSpaceOverlay;
        if (aOverlay != bOverlay) {
            // When only b is an overlay, a sorts first and so ends up underneath, whatever the two
            // sorting orders are.
            return bOverlay;
        }
        return a->SortingOrder() < b->SortingOrder();
    });
    return sorted;
}

std::vector<EventSystem::Drawn> EventSystem::Collect() const {
    std::vector<Drawn> drawn;
    // Walks depth first, an object before its children and siblings in order, so children cover
    // their parent and later siblings cover earlier ones. The clip is passed by value: what a mask
    // narrows reaches its own subtree and not its siblings.
    const std::function<void(const GameObject&, std::optional<PixelRect>)> visit =
        [&](const GameObject& object, std::optional<PixelRect> clip) {
            if (!object.ActiveInHierarchy() || Collapsed(object)) {
                return;
            }
            // A nested canvas that is switched off hides its part of the tree.
            if (const Canvas* nested = object.GetComponent<Canvas>();
                nested != nullptr && !nested->IsRoot() && !nested->Enabled()) {
                return;
            }
            for (const auto& component : object.Components()) {
                if (auto* graphic = dynamic_cast<Graphic*>(component.get());
                    graphic != nullptr && graphic->Enabled()) {
                    drawn.push_back({graphic, clip});
                }
            }
            // The object's own graphics were added above with the outer clip, so a mask cuts its
            // children but not the graphic beside it. Masks inside masks narrow the clip further.
            if (const auto* mask = object.GetComponent<Mask>(); mask != nullptr && mask->Enabled()) {
                if (const auto* rect = object.GetComponent<RectTransform>()) {
                    clip = Intersect(clip, rect->ScreenRect());
                }
            }
            for (const auto& child : object.Children()) {
                visit(*child, clip);
            }
        };
    // A root is in the list only from OnEnable to OnDisable, which is why the walk tests Enabled
    // on nested canvases alone.
    for (const Canvas* canvas : SortedCanvases()) {
        visit(canvas->GetGameObject(), std::nullopt);
    }
    return drawn;
}

std::vector<Graphic*> EventSystem::DrawOrder() const {
    std::vector<Graphic*> order;
    for (const Drawn& d : Collect()) {
        order.push_back(d.graphic);
    }
    return order;
}

// Searches from the top down. Graphics that are not raycast targets let the point through, while a
// target stops the search even when no handler sits above it. A point outside the clip misses, so
// parts hidden by a mask cannot be pressed.
Graphic* EventSystem::Raycast(Vector2 screenPoint) const {
    const std::vector<Drawn> drawn = Collect();
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
        const RectTransform* rect = it->graphic->Rect();
        if (it->graphic->RaycastTarget() && rect != nullptr &&
            RectTransform::RectangleContainsScreenPoint(*rect, screenPoint) &&
            (!it->clip || it->clip->Contains(screenPoint))) {
            return it->graphic;
        }
    }
    return nullptr;
}

// Answers from the hit stored at press time, so dragging off the object does not change it. It is
// false for an unknown pointer and for a press that landed on nothing.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    const auto it = _pointers.find(pointerId);
    return it != _pointers.end() && it->second.data.pointerPressRaycast != nullptr;
}

void EventSystem::ProcessPointers() {
    for (const Touch& touch : _engine->GetService<InputSystem>().Touches()) {
        const bool known = _pointers.count(touch.fingerId) != 0;
        switch (touch.phase) {
            case TouchPhase::Began:
                // The id is still held by an earlier press whose end never arrived. Releasing it
                // as canceled gives its handler the matching up event without a click, before the
                // new press replaces the record.
                if (known) {
                    Release(touch.fingerId, touch.position, true);
                }
                Press(touch.fingerId, touch.position);
                break;
            case TouchPhase::Moved:
                if (known) {
                    Move(touch.fingerId, touch.position);
                }
                break;
            case TouchPhase::Stationary:
                break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled:
                if (!known) {
                    // The press goes where the touch was before its last movement. A touch ending
                    // at (110, 50) with delta (10, 0) is pressed at (100, 50), dragged by (10, 0)
                    // and released at (110, 50).
                    Press(touch.fingerId, touch.position - touch.deltaPosition);  // down and up in one frame
                }
                // The last stretch of movement is sent as a drag before the up event, so a drag
                // handler sees the final position.
                if (touch.deltaPosition != Vector2::Zero()) {
                    Move(touch.fingerId, touch.position);
                }
                Release(touch.fingerId, touch.position, touch.phase == TouchPhase::Canceled);
                break;
        }
    }
}

void EventSystem::Press(int id, Vector2 position) {
    Pointer pointer;
    pointer.data.pointerId = id;
    pointer.data.position = position;
    pointer.data.pressPosition = position;
    // A press on nothing still gets a record, with null handlers, so its later moves and release
    // are treated as known.
    Graphic* hit = Raycast(position);
    GameObject* hitObject = hit != nullptr ? &hit->GetGameObject() : nullptr;
    if (hit != nullptr && hit->Rect() != nullptr) {
        const Canvas* canvas = hit->Rect()->GetCanvas();
        // The camera is asked of the root canvas, as a nested one's own render mode does not
        // decide how the tree is shown. It stays null for overlays.
        pointer.data.pressEventCamera = canvas != nullptr ? canvas->RootCanvas().WorldCamera() : nullptr;
    }
    pointer.data.pointerPressRaycast = hitObject;
    pointer.press = FindHandler<IPointerDownHandler>(hitObject);
    pointer.drag = FindHandler<IDragHandler>(hitObject);
    pointer.up = FindHandler<IPointerUpHandler>(hitObject);
    pointer.click = FindHandler<IPointerClickHandler>(hitObject);
    // Stored before delivery, so a handler that asks IsPointerOverGameObject about this pointer
    // already gets the right answer. References into a std::map stay valid when other pointers are
    // added.
    Pointer& stored = _pointers[id] = pointer;
    Deliver<IPointerDownHandler>(stored.press, "OnPointerDown",
                                 [&](IPointerDownHandler& h) { h.OnPointerDown(stored.data); });
}

void EventSystem::Move(int id, Vector2 position) {
    // ProcessPointers moves only ids that have a record; for others the lookup would create an
    // empty one. The delta must be taken before the position is overwritten.
    Pointer& pointer = _pointers[id];
    pointer.data.delta = position - pointer.data.position;
    pointer.data.position = position;
    Deliver<IDragHandler>(pointer.drag, "OnDrag", [&](IDragHandler& h) { h.OnDrag(pointer.data); });
}

void EventSystem::Release(int id, Vector2 position, bool canceled) {
    // The record is copied and erased before any handler runs, so during the up and click events
    // this pointer no longer counts as down.
    Pointer pointer = _pointers[id];
    _pointers.erase(id);
    pointer.data.delta = position - pointer.data.position;
    pointer.data.position = position;
    Deliver<IPointerUpHandler>(pointer.up, "OnPointerUp",
                               [&](IPointerUpHandler& h) { h.OnPointerUp(pointer.data); });
    if (canceled || pointer.click.IsMissing()) {
        return;
    }
    // Cast again after the up handler, so the click follows the tree as that handler left it.
    // Handlers are compared rather than graphics: pressing a button's label and releasing on its
    // background still clicks. How far the pointer travelled in between plays no part.
    Graphic* hit = Raycast(position);
    if (FindHandler<IPointerClickHandler>(hit != nullptr ? &hit->GetGameObject() : nullptr) ==
        pointer.click.Get()) {
        Deliver<IPointerClickHandler>(pointer.click, "OnPointerClick",
                                      [&](IPointerClickHandler& h) { h.OnPointerClick(pointer.data); });
    }
}

void EventSystem::Draw(DrawList2D& list) const {
    for (const Drawn& d : Collect()) {
        d.graphic->Populate(list, d.clip);
    }
}

// The attempt is marked before loading, so a failure is logged once and later calls return null
// without touching the disk again. An absent content font falls through quietly to the system one;
// the warning is for a file that exists but does not load.
const Font* EventSystem::DefaultFont() {
    if (!_fontTried) {
        _fontTried = true;
        std::string bytes;
        std::string error;
        if (_engine->Assets().Exists(ContentFont)) {
            if (_engine->Assets().ReadFile(ContentFont, bytes, error)) {
                _font = Font::Load(bytes, error);
            }
            if (!_font) {
                Log::Warning(std::string(ContentFont) + ": " + error + "; using the system font " +
                             SystemFont);
            }
        }
        if (!_font) {
            if (ReadWholeFile(SystemFont, SystemFont, bytes, error)) {
                _font = Font::Load(bytes, error);
            }
            if (!_font) {
                Log::Error(std::string("no UI font: ") + SystemFont + " does not read (" + error +
                           "); install fonts-dejavu-core");
            }
        }
    }
    return _font.get();
}

void InstallUi(Engine& engine) {
    TypeRegistry& types = engine.Types();
    types.RegisterEnum<RenderMode>("engine.RenderMode",
                                   {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                                    {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera}});
    types.RegisterEnum<ScreenMatchMode>(
        "engine.ScreenMatchMode",
        {{"MatchWidthOrHeight", ScreenMatchMode::MatchWidthOrHeight}, {"Expand", ScreenMatchMode::Expand}});
    types.RegisterEnum<ImageType>("engine.ImageType",
                                  {{"Simple", ImageType::Simple}, {"Filled", ImageType::Filled}});
    types.RegisterEnum<FillMethod>(
        "engine.FillMethod", {{"Horizontal", FillMethod::Horizontal}, {"Vertical", FillMethod::Vertical}});
    types.RegisterEnum<TextAnchor>("engine.TextAnchor", {{"UpperLeft", TextAnchor::UpperLeft},
                                                         {"UpperCenter", TextAnchor::UpperCenter},
                                                         {"UpperRight", TextAnchor::UpperRight},
                                                         {"MiddleLeft", TextAnchor::MiddleLeft},
                                                         {"MiddleCenter", TextAnchor::MiddleCenter},
                                                         {"MiddleRight", TextAnchor::MiddleRight},
                                                         {"LowerLeft", TextAnchor::LowerLeft},
                                                         {"LowerCenter", TextAnchor::LowerCenter},
                                                         {"LowerRight", TextAnchor::LowerRight}});
    types.Register<RectTransform>("engine.RectTransform");
    types.Register<Canvas>("engine.Canvas");
    types.Register<Image>("engine.Image");
    types.Register<Text>("engine.Text");
    types.Register<Button>("engine.Button");
    types.Register<Slider>("engine.Slider");
    types.Register<ScrollRect>("engine.ScrollRect");
    types.Register<Mask>("engine.Mask");
    EventSystem& events = engine.GetService<EventSystem>();
    engine.OnPhase(FramePhase::PointerEvents, [&events] {
        // Deliver already catches what handlers throw; this catches standard exceptions from the
        // routing around them, such as the tree walk, so they do not leave the phase callback.
        try {
            events.ProcessPointers();
        } catch (const std::exception& e) {
            Log::Error(std::string("UI pointer events failed: ") + e.what());
        }
    });
    // Both callbacks hold a reference to the event system, which must therefore outlive them.
    engine.GetService<RenderService>().AddOverlay(0, [&events](DrawList2D& list) { events.Draw(list); });
}

}  // namespace engine

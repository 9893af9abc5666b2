/*
 * Compares the screen rectangles of content and viewport each frame and switches the edge markers
 * to match.
 */
#include "game/shop/ScrollHint.h"

namespace Rework::UI {

void ScrollHint::LateUpdate() {
    if (!_viewport || !_content) {
        return;
    }
    const engine::PixelRect view = _viewport->ScreenRect();
    const engine::PixelRect content = _content->ScreenRect();
    // With a viewport starting at 100, content at 98 counts as fully shown and content at 97 does
    // not.
    _moreLeft = content.x < view.x - Slack;
    _moreRight = content.x + content.width > view.x + view.width + Slack;
    if (engine::GameObject* left = _left.Get()) {
        left->SetActive(_moreLeft);
    }
    if (engine::GameObject* right = _right.Get()) {
        right->SetActive(_moreRight);
    }
}

}  // namespace Rework::UI

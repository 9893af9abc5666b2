#pragma once

#include "game/frame/IToggleable.h"
#include "game/player/DoubleTap.h"
#include "game/player/IJumper.h"

namespace Rework {

/// Asks the jumper for a jump on every double tap. Both must outlive the adapter.
class DoubleTapToJump : public IToggleable {
public:
    DoubleTapToJump(DoubleTap& doubleTap, IJumper& jumper) : _doubleTap(doubleTap), _jumper(jumper) {}

    void Enable() override { _doubleTap.Executed.Add(this, &DoubleTapToJump::OnDoubleTap); }
    void Disable() override { _doubleTap.Executed.Remove(this, &DoubleTapToJump::OnDoubleTap); }

    void OnDoubleTap() { _jumper.Jump(); }

private:
    DoubleTap& _doubleTap;
    IJumper& _jumper;
};

}  // namespace Rework

#pragma once

#include <functional>
#include <string>

#include "engine/core/Routine.h"

namespace Mallow {

/// A recording helper with no effect: it never records and raises none of its callbacks. Nothing
/// in the game uses it.
class RecordManager {
public:
    std::function<void(int)> OnDelayEvent;
    std::function<void()> OnBeforeStartVideoEvent;
    std::function<void()> OnVideoStopedEvent;

    /// The data folder joined with "..", "Records", "Video", absolute and normalised.
    static std::string VideoFolder();
    /// The data folder joined with "..", "Records", "ScreenShots", absolute and normalised.
    static std::string ImageFolder();

    void ScreenShot() {}
    void StopVideo() {}
    bool IsVideoRecording() const { return false; }
    /// A routine that ends at once.
    engine::Routine StartVideo(int delay, float duration);

private:
    bool _videoStarted = false;
};

}  // namespace Mallow

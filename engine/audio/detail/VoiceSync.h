#pragma once

// How often the audio service sends the listener's and the voices' moves and volumes to the
// output: a per-target choice, as the cost of sending them differs.
namespace engine::detail {

/// Game seconds between two syncs; 0 syncs every frame. Starts, stops and pauses are sent at once
/// whatever this says.
double VoiceSyncSeconds();

}  // namespace engine::detail

#pragma once

// What differs between the targets' sound outputs beyond the OpenAL calls themselves.
namespace engine::detail {

/// Game seconds between two sends of the listener's and the voices' moves and volumes; 0 sends
/// them every frame. Starts, stops and pauses are sent at once whatever this says.
double VoiceSyncSeconds();

/// True while the platform holds the output silent (a browser until the page's first touch,
/// click or key): a sound started now would be heard late, when the output is let go.
bool OutputHeld();

/// False while the platform would refuse to start a new output (a browser before the page's
/// first touch, click or key: it would hold it and warn); the service opens it later then.
bool OutputMayOpen();

}  // namespace engine::detail

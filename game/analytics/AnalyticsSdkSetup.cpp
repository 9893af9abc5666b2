/*
 * Brings up the game-analytics SDK as the component wakes.
 */
#include "game/analytics/AnalyticsSdkSetup.h"

#include "engine/platform/AnalyticsSdk.h"

void AnalyticsSdkSetup::Awake() {
    engine::AnalyticsSdk::Get().Initialize();
}

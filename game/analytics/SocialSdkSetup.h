#pragma once

#include "engine/core/Component.h"
#include "engine/platform/SocialSdk.h"

/// Brings the social-network SDK up when created: activates the app if the SDK is initialised,
/// otherwise initialises it and activates the app once that completes. While the SDK's own screen
/// covers the game, game time stands still (time scale 0).
class SocialSdkSetup : public engine::Component {
public:
    void Awake() override;

private:
    friend struct SocialSdkSetupAccess;  // lets tests call the result handlers

    void InitCallback();
    void OnHideGame(bool isGameShown);
    void AuthCallback(const engine::LoginResult& result);
    void LoginStatusCallback(const engine::LoginStatusResult& result);
    void ShareCallback(const engine::ShareResult& result);
};

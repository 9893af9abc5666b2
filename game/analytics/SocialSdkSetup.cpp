/*
 * Starts the social SDK from a component and handles what it reports back. Awake either activates
 * the app at once or starts initialisation, whose completion reaches InitCallback; changes in the
 * game's visibility reach OnHideGame. The login, login status and share handlers only write their
 * outcome to the log.
 */
#include "game/analytics/SocialSdkSetup.h"

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"

void SocialSdkSetup::Awake() {
    engine::SocialSdk& sdk = engine::SocialSdk::Get();
    if (sdk.IsInitialized()) {
        sdk.ActivateApp();
        return;
    }
    // The SDK calls back later; a destroyed setup is simply not called.
    const engine::Ref<SocialSdkSetup> self(this);
    // Both callbacks hold a Ref and not the raw pointer, and look it up on each call, because the
    // component may be gone by then.
    sdk.Init(
        [self] {
            if (SocialSdkSetup* setup = self.Get()) {
                setup->InitCallback();
            }
        },
        [self](bool isGameShown) {
            if (SocialSdkSetup* setup = self.Get()) {
                setup->OnHideGame(isGameShown);
            }
        });
}

void SocialSdkSetup::InitCallback() {
    engine::SocialSdk& sdk = engine::SocialSdk::Get();
    // Completion alone does not mean success, so the SDK's state is asked again before activating.
    if (sdk.IsInitialized()) {
        sdk.ActivateApp();
    } else {
        engine::Log::Info("Failed to initialize the social SDK");
    }
}

void SocialSdkSetup::OnHideGame(bool isGameShown) {
    // The argument is true when the game is visible again, despite the method's name: true sets
    // the scale to 1, false to 0.
    engine::Time::SetTimeScale(isGameShown ? 1.0f : 0.0f);
}

void SocialSdkSetup::AuthCallback(const engine::LoginResult&) {
    const engine::SocialSdk& sdk = engine::SocialSdk::Get();
    // This check must stay ahead of the token access below, which dereferences the current token
    // without testing it. The result argument is not read; the SDK's own state decides.
    if (!sdk.IsLoggedIn()) {
        engine::Log::Info("User cancelled login");
        return;
    }
    const engine::AccessToken& token = *sdk.CurrentAccessToken();
    engine::Log::Info(token.userId);
    for (const std::string& permission : token.permissions) {
        engine::Log::Info(permission);
    }
}

void SocialSdkSetup::LoginStatusCallback(const engine::LoginStatusResult& result) {
    // The error text is tested first, so a result that has both a text and the failed flag logs
    // the text.
    if (!result.error.empty()) {
        engine::Log::Info("Error: " + result.error);
    } else if (result.failed) {
        engine::Log::Info("Failure: Access Token could not be retrieved");
    } else {
        engine::Log::Info("Success: " + result.accessToken.userId);
    }
}

void SocialSdkSetup::ShareCallback(const engine::ShareResult& result) {
    if (result.cancelled || !result.error.empty()) {
        engine::Log::Info("ShareLink Error: " + result.error);
    } else if (result.postId.empty()) {
        // A share without a post id still counts as a success.
        engine::Log::Info("ShareLink success!");
    } else {
        engine::Log::Info(result.postId);
    }
}

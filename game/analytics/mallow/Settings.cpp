/*
 * Binds the settings fields to their asset names and loads the settings for a run. Get takes the
 * asset from the current engine, checks its type and then applies the address override from the
 * analytics options. Callers receive either the shared asset or a private copy, both read-only.
 */
#include "game/analytics/mallow/Settings.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/AnalyticsOptions.h"

namespace Mallow {

void VersionStruct::Reflect(engine::TypeBuilder<VersionStruct>& type) {
    type.Field("min", &VersionStruct::min);
    type.Field("max", &VersionStruct::max);
    type.Field("recommended", &VersionStruct::recommended);
}

void VersionsStruct::Reflect(engine::TypeBuilder<VersionsStruct>& type) {
    type.Field("Engine", &VersionsStruct::Engine);
    type.Field("SocialSdk", &VersionsStruct::SocialSdk);
    type.Field("MallowSdk", &VersionsStruct::MallowSdk);
}

void Settings::Reflect(engine::TypeBuilder<Settings>& type) {
    type.Field("SocialAppId", &Settings::SocialAppId);
    type.Field("AppId", &Settings::AppId);
    type.Field("ApiKey", &Settings::ApiKey);
    type.Field("Url", &Settings::Url);
    type.Field("ConfigUrl", &Settings::ConfigUrl);
    type.Field("Versions", &Settings::Versions);
}

std::shared_ptr<const Settings> Settings::Get() {
    engine::Engine& engine = engine::Engine::Current();
    const engine::AssetDatabase::LoadResult loaded = engine.Assets().LoadResource(SettingsAssetName);
    // The cast gives null both for a failed load and for an asset of another type; the message
    // below tells the two apart by loaded.asset.
    auto settings = std::dynamic_pointer_cast<const Settings>(loaded.asset);
    if (!settings) {
        engine::Log::Error(
            std::string("Mallow settings unavailable: ") +
            (loaded.asset ? "the Settings resource is not a Mallow.Settings asset" : loaded.error));
        return nullptr;
    }
    const std::string& urlOverride = engine.GetService<engine::AnalyticsOptions>().urlOverride;
    if (urlOverride.empty()) {
        return settings;
    }
    auto copy = std::make_shared<Settings>(*settings);  // the shared asset stays as loaded
    // Used exactly as given. MallowSender appends "event/" directly, so the override needs its own
    // trailing "/".
    copy->Url = urlOverride;
    return copy;
}

}  // namespace Mallow

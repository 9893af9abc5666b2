#pragma once

#include <memory>
#include <string>

#include "engine/assets/Asset.h"
#include "engine/assets/Reflection.h"

namespace Mallow {

/// A supported version range.
struct VersionStruct {
    std::string min;
    std::string max;
    std::string recommended;

    static void Reflect(engine::TypeBuilder<VersionStruct>& type);
};

/// Supported version ranges of the engine and the SDKs.
struct VersionsStruct {
    VersionStruct Engine;
    VersionStruct SocialSdk;
    VersionStruct MallowSdk;

    static void Reflect(engine::TypeBuilder<VersionsStruct>& type);
};

/// The session-ping client's configuration, the data asset "Resources/Settings.asset.json". The
/// client reads `AppId` and `Url` only.
class Settings : public engine::Asset {
public:
    static constexpr const char* SettingsAssetName = "Settings";

    /// Loads the "Settings" resource on every call; with `--analytics-url` its `Url` is replaced
    /// for this run. Null (with a logged error) when the asset is missing or invalid.
    static std::shared_ptr<const Settings> Get();

    std::string SocialAppId;  ///< the application's id at the social network
    std::string AppId;        ///< the application's id at the analytics service
    std::string ApiKey;       ///< never logged
    std::string Url;          ///< root address of the analytics service; must end with "/"
    std::string ConfigUrl;
    VersionsStruct Versions;

    static void Reflect(engine::TypeBuilder<Settings>& type);
};

}  // namespace Mallow

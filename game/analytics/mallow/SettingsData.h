#pragma once

#include <string>

#include "game/analytics/mallow/Settings.h"

namespace Mallow {

/// The statistics parameters of a configuration answer.
struct StatsParamsStruct {
    std::string ApiKey;
    std::string AppId;
    std::string SocialAppId;
    std::string Url;
    VersionsStruct Versions;
};

struct DataStruct {
    StatsParamsStruct StatsParams;
};

struct ErrorDataStruct {
    std::string Key;
    std::string Value;
};

/// The analytics service's configuration answer. The client never requests one; kept as data.
struct SettingsData {
    std::string success;
    DataStruct data;
    std::string errorCode;
    ErrorDataStruct errorData;

    /// Exactly when `success` is "true" (case-sensitive).
    bool RequestSucceeded() const { return success == "true"; }
};

}  // namespace Mallow

#pragma once

#include <memory>

namespace Mallow {
class Settings;
}

namespace Mallow::Interfaces {

/// A client registered with the MallowAnalytics hub.
class IAnalytics {
public:
    virtual ~IAnalytics() = default;
    /// `settings` must not be null (ArgumentNullError).
    virtual void Init(std::shared_ptr<const Settings> settings) = 0;
};

}  // namespace Mallow::Interfaces

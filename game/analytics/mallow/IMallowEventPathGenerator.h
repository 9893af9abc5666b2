#pragma once

#include <string>

namespace Mallow::Interfaces {

/// An event that travels as a request address.
class IMallowEventPathGenerator {
public:
    virtual ~IMallowEventPathGenerator() = default;
    /// The full request address of the event under `apiRoot`.
    virtual std::string GenerateEventPath(const std::string& apiRoot) const = 0;
};

}  // namespace Mallow::Interfaces

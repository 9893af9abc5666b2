#pragma once

#include <stdexcept>
#include <string>

namespace engine {

/// Base of the errors the engine and the game raise to their callers on purpose.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A required argument was missing (null). `ParamName()` names the parameter.
class ArgumentNullError : public Error {
public:
    explicit ArgumentNullError(std::string paramName)
        : Error("Value cannot be null. (Parameter '" + paramName + "')"), _paramName(std::move(paramName)) {}
    const std::string& ParamName() const { return _paramName; }

private:
    std::string _paramName;
};

/// An argument lay outside the range the callee accepts. `ParamName()` names the parameter.
class ArgumentOutOfRangeError : public Error {
public:
    explicit ArgumentOutOfRangeError(std::string paramName)
        : Error("Specified argument was out of the range of valid values. (Parameter '" + paramName + "')"),
          _paramName(std::move(paramName)) {}
    const std::string& ParamName() const { return _paramName; }

private:
    std::string _paramName;
};

/// The call is not valid in the object's current state. The message may be empty.
class InvalidOperationError : public Error {
public:
    explicit InvalidOperationError(const std::string& message = {}) : Error(message) {}
};

/// The operation is deliberately not implemented by this type.
class NotImplementedError : public Error {
public:
    explicit NotImplementedError(const std::string& message = {}) : Error(message) {}
};

}  // namespace engine

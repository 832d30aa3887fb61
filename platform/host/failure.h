// Failures: how every operation of the launcher reports that it could not do its work. Inside
// the platform a failure is a value (FailureOr); at its edge raiseFailure throws it.
#pragma once

#include "platform/host/host_cause.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// The failure numbers the launcher meets, as DOS numbers them; failureText gives each its text.
enum class FailureNumber {
    illegalFunctionCall = 5,
    outOfMemory = 7,
    indexOutOfRange = 9,
    typeMismatch = 13,
    deviceFault = 25, // the drive reports a write fault
    badFileNameOrNumber = 52,
    fileNotFound = 53,
    badFileMode = 54,
    fileAlreadyOpen = 55,
    deviceIoError = 57,
    diskFull = 61,
    inputPastEnd = 62,
    badFileName = 64,
    tooManyFiles = 67,
    deviceUnavailable = 68,
    permissionDenied = 70, // a write-protected medium, a file locked by another program
    diskNotReady = 71,
    diskMediaError = 72,
    pathFileAccessError = 75,
    pathNotFound = 76,
};

// A failure with what the host said about it, where it had a say. Returned as a value inside the
// platform, thrown by raiseFailure. Deliberately not derived from std::exception, so that no
// generic handler can swallow it: only the launcher's step runner catches it.
struct Failure {
    Failure(FailureNumber n, std::optional<HostCause> c = std::nullopt) : number(n), cause(std::move(c)) {}
    FailureNumber number;
    std::optional<HostCause> cause;
};

// The result of an operation inside the platform that can fail: its value, or the failure.
template <typename T>
class [[nodiscard]] FailureOr {
public:
    FailureOr(T value) : value_(std::move(value)) {}
    FailureOr(Failure failure) : failure_(std::move(failure)) {}
    FailureOr(FailureNumber number) : failure_(Failure{number}) {}

    bool failed() const { return failure_.has_value(); }
    const Failure& failure() const { return *failure_; }
    Failure& failure() { return *failure_; }
    const T& value() const { return *value_; }
    T& value() { return *value_; }
    const T* operator->() const { return &*value_; }
    T* operator->() { return &*value_; }

private:
    std::optional<T> value_;
    std::optional<Failure> failure_;
};

// The same for an operation that gives nothing back but its success.
template <>
class [[nodiscard]] FailureOr<void> {
public:
    FailureOr() = default;
    FailureOr(Failure failure) : failure_(std::move(failure)) {}
    FailureOr(FailureNumber number) : failure_(Failure{number}) {}

    bool failed() const { return failure_.has_value(); }
    const Failure& failure() const { return *failure_; }
    Failure& failure() { return *failure_; }

private:
    std::optional<Failure> failure_;
};

// Reports a failure to the handler in force. Never returns to the caller.
[[noreturn]] void raiseFailure(Failure failure);

// Raises the failure of `outcome`, if it failed; else gives its value.
template <typename T>
T valueOrRaise(FailureOr<T> outcome) {
    if (outcome.failed()) raiseFailure(std::move(outcome.failure()));
    return std::move(outcome.value());
}
inline void raiseIfFailed(FailureOr<void> outcome) {
    if (outcome.failed()) raiseFailure(std::move(outcome.failure()));
}

// The German text of a failure number in code page 437, as the fatal report shows it.
// Numbers without a text give "Fehler kann nicht ausgegeben werden".
std::string_view failureText(FailureNumber number);

} // namespace platform

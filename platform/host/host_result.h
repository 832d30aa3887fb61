// "A value or a host error": the one result shape of the host's calls.
#pragma once

#include "platform/host/host_error.h"

#include <optional>
#include <utility>
#include <variant>

namespace platform::host {

// The value of a host call, or the host's refusal.
template <typename T>
class [[nodiscard]] HostResult {
public:
    HostResult(T value) : outcome_(std::move(value)) {}
    HostResult(HostError error) : outcome_(error) {}
    HostResult(HostCondition condition) : outcome_(HostError(condition)) {}

    bool failed() const { return std::holds_alternative<HostError>(outcome_); }
    const HostError& error() const { return std::get<HostError>(outcome_); }
    // The refusal, or nullopt after a success.
    std::optional<HostError> errorIfAny() const { return failed() ? std::optional(error()) : std::nullopt; }
    // Whether the call failed with `condition`.
    bool failedWith(HostCondition condition) const { return failed() && error() == condition; }
    T& value() { return std::get<T>(outcome_); }
    const T& value() const { return std::get<T>(outcome_); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

private:
    std::variant<T, HostError> outcome_;
};

// The same for a call that gives nothing back but its success.
template <>
class [[nodiscard]] HostResult<void> {
public:
    HostResult() = default;
    HostResult(HostError error) : error_(error) {}
    HostResult(HostCondition condition) : error_(HostError(condition)) {}

    bool failed() const { return error_.has_value(); }
    const HostError& error() const { return *error_; }
    std::optional<HostError> errorIfAny() const { return error_; }
    bool failedWith(HostCondition condition) const { return failed() && *error_ == condition; }

private:
    std::optional<HostError> error_;
};

} // namespace platform::host

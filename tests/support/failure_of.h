// The failure number an operation raises, for tests: 0 when it completes.
#pragma once

#include <functional>

#include "platform/host/failure.h"

namespace testing_support {

inline int failureOf(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const platform::Failure& f) {
        return static_cast<int>(f.number);
    }
    return 0;
}

} // namespace testing_support

// What the flow drives: the console, the clocks, the speaker and the DOS services.
#pragma once

namespace platform {
class Console;
class Clock;
class Speaker;
class Dos;
} // namespace platform

namespace launcher {

struct Services {
    platform::Console& console;
    platform::Clock& clock;
    platform::Speaker& speaker;
    platform::Dos& dos;
};

} // namespace launcher

// The questions a terminal is asked when the launcher takes it over, and the answer that ends
// them. Nothing waits for the answers: they come among the keys (TerminalAnswer).
#pragma once

#include <string>
#include <string_view>

#include "platform/clock/clock.h"
#include "platform/console/colour_support.h"

namespace platform {

// The request to make the window 80 columns by 25 rows (XTWINOPS). xterm by default and some VTE
// terminals (sakura, terminator, lxterminal) ignore it and answer nothing; GNOME Terminal and
// xfce4-terminal grow.
inline constexpr std::string_view resizeRequest = "\x1b[8;25;80t";

// One round of questions: the keyboard protocol, the cursor position, the colours when
// `description` leaves them open, and last the device attributes, which every terminal answers.
std::string startQuestions(const TerminalDescription& description);

// How long after the questions their answers are still looked for at an end: a terminal that has
// said nothing by then answers nothing.
inline constexpr Monotonic answerWait = std::chrono::milliseconds(300);

// Whether `bytes` end with a device attributes answer (CSI ? digits and semicolons c), the last
// answer of the round.
bool endsWithDeviceAttributes(std::string_view bytes);

} // namespace platform

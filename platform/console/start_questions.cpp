// The start-up questions and the end of their answers.
#include "platform/console/start_questions.h"

namespace platform {
namespace {

// Writes one round of questions and recognises the answer that closes it. The device attributes
// question goes last, so its answer marks the end even when a terminal ignores the others.
constexpr std::string_view keyboardFlagsQuestion = "\x1b[?u";
constexpr std::string_view cursorQuestion = "\x1b[6n";
constexpr std::string_view deviceAttributesQuestion = "\x1b[c";
constexpr std::string_view deviceAttributesIntroducer = "\x1b[?";

} // namespace

std::string startQuestions(const TerminalDescription& description) {
    std::string questions(keyboardFlagsQuestion);
    questions += cursorQuestion;
    if (asksColours(description)) questions += colourQuestions();
    questions += deviceAttributesQuestion;
    return questions;
}

bool endsWithDeviceAttributes(std::string_view bytes) {
    if (bytes.empty() || bytes.back() != 'c') return false;
    const auto start = bytes.rfind(deviceAttributesIntroducer);
    if (start == std::string_view::npos) return false;
    const auto bodyStart = start + deviceAttributesIntroducer.size();
    // The final c is no part of the introducer, so this length cannot drop below zero.
    const auto body = bytes.substr(bodyStart, bytes.size() - bodyStart - 1);
    // A typed c after a flags answer fails here: "1u" holds a letter.
    return body.find_first_not_of("0123456789;") == std::string_view::npos;
}

} // namespace platform

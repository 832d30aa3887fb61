// The one table of failure numbers and their texts.
#include "platform/host/failure.h"

#include <array>
#include <utility>

namespace platform {

// valueOrRaise and raiseIfFailed both end here, which turns a returned failure into an exception.
// The thrown object is the Failure itself, host cause included, so a handler must name that type.
void raiseFailure(Failure failure) { throw failure; }

// The views point into string literals and stay valid for the whole run. A literal is split where
// the letter after a \x escape is itself a hex digit (the e after \xE1, the f after \x94), as the
// escape would otherwise swallow it.
std::string_view failureText(FailureNumber number) {
    using F = FailureNumber;
    // Code page 437: \x84 is a-umlaut, \x94 o-umlaut, \x81 u-umlaut, \xE1 sharp s.
    static constexpr std::array<std::pair<FailureNumber, std::string_view>, 20> texts{{
        {F::illegalFunctionCall, "Unzul\x84ssiger Funktionsaufruf"},
        {F::outOfMemory, "Speicherkapazit\x84t reicht nicht aus"},
        {F::indexOutOfRange, "Index au\xE1"
                             "erhalb des Bereichs"},
        {F::typeMismatch, "Unvertr\x84gliche Datentypen"},
        {F::deviceFault, "Ger\x84tefehler"},
        {F::badFileNameOrNumber, "Falscher Dateiname oder Dateinummer"},
        {F::fileNotFound, "Datei nicht gefunden"},
        {F::badFileMode, "Falscher Dateimodus"},
        {F::fileAlreadyOpen, "Datei bereits ge\x94"
                             "ffnet"},
        {F::deviceIoError, "Ger\x84te-E/A-Fehler"},
        {F::diskFull, "Diskette/Festplatte voll"},
        {F::inputPastEnd, "Eingabe nach Dateiende"},
        {F::badFileName, "Unzul\x84ssiger Dateiname"},
        {F::tooManyFiles, "Zu viele Dateien"},
        {F::deviceUnavailable, "Ger\x84t nicht verf\x81gbar"},
        {F::permissionDenied, "Zugriff nicht gestattet"},
        {F::diskNotReady, "Diskette nicht bereit"},
        {F::diskMediaError, "Datentr\x84gerfehler"},
        {F::pathFileAccessError, "Pfad-/Datei-Zugriffsfehler"},
        {F::pathNotFound, "Pfad nicht gefunden"},
    }};
    for (const auto& [n, text] : texts) {
        if (n == number) return text;
    }
    // An enum value can be cast from a number that has no entry, 58 for example; the caller then
    // still gets a printable text.
    return "Fehler kann nicht ausgegeben werden";
}

} // namespace platform

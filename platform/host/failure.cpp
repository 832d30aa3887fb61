// The one table of failure numbers and their texts.
#include "platform/host/failure.h"

#include <array>
#include <utility>

namespace platform {

void raiseFailure(int number) { throw Failure{number}; }

void raiseFailure(int number, HostCause cause) { throw Failure{number, std::move(cause)}; }

std::string_view failureText(int number) {
    // Code page 437: \x84 is a-umlaut, \x94 o-umlaut, \x81 u-umlaut, \xE1 sharp s.
    static constexpr std::array<std::pair<int, std::string_view>, 20> texts{{
        {5, "Unzul\x84ssiger Funktionsaufruf"},
        {7, "Speicherkapazit\x84t reicht nicht aus"},
        {9, "Index au\xE1"
            "erhalb des Bereichs"},
        {13, "Unvertr\x84gliche Datentypen"},
        {25, "Ger\x84tefehler"},
        {52, "Falscher Dateiname oder Dateinummer"},
        {53, "Datei nicht gefunden"},
        {54, "Falscher Dateimodus"},
        {55, "Datei bereits ge\x94" "ffnet"},
        {57, "Ger\x84te-E/A-Fehler"},
        {61, "Diskette/Festplatte voll"},
        {62, "Eingabe nach Dateiende"},
        {64, "Unzul\x84ssiger Dateiname"},
        {67, "Zu viele Dateien"},
        {68, "Ger\x84t nicht verf\x81gbar"},
        {70, "Zugriff nicht gestattet"},
        {71, "Diskette nicht bereit"},
        {72, "Datentr\x84gerfehler"},
        {75, "Pfad-/Datei-Zugriffsfehler"},
        {76, "Pfad nicht gefunden"},
    }};
    for (const auto& [n, text] : texts) {
        if (n == number) return text;
    }
    return "Fehler kann nicht ausgegeben werden";
}

} // namespace platform

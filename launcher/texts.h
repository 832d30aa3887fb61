// The launcher's screen texts, in code page 437 (\x81 u-umlaut, \x84 a-umlaut, \x8E A-umlaut).
#pragma once

#include <string_view>

namespace launcher::texts {

// Start-up and cleanup.
inline constexpr std::string_view farewell = "Varnok wird beendet...";

// Main menu.
inline constexpr std::string_view title = "Varnok";
// Three spaces pad ESC to the width of "Enter " in the next text, so the arrows of both lines
// stand under each other when they are printed from the same column.
inline constexpr std::string_view escToSetup = "ESC   --> Setup starten";
inline constexpr std::string_view enterToStart = "Enter --> Spiel starten";
// The closing space belongs to the text: a value put right behind it stands apart without the
// caller adding a gap. The other labels that end in a space work the same way.
inline constexpr std::string_view activeDrive = "aktives Laufwerk: ";
// The adjacent literals end the hex escape before a hex digit.
// clang-format off
inline constexpr std::string_view pressKey = "Bitte Taste dr\x81" "cken...";
// clang-format on
inline constexpr std::string_view credits = "Neuauflage 2026, Varnok-Team";
inline constexpr std::string_view readHelp = "! Vorm Spielen bitte unbedingt die Hilfe durch lesen !";
inline constexpr std::string_view error = "Fehler!";
inline constexpr std::string_view driveNotWritable = "Eingestelltes Laufwerk ist nicht beschreibbar!";
inline constexpr std::string_view onlyTheLetter = "!!! Nur den Buchstaben !!!!";
inline constexpr std::string_view currentDriveIs = "Aktuelles Laufwerk: ";
inline constexpr std::string_view drivePrompt = "bitte geben sie ein andren Laufwerksbuchstaben an: ";

// Setup menu.
inline constexpr std::string_view pleaseWait = "Bitte Warten...";
// One byte is one screen cell in code page 437, so size() is also the width on the screen: 9 here,
// the u-umlaut counted once. Saved as UTF-8, the letter would take two bytes and break that count.
inline constexpr std::string_view setupTitle = "Setupmen\x81";
// The hex escape needs no split literal here, as the "r" behind it is no hex digit. A letter from
// a to f or a digit there would be read as part of the escape.
inline constexpr std::string_view tempFilesPlace = "Ablage der Tempor\x84ren Dateien";
inline constexpr std::string_view onDrive = "auf dem Laufwerk ";
inline constexpr std::string_view availableDrives = "Verf\x81gbare Laufwerke:";
inline constexpr std::string_view changeWithKeys = "\x84ndern mit der Taste 0, 1 oder 2";
inline constexpr std::string_view startOfPrograms = "Start der Anwendungen: ";
inline constexpr std::string_view newDrive = "Aktuelles Laufwerk ";
inline constexpr std::string_view mediumNotWritable = "Datentr\x84ger nicht beschreibbar!";
inline constexpr std::string_view pathPrompt = "Bitte Pfad den ganzen Pfad von Varnok angeben:";
inline constexpr std::string_view startModeAuto = "Auto";
inline constexpr std::string_view startModeMessage = "Naricht";
inline constexpr std::string_view startModeManual = "Manuel";

// Start sequence.
inline constexpr std::string_view errorBanner = "! E R R O R !";
// The notice prints this at column 14. With its 46 characters it reaches column 59, so a longer
// wording has 21 more cells before the 80-column row ends.
inline constexpr std::string_view graphicsFailed = "Grafikmodus 13h konnte nicht gestartet werden!";
// Both failure notices of the start sequence close with this line at column 28, so a change here
// shows in each of them.
inline constexpr std::string_view abort = "!Programmabbruch!";
// One sentence and its advice in three pieces, since the notice prints each piece on a row of its
// own (11, 12 and 13, from column 14). A rewording has to be broken across the three by hand.
inline constexpr std::string_view tempFiles1 = "Beim erstellen der tempor\x84ren Dateien";
inline constexpr std::string_view tempFiles2 = "ist ein Fehler aufgetrehten.";
inline constexpr std::string_view tempFiles3 = "\x8Endern sie das Laufwerk im Setupmen\x81!";
// The start sequence uses this one name twice, to prove the graphics screen and to run the
// program, so the proof holds for the very program that is started.
inline constexpr std::string_view gameProgram = "menue.exe";
// In the notation of BASIC's PLAY: tempo 255, fiftieth notes, octave 2, then C and B in turn. A
// note lasts 4/50 of a beat of 60/255 s, about 19 ms, which makes a trill rather than a melody.
inline constexpr std::string_view alarmTune = "T255L50O2CBCBCBCBCBCBCBCBC";

// FX check.
inline constexpr std::string_view fileWord = "Datei ";
// The leading space parts this from a file name put before it, as in "Datei X nicht gefunden!".
inline constexpr std::string_view notFound = " nicht gefunden!";
inline constexpr std::string_view fxUnusable = "FX-Sound kann nicht benutzt werden!";
inline constexpr std::string_view wrongFormat = " hat ein falsches";
inline constexpr std::string_view fileFormat = "Dateiformat.";
inline constexpr std::string_view fxFailure1 = "Schwerer Fehler beim Laden";
inline constexpr std::string_view fxFailure2 = "der Sound-Fx Dateien. Bitte den";
inline constexpr std::string_view fxFailure3 = "Sound nicht auf Sound-FX stellen!";
inline constexpr std::string_view speakerSound = "Sound wird auf Speaker-Sound gestellt!";

// The fatal report and the end with a key press.
inline constexpr std::string_view reportIn = " in ";
inline constexpr std::string_view reportLine = "Zeile ";
inline constexpr std::string_view reportOf = " von ";
inline constexpr std::string_view reportModule = "Modul ";
// Padded with three spaces to eight characters; trimming it would move whatever is printed behind
// it.
inline constexpr std::string_view moduleName = "START   ";
inline constexpr std::string_view reportAddress = " an Adresse ";
// The adjacent literals end the hex escape before a hex digit.
// clang-format off
inline constexpr std::string_view pressAnyKey = "Beliebige Taste zum Fortsetzen dr\x81" "cken";
// clang-format on

} // namespace launcher::texts

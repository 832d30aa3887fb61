// The files the launcher shares with the game program: the settings file in the game directory,
// the temporary files on the temp drive and the sound setting file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {
class Dos;
}

namespace files {

// Every operation here opens, reads or writes, and closes its file on channel 1 in one call,
// and raises the failure of the first operation that fails. Each file is written whole or not
// at all (see Dos::openFile); the settings file and the sound setting file also reach the disk
// before the call returns.

inline constexpr std::string_view settingsFileName = "Data\\data.lab";
inline constexpr std::string_view soundSettingFileName = "Data\\Sound.lab";
inline constexpr std::string_view levelText = "lev03-";
inline constexpr std::string_view nameFieldText = "Unbenannt";
inline constexpr int coinFileCount = 20;
inline constexpr int coinFileRecords = 100;

// Where readSettings puts what it reads: the records read before a failure stay there.
struct SettingsTarget {
    float& launchFlag;
    std::string& tempDrive;
    std::string& startMode;
};

// Reads the first `count` records (1 launch flag, 2 temp drive, 3 start mode). When a read
// fails the file is closed again before the failure goes on, so that a settings file cut short
// leaves channel 1 free for what follows.
void readSettings(platform::Dos& dos, int count, SettingsTarget target);

// The five records: the launch flag as an integer, the temp drive, the start mode,
// "Unbenannt" and 0.
void writeSettings(platform::Dos& dos, std::int16_t launchFlag, std::string_view tempDrive, std::string_view startMode);

// The three records of the drive prompt: the launch flag as a single-precision number, the temp
// drive and the start mode. Closes all files.
void writeSettingsShort(platform::Dos& dos, float launchFlag, std::string_view tempDrive, std::string_view startMode);

// The level record tempDrive + "Data.lab": the one text "lev03-". Closes all files.
void writeLevelRecord(platform::Dos& dos, std::string_view tempDrive);

// The name of coin file k (1-20) on the temp drive, such as C:\Muenze7.lab.
std::string coinFileName(std::string_view tempDrive, int k);

// The coin files tempDrive + "Muenze1.lab" ... "Muenze20.lab", each 100 integer records 0.
void writeCoinFiles(platform::Dos& dos, std::string_view tempDrive);

// Deletes the coin files, the level record and the end marker, in this order; stops at the
// first that cannot be deleted (fileNotFound when it is missing).
void deleteTempFiles(platform::Dos& dos, std::string_view tempDrive);

// The one number record of "Data\Sound.lab": 2 for FX sound, 1 for speaker sound.
float readSoundSetting(platform::Dos& dos);
void writeSoundSetting(platform::Dos& dos, float soundSetting);

} // namespace files

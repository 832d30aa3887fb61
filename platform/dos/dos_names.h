// DOS names: resolving a name against the current drive and the current directory of each drive,
// and the wildcard match of the directory search. Pure functions, no file system.
#pragma once

#include "platform/host/failure.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A full DOS name: the drive letter ('A'..'Z') and the components below its root, in code
// page 437, spelt as written (the current directories are kept in capitals).
struct DosName {
    char drive = 'C';
    std::vector<std::string> components;
};

// Where DOS stands: the current drive and the current directory of every drive, as
// components below the root in capitals (empty: the root).
struct DosPlace {
    char currentDrive = 'C';
    std::array<std::vector<std::string>, 26> directories{};

    std::vector<std::string>& directoryOf(char drive) { return directories[drive - 'A']; }
    const std::vector<std::string>& directoryOf(char drive) const { return directories[drive - 'A']; }
};

enum class Wildcards { refused, inLastComponent };

// The longest full name DOS accepts, drive and backslashes counted.
inline constexpr std::size_t maximumNameLength = 129;

// Resolves `name` (drive letter and colon optional, backslash or slash between components,
// "." and "..") against `place`. Fails with badFileName for a control character, a double quote,
// one of + , : ; < = > [ ] |, a colon anywhere but after the drive letter, a full name longer
// than 129 characters, and wildcards (* ?) unless allowed in the last component.
FailureOr<DosName> resolveName(std::string_view name, const DosPlace& place, Wildcards wildcards);

// The DOS form of a full name: "C:\DATA\DATA.LAB" as written, "C:\" for a root.
std::string dosForm(const DosName& name);

// Code page 437 text in capitals, as DOS compares and stores names (the German umlauts and
// the other accented letters of the code page included).
std::string dosUpper(std::string_view text);
// The capital of one code page 437 character, as dosUpper gives it.
unsigned char dosUpperCode(unsigned char code);

// Whether `fileName` (code page 437) matches `pattern` as DOS's directory search does: the name
// and the extension (after the last point) are matched separately; "*" matches the rest of its
// part, "?" one character or none at the part's end. Letters are compared without regard to case.
bool matchesWildcards(std::string_view pattern, std::string_view fileName);

} // namespace platform

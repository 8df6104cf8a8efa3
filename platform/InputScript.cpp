// InputScript.cpp: parsing of scripted input lines.
#include "platform/InputScript.h"

#include "platform/files/HostFiles.h"
#include "platform/files/UniqueFd.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::size_t kQuotedBytes = 100;  // of a bad line, in the error: the line may be megabytes

std::string Quoted(const std::string& line)
{
    if (line.size() <= kQuotedBytes)
        return line;
    // A 5000-byte line becomes its first 100 bytes followed by "... (5000 bytes)".
    return line.substr(0, kQuotedBytes) + "... (" + std::to_string(line.size()) + " bytes)";
}

// The whole word must be a number, since strtol must stop at the terminator: "12x" and "" fail.
// The bounds are inclusive. An overflow returns LONG_MAX or LONG_MIN, which is outside any range
// passed here, so it is refused too.
bool ToInt(const std::string& word, int lo, int hi, int& out)
{
    if (word.empty())
        return false;
    char* end = nullptr;
    const long value = std::strtol(word.c_str(), &end, 10);
    if (*end != '\0' || value < lo || value > hi)
        return false;
    out = static_cast<int>(value);
    return true;
}

// A picture name cannot leave the folder it is written to.
bool IsPictureName(const std::string& word)
{
    // At most 64 letters, digits, '_' or '-', so there is no '.', '/' or other path character.
    return !word.empty() && word.size() <= 64 && std::all_of(word.begin(), word.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-';
    });
}

bool ParseEvent(const std::string& name, std::istringstream& in, ScriptedInput& event)
{
    // A third word is read only so that a move with too many words can be refused.
    std::string first, second, extra;
    in >> first >> second >> extra;
    using Kind = ScriptedInput::Kind;
    if (name == "move") {
        event.kind = Kind::Move;
        // Both coordinates are needed: "move 10" fails because the empty second word does not
        // parse.
        return extra.empty() && ToInt(first, -100000, 100000, event.a) && ToInt(second, -100000, 100000, event.b);
    }
    // Every other kind takes at most one word, so a second word makes the line bad.
    if (!second.empty())
        return false;
    if (name == "down" || name == "up") {
        event.kind = name == "down" ? Kind::Down : Kind::Up;
        // Buttons 1, 2 and 4 are accepted; 3 is refused even though it is in range.
        return ToInt(first, 1, 4, event.a) && event.a != 3;
    }
    if (name == "keydown" || name == "keyup" || name == "keyrepeat") {
        event.kind = name == "keydown" ? Kind::KeyDown : name == "keyup" ? Kind::KeyUp : Kind::KeyRepeat;
        return ToInt(first, 1, 255, event.a);
    }
    if (name == "char") {
        event.kind = Kind::Char;
        // A one-character word is taken as that byte, so "char a" gives 97 and "char 5" gives 53,
        // not 5. Longer words are read as code points, so "char 35" gives 35.
        if (first.size() == 1) {
            event.a = static_cast<unsigned char>(first[0]);
            return true;
        }
        return ToInt(first, 1, 0x10FFFF, event.a);
    }
    if (name == "wheel") {
        event.kind = Kind::Wheel;
        return ToInt(first, -1000, 1000, event.a);
    }
    if (name == "shot") {
        event.kind = Kind::Shot;
        event.name = first;
        return IsPictureName(first);
    }
    // An unknown name fails here, and so does an empty name from a line holding only a frame.
    return false;
}

}  // namespace

bool ParseInputScript(const std::string& text, std::vector<ScriptedInput>& out, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    // Blank and comment-only lines are skipped but still counted, so the error's line number
    // matches the file.
    while (std::getline(lines, line)) {
        ++number;
        // One rule for every line: the character '#' itself is typed by its code, "char 35".
        std::istringstream in(line.substr(0, line.find('#')));
        std::string frameWord, name;
        if (!(in >> frameWord))
            continue;
        ScriptedInput event;
        in >> name;
        // Frames run from 1 to 1000000000.
        if (!ToInt(frameWord, 1, 1000000000, event.frame) || !ParseEvent(name, in, event)) {
            // The quoted line includes any comment part. The events of earlier lines stay in
            // `out`.
            error = "line " + std::to_string(number) + ": " + Quoted(line);
            return false;
        }
        out.push_back(event);
    }
    // If `out` already held events, they are sorted together with the new ones.
    std::stable_sort(out.begin(), out.end(),
                     [](const ScriptedInput& x, const ScriptedInput& y) { return x.frame < y.frame; });
    return true;
}

bool ReadInputScriptFile(const std::string& path, std::size_t maxBytes, std::string& text, std::string& why)
{
    // Opened only as a regular file, so that a pipe or a device put in the file's place since the
    // start checked it is refused instead of holding the start or being opened.
    const host_files::CUniqueFd file(host_files::OpenRegularAt(AT_FDCWD, path, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0) {
        why = errno == EINVAL                                ? "not a regular file"
              : errno == host_files::kNotOpenedWithoutProc ? host_files::kNotOpenedWithoutProcWhy
                                                             : std::strerror(errno);
        return false;
    }
    text.clear();
    char piece[65536];
    for (;;) {
        const ssize_t got = ::read(file.Get(), piece, sizeof piece);
        // A read interrupted by a signal is retried.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            why = std::strerror(errno);
            return false;
        }
        if (got == 0)
            return true;
        text.append(piece, static_cast<std::size_t>(got));
        // The size is checked after each 64 KiB piece, so the refusal comes once the limit is
        // passed. The message rounds down to whole MB: a limit of 8 << 20 shows "larger than 8
        // MB".
        if (text.size() > maxBytes) {  // it grew since the start was checked
            why = "larger than " + std::to_string(maxBytes >> 20) + " MB";
            return false;
        }
    }
}

// FileReason.h: why a file was not read, not trusted or not written, as a value. The log and the
// player's window each take their words from it, so neither is made by rewording the other.
#pragma once

#include <cstdint>
#include <string>

namespace host_files {

enum class EFileReason {
    kNone,
    kSystem,           // the system's error (`error`); `user`: the file's owner where another user's
    kTooLarge,         // larger than `limit` bytes
    kNotAFile,         // a folder, a device or a pipe
    kLinkAtName,       // a link stands at the name and is not followed
    kHardLinked,       // another name of a file of this user's, in a folder others may add names to
    kOthersLink,       // a link of `user` that leads to no file (with `folder`: no folder) of theirs
    kWithoutProc,      // /proc is missing, and others may give the name to another file meanwhile
    kOwnedBy,          // the file is `user`'s
    kOthersMayWrite,   // anyone may write the file
    kGroupMayWrite,    // its group may write the file
    kFolderOwnedBy,    // the folder `text` is `user`'s
    kOthersMayWriteFolder,  // anyone may write the folder `text`
    kGroupMayWriteFolder,   // its group may write the folder `text`
    kWords,            // words given as they stand (`text`), e.g. a folder on the way refused
};

enum class EReader {
    kLog,     // the log and stderr: "a file of this user's"
    kPlayer,  // the player's window: "a file of yours"
};

struct FileReason {
    EFileReason kind = EFileReason::kNone;
    int error = 0;
    long long user = -1;     // an owner or a link's maker; -1 none
    std::uint64_t limit = 0;
    bool folder = false;     // kOthersLink: a link at a folder
    std::string text;

    static FileReason System(int error, long long owner = -1);
    static FileReason Of(EFileReason kind);
    static FileReason Words(std::string words);

    bool IsSet() const { return kind != EFileReason::kNone; }
    std::string Text(EReader reader = EReader::kLog) const;  // "" for kNone
};

// "root", "maya": the user's name, or "user 1002" where the user database has none.
std::string UserWords(long long user);

}  // namespace host_files

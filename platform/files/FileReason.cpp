// FileReason.cpp: the words of each reason, for the log and for the player.
#include "platform/files/FileReason.h"

#include "platform/files/HostFiles.h"

#include <pwd.h>
#include <sys/types.h>

#include <cstring>
#include <vector>

namespace host_files {

// A system error with the owner to name; the default owner -1 keeps "; it belongs to" out of Text.
FileReason FileReason::System(int error, long long owner)
{
    FileReason reason;
    reason.kind = EFileReason::kSystem;
    reason.error = error;
    reason.user = owner;
    return reason;
}

// Only the kind is set. A kind whose words use `user`, `limit` or `text` needs them filled in
// afterwards, as kTooLarge needs its limit.
FileReason FileReason::Of(EFileReason kind)
{
    FileReason reason;
    reason.kind = kind;
    return reason;
}

FileReason FileReason::Words(std::string words)
{
    FileReason reason;
    reason.kind = EFileReason::kWords;
    reason.text = std::move(words);
    return reason;
}

// Asks the user database with getpwuid_r, into a 16384-byte buffer. A negative user, a failed
// lookup, no entry or an empty name all give the number instead: 1002 with no entry gives "user
// 1002".
std::string UserWords(long long user)
{
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    if (user >= 0 && ::getpwuid_r(static_cast<uid_t>(user), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_name != nullptr && found->pw_name[0] != '\0')
        return found->pw_name;
    return "user " + std::to_string(user);
}

std::string FileReason::Text(EReader reader) const
{
    // Only kHardLinked's words depend on the reader.
    const char* whose = reader == EReader::kPlayer ? "of yours" : "of this user's";
    switch (kind) {
    case EFileReason::kNone:
        return std::string();
    case EFileReason::kSystem:
        // With an owner, strerror's words are followed by "; it belongs to " and the owner's name,
        // as UserWords finds it.
        return std::string(std::strerror(error)) + (user >= 0 ? "; it belongs to " + UserWords(user) : "");
    case EFileReason::kTooLarge:
        return "larger than " + std::to_string(limit) + " bytes";
    case EFileReason::kNotAFile:
        return "not a regular file";
    case EFileReason::kLinkAtName:
        return "a link stands at its name";
    case EFileReason::kHardLinked:
        return std::string("another name of a file ") + whose + " (a hard link), in a folder others may write";
    case EFileReason::kOthersLink:
        return "a link of user " + std::to_string(user) + " leads to no " + (folder ? "folder" : "file") + " of theirs";
    case EFileReason::kWithoutProc:
        return kNotOpenedWithoutProcWhy;
    case EFileReason::kOwnedBy:
        return "it belongs to " + UserWords(user);
    case EFileReason::kOthersMayWrite:
        return "others may write it";
    case EFileReason::kGroupMayWrite:
        return "its group may write it";
    case EFileReason::kFolderOwnedBy:
        return "folder " + text + " belongs to " + UserWords(user);
    case EFileReason::kOthersMayWriteFolder:
        return "others may write folder " + text;
    case EFileReason::kGroupMayWriteFolder:
        return "its group may write folder " + text;
    case EFileReason::kWords:
        return text;
    }
    // Reached only for a value outside the listed kinds, which is then given its text.
    return text;
}

}  // namespace host_files

// FileSystem.cpp: game paths resolved case-insensitively under the root folder (POSIX).
#include "platform/FileSystem.h"

#include "platform/GamePath.h"
#include "platform/files/OthersAccess.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace fs_layer {
namespace {

using host_files::EUse;
using EWhole = CGamePath::EWhole;

// The root is kept in a function-local static, so it is built on its first use whatever order
// other statics start in; an empty string means it was never set, and GetRootFolder then fills in
// the default.
std::string& RootStorage()
{
    static std::string root;
    return root;
}

// '*' any run, '?' one character, compared without case.
bool WildcardMatch(const char* pattern, const char* text)
{
    // Backtracking matcher: starPattern and starText remember the latest '*' and where in the text
    // it began. On a mismatch that star takes one more character and matching resumes. Trace of
    // "*.fnt" against "a.b.fnt": '.' fails on "a", then on "b", and finally matches ".fnt".
    const char* starPattern = nullptr;
    const char* starText = nullptr;
    while (*text != '\0') {
        if (*pattern == '*') {
            starPattern = ++pattern;
            starText = text;
            continue;
        }
        if (*pattern != '\0' && (*pattern == '?' || LowerAscii(*pattern) == LowerAscii(*text))) {
            ++pattern;
            ++text;
            continue;
        }
        // A mismatch with no '*' before it fails at once. With a star, only the latest one is
        // retried.
        if (starPattern == nullptr)
            return false;
        pattern = starPattern;
        text = ++starText;
    }
    // Once the text is used up, only trailing stars may be left in the pattern. So "a*" matches
    // "a", but "a?" does not.
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

// The stat of the last part of the path (following a link at it with `follow`).
bool StatOf(const CGamePath& path, struct stat& st, bool follow)
{
    // The name is looked up relative to the folder descriptor the path holds, not by a path from
    // the root. A path whose folder could not be opened reports failure without any call.
    return path.Folder() >= 0 &&
           ::fstatat(path.Folder(), path.Name().c_str(), &st, follow ? 0 : AT_SYMLINK_NOFOLLOW) == 0;
}

// A refused path carries its own words; any other failure carries an errno, which is turned into
// text here.
void SetWhy(std::string* why, const CGamePath& path)
{
    if (why != nullptr)
        *why = path.Refused() ? path.Why() : std::strerror(path.Error());
}

// Same choice as above, but kept as a FileReason, so the caller can tell words from a system
// error.
void SetWhy(host_files::FileReason* why, const CGamePath& path)
{
    if (why != nullptr)
        *why = path.Refused() ? host_files::FileReason::Words(path.Why()) : host_files::FileReason::System(path.Error());
}

// The names in the folder held open that match the last part of `pattern`.
std::vector<std::string> MatchingNames(const CGamePath& folder, const std::string& pattern)
{
    // Only the last part of the pattern is a wildcard; the caller has already opened the folder
    // named by the rest. An empty pattern has no parts and yields no names.
    const std::vector<std::string> parts = SplitParts(pattern);
    std::vector<std::string> names;
    if (folder.Folder() < 0 || parts.empty())
        return names;
    for (const std::string& name : host_files::ListNamesAt(folder.Folder()))
        if (WildcardMatch(parts.back().c_str(), name.c_str()))
            names.push_back(name);
    return names;
}

std::string FolderPart(const std::string& pattern)
{
    // Either separator counts, and the separator itself is kept: "data\save.dat.tmp.*" gives
    // "data\". A bare name gives "".
    const std::size_t slash = pattern.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
}

}  // namespace

void SetRootFolder(const std::string& hostDir)
{
    // Made absolute now: host paths under the root are handed back in as paths, and a relative
    // root would be joined to them a second time.
    std::string dir = hostDir;
    // Leading "./" runs are dropped, so "././data" becomes "data". The size check keeps a lone
    // "./".
    while (dir.size() > 2 && dir.compare(0, 2, "./") == 0)
        dir.erase(0, 2);
    if (!dir.empty() && dir[0] != '/') {
        char cwd[4096];
        // If getcwd fails, the root stays relative. A root of "." becomes the working folder
        // itself, with no "/." added.
        if (::getcwd(cwd, sizeof cwd) != nullptr)
            dir = std::string(cwd) + (dir == "." ? "" : "/" + dir);
    }
    // Trailing slashes are trimmed, but never past the first character, so "/" stays "/". Example:
    // "./data/" in /home/u/game becomes "/home/u/game/data".
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    RootStorage() = dir;
}

const std::string& GetRootFolder()
{
    // The default is filled in only while no root is set. A later SetRootFolder still replaces it.
    if (RootStorage().empty())
        RootStorage() = DefaultRootFolder();
    return RootStorage();
}

std::string DefaultRootFolder()
{
    char buffer[4096];
    // readlink does not add a terminator, so only the n bytes it returned are used. Without /proc
    // the answer is the relative "data". Example: "/opt/game/bin/run" gives "/opt/game/bin/data".
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0)
        return "data";
    std::string exe(buffer, static_cast<std::size_t>(n));
    const std::size_t slash = exe.rfind('/');
    return (slash == std::string::npos ? std::string(".") : exe.substr(0, slash)) + "/data";
}

std::string ResolvePath(const std::string& gamePath)
{
    // The path is resolved under the rule for reading. Only a refused path gives "".
    const CGamePath path(gamePath, EUse::kRead);
    return path.Refused() ? std::string() : path.HostPath();
}

// A link this read does not follow is told once, as the folder links are.
bool ReadWholeFile(const std::string& gamePath, std::vector<std::uint8_t>& out, std::size_t maxSize,
                   host_files::FileReason* why)
{
    out.clear();
    const CGamePath path(gamePath, EUse::kRead);
    if (path.Folder() < 0) {
        SetWhy(why, path);
        return false;
    }
    host_files::FileReason reason;
    // kMakersOwn follows a link at the name only as the header describes. The descriptor-relative
    // read keeps this within the folder that was checked.
    const host_files::ERead read =
        host_files::ReadFileAt(path.Folder(), path.Name(), out, maxSize, host_files::ELinks::kMakersOwn, &reason);
    // A refused link counts as a failed read, and the warning is keyed by host path and use, so it
    // appears once.
    if (read == host_files::ERead::kLink)
        TellOnce(path.HostPath(), EUse::kRead, "[W] File " + gamePath + ": " + reason.Text() + "; it is not read");
    if (why != nullptr)
        *why = std::move(reason);
    return read == host_files::ERead::kRead;
}

// What the game writes itself is read with the rule for writing: it is written back where it is read.
host_files::ERead ReadWithoutLink(const std::string& gamePath, std::vector<std::uint8_t>& out, std::size_t maxSize,
                                  host_files::FileReason* why)
{
    out.clear();
    // This is resolved under the rule for writing, so it names the same place a later
    // WriteWholeFile would. A refused path or a missing folder reads as kMissing, like a file not
    // made yet. Other errors read as kUnreadable.
    const CGamePath path(gamePath, EUse::kWrite);
    if (path.Folder() < 0) {
        SetWhy(why, path);
        return path.Refused() || path.Error() == ENOENT ? host_files::ERead::kMissing : host_files::ERead::kUnreadable;
    }
    return host_files::ReadFileAt(path.Folder(), path.Name(), out, maxSize, host_files::ELinks::kNever, why);
}

bool WriteWholeFile(const std::string& gamePath, const std::uint8_t* data, std::size_t size,
                    const host_files::WriteOptions& options, std::string* why)
{
    // With options.createFolders set, missing folders on the way are made while the path is
    // opened.
    const CGamePath path(gamePath, EUse::kWrite, options.createFolders);
    if (path.Folder() < 0) {
        SetWhy(why, path);
        return false;
    }
    return host_files::WriteAtomicallyAt(path.Folder(), path.Name(), data, size, options, why);
}

host_files::ETrust ReadTrustedFile(const std::string& gamePath, std::vector<std::uint8_t>& out, std::size_t maxSize,
                                   host_files::FileTime* modified, host_files::FileReason* why)
{
    out.clear();
    const CGamePath path(gamePath, EUse::kRead);
    if (path.Folder() < 0) {
        SetWhy(why, path);
        // A refused path counts as not trusted, not as missing. That way a caller never falls back
        // as if the file were simply absent.
        return path.Refused() ? host_files::ETrust::kNotTrusted
                              : path.Error() == ENOENT ? host_files::ETrust::kMissing : host_files::ETrust::kUnreadable;
    }
    return host_files::ReadTrustedAt(path.Folder(), path.FolderPath(), path.Name(), out, maxSize, modified, why);
}

bool OthersMayWriteBeside(const std::string& gamePath, host_files::FileReason* why)
{
    const CGamePath path(gamePath, EUse::kWrite);
    // A refused path answers true, with its reason given. The caller then treats the folder as one
    // that others may have written in.
    if (path.Refused())
        SetWhy(why, path);
    return path.Refused() ||
           (path.Folder() >= 0 && host_files::OthersMayWriteIn(path.Folder(), path.FolderPath(), why));
}

bool FileExists(const std::string& gamePath)
{
    struct stat st;
    // The link at the name is followed, so a link to a regular file counts as existing. A folder
    // does not count.
    return StatOf(CGamePath(gamePath, EUse::kRead), st, true) && S_ISREG(st.st_mode);
}

void RemoveLeftovers(const std::string& pattern)
{
    // The folder is resolved under the rule for writing and is not created (false). The whole path
    // before the last part is taken as the folder. RemoveOwnFileAt decides which matches go, and
    // each failure is ignored.
    const CGamePath folder(FolderPart(pattern), EUse::kWrite, false, EWhole::kFolder);
    for (const std::string& name : MatchingNames(folder, pattern))
        (void)host_files::RemoveOwnFileAt(folder.Folder(), name);
}

bool DeleteFile(const std::string& gamePath)
{
    const CGamePath path(gamePath, EUse::kWrite);
    // With flags 0, unlinkat removes the name itself, so a link goes and its target stays. A
    // folder at the name is not removed.
    return path.Folder() >= 0 && ::unlinkat(path.Folder(), path.Name().c_str(), 0) == 0;
}

bool CreateDirectory(const std::string& gamePath, std::string* why)
{
    // Every missing folder along the path is made. Success means the last folder could be opened.
    const CGamePath path(gamePath, EUse::kWrite, true, EWhole::kFolder);
    if (path.Folder() < 0)
        SetWhy(why, path);
    return path.Folder() >= 0;
}

bool GetLastWriteTime(const std::string& gamePath, std::int64_t& out)
{
    struct stat st;
    if (!StatOf(CGamePath(gamePath, EUse::kRead), st, true))
        return false;
    // Whole seconds only, taken from the target when the name is a link.
    out = static_cast<std::int64_t>(st.st_mtime);
    return true;
}

bool GetModifiedTime(const std::string& gamePath, host_files::FileTime& out)
{
    struct stat st;
    if (!StatOf(CGamePath(gamePath, EUse::kRead), st, true) || !S_ISREG(st.st_mode))
        return false;
    // Seconds and nanoseconds are joined into one count. For example, 12 s and 5 ns give
    // 12000000005.
    out = static_cast<host_files::FileTime>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

bool RenameFile(const std::string& fromGamePath, const std::string& toGamePath)
{
    const CGamePath from(fromGamePath, EUse::kWrite);
    const CGamePath to(toGamePath, EUse::kWrite);
    // Both names are resolved under the rule for writing. Each is renamed relative to its own
    // opened folder, so the two may lie in different folders.
    return from.Folder() >= 0 && to.Folder() >= 0 &&
           host_files::RenameAt(from.Folder(), from.Name(), to.Folder(), to.Name());
}

bool RenameFileNoReplace(const std::string& fromGamePath, const std::string& toGamePath)
{
    const CGamePath from(fromGamePath, EUse::kWrite);
    const CGamePath to(toGamePath, EUse::kWrite);
    return from.Folder() >= 0 && to.Folder() >= 0 &&
           host_files::RenameNoReplaceAt(from.Folder(), from.Name(), to.Folder(), to.Name());
}

bool CanCreateFiles(const std::string& folderGamePath, std::string* why)
{
    // The folder is only opened, never made. A missing folder reports its reason.
    const CGamePath folder(folderGamePath, EUse::kWrite, false, EWhole::kFolder);
    if (folder.Folder() < 0) {
        SetWhy(why, folder);
        return false;
    }
    return host_files::CanCreateFilesAt(folder.Folder(), why);
}

bool IsReadOnly(const std::string& gamePath)
{
    struct stat st;
    // Here the link is not followed, so a link at the name is never a regular file and never
    // reported as read-only.
    return StatOf(CGamePath(gamePath, EUse::kRead), st, false) && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
}

bool SetWritable(const std::string& gamePath)
{
    const CGamePath path(gamePath, EUse::kWrite);
    // The mode is changed through the open file, so the file whose owner was checked is the one
    // changed. 07777 keeps the permission and special bits and drops the file type bits.
    const int fd = path.Folder() < 0 ? -1 : host_files::OpenOwnFileAt(path.Folder(), path.Name(), O_RDONLY);
    if (fd < 0)
        return false;
    struct stat st;
    const bool ok = ::fstat(fd, &st) == 0 && ::fchmod(fd, (st.st_mode & 07777) | S_IWUSR) == 0;
    ::close(fd);
    return ok;
}

std::vector<std::string> FindFiles(const std::string& pattern)
{
    const CGamePath folder(FolderPart(pattern), EUse::kRead, false, EWhole::kFolder);
    std::vector<std::string> names;
    for (const std::string& name : MatchingNames(folder, pattern)) {
        struct stat st;
        // Links are followed here (flags 0), so a link to a regular file is listed. Folders and
        // other kinds are dropped.
        if (::fstatat(folder.Folder(), name.c_str(), &st, 0) == 0 && S_ISREG(st.st_mode))
            names.push_back(name);
    }
    // std::sort compares bytes, so names are ordered case-sensitively: "B.jp2" comes before
    // "a.jp2".
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

// The folder's path without links, if it is this user's own: it and every folder above it could be
// made or changed by no one but this user and root, and no one else may write it. Each folder is
// opened within the one above without following a link, so what is checked is what the path names.
// Empty, with the reason in `why`, otherwise.
std::string PrivateFolder(const std::string& path, std::string& why)
{
    // realpath removes links and dots first. The walk below then reopens each part with
    // O_NOFOLLOW, so a part that became a link meanwhile ends the walk.
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) {
        why = path + ": " + std::strerror(errno);
        return std::string();
    }
    const std::string resolved = real;
    std::free(real);
    // The walk begins at "/", which is checked like every folder below it.
    int folder = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const std::vector<std::string> parts = SplitParts(resolved);
    struct stat st;
    bool opened = folder >= 0 && ::fstat(folder, &st) == 0;
    bool guarded = opened && !host_files::LetsOthersChange(st);
    // The walk stops at the first folder that cannot be opened or that others could change.
    for (std::size_t i = 0; guarded && i < parts.size(); ++i) {
        const int next = ::openat(folder, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(folder);
        folder = next;
        opened = folder >= 0 && ::fstat(folder, &st) == 0;
        guarded = opened && !host_files::LetsOthersChange(st);
    }
    // errno is saved before close can change it. It is used only in the "not opened" reason.
    const int error = errno;
    if (folder >= 0)
        ::close(folder);
    // The folders above only need to be safe from others changing them. The last one must also be
    // owned by the effective user and not writable by others.
    if (guarded && st.st_uid == ::geteuid() && !host_files::ModeLetsOthersWrite(st))
        return resolved;
    why = path + ": " + (!opened    ? std::strerror(error)
                         : !guarded ? "others may change a folder on the way"
                                    : "not this user's alone");
    return std::string();
}

// This user's home as the account names it (not $HOME, which su and sudo may leave as another's).
std::string HomeFolder()
{
    // sysconf answers -1 when it gives no limit, and 16384 bytes is used then.
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    // An error, an account with no entry or an entry with no home all give "".
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr)
        return std::string();
    return found->pw_dir;
}

// "<home>/.cache/palmora", made where missing once the home is found to be this user's own.
std::string FolderInHome(std::string& why)
{
    const std::string home = HomeFolder();
    // A relative or empty home is refused before anything is made in it.
    if (home.empty() || home[0] != '/') {
        why = "no home folder";
        return std::string();
    }
    // The home is checked before any folder is made inside it.
    if (PrivateFolder(home, why).empty())
        return std::string();
    const std::string cache = home + "/.cache", folder = cache + "/palmora";
    (void)::mkdir(cache.c_str(), 0700);
    (void)::mkdir(folder.c_str(), 0700);
    return PrivateFolder(folder, why);
}

}  // namespace

std::string UserRuntimeFolder(std::string* why)
{
    std::vector<std::string> reasons;
    std::string reason;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Only an absolute value is considered. A relative one is reported as missing.
    if (runtime != nullptr && runtime[0] == '/') {
        const std::string folder = PrivateFolder(runtime, reason);
        if (!folder.empty())
            return folder;
        reasons.push_back("XDG_RUNTIME_DIR " + reason);
    } else {
        reasons.push_back("no XDG_RUNTIME_DIR");
    }
    // The session's runtime folder, where su, sudo or cron left the variable out.
    std::string folder = PrivateFolder("/run/user/" + std::to_string(::geteuid()), reason);
    if (!folder.empty())
        return folder;
    reasons.push_back(reason);
    folder = FolderInHome(reason);
    if (!folder.empty())
        return folder;
    reasons.push_back(reason);
    // The reasons are joined in the order tried, e.g. "no XDG_RUNTIME_DIR; /run/user/1000: No such
    // file or directory; no home folder".
    if (why != nullptr) {
        why->clear();
        for (const std::string& each : reasons)
            *why += (why->empty() ? "" : "; ") + each;
    }
    return std::string();
}

}  // namespace fs_layer

// HostFilesReading.cpp: files and folders opened and read only once what they are, who made
// them and who may change them is known; the reasons given when they are not.
#include "platform/files/HostFiles.h"

#include "platform/files/CheckedOpen.h"
#include "platform/files/HostFilesDetail.h"
#include "platform/files/OthersAccess.h"
#include "platform/files/UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace host_files {

using namespace detail;

namespace {

// A regular file of this user's (its stat) with another name, in a folder where someone else may
// have given it that name: where fs.protected_hardlinks is 0, anyone may link a file they can
// reach, read or not. Such a name is not this user's to rewrite, truncate, change or quote.
bool IsLinkedByOthers(const struct stat& file, int folder)
{
    if (!S_ISREG(file.st_mode) || file.st_nlink < 2 || file.st_uid != ::geteuid())
        return false;
    struct stat st;
    return ::fstatat(folder, "", &st, AT_EMPTY_PATH) != 0 || OthersMayAddNames(st);  // unknown: not ours
}

void SetFileReason(FileReason* why, FileReason reason)
{
    if (why != nullptr)
        *why = std::move(reason);
}

// The mode's write bits as a reason to distrust code: anyone's, else the group's.
EFileReason WriteBitsReason(const struct stat& st, EFileReason others, EFileReason group)
{
    if ((st.st_mode & S_IWOTH) != 0)
        return others;
    return (st.st_mode & S_IWGRP) != 0 ? group : EFileReason::kNone;
}

// `owned` with the owner where that is another user (not root), else the mode's write bits as
// `others` or `group`; kNone when neither.
FileReason OwnerOrWriteBits(const struct stat& st, EFileReason owned, EFileReason others, EFileReason group)
{
    FileReason reason;
    reason.user = static_cast<long long>(st.st_uid);
    reason.kind = !IsOwnOrRoot(st.st_uid) ? owned : WriteBitsReason(st, others, group);
    return reason;
}

// Why someone else may have put a name in a folder (its stat), as byte code needs it (see
// OthersMayWriteIn); kNone when no one could have.
FileReason WhyOpenToOthers(const struct stat& folder, const std::string& name)
{
    FileReason reason = OwnerOrWriteBits(folder, EFileReason::kFolderOwnedBy, EFileReason::kOthersMayWriteFolder,
                                         EFileReason::kGroupMayWriteFolder);
    reason.text = name;
    return reason;
}

// Why someone else may rename or replace what a folder (its stat) holds (LetsOthersChange); kNone
// when no one may.
FileReason WhyOthersMayChange(const struct stat& folder)
{
    if (!LetsOthersChange(folder))
        return FileReason();
    return OwnerOrWriteBits(folder, EFileReason::kOwnedBy, EFileReason::kOthersMayWrite, EFileReason::kGroupMayWrite);
}

// Why the open file (its stat) is not this user's alone (root's is not hers either); kNone when it is.
FileReason WhyNotOwn(const struct stat& file)
{
    if (file.st_uid == ::geteuid() && !ModeLetsOthersWrite(file))
        return FileReason();
    FileReason reason;
    reason.user = static_cast<long long>(file.st_uid);
    reason.kind = file.st_uid != ::geteuid()
                      ? EFileReason::kOwnedBy
                      : WriteBitsReason(file, EFileReason::kOthersMayWrite, EFileReason::kGroupMayWrite);
    return reason;
}

// Why the open file (its stat) may hold what someone else wrote; kNone when nobody else could have.
FileReason WhyNotTrusted(const struct stat& file)
{
    if (!S_ISREG(file.st_mode))
        return FileReason::Of(EFileReason::kNotAFile);
    return OwnerOrWriteBits(file, EFileReason::kOwnedBy, EFileReason::kOthersMayWrite, EFileReason::kGroupMayWrite);
}

bool ReadAll(int fd, std::uint8_t* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The open regular file (its stat) read whole, within maxSize: kRead, kTooLarge or kUnreadable.
ERead ReadOpened(int fd, const struct stat& st, std::vector<std::uint8_t>& out, std::size_t maxSize, FileReason* why)
{
    if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > maxSize) {
        FileReason reason = FileReason::Of(EFileReason::kTooLarge);
        reason.limit = maxSize;
        SetFileReason(why, reason);
        return ERead::kTooLarge;
    }
    out.resize(static_cast<std::size_t>(st.st_size));
    errno = 0;
    if (!ReadAll(fd, out.data(), out.size())) {
        SetFileReason(why, FileReason::System(errno != 0 ? errno : EIO));  // none: it grew shorter than it said
        out.clear();
        return ERead::kUnreadable;
    }
    return ERead::kRead;
}

// A file that can't be opened for `error`, with its owner where that is someone else, so that the
// player knows whom to ask (a file root made in a run under sudo, say). The name is looked at
// only for these words.
FileReason CantOpen(int folder, const std::string& name, int error)
{
    struct stat st;
    const bool others = ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_uid != ::geteuid();
    return FileReason::System(error, others ? static_cast<long long>(st.st_uid) : -1);
}

constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;  // a pipe must not hold the game

// Whether the link's maker could use what it leads to (its stat) in the same way themselves: see
// OpenFolderAt, and ELinks::kMakersOwn for files (which are only read through a link).
bool FitsMaker(const struct stat& target, uid_t maker, EUse use)
{
    if (target.st_uid == maker)
        return true;
    if (use != EUse::kRead || target.st_uid != 0)
        return false;
    if (!S_ISDIR(target.st_mode))
        return (target.st_mode & S_IROTH) != 0;
    return (target.st_mode & (S_IROTH | S_IXOTH)) == (S_IROTH | S_IXOTH) && (target.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// What the link `name` in the open folder leads to, opened with `flags`: the link itself is
// opened, its owner taken (into `link`) and its text followed, so what is checked is the link that
// is followed even if another takes its name meanwhile. A link to anything but a regular file or a
// folder (as `flags` ask) is not opened at all, even if what it names is swapped meanwhile:
// opening a device may do something. -1 with errno; `link` is a link's only once it was one.
int OpenLinkTarget(int folder, const std::string& name, int flags, struct stat& link)
{
    link = {};
    const int at = ::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (at < 0)
        return -1;
    CUniqueFd closeLink(at);
    if (::fstat(at, &link) != 0)
        return -1;
    if (!S_ISLNK(link.st_mode)) {  // replaced meanwhile: left for the next use
        errno = (flags & O_DIRECTORY) != 0 ? ENOTDIR : ELOOP;
        link = {};
        return -1;
    }
    const std::string text = LinkTextAt(at, "");
    if (text.empty())
        return -1;
    // An absolute text leaves the folder aside, as the link would.
    if ((flags & O_DIRECTORY) != 0)
        return ::openat(folder, text.c_str(), flags);  // it opens nothing but a folder
    return OpenRegularAt(folder, text, flags);
}

// The link's target, opened where its maker could use it so (FitsMaker); -1 with errno, or with
// `distrust` saying why it is not followed.
int OpenThroughLink(int folder, const std::string& name, int flags, EUse use, FileReason& distrust)
{
    struct stat link, target;
    const int fd = OpenLinkTarget(folder, name, flags, link);
    if (!S_ISLNK(link.st_mode) || IsOwnOrRoot(link.st_uid))
        return fd;
    if (fd >= 0 && ::fstat(fd, &target) == 0 && FitsMaker(target, link.st_uid, use))
        return fd;
    if (fd >= 0)
        ::close(fd);
    // Without /proc a file it leads to is not opened where others may give its name to another
    // file: that is said, as it tells its maker nothing of names that only this user may look at.
    if (fd < 0 && errno == kNotOpenedWithoutProc) {
        distrust = FileReason::Of(EFileReason::kWithoutProc);
        return -1;
    }
    // Otherwise the same words whether what it names exists or not: the log must not tell its
    // maker which names exist where only this user may look.
    distrust = FileReason::Of(EFileReason::kOthersLink);
    distrust.user = static_cast<long long>(link.st_uid);
    distrust.folder = (flags & O_DIRECTORY) != 0;
    errno = EACCES;
    return -1;
}

}  // namespace

int OpenRegularAt(int folder, const std::string& name, int flags)
{
    return OpenOfTypeAt(folder, name, flags, S_IFREG);
}

int OpenOwnFile(const std::string& path, int flags)
{
    const int folder = OpenFolderOf(path);
    if (folder < 0)
        return -1;
    CUniqueFd closeFolder(folder);
    return OpenOwnFileAt(folder, FileName(path), flags);
}

int OpenOwnFileAt(int folder, const std::string& name, int flags)
{
    // Truncated only once it is known to be ours: O_TRUNC at the open would empty anyone's file.
    const bool truncate = (flags & O_TRUNC) != 0;
    const int fd = OpenRegularAt(folder, name, (flags & ~(O_TRUNC | O_CREAT)) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    int error = 0;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (st.st_uid != ::geteuid() || IsLinkedByOthers(st, folder))
        error = EPERM;
    else if (truncate && ::ftruncate(fd, 0) != 0)
        error = errno;
    if (error == 0)
        return fd;
    ::close(fd);
    errno = error;
    return -1;
}

int OpenFolderAt(int folder, const std::string& name, EUse use, bool create, std::string* distrust)
{
    int fd = ::openat(folder, name.c_str(), kFolderFlags | O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT && create) {
        if (::mkdirat(folder, name.c_str(), 0777) == 0) {
            fd = ::openat(folder, name.c_str(), kFolderFlags | O_NOFOLLOW);
            if (fd >= 0)
                ShareWithGroupIn(fd, folder, 0777);
            return fd;
        }
        if (errno == EEXIST)  // made meanwhile, or a link that leads nowhere
            fd = ::openat(folder, name.c_str(), kFolderFlags | O_NOFOLLOW);
    }
    if (fd >= 0 || (errno != ENOTDIR && errno != ELOOP))  // a link says ENOTDIR (as a file) or ELOOP
        return fd;
    FileReason why;
    fd = OpenThroughLink(folder, name, kFolderFlags, use, why);
    if (why.IsSet() && distrust != nullptr)
        *distrust = why.Text();
    return fd;
}

int OpenOwnFolder(const std::string& path, bool create, FileReason* why)
{
    const int above = OpenFolderOf(path);
    int error = above < 0 ? errno : 0;
    CUniqueFd closeAbove(above);
    const std::string name = FileName(path);
    if (above >= 0 && create && ::mkdirat(above, name.c_str(), 0700) != 0 && errno != EEXIST)
        error = errno;  // a link that leads nowhere says EEXIST: nothing is made through it
    const int fd = error != 0 ? -1 : ::openat(above, name.c_str(), kFolderFlags | O_NOFOLLOW);
    if (fd < 0 && error == 0)
        error = errno;
    FileReason reason;
    struct stat st;
    if (fd < 0 && (error == ELOOP || error == ENOTDIR) && IsLinkAt(above, name)) {
        error = ELOOP;  // a link says ENOTDIR (as a file) or ELOOP
        reason = FileReason::Of(EFileReason::kLinkAtName);
    } else if (fd < 0) {
        reason = FileReason::System(error);
    } else if (::fstat(fd, &st) != 0) {
        error = errno;
        reason = FileReason::System(error);
    } else {
        error = EACCES;
        reason = WhyOthersMayChange(st);
    }
    if (!reason.IsSet())
        return fd;
    if (fd >= 0)
        ::close(fd);
    SetFileReason(why, std::move(reason));
    errno = error;
    return -1;
}

ERead ReadFile(const std::string& path, std::vector<std::uint8_t>& out, std::size_t maxSize, ELinks links,
               FileReason* why)
{
    out.clear();
    const int folder = OpenFolderOf(path);
    if (folder < 0) {
        const int error = errno;
        SetFileReason(why, FileReason::System(error));
        return error == ENOENT ? ERead::kMissing : ERead::kUnreadable;
    }
    CUniqueFd closeFolder(folder);
    return ReadFileAt(folder, FileName(path), out, maxSize, links, why);
}

namespace {

// The file is opened within the folder without following a link, so a link is seen for what it is.
// With `ownOnly` a file that is not this user's alone is not taken.
ERead ReadCheckedAt(int folder, const std::string& name, std::vector<std::uint8_t>& out, std::size_t maxSize,
                    ELinks links, bool ownOnly, FileReason* why)
{
    out.clear();
    int fd = OpenRegularAt(folder, name, kReadFlags | O_NOFOLLOW);
    const bool throughLink = fd < 0 && errno == ELOOP;  // what it leads to is its maker's choice
    if (throughLink) {
        FileReason distrust = FileReason::Of(EFileReason::kLinkAtName);
        if (links == ELinks::kMakersOwn) {
            distrust = FileReason();
            fd = OpenThroughLink(folder, name, kReadFlags, EUse::kRead, distrust);
        }
        if (distrust.IsSet()) {
            SetFileReason(why, distrust);
            return ERead::kLink;
        }
    }
    if (fd < 0 && errno == kNotOpenedWithoutProc) {
        SetFileReason(why, FileReason::Of(EFileReason::kWithoutProc));
        return ERead::kLink;
    }
    if (fd < 0) {
        const int error = errno;
        const bool notAFile = error == EINVAL || error == EISDIR;
        SetFileReason(why, notAFile ? FileReason::Of(EFileReason::kNotAFile) : CantOpen(folder, name, error));
        return error == ENOENT ? ERead::kMissing : notAFile ? ERead::kNotAFile : ERead::kUnreadable;
    }
    CUniqueFd closeFile(fd);
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        SetFileReason(why, FileReason::System(errno));
        return ERead::kUnreadable;
    }
    FileReason distrust = ownOnly ? WhyNotOwn(st) : FileReason();
    if (!distrust.IsSet() && !throughLink && IsLinkedByOthers(st, folder))
        distrust = FileReason::Of(EFileReason::kHardLinked);
    if (distrust.IsSet()) {
        SetFileReason(why, std::move(distrust));
        return ERead::kLink;
    }
    return ReadOpened(fd, st, out, maxSize, why);
}

}  // namespace

ERead ReadFileAt(int folder, const std::string& name, std::vector<std::uint8_t>& out, std::size_t maxSize,
                 ELinks links, FileReason* why)
{
    return ReadCheckedAt(folder, name, out, maxSize, links, false, why);
}

ERead ReadOwnFileAt(int folder, const std::string& name, std::vector<std::uint8_t>& out, std::size_t maxSize,
                    FileReason* why)
{
    return ReadCheckedAt(folder, name, out, maxSize, ELinks::kNever, true, why);
}

bool OthersMayWriteIn(int folder, const std::string& folderName, FileReason* why)
{
    struct stat st;
    if (::fstat(folder, &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    FileReason reason = WhyOpenToOthers(st, folderName);
    if (!reason.IsSet())
        return false;
    SetFileReason(why, std::move(reason));
    return true;
}

FileReason WhyNotOpened(int folder, const std::string& name, int error)
{
    return error == ELOOP                   ? FileReason::Of(EFileReason::kLinkAtName)
           : error == kNotOpenedWithoutProc ? FileReason::Of(EFileReason::kWithoutProc)
           : error == EINVAL || error == EISDIR ? FileReason::Of(EFileReason::kNotAFile)
                                                : CantOpen(folder, name, error);
}

namespace {

// Why code (the file's stat, in the open folder) may hold what someone else wrote; kNone when no
// one but this user or root could have written it or put it there.
FileReason WhyCodeNotTrusted(int folder, const std::string& folderName, const struct stat& file)
{
    struct stat folderStat;
    if (::fstat(folder, &folderStat) != 0)
        return FileReason::System(errno);
    FileReason distrust = WhyNotTrusted(file);
    if (!distrust.IsSet() && IsLinkedByOthers(file, folder))
        distrust = FileReason::Of(EFileReason::kHardLinked);
    if (!distrust.IsSet())
        distrust = WhyOpenToOthers(folderStat, folderName);
    return distrust;
}

}  // namespace

// The file is opened within the open folder, so both checks are of what is read.
ETrust ReadTrustedAt(int folder, const std::string& folderName, const std::string& name, std::vector<std::uint8_t>& out,
                     std::size_t maxSize, FileTime* modified, FileReason* why)
{
    out.clear();
    const int fd = OpenRegularAt(folder, name, kReadFlags | O_NOFOLLOW);
    if (fd < 0) {
        const int error = errno;
        const bool notAFile = error == EINVAL || error == EISDIR;
        const bool refused = error == ELOOP || error == kNotOpenedWithoutProc;
        SetFileReason(why, WhyNotOpened(folder, name, error));
        if (error == ENOENT)
            return ETrust::kMissing;
        return refused || notAFile ? ETrust::kNotTrusted : ETrust::kUnreadable;
    }
    CUniqueFd closeFile(fd);
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        SetFileReason(why, FileReason::System(errno));
        return ETrust::kUnreadable;
    }
    const FileReason distrust = WhyCodeNotTrusted(folder, folderName, st);
    if (distrust.IsSet()) {
        SetFileReason(why, distrust);
        return ETrust::kNotTrusted;
    }
    if (ReadOpened(fd, st, out, maxSize, why) != ERead::kRead)
        return ETrust::kUnreadable;
    if (modified != nullptr)
        *modified = static_cast<FileTime>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return ETrust::kTrusted;
}

// A program is run by its path, so its name is judged as it stands: whoever could put another file
// there meanwhile may write the folder, which is judged too.
ETrust CheckTrustedProgram(const std::string& path, FileReason* why)
{
    const int folder = OpenFolderOf(path);
    struct stat st;
    if (folder < 0 || ::fstatat(folder, FileName(path).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        const int error = errno;
        if (folder >= 0)
            ::close(folder);
        SetFileReason(why, FileReason::System(error));
        return error == ENOENT ? ETrust::kMissing : ETrust::kUnreadable;
    }
    CUniqueFd closeFolder(folder);
    const FileReason distrust = S_ISLNK(st.st_mode) ? FileReason::Of(EFileReason::kLinkAtName)
                                                     : WhyCodeNotTrusted(folder, detail::FolderOf(path), st);
    if (!distrust.IsSet())
        return ETrust::kTrusted;
    SetFileReason(why, distrust);
    return ETrust::kNotTrusted;
}

std::FILE* OpenRegularForReading(const char* path)
{
    const int fd = path == nullptr ? -1 : OpenRegularAt(AT_FDCWD, path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    if (std::FILE* file = ::fdopen(fd, "rb"))
        return file;
    ::close(fd);
    return nullptr;
}

}  // namespace host_files

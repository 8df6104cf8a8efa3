// HostFilesWriting.cpp: files made, replaced, written and removed by host path or in an open
// folder; nothing is written through a name someone else may have pointed elsewhere.
#include "platform/files/HostFiles.h"

#include "platform/files/CheckedOpen.h"
#include "platform/files/HostFilesDetail.h"
#include "platform/files/UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <system_error>

namespace host_files {
namespace detail {
namespace {

bool IsSharedByGroup(const struct stat& folder)
{
    return S_ISDIR(folder.st_mode) && (folder.st_mode & S_ISGID) != 0 && (folder.st_mode & S_IWGRP) != 0;
}

}  // namespace

// What was just made in `folder` (open as fd) is given the group's bits that `mode` asks for when
// the folder is shared by its group; the umask took them. Changed on the open file, so a name
// swapped meanwhile changes nothing else.
void ShareWithGroup(int fd, const struct stat& folder, unsigned mode)
{
    struct stat made;
    if (!IsSharedByGroup(folder) || ::fstat(fd, &made) != 0)
        return;
    const mode_t wanted = (made.st_mode & 07777) | (mode & (S_IRGRP | S_IWGRP | S_IXGRP));
    if (wanted != (made.st_mode & 07777))
        (void)::fchmod(fd, wanted);
}

void ShareWithGroupIn(int fd, int folder, unsigned mode)
{
    struct stat st;
    if (::fstat(folder, &st) == 0)
        ShareWithGroup(fd, st, mode);
}

bool IsLinkAt(int folder, const std::string& name)
{
    struct stat st;
    return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace detail

using namespace detail;

namespace {

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size)
{
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, size - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

bool SetModifiedTime(int fd, FileTime time)
{
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;  // the access time stays
    times[1].tv_sec = static_cast<std::time_t>(time / 1000000000);
    times[1].tv_nsec = static_cast<long>(time % 1000000000);
    if (times[1].tv_nsec < 0) {
        times[1].tv_nsec += 1000000000;
        --times[1].tv_sec;
    }
    return ::futimens(fd, times) == 0;
}

void SetReason(std::string* why, int error)
{
    if (why != nullptr)
        *why = std::generic_category().message(error);
}

void SetReasonText(std::string* why, const std::string& text)
{
    if (why != nullptr)
        *why = text;
}

// A name beside the target that no writer uses: the process id keeps processes apart, the counter
// the threads of one process, and O_EXCL a leftover of an earlier process with the same id (or a
// link someone put at the name: O_EXCL never follows one).
int CreateTemporary(int folder, const std::string& name, unsigned mode, std::string& temporary)
{
    static std::atomic<unsigned> s_counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = name + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(s_counter++);
        const int fd = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0)
            ShareWithGroupIn(fd, folder, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// The temporary file, complete and on disk; false (errno set) leaves a file the caller removes.
bool FillTemporary(int fd, const void* data, std::size_t size, const WriteOptions& options)
{
    bool ok = WriteAll(fd, static_cast<const std::uint8_t*>(data), size) && ::fsync(fd) == 0;
    ok = ok && (!options.modified || SetModifiedTime(fd, *options.modified));
    const int error = errno;
    if (::close(fd) != 0)
        return false;
    errno = error;
    return ok;
}

// A device at the name (only root makes those) takes the bytes as they are; it is opened without
// following a link and only while it still is a device.
bool WriteToDevice(const std::string& path, const void* data, std::size_t size, std::string* why)
{
    const int fd = OpenOfTypeAt(AT_FDCWD, path, O_WRONLY | O_NOFOLLOW | O_CLOEXEC, S_IFCHR);
    if (fd < 0) {
        if (errno == ELOOP || errno == EISDIR || errno == EINVAL)
            SetReasonText(why, FileReason::Of(errno == ELOOP ? EFileReason::kLinkAtName : EFileReason::kNotAFile).Text());
        else
            SetReason(why, errno);
        return false;
    }
    const bool written = WriteAll(fd, static_cast<const std::uint8_t*>(data), size);
    const int error = errno;
    if (::close(fd) != 0 || !written) {
        SetReason(why, written ? errno : error);
        return false;
    }
    return true;
}

}  // namespace

bool WriteAtomically(const std::string& path, const void* data, std::size_t size, const WriteOptions& options,
                     std::string* why)
{
    if (options.createFolders) {
        const std::string parent = ParentFolder(path);
        if (!parent.empty() && !CreateFolders(parent)) {
            SetReason(why, errno != 0 ? errno : ENOTDIR);
            return false;
        }
    }
    const int folder = path.empty() ? -1 : OpenFolderOf(path);
    if (folder < 0) {
        SetReason(why, path.empty() ? ENOENT : errno);
        return false;
    }
    CUniqueFd closeFolder(folder);
    return WriteAtomicallyAt(folder, FileName(path), data, size, options, why);
}

bool WriteAtomicallyAt(int folder, const std::string& name, const void* data, std::size_t size,
                       const WriteOptions& options, std::string* why)
{
    std::string temporary;
    const int fd = name.empty() ? -1 : CreateTemporary(folder, name, options.mode, temporary);
    if (fd < 0) {
        SetReason(why, name.empty() ? ENOENT : errno);
        return false;
    }
    const bool filled = FillTemporary(fd, data, size, options);
    const bool link = filled && IsLinkAt(folder, name);  // not asked after a failure: errno holds its reason
    if (!filled || !(options.replace ? RenameAt(folder, temporary, folder, name)
                                     : RenameNoReplaceAt(folder, temporary, folder, name))) {
        SetReason(why, errno);
        ::unlinkat(folder, temporary.c_str(), 0);
        return false;
    }
    if (options.replacedLink != nullptr)
        *options.replacedLink = link;
    // A rename is an entry of the folder: until the folder is on disk, a power cut may bring the
    // old file back. File systems that cannot flush a folder say EINVAL; there is nothing more to do.
    if (::fsync(folder) != 0 && errno != EINVAL) {
        SetReason(why, errno);
        return false;
    }
    return true;
}

bool CanCreateFilesAt(int folder, std::string* why)
{
    std::string probe;
    const int fd = CreateTemporary(folder, kWriteTestName, 0600, probe);
    if (fd < 0) {
        SetReason(why, errno);
        return false;
    }
    ::close(fd);
    ::unlinkat(folder, probe.c_str(), 0);
    return true;
}

int CreateExclusive(const std::string& path, unsigned mode)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    struct stat folder;
    if (fd >= 0 && ::stat(FolderOf(path).c_str(), &folder) == 0)
        ShareWithGroup(fd, folder, mode);
    return fd;
}

int CreateExclusiveAt(int folder, const std::string& name, unsigned mode)
{
    const int fd = ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0)
        ShareWithGroupIn(fd, folder, mode);
    return fd;
}

int ReplaceWithNewFile(const std::string& path, unsigned mode, std::string* why, bool* replacedLink)
{
    const int folder = OpenFolderOf(path);
    CUniqueFd closeFolder(folder);
    const std::string name = FileName(path);
    std::string temporary;
    const int fd = folder < 0 ? -1 : CreateTemporary(folder, name, mode, temporary);
    if (fd < 0) {
        SetReason(why, errno);
        return -1;
    }
    const bool link = IsLinkAt(folder, name);
    if (!RenameAt(folder, temporary, folder, name)) {
        SetReason(why, errno);
        ::close(fd);
        ::unlinkat(folder, temporary.c_str(), 0);
        return -1;
    }
    if (replacedLink != nullptr)
        *replacedLink = link;
    return fd;
}

bool WriteOutputFile(const std::string& path, const void* data, std::size_t size, std::string* why)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            SetReason(why, errno);
            return false;
        }
        return WriteAtomically(path, data, size, WriteOptions(), why);
    }
    if (S_ISREG(st.st_mode)) {
        WriteOptions options;
        options.mode = st.st_mode & 0777;  // a file kept from others stays so
        return WriteAtomically(path, data, size, options, why);
    }
    if (S_ISCHR(st.st_mode))
        return WriteToDevice(path, data, size, why);
    SetReasonText(why, FileReason::Of(S_ISLNK(st.st_mode) ? EFileReason::kLinkAtName : EFileReason::kNotAFile).Text());
    return false;
}

bool RemoveOwnFileAt(int folder, const std::string& name)
{
    struct stat st;
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid())
        return false;
    return ::unlinkat(folder, name.c_str(), 0) == 0;
}

bool RemoveFile(const std::string& path)
{
    return ::unlink(path.c_str()) == 0;
}

}  // namespace host_files

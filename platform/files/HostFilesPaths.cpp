// HostFilesPaths.cpp: what stands at a host path, folders made and listed, renames, and path
// arithmetic over std::filesystem.
#include "platform/files/HostFiles.h"

#include "platform/files/HostFilesDetail.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace host_files {

// A bare name has an empty parent, so "b.ini" gives "." and "a/b.ini" gives "a".
std::string detail::FolderOf(const std::string& path)
{
    const std::string parent = ParentFolder(path);
    return parent.empty() ? "." : parent;
}

int detail::OpenFolderOf(const std::string& path)
{
    // Links on the way to the folder are followed; -1 with open's errno.
    return ::open(FolderOf(path).c_str(), kFolderFlags);
}

using namespace detail;

// A missing path is false, not an error; an error such as a folder that can't be searched gives
// nullopt.
std::optional<bool> Exists(const std::string& path)
{
    std::error_code error;
    const bool exists = fs::exists(path, error);
    if (error)
        return std::nullopt;
    return exists;
}

bool IsFolder(const std::string& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

bool IsRegularFile(const std::string& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// Each folder is made with its mode at once (no change by name afterwards, which would follow a
// link put in its place) and shared with the group as its parent is.
bool CreateFolders(const std::string& path, bool privateToUser)
{
    // IsFolder follows links, so a link to a folder already counts as done.
    if (path.empty() || IsFolder(path))
        return true;
    const std::string parent = ParentFolder(path);
    // Parents are made first, and never private. parent != path ends the climb at "/", whose
    // parent is itself. For "a/b/c" with none there, "a" is made, then "a/b", then "a/b/c".
    if (!parent.empty() && parent != path && !CreateFolders(parent))
        return false;
    // A folder someone else made meanwhile (EEXIST) counts as success; any other failure gives
    // false.
    if (::mkdir(path.c_str(), privateToUser ? 0700 : 0777) != 0)
        return errno == EEXIST && IsFolder(path);
    // O_NOFOLLOW: if a link took the new name meanwhile, the open fails and the sharing is
    // skipped, though the folder was made.
    const int fd = privateToUser ? -1 : ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat folder;
    // The parent is looked at by name to tell whether its group shares it.
    if (fd >= 0 && ::stat(FolderOf(path).c_str(), &folder) == 0)
        ShareWithGroup(fd, folder, 0777);
    if (fd >= 0)
        ::close(fd);
    return true;
}

bool GetModifiedTime(const std::string& path, FileTime& out)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // Whole nanoseconds since the epoch: 2 s and 500 ns give 2000000500.
    out = static_cast<FileTime>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

bool OpenFileIdentity::operator==(const OpenFileIdentity& other) const
{
    return device == other.device && inode == other.inode && size == other.size && modified == other.modified &&
           changed == other.changed;
}

bool IdentityOf(std::FILE* file, OpenFileIdentity& out)
{
    struct stat st;
    // The open file is looked at, not its name, so a rename meanwhile changes nothing.
    if (file == nullptr || ::fstat(::fileno(file), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    out.device = static_cast<std::uint64_t>(st.st_dev);
    out.inode = static_cast<std::uint64_t>(st.st_ino);
    out.size = static_cast<std::uint64_t>(st.st_size);
    out.modified = static_cast<FileTime>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    out.changed = static_cast<FileTime>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return true;
}

bool RenameAt(int fromFolder, const std::string& from, int toFolder, const std::string& to)
{
    return ::renameat(fromFolder, from.c_str(), toFolder, to.c_str()) == 0;
}

bool RenameNoReplaceAt(int fromFolder, const std::string& from, int toFolder, const std::string& to)
{
    if (::renameat2(fromFolder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a hard link fails on an existing name just the same.
    if (::linkat(fromFolder, from.c_str(), toFolder, to.c_str(), 0) != 0)
        return false;
    ::unlinkat(fromFolder, from.c_str(), 0);
    // The old name's removal is not checked, so true means only that `to` now names the file.
    return true;
}

std::vector<std::string> ListNamesAt(int folder)
{
    std::vector<std::string> names;
    const int fd = ::openat(folder, ".", kFolderFlags);  // a reading position of its own
    // fdopendir takes fd over, so closedir closes it; fd is closed here only when fdopendir fails.
    DIR* listing = fd < 0 ? nullptr : ::fdopendir(fd);
    if (listing == nullptr) {
        if (fd >= 0)
            ::close(fd);
        return names;
    }
    // readdir's end and its errors both stop the loop, so a failed read leaves a shorter list.
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(listing);
    return names;
}

std::vector<std::string> ListFiles(const std::string& folder)
{
    std::vector<std::string> found;
    std::error_code error;
    // An empty folder name is the current one. An error opening or advancing ends the list with
    // what was found so far.
    fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::error_code typeError;
        // is_regular_file follows links, so a link to a regular file is listed; an entry whose
        // type can't be told is left out.
        if (it->is_regular_file(typeError))
            found.push_back(it->path().string());
    }
    return found;
}

std::string ParentFolder(const std::string& path)
{
    return fs::path(path).parent_path().string();
}

std::string FileName(const std::string& path)
{
    return fs::path(path).filename().string();
}

std::string Stem(const std::string& path)
{
    return fs::path(path).stem().string();
}

std::string ReplaceExtension(const std::string& path, const std::string& extension)
{
    // A dot is added where the extension lacks one: ("a/b.ini", "log") gives "a/b.log".
    return fs::path(path).replace_extension(extension).string();
}

std::string Join(const std::string& folder, const std::string& name)
{
    // As with std::filesystem's operator/, an absolute name replaces the folder: ("a", "/b") gives
    // "/b".
    return (fs::path(folder) / name).string();
}

}  // namespace host_files

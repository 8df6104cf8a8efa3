/*
 * Makes, reads back and deletes one private temporary file per object, and sweeps away files left
 * by processes that no longer exist. Create puts this process's pid into the name so that MakerOf
 * can later read it back. Ended then asks whether that process still exists, and RemoveLeftovers
 * joins the two over the temp folder. ReadAll reopens the file by its path. Remove unlinks the
 * file and forgets the path; the destructor and each Create also run it.
 */
#include "platform/http/PrivateTempFile.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace http_layer {

namespace {

std::string TempFolder()
{
    // An unset or empty TMPDIR falls back to /tmp, and a trailing slash is added so names can be
    // appended directly.
    const char* dir = std::getenv("TMPDIR");
    std::string folder = (dir && *dir) ? dir : "/tmp";
    if (folder.back() != '/') folder += '/';
    return folder;
}

// The process a name made by Create tells ("<prefix><pid>-..."), or 0.
pid_t MakerOf(const std::string& name, const std::string& prefix)
{
    if (name.compare(0, prefix.size(), prefix) != 0)
        return 0;
    long pid = 0;
    std::size_t at = prefix.size();
    // Reads the decimal pid after the prefix: prefix "dl-" and name "dl-4321-a1b2c3" give 4321.
    // The 2^30 cap stops a long digit run from overflowing, and a name with no '-' after the
    // digits gives 0.
    for (; at < name.size() && name[at] >= '0' && name[at] <= '9' && pid < 1L << 30; ++at)
        pid = pid * 10 + (name[at] - '0');
    return at < name.size() && name[at] == '-' ? static_cast<pid_t>(pid) : 0;
}

// Gone for good: no process has the pid (one of another user's answers EPERM, and lives).
bool Ended(pid_t pid)
{
    // Signal 0 only probes for the process, and ESRCH means there is no such process; pid 0 and
    // this process never count as ended.
    return pid > 0 && pid != getpid() && kill(pid, 0) != 0 && errno == ESRCH;
}

// Owns one file descriptor.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() { if (m_fd >= 0) close(m_fd); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

}  // namespace

PrivateTempFile::~PrivateTempFile()
{
    Remove();
}

bool PrivateTempFile::Create(const std::string& namePrefix)
{
    // A second Create on the same object first deletes the file the earlier one made.
    Remove();
    std::string pattern = TempFolder() + namePrefix + std::to_string(getpid()) + "-XXXXXX";
    // mkstemp opens with O_EXCL and mode 0600: nobody else can have prepared or can read the file.
    Fd fd(mkstemp(pattern.data()));
    if (fd.Get() < 0) {
        m_nError = errno;
        return false;
    }
    // The descriptor closes when fd leaves scope; only the path is kept, and ReadAll opens the
    // file again by it.
    m_path = pattern;
    m_nError = 0;
    return true;
}

void PrivateTempFile::RemoveLeftovers(const std::string& namePrefix)
{
    DIR* folder = opendir(TempFolder().c_str());
    if (folder == nullptr) return;
    const int fd = dirfd(folder);
    while (const dirent* entry = readdir(folder)) {
        struct stat info {};
        // The pid test runs first, so most entries are skipped before any stat;
        // AT_SYMLINK_NOFOLLOW makes a symlink fail S_ISREG instead of being followed.
        if (Ended(MakerOf(entry->d_name, namePrefix)) && fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_uid == geteuid())
            unlinkat(fd, entry->d_name, 0);
    }
    closedir(folder);
}

PrivateTempFile::ReadResult PrivateTempFile::ReadAll(std::vector<std::uint8_t>& out, std::size_t maxBytes)
{
    out.clear();
    Fd fd(m_path.empty() ? -1 : open(m_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (fd.Get() < 0) {
        m_nError = m_path.empty() ? ENOENT : errno;
        return ReadResult::OpenFailed;
    }
    struct stat info {};
    if (fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        m_nError = EINVAL;
        return ReadResult::ReadFailed;
    }
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
        m_nError = EFBIG;
        return ReadResult::TooLarge;
    }
    out.resize(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = read(fd.Get(), out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            m_nError = errno;
            out.clear();
            return ReadResult::ReadFailed;
        }
        if (n == 0) break;  // the file shrank since fstat: keep what is there
        got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    return ReadResult::Ok;
}

void PrivateTempFile::Remove()
{
    if (m_path.empty()) return;
    unlink(m_path.c_str());
    m_path.clear();
}

}  // namespace http_layer

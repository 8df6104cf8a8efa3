#include "platform/feedback_sys/FeedbackFileLock.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <mutex>

namespace {

// A record lock is the process's: it excludes other processes only, so the threads of this one (a
// progress window's opt-out beside the upload's writes) take turns here first. Held for as long as
// the lock file is open, since closing any descriptor of it would drop the process's lock.
std::mutex& ThisProcessTurn()
{
    static std::mutex turn;
    return turn;
}

// An exclusive record lock on the whole file, waited for. A copy of this process made by fork does
// not inherit it (a lock of the open file, as flock takes, would go with every copy for its life).
bool WaitForRecordLock(int fd, int& error)
{
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    while (fcntl(fd, F_SETLKW, &whole) != 0) {
        error = errno;
        if (error != EINTR)
            return false;
    }
    return true;
}

}  // namespace

FeedbackFileLock::FeedbackFileLock(const std::string& folder, const std::string& lockName, bool create)
{
    host_files::FileReason why;
    m_folder = host_files::OpenOwnFolder(folder, create, &why);
    if (m_folder >= 0) {
        TakeLock(folder, lockName);
        return;
    }
    m_bFolderMissing = errno == ENOENT;
    if (!m_bFolderMissing) {
        m_refused = folder;
        m_why = why;
    }
}

FeedbackFileLock::~FeedbackFileLock()
{
    if (m_lock >= 0) {
        close(m_lock);  // closing releases the lock
        ThisProcessTurn().unlock();
    }
    if (m_folder >= 0)
        close(m_folder);
}

// The lock file is made exclusively or opened as it stands, never through a link (one that leads nowhere
// would have the file made wherever it points), and only while it is a regular file of this user's.
void FeedbackFileLock::TakeLock(const std::string& folder, const std::string& lockName)
{
    std::unique_lock<std::mutex> turn(ThisProcessTurn());
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        fd = host_files::CreateExclusiveAt(m_folder, lockName, 0600);
        if (fd < 0 && errno == EEXIST)
            fd = host_files::OpenOwnFileAt(m_folder, lockName, O_RDWR);
        if (fd < 0 && errno != ENOENT)
            break;  // ENOENT: removed between the two opens
    }
    int error = errno;
    if (fd >= 0 && !WaitForRecordLock(fd, error)) {
        close(fd);
        fd = -1;
    }
    if (fd >= 0) {
        m_lock = fd;
        turn.release();  // given back when the lock file is closed
        return;
    }
    m_refused = host_files::Join(folder, lockName);
    m_why = host_files::WhyNotOpened(m_folder, lockName, error);
}

host_files::ERead FeedbackFileLock::Read(const std::string& name, std::vector<std::uint8_t>& out,
                                         std::size_t maxSize, host_files::FileReason* why) const
{
    return host_files::ReadOwnFileAt(m_folder, name, out, maxSize, why);
}

bool FeedbackFileLock::Replace(const std::string& name, const std::string& bytes) const
{
    host_files::WriteOptions options;
    options.mode = 0600;
    return host_files::WriteAtomicallyAt(m_folder, name, bytes.data(), bytes.size(), options);
}

void FeedbackFileLock::RemoveLeftovers(const std::string& prefix) const
{
    if (!Locked() || prefix.empty())
        return;
    for (const std::string& name : host_files::ListNamesAt(m_folder)) {
        if (name.compare(0, prefix.size(), prefix) == 0)
            (void)host_files::RemoveOwnFileAt(m_folder, name);
    }
}

// FeedbackFileLock: the client's settings folder, held open once it is found to be this user's alone, and
// an exclusive advisory lock on a lock file in it, held for the object's lifetime, so that two processes of
// the same user never interleave a read-modify-write of a settings file. It is a record lock of this
// process, which a copy made by fork does not hold, so a copy made meanwhile holds up no one; the threads
// of this process take turns for it (one object at a time per process). What is read and written under it
// goes through the folder held open, so a name on the way to it swapped meanwhile changes nothing, and
// nothing is made, read or written through a link.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/HostFiles.h"

class FeedbackFileLock {
public:
    // Opens the folder (made 0700 where missing with `create`; see host_files::OpenOwnFolder) and waits
    // for the lock on `lockName` in it: a regular file of this user's, made 0600 where missing.
    FeedbackFileLock(const std::string& folder, const std::string& lockName, bool create);
    ~FeedbackFileLock();
    FeedbackFileLock(const FeedbackFileLock&) = delete;
    FeedbackFileLock& operator=(const FeedbackFileLock&) = delete;

    bool FolderOpen() const { return m_folder >= 0; }
    bool FolderMissing() const { return m_bFolderMissing; }
    bool Locked() const { return m_lock >= 0; }
    // What was refused (the folder or the lock file, by path) and why; empty when nothing was, or
    // when the folder is only missing.
    const std::string& Refused() const { return m_refused; }
    const host_files::FileReason& Why() const { return m_why; }

    // A regular file of this user's alone in the folder, read whole within maxSize (ReadOwnFileAt).
    host_files::ERead Read(const std::string& name, std::vector<std::uint8_t>& out, std::size_t maxSize,
                           host_files::FileReason* why) const;
    // Replaces the file in the folder whole (mode 0600): a reader sees the old file or the new one.
    [[nodiscard]] bool Replace(const std::string& name, const std::string& bytes) const;
    // Removes the regular files of this user's in the folder whose names begin with `prefix` (what a
    // write cut short left); links, folders and others' files stay. Only while the lock is held.
    void RemoveLeftovers(const std::string& prefix) const;

private:
    void TakeLock(const std::string& folder, const std::string& lockName);

    int m_folder = -1;
    int m_lock = -1;
    bool m_bFolderMissing = false;
    std::string m_refused;
    host_files::FileReason m_why;
};

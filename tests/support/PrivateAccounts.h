// PrivateAccounts.h: user accounts and groups for tests that run the game as other users. The
// calling thread enters a mount namespace of its own in which copies of /etc/passwd and /etc/group
// stand over the real ones; the entries go into the copies, through descriptors of the copies
// alone, so they exist for this thread and what it starts (setpriv, the game) and vanish with the
// namespace however the test ends. Nothing here can write the machine's files.
#pragma once

#include "platform/files/UniqueFd.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

class CPrivateAccounts {
public:
    ~CPrivateAccounts() { Leave(); }

    // Enters the namespace with the copies in place; false, with Why() saying why, where the
    // machine gives no such namespace (no root, a container that refuses it).
    bool Open()
    {
        if (::getuid() != 0)
            return Refuse("the accounts and the runs as them need root");
        m_home.Reset(::open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC));
        m_cwd.Reset(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (m_home.Get() < 0 || m_cwd.Get() < 0 || ::unshare(CLONE_NEWNS) != 0) {
            m_home.Reset(-1);
            return Refuse("no mount namespace of its own: the accounts would be the machine's", errno);
        }
        // Mounts made here must not spread back to the machine's namespace.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return Refuse("the mount namespace stays shared with the machine's", errno);
        return PlaceCopy(kPasswd) && PlaceCopy(kGroup);
    }
    const std::string& Why() const { return m_why; }

    // Each in place of an entry of that name the machine may have. A group, and its id:
    bool AddGroup(const std::string& name, gid_t& gid) { return AddGroupWithId(name, gid = FreeId(), {}); }
    // An account in `group` (one of its own name when empty): no home, no login, as useradd -M makes it.
    bool AddUser(const std::string& name, const std::string& group = std::string())
    {
        gid_t gid = 0;
        if (group.empty() ? !AddGroup(name, gid) : !GroupId(group, gid))
            return false;
        const std::string ids = std::to_string(group.empty() ? gid : FreeId()) + ":" + std::to_string(gid);
        return Put(kPasswd, name, name + ":x:" + ids + "::/home/" + name + ":/usr/sbin/nologin");
    }
    // A group listing `members`; its id may be one in use already (as groupadd -o makes it).
    bool AddGroupWithId(const std::string& name, gid_t gid, const std::vector<std::string>& members)
    {
        std::string list;
        for (const std::string& member : members)
            list += (list.empty() ? "" : ",") + member;
        return Put(kGroup, name, name + ":x:" + std::to_string(gid) + ":" + list);
    }
    bool RemoveGroup(const std::string& name) { return Put(kGroup, name, std::string()); }
    bool SetMembers(const std::string& name, const std::vector<std::string>& members)
    {
        gid_t gid = 0;
        return GroupId(name, gid) && AddGroupWithId(name, gid, members);
    }

    // Back to the machine's namespace (the copies go with this one); done by the destructor too.
    void Leave()
    {
        if (m_home.Get() < 0)
            return;
        (void)::setns(m_home.Get(), CLONE_NEWNS);
        (void)::fchdir(m_cwd.Get());  // a new namespace starts at its root
        m_home.Reset(-1);
    }

private:
    enum Index { kPasswd, kGroup };
    static constexpr const char* kPaths[] = {"/etc/passwd", "/etc/group"};

    bool Refuse(const std::string& why, int error = 0)
    {
        m_why = error == 0 ? why : why + " (" + std::strerror(error) + ")";
        Leave();
        return false;
    }

    // A copy of the database, readable by all as it is, mounted over it.
    bool PlaceCopy(Index which)
    {
        std::ostringstream bytes;
        bytes << std::ifstream(kPaths[which]).rdbuf();
        char path[] = "/tmp/sol-accounts-XXXXXX";
        m_copies[which].Reset(::mkostemp(path, O_CLOEXEC));
        const bool placed = m_copies[which].Get() >= 0 && ::fchmod(m_copies[which].Get(), 0644) == 0 &&
                            Write(which, bytes.str()) && ::mount(path, kPaths[which], nullptr, MS_BIND, nullptr) == 0;
        const int error = errno;
        if (m_copies[which].Get() >= 0)
            ::unlink(path);
        return placed || Refuse(std::string("can't put a copy over ") + kPaths[which], error);
    }

    bool Write(Index which, const std::string& bytes)
    {
        const int fd = m_copies[which].Get();
        m_bytes[which] = bytes;
        return !bytes.empty() && fd >= 0 && ::ftruncate(fd, 0) == 0 &&
               ::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
    }

    // The entry of `name` replaced by `line` (none when empty), as the lookups then see it.
    bool Put(Index which, const std::string& name, const std::string& line)
    {
        std::istringstream in(m_bytes[which]);
        std::string bytes;
        for (std::string entry; std::getline(in, entry);)
            bytes += entry.compare(0, name.size() + 1, name + ":") == 0 ? std::string() : entry + "\n";
        if (!Write(which, line.empty() ? bytes : bytes + line + "\n"))
            return Refuse(std::string("can't write the copy of ") + kPaths[which], errno);
        const bool found = which == kPasswd ? ::getpwnam(name.c_str()) != nullptr : ::getgrnam(name.c_str()) != nullptr;
        return found == !line.empty() || Refuse(name + " is not read from the copies (a cache of the account databases?)");
    }

    bool GroupId(const std::string& name, gid_t& gid)
    {
        const group* entry = ::getgrnam(name.c_str());
        if (entry != nullptr)
            gid = entry->gr_gid;
        return entry != nullptr || Refuse("no group " + name);
    }

    // The first id from 1000 (where useradd starts) that names neither a user nor a group.
    static gid_t FreeId()
    {
        gid_t id = 1000;
        while (::getpwuid(id) != nullptr || ::getgrgid(id) != nullptr)
            ++id;
        return id;
    }

    host_files::CUniqueFd m_copies[2]{host_files::CUniqueFd(-1), host_files::CUniqueFd(-1)};
    std::string m_bytes[2];
    host_files::CUniqueFd m_home{-1};  // the namespace the thread came from
    host_files::CUniqueFd m_cwd{-1};
    std::string m_why;
};

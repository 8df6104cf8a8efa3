// PrivateAccounts.h: user accounts and groups for tests that run the game as other users, made
// where the machine's own account databases are not touched. The calling thread enters a mount
// namespace of its own in which copies of /etc/passwd, /etc/group, /etc/shadow and /etc/gshadow
// stand over the real ones; the accounts go into the copies, so they exist for this thread and
// every process it starts (setpriv, the game) and vanish with the namespace, however the test
// ends. The copies have no name anywhere: they are written through descriptors of their own, so
// nothing here can write the machine's files. Nothing runs useradd or gpasswd (whose renames a
// file mounted over would refuse, and whose lock and backup files are the machine's).
#pragma once

#include "platform/files/UniqueFd.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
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
    CPrivateAccounts() = default;
    ~CPrivateAccounts() { Leave(); }
    CPrivateAccounts(const CPrivateAccounts&) = delete;
    CPrivateAccounts& operator=(const CPrivateAccounts&) = delete;

    // Enters the namespace with the copies in place; false, with Why() saying why, where the
    // machine gives no such namespace (no root, a container that refuses it).
    bool Open()
    {
        if (::getuid() != 0)
            return Refuse("the accounts and the runs as them need root");
        m_home.Reset(::open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC));
        m_cwd.Reset(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (m_home.Get() < 0 || m_cwd.Get() < 0)
            return Refuse(std::string("no mount namespace to come back to (") + std::strerror(errno) + ")");
        if (::unshare(CLONE_NEWNS) != 0) {
            m_home.Reset(-1);
            return Refuse(std::string("no mount namespace of its own (") + std::strerror(errno) +
                          "): the accounts would be the machine's");
        }
        // Mounts made here must not spread back to the machine's namespace.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return Refuse(std::string("the mount namespace stays shared with the machine's (") + std::strerror(errno) + ")");
        char folder[] = "/tmp/sol-accounts-XXXXXX";
        if (::mkdtemp(folder) == nullptr)
            return Refuse(std::string("no folder for the copies (") + std::strerror(errno) + ")");
        bool placed = true;
        for (Database& base : m_bases)
            placed = placed && PlaceCopy(base, folder);
        ::rmdir(folder);
        return placed;
    }
    const std::string& Why() const { return m_why; }

    // A group of that name, in place of one the machine may have; its id.
    bool AddGroup(const std::string& name, gid_t& gid)
    {
        RemoveGroup(name);
        gid = FreeId();
        return Append(kGroup, name + ":x:" + std::to_string(gid) + ":") && Append(kGroupShadow, name + ":!::") &&
               Check(name, ::getgrnam(name.c_str()) != nullptr);
    }

    // An account of that name in `group` (one of its own name when empty), in place of one the
    // machine may have: no home, no login, as useradd -M makes it.
    bool AddUser(const std::string& name, const std::string& group = std::string())
    {
        Drop(kPasswd, name);
        Drop(kShadow, name);
        gid_t gid = 0;
        if (group.empty() ? !AddGroup(name, gid) : !GroupId(group, gid))
            return false;
        const uid_t uid = group.empty() ? gid : FreeId();
        const std::string days = std::to_string(std::time(nullptr) / 86400);
        return Append(kPasswd, name + ":x:" + std::to_string(uid) + ":" + std::to_string(gid) + "::/home/" + name +
                                   ":/usr/sbin/nologin") &&
               Append(kShadow, name + ":!:" + days + ":0:99999:7:::") && Check(name, ::getpwnam(name.c_str()) != nullptr);
    }

    // A group entry of that name sharing an id already in use (as groupadd -o makes it), listing
    // `members`.
    bool AddGroupWithId(const std::string& name, gid_t gid, const std::vector<std::string>& members)
    {
        RemoveGroup(name);
        std::string list;
        for (const std::string& member : members)
            list += (list.empty() ? "" : ",") + member;
        return Append(kGroup, name + ":x:" + std::to_string(gid) + ":" + list) &&
               Append(kGroupShadow, name + ":!::" + list) && Check(name, ::getgrnam(name.c_str()) != nullptr);
    }

    bool RemoveGroup(const std::string& name)
    {
        Drop(kGroup, name);
        Drop(kGroupShadow, name);
        return Check(name, ::getgrnam(name.c_str()) == nullptr);
    }

    // The group's listed members, in place of those it had.
    bool SetMembers(const std::string& group, const std::vector<std::string>& members)
    {
        std::string list;
        for (const std::string& member : members)
            list += (list.empty() ? "" : ",") + member;
        bool found = false;
        for (Index which : {kGroup, kGroupShadow}) {
            std::vector<std::string> lines = Lines(which);
            for (std::string& line : lines) {
                if (NameOf(line) == group) {
                    line = line.substr(0, line.rfind(':') + 1) + list;
                    found = which == kGroup || found;
                }
            }
            if (!Store(which, lines))
                return false;
        }
        return Check(group, found);
    }

    // Back to the machine's namespace (the copies go with this one); done by the destructor too.
    void Leave()
    {
        if (m_home.Get() < 0)
            return;
        for (Database& base : m_bases)
            base.copy.Reset(-1);
        (void)::setns(m_home.Get(), CLONE_NEWNS);
        (void)::fchdir(m_cwd.Get());  // a new namespace starts at its root
        m_home.Reset(-1);
    }

private:
    enum Index { kPasswd, kGroup, kShadow, kGroupShadow };
    struct Database {
        const char* path;
        host_files::CUniqueFd copy{-1};
    };

    bool Refuse(const std::string& why)
    {
        m_why = why;
        Leave();
        return false;
    }

    bool Check(const std::string& name, bool ok)
    {
        return ok || Refuse(name + " is not read from the copies (a cache of the account databases?)");
    }

    // A copy of the database, with its owner and mode, mounted over it. One the machine lacks (no
    // gshadow) is left alone: nothing here writes it.
    bool PlaceCopy(Database& base, const std::string& folder)
    {
        struct stat real {};
        if (::stat(base.path, &real) != 0)
            return true;
        std::string bytes;
        if (!ReadFile(base.path, bytes))
            return Refuse(std::string("can't read ") + base.path);
        const std::string path = folder + std::strrchr(base.path, '/');
        base.copy.Reset(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        const bool done = base.copy.Get() >= 0 && ::fchown(base.copy.Get(), real.st_uid, real.st_gid) == 0 &&
                          ::fchmod(base.copy.Get(), real.st_mode & 07777) == 0 && WriteAt(base.copy.Get(), bytes) &&
                          ::mount(path.c_str(), base.path, nullptr, MS_BIND, nullptr) == 0;
        const int error = errno;
        ::unlink(path.c_str());
        return done || Refuse(std::string("can't put a copy over ") + base.path + " (" + std::strerror(error) + ")");
    }

    static bool ReadFile(const char* path, std::string& bytes)
    {
        host_files::CUniqueFd fd(::open(path, O_RDONLY | O_CLOEXEC));
        return fd.Get() >= 0 && ReadAt(fd.Get(), bytes);
    }

    static bool ReadAt(int fd, std::string& bytes)
    {
        bytes.clear();
        char block[4096];
        for (off_t at = 0;;) {
            const ssize_t got = ::pread(fd, block, sizeof block, at);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return got == 0;
            bytes.append(block, static_cast<std::size_t>(got));
            at += got;
        }
    }

    static bool WriteAt(int fd, const std::string& bytes)
    {
        if (::ftruncate(fd, 0) != 0)
            return false;
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t put = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return false;
            done += static_cast<std::size_t>(put);
        }
        return true;
    }

    std::vector<std::string> Lines(Index which) const
    {
        std::string bytes;
        std::vector<std::string> lines;
        if (m_bases[which].copy.Get() < 0 || !ReadAt(m_bases[which].copy.Get(), bytes))
            return lines;
        std::istringstream in(bytes);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // A database the machine lacks stays so.
    bool Store(Index which, const std::vector<std::string>& lines)
    {
        std::string bytes;
        for (const std::string& line : lines)
            bytes += line + "\n";
        return m_bases[which].copy.Get() < 0 || WriteAt(m_bases[which].copy.Get(), bytes);
    }

    bool Append(Index which, const std::string& line)
    {
        std::vector<std::string> lines = Lines(which);
        lines.push_back(line);
        return Store(which, lines);
    }

    void Drop(Index which, const std::string& name)
    {
        std::vector<std::string> lines = Lines(which), kept;
        for (const std::string& line : lines)
            if (NameOf(line) != name)
                kept.push_back(line);
        if (kept.size() != lines.size())
            (void)Store(which, kept);
    }

    static std::string NameOf(const std::string& line) { return line.substr(0, line.find(':')); }

    // The third field of each line: a user's or a group's id.
    std::set<unsigned long> IdsIn(Index which) const
    {
        std::set<unsigned long> ids;
        for (const std::string& line : Lines(which)) {
            const std::size_t first = line.find(':'), second = first == std::string::npos ? first : line.find(':', first + 1);
            if (second != std::string::npos)
                ids.insert(std::strtoul(line.c_str() + second + 1, nullptr, 10));
        }
        return ids;
    }

    // The first id from 1000 (where useradd starts) that names neither a user nor a group.
    unsigned FreeId() const
    {
        const std::set<unsigned long> users = IdsIn(kPasswd), groups = IdsIn(kGroup);
        unsigned id = 1000;
        while (users.count(id) != 0 || groups.count(id) != 0)
            ++id;
        return id;
    }

    bool GroupId(const std::string& name, gid_t& gid)
    {
        const group* entry = ::getgrnam(name.c_str());
        if (entry != nullptr)
            gid = entry->gr_gid;
        return Check(name, entry != nullptr);
    }

    Database m_bases[4] = {{"/etc/passwd"}, {"/etc/group"}, {"/etc/shadow"}, {"/etc/gshadow"}};
    host_files::CUniqueFd m_home{-1};  // the namespace the thread came from
    host_files::CUniqueFd m_cwd{-1};
    std::string m_why;
};

// test-cost: 10
// PrivateGroupTest.cpp: a player whose group is her own (Debian's user private groups: a group of
// her name whose only member she is) at umask 002, so that her folders are 0775 and her files
// 0664, with her data folder in her 0700 home and the game run as a whole process as her.
#include "GameRunRoot.h"
#include "progress/CHiScoreTable.h"
#include "progress/CProfileStore.h"
#include "support/GameProcess.h"
#include "support/PrivateAccounts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class PrivateGroupTest : public GameRunRoot {
protected:
    static constexpr const char* kPlayer = "solmaya";  // her group is her own
    static constexpr const char* kPeer = "solpeer";    // joins her group in the second part
    static constexpr const char* kSecondEntry = "solmayb";  // a second entry with her group's id

    void SetUp() override
    {
        GameRunRoot::SetUp();
        if (!m_accounts.Open())
            GTEST_SKIP() << m_accounts.Why();
        if (!m_accounts.AddUser(kPlayer) || !m_accounts.AddUser(kPeer))
            GTEST_SKIP() << "no accounts " << kPlayer << " and " << kPeer << " with groups of their own: " << m_accounts.Why();
        m_program = GameProcess::CopyProgramTo(m_root + "/bin");
        ASSERT_FALSE(m_program.empty());
        m_home = m_root + "/homes/" + kPlayer;
        m_game = m_home + "/game";
        fs::create_directories(m_game);
        fs::create_directories(m_home + "/backup");
        ASSERT_TRUE(CopyBundledData(m_game));
        fs::create_directories(m_home + "/run");
        for (const auto& entry : fs::recursive_directory_iterator(m_home))
            MakeHers(entry.path().string(), entry.is_directory() ? 0775 : 0664);
        MakeHers(m_home, 0700);
    }

    // The game started headless as her at umask 002 on her data folder; its exit code.
    int RunAsHer(std::vector<std::string> args)
    {
        GameProcess game;
        game.program = m_program;
        game.runner = {"sh", "-c", "umask 002 && exec \"$@\"", "sh", "setpriv", std::string("--reuid=") + kPlayer,
                       std::string("--regid=") + kPlayer, "--init-groups"};
        args.insert(args.begin(), {"--headless", "--root", m_game});
        if (!game.Start(args, m_home + "/run", m_root + "/her.out", m_root + "/her.err"))
            return -3;
        return game.Wait(std::chrono::seconds(120));
    }

    // Her configuration and stores (one player with progress, one high score), each with a second
    // name in her backup folder, as `cp -al` or `ln` leave them.
    void MakeHerFilesWithBackups()
    {
        for (const char* name : kHerFiles)
            fs::remove(m_game + "/" + name);
        fs_layer::SetRootFolder(m_game);
        {
            CProfileStore store;
            store.NewPlayer("MAYA", true);
            store.m_current.m_storyLevels[0] = 4;
            store.m_current.m_nStoryScore = 4321;
            store.Save();
            CHiScoreTable scores;
            scores.AddScore(0, "MAYA", 3, 4321);
        }
        fs_layer::SetRootFolder(m_root);
        std::ofstream(m_game + "/config.ini", std::ios::binary) << "[System]\r\ncnv=0\r\n32bits=1\r\n";
        for (const char* name : kHerFiles) {
            const std::string path = m_game + "/" + name, backup = m_home + "/backup/" + fs::path(name).filename().string();
            MakeHers(path, 0664);
            fs::remove(backup);
            ASSERT_EQ(::link(path.c_str(), backup.c_str()), 0) << name;
            m_bytes[name] = ReadText(path);
        }
    }

    static constexpr const char* kHerFiles[] = {"config.ini", "data/save.dat", "data/hiscores.dat"};

    std::string Log() const { return ReadText(m_game + "/Palmora.log"); }
    std::string Err() const { return ReadText(m_root + "/her.err"); }
    static std::uint64_t LinksOf(const std::string& path)
    {
        struct stat st;
        return ::lstat(path.c_str(), &st) == 0 ? st.st_nlink : 0;
    }
    // The first story row of the high-score file: its score and name.
    std::string FirstStoryRow() const
    {
        const std::string bytes = ReadText(m_game + "/data/hiscores.dat");
        if (bytes.size() < 24)
            return std::string();
        std::int32_t score = 0;
        std::memcpy(&score, bytes.data() + 4, sizeof score);
        return std::to_string(score) + " " + std::string(bytes.c_str() + 8);
    }

    void MakeHers(const std::string& path, unsigned mode) const
    {
        const passwd* her = ::getpwnam(kPlayer);
        ASSERT_NE(her, nullptr);
        ASSERT_EQ(::lchown(path.c_str(), her->pw_uid, her->pw_gid), 0) << path;
        ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
    }

    // The peer listed as a member of her group, or not.
    bool SetPeerInHerGroup(bool member)
    {
        if (!m_accounts.SetMembers(kPlayer, member ? std::vector<std::string>{kPeer} : std::vector<std::string>{}))
            return false;
        const group* hers = ::getgrnam(kPlayer);
        bool listed = false;
        for (char** name = hers != nullptr ? hers->gr_mem : nullptr; name != nullptr && *name != nullptr; ++name)
            listed = listed || std::strcmp(*name, kPeer) == 0;
        return hers != nullptr && listed == member;
    }

    // A second entry of the group database with her group's id that lists the peer (groupadd -o):
    // the kernel gives him her group at login as well.
    bool SetPeerInSecondEntry(bool member)
    {
        const passwd* her = ::getpwnam(kPlayer);
        if (her == nullptr)
            return false;
        if (member ? !m_accounts.AddGroupWithId(kSecondEntry, her->pw_gid, {kPeer}) : !m_accounts.RemoveGroup(kSecondEntry))
            return false;
        const group* second = ::getgrnam(kSecondEntry);
        return (second != nullptr) == member && (!member || second->gr_gid == her->pw_gid);
    }

    CPrivateAccounts m_accounts;  // hers and the peer's, in a mount namespace of the test's own
    std::string m_program, m_home, m_game;
    std::map<std::string, std::string> m_bytes;  // her files' bytes as she made them
};

// Her own backups kept as hard links of her configuration and stores, in a folder of her group:
// no one else may add names there, so they are hers. Starts keep her settings (the configuration
// is neither removed nor converted again) and read her progress and her score. Byte code is judged
// without her group's exception: a cache made while her folders were 0755 is neither used nor
// written once they are 0775 again. Once the group has a second member, listed in her group's
// entry or in a second entry with its id, that folder is one others may add names to: a hard link
// there is not taken as hers, here her backups' and one to a private file of hers at the
// configuration's name (the game cannot tell who made a hard link, so root makes it). Nothing is
// read, quoted, removed or written over; the log and a window say why. Her group her own again,
// a folder on the way open to everyone changes nothing: no one else may add a name in hers,
// whether it is 0775 or 0755.
TEST_F(PrivateGroupTest, HerOwnHardLinksAreHersUntilHerGroupHasAnotherMember)
{
    MakeHerFilesWithBackups();
    const auto setFolders = [&](unsigned mode) {
        for (const char* folder : {"effects", "data"})
            ASSERT_EQ(::chmod((m_game + "/" + folder).c_str(), mode), 0) << folder;
    };
    setFolders(0755);
    EXPECT_EQ(RunAsHer({"--frames", "5"}), 0);
    const std::string cache = ReadText(m_game + "/effects/effects.bc");
    ASSERT_FALSE(cache.empty()) << "a cache kept where only she may write";
    const fs::file_time_type cacheTime = fs::last_write_time(m_game + "/effects/effects.bc");
    setFolders(0775);
    const auto expectHers = [&](const std::string& log, const std::string& effects) {
        EXPECT_EQ(Err(), "");
        EXPECT_NE(log.find("COMPILE DATE"), std::string::npos);
        EXPECT_EQ(log.find("[W]"), std::string::npos) << log;
        EXPECT_EQ(log.find("[E]"), std::string::npos) << log;
        EXPECT_EQ(log.find("Please wait"), std::string::npos) << "converted again: the configuration was not read";
        EXPECT_TRUE(ReadText(m_game + "/config.ini") == m_bytes["config.ini"]);
        EXPECT_EQ(LinksOf(m_game + "/config.ini"), 2u) << "her settings, left with their backup";
        // Read, so saved again at the end under its name alone; the backup keeps what it held.
        EXPECT_EQ(LinksOf(m_game + "/data/save.dat"), 1u) << "not read, so not saved";
        EXPECT_NE(ReadText(m_game + "/data/save.dat").find("MAYA"), std::string::npos);
        EXPECT_TRUE(ReadText(m_home + "/backup/save.dat") == m_bytes["data/save.dat"]);
        EXPECT_EQ(FirstStoryRow(), "4321 MAYA");
        const std::string noCache = "[I] Resource: No byte-code cache effects/effects.bc is used or written here: its "
                                    "group may write folder " + effects;
        EXPECT_NE(log.find(noCache), std::string::npos) << log;
    };
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        EXPECT_EQ(RunAsHer({"--frames", "5"}), 0);
        expectHers(Log(), m_game + "/effects");
        EXPECT_TRUE(ReadText(m_game + "/effects/effects.bc") == cache) << "written in a folder her group may write";
        EXPECT_TRUE(fs::last_write_time(m_game + "/effects/effects.bc") == cacheTime);
    }

    const std::string secret = m_home + "/private";
    const auto expectLeftAlone = [&](const std::string& log) {
        EXPECT_EQ(Err(), "");
        for (const char* name : kHerFiles) {
            SCOPED_TRACE(name);
            const std::string path = m_game + "/" + name;
            EXPECT_TRUE(ReadText(path) == m_bytes[name]) << "written over";
            EXPECT_EQ(LinksOf(path), 2u) << "removed or replaced";
            std::string gamePath = name;
            std::replace(gamePath.begin(), gamePath.end(), '/', '\\');
            EXPECT_NE(log.find("[W] File " + gamePath + ": another name of a file of this user's (a hard link), in a "
                               "folder others may write; it is not read, and this run writes nothing over it"),
                      std::string::npos)
                << log;
        }
        EXPECT_EQ(log.find("privateWord"), std::string::npos) << "her private file quoted into the log";
        EXPECT_NE(log.find("[I] Resource: No byte-code cache effects/effects.bc is used or written here: its group "
                           "may write folder " + m_game + "/effects"),
                  std::string::npos);
        EXPECT_FALSE(fs::exists(m_game + "/effects/effects.bc"));
    };
    const struct {
        const char* way;
        bool secondEntry;
    } members[] = {{"listed in her group's entry", false}, {"listed in a second entry with her group's id", true}};
    const auto setPeer = [&](bool secondEntry, bool member) {
        return secondEntry ? SetPeerInSecondEntry(member) : SetPeerInHerGroup(member);
    };
    for (const auto& member : members) {
        SCOPED_TRACE(member.way);
        ASSERT_TRUE(setPeer(member.secondEntry, true));
        MakeHerFilesWithBackups();
        std::ofstream(secret, std::ios::binary) << "[System]\r\nsecret=privateWord3\r\n";
        MakeHers(secret, 0600);
        fs::remove(m_game + "/config.ini");
        ASSERT_EQ(::link(secret.c_str(), (m_game + "/config.ini").c_str()), 0);
        m_bytes["config.ini"] = ReadText(secret);
        fs::remove(m_game + "/effects/effects.bc");
        fs::remove(m_game + "/data/cache.key");
        const std::string shot = m_home + "/run/not-read.png";  // where she may write
        EXPECT_EQ(RunAsHer({"--frames", std::to_string(MenuFrame() + 90), "--screenshot", shot}), 0);
        expectLeftAlone(Log());
        ASSERT_TRUE(fs::exists(shot));
        fs::rename(shot, m_root + "/not-read-window.png");
        const std::uint32_t frame = ShotPixel(400, 182, "not-read-window");
        EXPECT_TRUE((frame >> 16 & 0xFF) > 180 && (frame & 0xFF) < 130) << std::hex << frame << ": the window's gold frame";
        ASSERT_TRUE(setPeer(member.secondEntry, false));
    }

    // Her group her own again, but the folder of homes on the way open to everyone: someone else
    // could move her folders about there, but add no name in them, so her hard links are hers,
    // in her 0775 folders as in 0755 ones.
    ASSERT_EQ(::chmod((m_root + "/homes").c_str(), 0777), 0);
    for (unsigned mode : {0775u, 0755u}) {
        SCOPED_TRACE(mode);
        MakeHerFilesWithBackups();
        ASSERT_EQ(::chmod(m_game.c_str(), mode), 0);
        setFolders(mode);
        EXPECT_EQ(RunAsHer({"--frames", "5"}), 0);
        const std::string log = Log();
        if (mode == 0775u) {
            expectHers(log, m_game + "/effects");
            continue;
        }
        EXPECT_EQ(log.find("[W]"), std::string::npos) << log;
        EXPECT_EQ(LinksOf(m_game + "/config.ini"), 2u);
        EXPECT_EQ(FirstStoryRow(), "4321 MAYA");
    }
}

// Files of hers that she can't read: her save made 0000 by mistake, or her stores and
// configuration root's 0600 after a run under sudo. They are no damage: each is left where and as
// it is (its bytes, owner and mode; nothing set aside), this run writes nothing over it, and the
// log and a window say what can't be read and why, and whose it is where it isn't hers. Once she
// may read them again, the next start reads them. A store that was read whole and does not parse
// is damage, and is still kept aside.
TEST_F(PrivateGroupTest, FilesSheCantReadAreLeftAsTheyAreAndTold)
{
    const struct {
        const char* what;
        std::vector<const char*> files;
        bool roots;  // root's 0600, else hers 0000
    } cases[] = {
        {"her save made 0000", {"data/save.dat"}, false},
        {"root's after a run under sudo", {"config.ini", "data/save.dat", "data/hiscores.dat"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MakeHerFilesWithBackups();
        struct stat before[3];
        for (std::size_t i = 0; i < c.files.size(); ++i) {
            const std::string path = m_game + "/" + c.files[i];
            if (c.roots) {
                ASSERT_EQ(::chown(path.c_str(), 0, 0), 0);
            }
            ASSERT_EQ(::chmod(path.c_str(), c.roots ? 0600 : 0000), 0);
            ASSERT_EQ(::lstat(path.c_str(), &before[i]), 0);
        }
        const std::string shot = m_home + "/run/cant-read.png";
        EXPECT_EQ(RunAsHer({"--frames", std::to_string(MenuFrame() + 90), "--screenshot", shot}), 0);
        EXPECT_EQ(Err(), "");
        const std::string log = Log();
        EXPECT_EQ(log.find("damaged"), std::string::npos) << log;
        for (std::size_t i = 0; i < c.files.size(); ++i) {
            SCOPED_TRACE(c.files[i]);
            const std::string path = m_game + "/" + c.files[i];
            struct stat after;
            ASSERT_EQ(::lstat(path.c_str(), &after), 0);
            EXPECT_TRUE(ReadText(path) == m_bytes[c.files[i]]) << "written over";
            EXPECT_EQ(after.st_ino, before[i].st_ino) << "replaced";
            EXPECT_EQ(after.st_uid, before[i].st_uid);
            EXPECT_EQ(after.st_mode, before[i].st_mode);
            EXPECT_TRUE(fs_layer::FindFiles(path + ".bad.*").empty()) << "set aside";
            std::string gamePath = c.files[i];
            std::replace(gamePath.begin(), gamePath.end(), '/', '\\');
            EXPECT_NE(log.find("[W] File " + gamePath + " can't be read (Permission denied" +
                               (c.roots ? "; it belongs to root" : "") + "); this run writes nothing over it\n"),
                      std::string::npos)
                << log;
        }
        ASSERT_TRUE(fs::exists(shot));
        fs::rename(shot, m_root + "/cant-read-window.png");
        const std::uint32_t frame = ShotPixel(400, 182, "cant-read-window");
        EXPECT_TRUE((frame >> 16 & 0xFF) > 180 && (frame & 0xFF) < 130) << std::hex << frame << ": the window's gold frame";

        for (const char* name : c.files)
            MakeHers(m_game + "/" + name, 0664);
        EXPECT_EQ(RunAsHer({"--frames", "5"}), 0);
        const std::string again = Log();
        EXPECT_EQ(again.find("[W]"), std::string::npos) << again;
        EXPECT_EQ(again.find("Please wait"), std::string::npos) << "her configuration was not read";
        EXPECT_EQ(FirstStoryRow(), "4321 MAYA");
        EXPECT_NE(ReadText(m_game + "/data/save.dat").find("MAYA"), std::string::npos);
    }

    const std::string damaged = m_bytes["data/save.dat"].substr(0, 10);
    std::ofstream(m_game + "/data/save.dat", std::ios::binary | std::ios::trunc) << damaged;
    EXPECT_EQ(RunAsHer({"--frames", "5"}), 0);
    EXPECT_NE(Log().find("[W] File data\\save.dat is damaged, kept as data\\save.dat.bad.1; defaults used"),
              std::string::npos)
        << Log();
    EXPECT_TRUE(ReadText(m_game + "/data/save.dat.bad.1") == damaged);
}

}  // namespace

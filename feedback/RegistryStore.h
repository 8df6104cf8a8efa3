// RegistryStore: the client's per-user settings in place of the Windows registry: keys named by backslash paths
// ("Software\Quenlo Games\Feedback Services\1.0"), each with typed values. Key and value names compare without
// regard to case. The file is "$XDG_CONFIG_HOME/NimbraClient/registry.txt" (or "~/.config/..."), UTF-8 text:
//   ; comment
//   [Software\Quenlo Games\Feedback Services\1.0\Games\0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9]
//   "Enabled"=dword:00000001              (REG_DWORD: 8 hexadecimal digits)
//   "First Run"=qword:01DA0B1C2D3E4F50    (REG_QWORD: 16 hexadecimal digits)
//   "User"=hex:00,11,22,33                (REG_BINARY: bytes, at most kMaxBinaryBytes)
//   "Name"="text with \" and \\ escaped"  (REG_SZ)
// Lines that do not follow this form are skipped. Every change re-reads the file, applies itself and writes
// the whole file through a temporary file and a rename, under a lock shared with other processes; a
// temporary that a crash left ("registry.txt.tmp.<pid>.<n>", a file of hers) goes with the next change.
// The folder and the file are the user's alone: a folder made here is 0700, and a folder or file that is a
// link, another user's or one others may change is neither read nor written (one line on standard error).
// A read that finds it so finds nothing, as a read of a missing value does: RefusedReads() tells the two
// apart, for a caller to whom "not stored" and "not read" must not mean the same.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class FeedbackFileLock;

class RegistryStore {
public:
    enum ValueType : std::uint32_t { kString = 1, kBinary = 3, kDword = 4, kQword = 11 };  // REG_ numbers
    struct Value {
        ValueType Type = kBinary;
        std::vector<std::uint8_t> Data;  // DWORD and QWORD little-endian, strings UTF-16LE without terminator
    };
    static constexpr std::size_t kMaxFileBytes = 1u << 20;
    static constexpr std::size_t kMaxBinaryBytes = 4096;

    static std::string DefaultPath();
    explicit RegistryStore(std::string path);
    const std::string& Path() const { return m_path; }
    // How many reads so far found the folder or the file refused (and so read nothing). A caller
    // compares it before and after its reads.
    std::uint64_t RefusedReads() const { return m_nRefusedReads.load(); }

    // Creates the key when missing. False when the file cannot be locked or written.
    [[nodiscard]] bool CreateKey(std::u16string_view key);
    bool KeyExists(std::u16string_view key) const;
    std::optional<Value> Read(std::u16string_view key, std::u16string_view name) const;
    [[nodiscard]] bool Write(std::u16string_view key, std::u16string_view name, const Value& value);
    [[nodiscard]] bool Delete(std::u16string_view key, std::u16string_view name);

    // Typed reads: a value of another type or size counts as absent.
    std::optional<std::uint32_t> ReadDword(std::u16string_view key, std::u16string_view name) const;
    std::optional<std::uint64_t> ReadQword(std::u16string_view key, std::u16string_view name) const;
    std::optional<std::vector<std::uint8_t>> ReadBinary(std::u16string_view key, std::u16string_view name,
                                                        std::size_t size) const;
    static Value Dword(std::uint32_t value);
    static Value Qword(std::uint64_t value);
    static Value Binary(const std::uint8_t* data, std::size_t size);
    static Value String(std::u16string_view text);

private:
    using Values = std::vector<std::pair<std::u16string, Value>>;
    using Keys = std::vector<std::pair<std::u16string, Values>>;

    static void Parse(std::string_view text, Keys& keys);
    // Through the lock's folder (held or not). False when the folder or a file there is not taken or
    // can't be read whole (not hers alone, a link, not a regular file, too large): writing then would
    // replace settings that were never read.
    [[nodiscard]] bool Load(const FeedbackFileLock& lock, Keys& keys) const;
    Keys LoadForReading() const;  // a file not read reads as empty
    [[nodiscard]] bool Save(const FeedbackFileLock& lock, const Keys& keys) const;
    std::string Folder() const;   // the settings folder
    std::string Name() const;     // the file's name in it
    std::string LockName() const { return Name() + ".lock"; }
    bool EnsureFolder() const;    // the folders above the settings folder
    // Under the lock: loads, lets change() edit the keys and saves them when it says it changed
    // something. True when nothing needed changing or the save succeeded. `create` makes the folder.
    template <class Change>
    [[nodiscard]] bool Update(bool create, Change change);

    void RemoveLeftTemporaries(const FeedbackFileLock& lock) const;

    std::string m_path;
    mutable std::atomic<std::uint64_t> m_nRefusedReads{0};
};

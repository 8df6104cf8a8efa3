/*
 * Keeps per-user settings in one text file laid out as bracketed keys holding named, typed values
 * (dword, qword, hex bytes or quoted text). Each read loads and parses the whole file through
 * LoadForReading, taking the folder lock when it can. Each change goes through Update: lock, load,
 * change the in-memory list, then rewrite the file through lock.Replace. Keys and value names are
 * matched regardless of case, and their order is kept. A load that refuses the file counts one in
 * m_nRefusedReads, which callers compare before and after a read.
 */
#include "feedback/RegistryStore.h"

#include <cstdlib>
#include <sstream>

#include "feedback/WideText.h"
#include "platform/TellOnce.h"
#include "platform/bytes/CByteReader.h"
#include "platform/bytes/CByteWriter.h"
#include "platform/feedback_sys/FeedbackFileLock.h"
#include "platform/files/HostFiles.h"

namespace {

// Longer lines are skipped whole in Parse.
constexpr std::size_t kMaxLineChars = 16384;

// Linear scan that returns the first entry whose name matches regardless of case.
template <typename Entries>
auto FindNoCase(Entries& entries, std::u16string_view name) -> decltype(entries.begin())
{
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (WideText::EqualsNoCase(it->first, name))
            return it;
    }
    return entries.end();
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The digit count must be exact. "dword:0000001A" gives 26, while "dword:1A" is rejected.
bool ParseHexNumber(std::string_view text, std::size_t digits, std::uint64_t& out)
{
    if (text.size() != digits)
        return false;
    out = 0;
    for (char c : text) {
        const int d = HexDigit(c);
        if (d < 0)
            return false;
        out = out << 4 | static_cast<std::uint64_t>(d);
    }
    return true;
}

// Bytes are two hex digits separated by commas: "0A,FF" gives {0x0A, 0xFF}. A trailing comma, or
// more than kMaxBinaryBytes bytes, fails. Empty text gives no bytes.
bool ParseHexBytes(std::string_view text, std::vector<std::uint8_t>& out)
{
    out.clear();
    if (text.empty())
        return true;
    for (std::size_t pos = 0;; pos += 3) {
        std::uint64_t byte = 0;
        if (out.size() >= RegistryStore::kMaxBinaryBytes || pos + 2 > text.size() ||
            !ParseHexNumber(text.substr(pos, 2), 2, byte))
            return false;
        out.push_back(static_cast<std::uint8_t>(byte));
        if (pos + 2 == text.size())
            return true;
        if (text[pos + 2] != ',')
            return false;
    }
}

// A quoted text at the start of line; its end is returned in end.
bool ParseQuoted(std::string_view line, std::string& out, std::size_t& end)
{
    // A backslash takes the next character literally, so "a\"b" yields a"b with end just past the
    // closing quote. A line with no closing quote fails.
    out.clear();
    if (line.empty() || line[0] != '"')
        return false;
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (line[i] == '"') {
            end = i + 1;
            return true;
        }
        if (line[i] == '\\' && i + 1 < line.size())
            ++i;
        out += line[i];
    }
    return false;
}

// Inverse of ParseQuoted, except that newlines become spaces and so do not survive a save.
std::string Quoted(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\n' || c == '\r')
            c = ' ';  // a value never breaks the line structure
        out += c;
    }
    return out + "\"";
}

// An odd last byte is dropped.
std::u16string Utf16FromBytes(const std::vector<std::uint8_t>& data)
{
    std::u16string text;
    CByteReader in(data.data(), data.size());
    for (std::uint16_t unit = 0; in.ReadU16(unit);)
        text += static_cast<char16_t>(unit);
    return text;
}

bool ParseValue(std::string_view text, RegistryStore::Value& value)
{
    std::uint64_t number = 0;
    // The prefixes are tried in order. Anything else must be exactly one quoted text filling the
    // rest of the line.
    if (text.substr(0, 6) == "dword:") {
        if (!ParseHexNumber(text.substr(6), 8, number))
            return false;
        value = RegistryStore::Dword(static_cast<std::uint32_t>(number));
        return true;
    }
    if (text.substr(0, 6) == "qword:") {
        if (!ParseHexNumber(text.substr(6), 16, number))
            return false;
        value = RegistryStore::Qword(number);
        return true;
    }
    if (text.substr(0, 4) == "hex:") {
        value.Type = RegistryStore::kBinary;
        return ParseHexBytes(text.substr(4), value.Data);
    }
    std::string quoted;
    std::size_t end = 0;
    if (!ParseQuoted(text, quoted, end) || end != text.size())
        return false;
    value = RegistryStore::String(WideText::FromUtf8(quoted));
    return true;
}

// Upper-case digits, fixed width, high digit first. FormatHex(26, 8) gives "0000001A".
std::string FormatHex(std::uint64_t value, int digits)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += kHex[(value >> shift) & 0xF];
    return out;
}

std::string FormatValue(const RegistryStore::Value& value)
{
    CByteReader in(value.Data.data(), value.Data.size());
    std::uint32_t dword = 0;
    std::uint64_t qword = 0;
    switch (value.Type) {
    case RegistryStore::kDword:
        // A dword or qword whose data has the wrong size falls through to the hex form, so its
        // bytes still survive a save.
        if (value.Data.size() == 4 && in.ReadU32(dword))
            return "dword:" + FormatHex(dword, 8);
        break;
    case RegistryStore::kQword:
        if (value.Data.size() == 8 && in.ReadU64(qword))
            return "qword:" + FormatHex(qword, 16);
        break;
    case RegistryStore::kString:
        return Quoted(WideText::ToUtf8(Utf16FromBytes(value.Data)));
    case RegistryStore::kBinary:
        break;
    }
    std::string out = "hex:";  // binary, and a number of an odd size, keep their bytes
    for (std::size_t i = 0; i < value.Data.size(); ++i)
        out += (i == 0 ? "" : ",") + FormatHex(value.Data[i], 2);
    return out;
}

// What the lock refused: its folder, or (where a change needs it) the lock file.
void TellRefused(const FeedbackFileLock& lock, bool lockNeeded)
{
    // Nothing is told when nothing was refused, or when the folder is open and the caller can go
    // on without the lock, as reads do.
    if (lock.Refused().empty() || (lock.FolderOpen() && !lockNeeded))
        return;
    const std::string why = lock.Why().Text();
    TellOnce(lock.FolderOpen()
             ? "[W] NimbraClient: File " + lock.Refused() + ": " + why + "; the settings are not changed"
             : "[W] NimbraClient: Folder " + lock.Refused() + ": " + why +
                   "; no settings are read from it or written to it");
}

}  // namespace

std::string RegistryStore::DefaultPath()
{
    // XDG_CONFIG_HOME is used only when it is absolute; otherwise HOME/.config. For example,
    // HOME=/home/u gives /home/u/.config/NimbraClient/registry.txt. With neither set, the path is
    // empty: reads then return nothing and every change fails.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    if (config != nullptr && config[0] == '/') {
        folder = config;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] == '\0')
            return {};
        folder = host_files::Join(home, ".config");
    }
    return host_files::Join(host_files::Join(folder, "NimbraClient"), "registry.txt");
}

RegistryStore::RegistryStore(std::string path) : m_path(std::move(path)) {}

std::string RegistryStore::Folder() const
{
    const std::string folder = host_files::ParentFolder(m_path);
    // A bare file name lives in the current folder.
    return folder.empty() ? "." : folder;
}

std::string RegistryStore::Name() const
{
    return host_files::FileName(m_path);
}

bool RegistryStore::EnsureFolder() const
{
    // The settings folder itself is made by the lock, the user's alone.
    const std::string above = host_files::ParentFolder(Folder());
    // Only the folders above the settings folder are made here. An empty parent needs nothing.
    return above.empty() || host_files::CreateFolders(above);
}

void RegistryStore::Parse(std::string_view text, Keys& keys)
{
    Values* current = nullptr;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line[0] == ';' || line.size() > kMaxLineChars)
            continue;
        if (line[0] == '[') {
            current = nullptr;
            // A header must end in ']' and hold at least one character, so "[]" is skipped. A bad
            // header also clears current, dropping the values under it until the next good header.
            if (line.back() != ']' || line.size() < 3)
                continue;
            const std::u16string key = WideText::FromUtf8(line.substr(1, line.size() - 2));
            auto it = FindNoCase(keys, key);
            if (it == keys.end())
                it = keys.insert(keys.end(), {key, Values()});
            current = &it->second;
            continue;
        }
        std::string name;
        std::size_t nameEnd = 0;
        Value value;
        // A value line is a quoted name, then '=', then the value, with no spaces between them.
        // Values before any header are dropped.
        if (current == nullptr || !ParseQuoted(line, name, nameEnd) || nameEnd >= line.size() ||
            line[nameEnd] != '=' || !ParseValue(line.substr(nameEnd + 1), value))
            continue;
        const std::u16string wideName = WideText::FromUtf8(name);
        // A repeated name keeps its first position and takes the last value.
        auto it = FindNoCase(*current, wideName);
        if (it == current->end())
            current->emplace_back(wideName, std::move(value));
        else
            it->second = std::move(value);
    }
}

bool RegistryStore::Load(const FeedbackFileLock& lock, Keys& keys) const
{
    keys.clear();
    // With the folder not open, the load succeeds only when the folder does not exist yet.
    if (!lock.FolderOpen())
        return lock.FolderMissing();  // no folder yet: an empty store
    std::vector<std::uint8_t> bytes;
    host_files::FileReason why;
    switch (lock.Read(Name(), bytes, kMaxFileBytes, &why)) {
    case host_files::ERead::kMissing:
        return true;
    case host_files::ERead::kRead:
        Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), keys);
        return true;
    case host_files::ERead::kLink:
    case host_files::ERead::kNotAFile:
    case host_files::ERead::kUnreadable:
    case host_files::ERead::kTooLarge:
        break;
    }
    // A refused file is reported once, and false keeps Update from writing over it.
    TellOnce("[W] NimbraClient: File " + m_path + ": " + why.Text() + "; it is not read, and nothing is written over it");
    return false;
}

RegistryStore::Keys RegistryStore::LoadForReading() const
{
    Keys keys;
    if (m_path.empty())
        return keys;
    // The lock is requested without creating the folder, and reading goes on even when it is not
    // held. Leftover temporaries are removed only while it is held.
    FeedbackFileLock lock(Folder(), LockName(), false);
    TellRefused(lock, false);
    if (lock.Locked())
        RemoveLeftTemporaries(lock);
    // Read without the lock where it can't be taken; a file not read reads as empty, and is counted.
    if (!Load(lock, keys))
        m_nRefusedReads.fetch_add(1);
    return keys;
}

bool RegistryStore::Save(const FeedbackFileLock& lock, const Keys& keys) const
{
    std::ostringstream out;
    // The whole file is rewritten, header comment first, on every save.
    out << "; NimbraClient per-user settings. Keys in brackets; values dword:, qword:, hex: or quoted text.\n";
    for (const auto& [key, values] : keys) {
        out << '[' << WideText::ToUtf8(key) << "]\n";
        for (const auto& [name, value] : values)
            out << Quoted(WideText::ToUtf8(name)) << '=' << FormatValue(value) << '\n';
    }
    return lock.Replace(Name(), out.str());
}

template <class Change>
bool RegistryStore::Update(bool create, Change change)
{
    // Only changes that may create things make the folders above the settings folder.
    if (m_path.empty() || (create && !EnsureFolder()))
        return false;
    FeedbackFileLock lock(Folder(), LockName(), create);
    TellRefused(lock, true);
    Keys keys;
    // A load that refused the file refuses the change, so an unknown file is never replaced.
    if (!lock.Locked() || !Load(lock, keys))
        return false;
    RemoveLeftTemporaries(lock);
    // A change that returns false writes nothing, yet counts as success. CreateKey on an existing
    // key returns true this way.
    return !change(keys) || Save(lock, keys);
}

// Every write has a temporary of its own and makes it under the lock, so any found while the lock is
// held is one that a crash left. Only a regular file of hers goes (host_files::RemoveOwnFileAt).
void RegistryStore::RemoveLeftTemporaries(const FeedbackFileLock& lock) const
{
    // Temporaries are found by the name prefix of the settings file.
    lock.RemoveLeftovers(Name() + ".tmp.");
}

bool RegistryStore::CreateKey(std::u16string_view key)
{
    return Update(true, [&](Keys& keys) {
        if (FindNoCase(keys, key) != keys.end())
            return false;
        keys.emplace_back(std::u16string(key), Values());
        return true;
    });
}

bool RegistryStore::KeyExists(std::u16string_view key) const
{
    Keys keys = LoadForReading();
    return FindNoCase(keys, key) != keys.end();
}

std::optional<RegistryStore::Value> RegistryStore::Read(std::u16string_view key, std::u16string_view name) const
{
    Keys keys = LoadForReading();
    const auto k = FindNoCase(keys, key);
    if (k == keys.end())
        return std::nullopt;
    const auto v = FindNoCase(k->second, name);
    if (v == k->second.end())
        return std::nullopt;
    return v->second;
}

bool RegistryStore::Write(std::u16string_view key, std::u16string_view name, const Value& value)
{
    return Update(true, [&](Keys& keys) {
        auto k = FindNoCase(keys, key);
        // A missing key is created, so Write needs no CreateKey before it.
        if (k == keys.end())
            k = keys.insert(keys.end(), {std::u16string(key), Values()});
        auto v = FindNoCase(k->second, name);
        if (v == k->second.end())
            k->second.emplace_back(std::u16string(name), value);
        else
            v->second = value;
        return true;
    });
}

bool RegistryStore::Delete(std::u16string_view key, std::u16string_view name)
{
    // With false, a missing folder is not created. A missing key or name returns true without
    // writing.
    return Update(false, [&](Keys& keys) {
        auto k = FindNoCase(keys, key);
        if (k == keys.end())
            return false;
        auto v = FindNoCase(k->second, name);
        if (v == k->second.end())
            return false;
        k->second.erase(v);
        return true;
    });
}

std::optional<std::uint32_t> RegistryStore::ReadDword(std::u16string_view key, std::u16string_view name) const
{
    const std::optional<Value> value = Read(key, name);
    std::uint32_t number = 0;
    // A value of another type or size reads as absent, just like a missing one.
    if (!value || value->Type != kDword || value->Data.size() != 4 ||
        !CByteReader(value->Data.data(), value->Data.size()).ReadU32(number))
        return std::nullopt;
    return number;
}

std::optional<std::uint64_t> RegistryStore::ReadQword(std::u16string_view key, std::u16string_view name) const
{
    const std::optional<Value> value = Read(key, name);
    std::uint64_t number = 0;
    if (!value || value->Type != kQword || value->Data.size() != 8 ||
        !CByteReader(value->Data.data(), value->Data.size()).ReadU64(number))
        return std::nullopt;
    return number;
}

std::optional<std::vector<std::uint8_t>> RegistryStore::ReadBinary(std::u16string_view key,
                                                                   std::u16string_view name, std::size_t size) const
{
    std::optional<Value> value = Read(key, name);
    // The size must match exactly; a shorter or longer blob reads as absent.
    if (!value || value->Type != kBinary || value->Data.size() != size)
        return std::nullopt;
    return std::move(value->Data);
}

RegistryStore::Value RegistryStore::Dword(std::uint32_t value)
{
    Value out{kDword, {}};
    // A dword always holds four bytes and a qword eight, the sizes that ReadDword, ReadQword and
    // FormatValue check.
    CByteWriter(out.Data).WriteU32(value);
    return out;
}

RegistryStore::Value RegistryStore::Qword(std::uint64_t value)
{
    Value out{kQword, {}};
    CByteWriter(out.Data).WriteU64(value);
    return out;
}

RegistryStore::Value RegistryStore::Binary(const std::uint8_t* data, std::size_t size)
{
    return Value{kBinary, std::vector<std::uint8_t>(data, data + size)};
}

RegistryStore::Value RegistryStore::String(std::u16string_view text)
{
    Value out{kString, {}};
    CByteWriter data(out.Data);
    // Text is stored as two bytes per UTF-16 unit with no terminator, the form that Utf16FromBytes
    // reads back.
    for (char16_t c : text)
        data.WriteU16(c);
    return out;
}

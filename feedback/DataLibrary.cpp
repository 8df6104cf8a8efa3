/*
 * Opens an ELF shared object, either read from disk or handed over as bytes, finds one named
 * section in it and parses a directory of typed, named resources stored in that section. Lookups
 * then return pointers into the kept file bytes. Open feeds OpenBytes, which runs FindSection and
 * then ReadDirectory and clears both the file and the entries on any failure, so an object holds
 * either a whole usable file with its entries or nothing. LoadIni uses a temporary library to
 * fetch an enciphered resource and its check record. It deciphers the resource with a key mixed
 * from the version resource's file name and accepts the text only when the checksum matches.
 */
#include "feedback/DataLibrary.h"

#include <cstring>

#include "feedback/XxteaCipher.h"
#include "platform/bytes/CByteReader.h"
#include "platform/files/HostFiles.h"

namespace {

// ELF type value for a shared object; FindSection refuses files of any other type.
constexpr std::uint16_t kElfTypeShared = 3;
// A section of this type takes no bytes in the file, so its offset and size cannot locate data.
constexpr std::uint32_t kSectionNoBits = 8;

// The fields of the ELF header and section headers that the reader needs, for both word sizes.
struct ElfLayout {
    // The defaults are the 64-bit offsets; LayoutFor replaces all of them for a 32-bit file.
    bool wide = true;
    std::size_t shoffAt = 40, shentsizeAt = 58, shnumAt = 60, shstrndxAt = 62;
    std::size_t sectionHeaderBytes = 64, offsetAt = 24, sizeAt = 32;
};

ElfLayout LayoutFor(std::uint8_t elfClass)
{
    ElfLayout layout;
    // Class 1 is a 32-bit file: the section table offset sits at 32 instead of 40, and section
    // headers are 40 bytes with 4-byte offset and size fields at 16 and 20.
    if (elfClass == 1)
        layout = ElfLayout{false, 32, 46, 48, 50, 40, 16, 20};
    return layout;
}

// Widens a 32-bit word to 64 bits so both classes are handled alike; out is assigned even when the
// read fails.
bool ReadWord(CByteReader& in, bool wide, std::uint64_t& out)
{
    if (wide)
        return in.ReadU64(out);
    std::uint32_t word = 0;
    const bool ok = in.ReadU32(word);
    out = word;
    return ok;
}

struct SectionHeader {
    std::uint32_t name = 0, type = 0;
    std::uint64_t offset = 0, size = 0;
};

// Reads the name index and type at the header's start, then seeks to the offset field; any read
// past the file's end fails through the reader.
bool ReadSectionHeader(const std::vector<std::uint8_t>& file, const ElfLayout& layout, std::uint64_t at,
                       SectionHeader& out)
{
    CByteReader in(file.data(), file.size());
    return in.Seek(at) && in.ReadU32(out.name) && in.ReadU32(out.type) && in.Seek(at + layout.offsetAt) &&
           ReadWord(in, layout.wide, out.offset) && ReadWord(in, layout.wide, out.size);
}

// Only A to Z are lowered, by adding 32; every other byte must match exactly.
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char ca = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] + 32) : a[i];
        const char cb = (b[i] >= 'A' && b[i] <= 'Z') ? static_cast<char>(b[i] + 32) : b[i];
        if (ca != cb)
            return false;
    }
    return true;
}

// One length byte, then that many bytes; a length of zero or above maxLength is refused.
bool ReadShortText(CByteReader& in, std::size_t maxLength, std::string& out)
{
    std::uint8_t length = 0;
    const std::uint8_t* bytes = nullptr;
    if (!in.ReadU8(length) || length == 0 || length > maxLength || !in.View(length, bytes))
        return false;
    out.assign(reinterpret_cast<const char*>(bytes), length);
    return true;
}

}  // namespace

bool DataLibrary::Open(const std::string& path)
{
    m_file.clear();
    m_entries.clear();
    std::vector<std::uint8_t> bytes;
    // The file and entries were cleared first, so a failed read leaves the object empty.
    if (host_files::ReadFile(path, bytes, kMaxFileBytes, host_files::ELinks::kMakersOwn) != host_files::ERead::kRead)
        return false;
    return OpenBytes(std::move(bytes));
}

bool DataLibrary::OpenBytes(std::vector<std::uint8_t> bytes)
{
    m_entries.clear();
    m_file = std::move(bytes);
    std::size_t offset = 0, size = 0;
    // The size limit is checked here as well, because bytes can reach OpenBytes without going
    // through Open.
    if (m_file.size() <= kMaxFileBytes && FindSection(offset, size) && ReadDirectory(offset, size))
        return true;
    m_file.clear();
    m_entries.clear();
    return false;
}

bool DataLibrary::FindSection(std::size_t& offset, std::size_t& size) const
{
    CByteReader in(m_file.data(), m_file.size());
    const std::uint8_t* ident = nullptr;
    if (!in.View(16, ident) || std::memcmp(ident, "\x7F" "ELF", 4) != 0 || (ident[4] != 1 && ident[4] != 2) ||
        ident[5] != 1)
        return false;  // only little-endian files: the directory's numbers are little-endian anyway
    const ElfLayout layout = LayoutFor(ident[4]);
    std::uint16_t type = 0, entrySize = 0, count = 0, namesIndex = 0;
    std::uint64_t tableOffset = 0;
    if (!in.ReadU16(type) || type != kElfTypeShared)
        return false;
    if (!in.Seek(layout.shoffAt) || !ReadWord(in, layout.wide, tableOffset) || !in.Seek(layout.shentsizeAt) ||
        !in.ReadU16(entrySize) || !in.ReadU16(count) || !in.ReadU16(namesIndex))
        return false;
    // A count of 0 with a table would be the extended form; our files never need it, so it is refused.
    if (count == 0 || entrySize < layout.sectionHeaderBytes || namesIndex >= count)
        return false;
    // The bound is taken from the bytes left after tableOffset, so nothing can overflow: 40
    // entries of 64 bytes need 2560 bytes past tableOffset.
    if (tableOffset > m_file.size() || std::uint64_t{count} * entrySize > m_file.size() - tableOffset)
        return false;

    SectionHeader names;
    if (!ReadSectionHeader(m_file, layout, tableOffset + std::uint64_t{namesIndex} * entrySize, names) ||
        names.type == kSectionNoBits || names.offset > m_file.size() || names.size > m_file.size() - names.offset)
        return false;
    const std::size_t wantedLength = std::strlen(kSectionName) + 1;
    for (std::uint16_t k = 0; k < count; ++k) {
        SectionHeader header;
        if (!ReadSectionHeader(m_file, layout, tableOffset + std::uint64_t{k} * entrySize, header))
            return false;
        // The wanted name and its terminating zero must fit inside the names section. Comparing
        // the zero too keeps a longer name that shares the prefix from matching.
        if (header.name >= names.size || names.size - header.name < wantedLength ||
            std::memcmp(m_file.data() + names.offset + header.name, kSectionName, wantedLength) != 0)
            continue;
        // The first section with the wanted name decides the result; if it is unusable, the search
        // fails instead of going on.
        if (header.type == kSectionNoBits || header.offset > m_file.size() ||
            header.size > m_file.size() - header.offset)
            return false;
        offset = static_cast<std::size_t>(header.offset);
        size = static_cast<std::size_t>(header.size);
        return true;
    }
    return false;
}

bool DataLibrary::ReadDirectory(std::size_t offset, std::size_t size)
{
    CByteReader in(m_file.data() + offset, size);
    const std::uint8_t* magic = nullptr;
    std::uint32_t version = 0, count = 0;
    // The expected layout is "NRES", a version and a count, then for each entry a type text of at
    // most 32 bytes, a name of at most 64 bytes, an offset and a length.
    if (!in.View(4, magic) || std::memcmp(magic, "NRES", 4) != 0 || !in.ReadU32(version) ||
        version != kDirectoryVersion || !in.ReadU32(count) || count == 0 || count > kMaxEntries)
        return false;
    for (std::uint32_t k = 0; k < count; ++k) {
        Entry entry;
        std::uint32_t at = 0, length = 0;
        if (!ReadShortText(in, 32, entry.Type) || !ReadShortText(in, 64, entry.Name) || !in.ReadU32(at) ||
            !in.ReadU32(length))
            return false;
        // Offsets are relative to the section: at 100 with length 20 in a section of 110 bytes is
        // refused, since 20 > 10.
        if (at > size || length > size - at)
            return false;
        // Stored as a file offset so that Find can index m_file directly.
        entry.Offset = offset + at;
        entry.Size = length;
        m_entries.push_back(std::move(entry));
    }
    return true;
}

bool DataLibrary::Find(std::string_view type, std::string_view name, const std::uint8_t*& data,
                       std::size_t& size) const
{
    // A linear scan: with duplicate entries the first one wins. The pointers stay valid only until
    // the next Open or OpenBytes.
    for (const Entry& entry : m_entries) {
        if (EqualsNoCase(entry.Type, type) && EqualsNoCase(entry.Name, name)) {
            data = m_file.data() + entry.Offset;
            size = entry.Size;
            return true;
        }
    }
    return false;
}

std::u16string DataLibrary::OriginalFilename() const
{
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::u16string out;
    if (!Find("VERSION", "OriginalFilename", data, size))
        return out;
    CByteReader in(data, size);
    // Reads 16-bit units up to a zero unit or the resource's end; an odd last byte is dropped.
    for (std::uint16_t unit = 0; in.ReadU16(unit) && unit != 0;)
        out += static_cast<char16_t>(unit);
    return out;
}

bool DataLibrary::LoadIni(const std::string& path, std::vector<std::uint8_t>& text)
{
    text.clear();
    DataLibrary library;
    if (!library.Open(path))
        return false;
    const std::uint8_t* cipher = nullptr;
    const std::uint8_t* check = nullptr;
    std::size_t cipherSize = 0, checkSize = 0;
    if (!library.Find("DATA", "bin0.dat", cipher, cipherSize) || cipherSize == 0)
        return false;
    // A last piece of 1-3 bytes holds no whole word: such a resource was not written by our tool.
    const std::size_t tail = cipherSize % XxteaCipher::kPieceBytes;
    if (tail != 0 && tail < 4)
        return false;
    if (!library.Find("DATA", "bin0.chk", check, checkSize) || checkSize != 8)
        return false;
    CByteReader checkIn(check, checkSize);
    std::uint32_t plainLength = 0, checksum = 0;
    // The check record is the plain length and then the checksum; the length may not exceed the
    // cipher size, so the checksum stays inside the buffer.
    if (!checkIn.ReadU32(plainLength) || !checkIn.ReadU32(checksum) || plainLength > cipherSize)
        return false;

    XxteaCipher::Key key = XxteaCipher::BaseKey();
    XxteaCipher::MixKey(key, library.OriginalFilename());
    // Deciphered in a copy, because Find's pointers belong to the local library, which is
    // destroyed on return.
    std::vector<std::uint8_t> plain(cipher, cipher + cipherSize);
    XxteaCipher::DecipherStream(plain.data(), plain.size(), key);
    // The checksum covers only plainLength bytes, but the returned text keeps the full deciphered
    // size.
    if (XxteaCipher::Checksum(plain.data(), plainLength) != checksum)
        return false;
    text = std::move(plain);
    return true;
}

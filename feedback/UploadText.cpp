/*
 * Produces the text forms an upload carries. These are percent-escaped UTF-8 with a length cap,
 * the ';'-joined parameter list built on that escaping, and game times with three decimals. They
 * also include zlib CRC-32 checksums of files, which appear in the client description line
 * alongside version, configuration and mode flags. All are independent static functions with no
 * shared state.
 */
#include "feedback/UploadText.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <vector>

#include <zlib.h>

#include "feedback/EventRecord.h"
#include "feedback/WideText.h"
#include "platform/files/HostFiles.h"

namespace {

bool StaysAsIs(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    // Apart from letters and digits, only these characters pass unescaped; '%' is among them.
    for (const char* p = "!'()*-./:_~%"; *p != 0; ++p) {
        if (c == static_cast<unsigned char>(*p))
            return true;
    }
    return false;
}

// The code point at text[at], and how many UTF-16 units it takes.
std::size_t CodePointLength(std::u16string_view text, std::size_t at)
{
    const char16_t c = text[at];
    // A high surrogate counts as 2 units only when a low surrogate follows it; an unpaired
    // surrogate is taken alone.
    if (c >= 0xD800 && c <= 0xDBFF && at + 1 < text.size() && text[at + 1] >= 0xDC00 && text[at + 1] <= 0xDFFF)
        return 2;
    return 1;
}

std::u16string AsciiText(const std::string& text)
{
    return WideText::FromAscii(text);
}

}  // namespace

std::u16string UploadText::Escape(std::u16string_view text, std::size_t maxChars)
{
    static const char kHex[] = "0123456789abcdef";
    std::u16string out;
    for (std::size_t at = 0; at < text.size();) {
        // A whole code point is converted and escaped at once, so the cap never splits a %XX or a
        // multi-byte sequence.
        const std::size_t units = CodePointLength(text, at);
        const std::string bytes = WideText::ToUtf8(text.substr(at, units));
        std::u16string piece;
        for (char ch : bytes) {
            const auto c = static_cast<unsigned char>(ch);
            if (StaysAsIs(c)) {
                piece += static_cast<char16_t>(c);
                continue;
            }
            piece += u'%';
            // Lowercase hex, high nibble first: byte 0xC3 gives "%c3".
            piece += static_cast<char16_t>(kHex[c >> 4]);
            piece += static_cast<char16_t>(kHex[c & 0xF]);
        }
        // Stops at the first piece that does not fit. "é" becomes "%c3%a9" (6 characters), so with
        // maxChars 5 the result is empty.
        if (out.size() + piece.size() > maxChars)
            break;
        out += piece;
        at += units;
    }
    return out;
}

std::optional<std::u16string> UploadText::Params(const EventRecord& record)
{
    // No parameters gives no value at all, which differs from an empty string.
    if (record.Params().empty())
        return std::nullopt;
    std::u16string text;
    bool first = true;
    for (const EventRecord::Param& param : record.Params()) {
        if (!first)
            text += u';';
        first = false;
        text += Escape(param.Name);
        // A null or empty value writes the name alone: a="1", b=null gives "a=1;b".
        if (param.Value && !param.Value->empty()) {
            text += u'=';
            text += Escape(*param.Value);
        }
    }
    return text;
}

std::u16string UploadText::GameTime(double seconds)
{
    char buffer[64];
    // NaN prints as "0.000" and ±infinity as ±1e15, at most 21 characters.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e15)
        seconds = std::isnan(seconds) ? 0.0 : std::copysign(1e15, seconds);  // keeps "%.3f" short
    std::snprintf(buffer, sizeof buffer, "%.3f", seconds);
    return AsciiText(buffer);
}

std::uint32_t UploadText::FileCrc32(const std::string& path)
{
    // Cleared so that a failure which sets no errno reports ENOENT (0x80070002).
    errno = 0;
    std::FILE* file = host_files::OpenRegularForReading(path.c_str());  // a pipe or a device is not read
    if (file == nullptr)
        return 0x80070000u | static_cast<std::uint32_t>(errno == 0 ? ENOENT : errno);
    uLong crc = crc32(0L, Z_NULL, 0);
    std::vector<Bytef> buffer(64 * 1024);
    for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0;)
        crc = crc32(crc, buffer.data(), static_cast<uInt>(got));
    // A read error, found only after the loop, reports EIO in place of a checksum.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return failed ? 0x80070000u | static_cast<std::uint32_t>(EIO) : static_cast<std::uint32_t>(crc);
}

std::u16string UploadText::ClientDescription(const DescriptionFacts& facts)
{
    char buffer[160];
    // Revision is padded to five digits and minor to two: 1, 2, 3, 45 gives "1.02.3.00045".
    std::snprintf(buffer, sizeof buffer, "%d.%02d.%d.%05d", kVersionMajor, kVersionMinor, kVersionBuild,
                  kVersionRevision);
    std::u16string text = AsciiText(buffer);
    text += u"; cpp; win32; dll; ";
    std::snprintf(buffer, sizeof buffer, "exe-crc=0x%08X; dll-crc=0x%08X; ", FileCrc32(facts.HostPath),
                  FileCrc32(facts.LibraryPath));
    text += AsciiText(buffer);
    // Only types 0 to 2 have names; any other number reads "unknown".
    switch (facts.ConfigType) {
    case 0: text += u"ini-type=\"none\"; "; break;
    case 1: text += u"ini-type=\"raw\"; "; break;
    case 2: text += u"ini-type=\"dll\"; "; break;
    default: text += u"ini-type=\"unknown\"; "; break;
    }
    if (facts.DebugMode)
        text += u"debug-mode; ";
    if (facts.TwoWay)
        text += u"two-way; ";
    if (facts.DebugMode) {
        std::u16string user = WideText::FromUtf8(facts.UserName);
        // The user name is cut to 255 UTF-16 units before quoting.
        if (user.size() > 255)
            user.resize(255);
        text += u"debug-user=\"" + user + u"\"; ";
    }
    return text;
}

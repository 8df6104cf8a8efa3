// test-labels: untrusted
#include "platform/j2k/J2kCodec.h"
#include "platform/j2k/DecodeMemoryLedger.h"
#include "support/TempPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

// Keeps __FILE__ up to and including its last '/', so the data files are found beside this source
// whatever the working directory. A path with no '/' gives npos + 1 == 0, which empties the string
// and leaves "data/" + name relative to the working directory.
std::string DataPath(const std::string& name)
{
    std::string dir = __FILE__;
    dir.erase(dir.find_last_of('/') + 1);
    return dir + "data/" + name;
}

// A file that cannot be opened yields an empty vector rather than an error, so a missing reference
// file shows up as a pixel mismatch.
std::vector<unsigned char> ReadBytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string WriteTemp(const std::string& name, const std::vector<unsigned char>& bytes)
{
    const std::string path = UniqueTempPath(name);
    // The unnamed ofstream is destroyed at the end of this statement, which flushes and closes it
    // before the codec opens the path.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Decoded blue, green, red, alpha bytes as red, green, blue, alpha (Pillow's order).
std::vector<unsigned char> AsRgba(const unsigned char* pixels, int size)
{
    std::vector<unsigned char> out(pixels, pixels + size);
    // The i + 3 bound skips a trailing partial pixel. Swapping bytes 0 and 2 turns 10,20,30,40
    // into 30,20,10,40.
    for (std::size_t i = 0; i + 3 < out.size(); i += 4)
        std::swap(out[i], out[i + 2]);
    return out;
}

}  // namespace

// Pillow's pixels of its own files; opj_decompress's RGB of luma and 4:2:0 chroma, also at an odd
// origin, where the first column has no chroma of its own; a picture sub-sampled on a reference
// grid twice its size, which is handed over at its samples' size.
TEST(J2kCodec, JP2AndCodestreamDecodeToTheReferencePixels)
{
    // Width and height default to 6 x 4, the size of the first three files; the 4:2:0 and
    // sub-sampled files give 67 x 45.
    struct Case {
        const char* file;
        const char* expected;
        int codestream;
        int components;
        int width = 6, height = 4;
    };
    const Case cases[] = {{"colour.jp2", "colour.rgba", 0, 3}, {"colour.j2k", "colour.rgba", 1, 3},
                          {"alpha.jp2", "alpha.rgba", 0, 4}, {"y420.j2k", "y420.rgba", 1, 3, 67, 45},
                          {"y420-origin.j2k", "y420-origin.rgba", 1, 3, 67, 45},
                          {"subsampled.j2k", "subsampled.rgba", 1, 3, 67, 45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        J2kImage* image = J2K_OpenFile(DataPath(c.file).c_str());
        ASSERT_NE(image, nullptr) << J2K_getLastErrorStr();
        J2kInfo info;
        ASSERT_EQ(J2K_GetInfoEx(image, &info), kJ2kOk);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        EXPECT_EQ(info.components, c.components);
        EXPECT_EQ(info.isCodestream, c.codestream);
        int width = 0, height = 0;
        // Null options ask for the full size. Only the return code is checked here.
        EXPECT_EQ(J2K_GetResolutionDimensionsByStr(image, nullptr, &width, &height), kJ2kOk);
        unsigned char* pixels = nullptr;
        int size = 0, pitch = 0;
        ASSERT_EQ(J2K_Decode(image, &pixels, &size, nullptr, &pitch), kJ2kOk) << J2K_getLastErrorStr();
        // Four bytes a pixel with no row padding, so a 67-wide picture has a pitch of 268.
        EXPECT_EQ(pitch, 4 * c.width);
        EXPECT_EQ(AsRgba(pixels, size), ReadBytesOf(DataPath(c.expected)));
        J2K_Close(image);
    }
}

TEST(J2kCodec, UnknownOptionsKeepTheFullSizeWithAWarning)
{
    J2kImage* image = J2K_OpenFile(DataPath("colour.jp2").c_str());
    ASSERT_NE(image, nullptr);
    int width = 0, height = 0;
    // An unknown option still reports the full width of 6 but warns. reduce=1 halves each side, 6
    // x 4 becoming 3 x 2.
    EXPECT_EQ(J2K_GetResolutionDimensionsByStr(image, "bogus", &width, &height), kJ2kWarnOptions);
    EXPECT_EQ(width, 6);
    EXPECT_EQ(J2K_GetResolutionDimensionsByStr(image, "reduce=1", &width, &height), kJ2kOk);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    J2K_Close(image);
}

TEST(J2kCodec, BadFilesFailWithTheirCodes)
{
    const std::vector<unsigned char> good = ReadBytesOf(DataPath("colour.jp2"));
    struct Case {
        const char* what;
        std::string path;
        int code;
    };
    // The first path is never written. Five text bytes are not a recognised format, and the first
    // 12 bytes of a good file get past the format check but not the header.
    const Case cases[] = {
        {"missing", UniqueTempPath("no_such.jp2"), kJ2kErrOpen},
        {"not an image", WriteTemp("text.jp2", {'h', 'e', 'l', 'l', 'o'}), kJ2kErrFormat},
        {"magic only", WriteTemp("magic.jp2", std::vector<unsigned char>(good.begin(), good.begin() + 12)), kJ2kErrHeader},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A failed open returns null and leaves its reason for J2K_getLastError, read straight
        // after.
        EXPECT_EQ(J2K_OpenFile(c.path.c_str()), nullptr);
        EXPECT_EQ(J2K_getLastError(), c.code);
    }
    // A null handle is rejected with its own code before the info pointer is used.
    EXPECT_EQ(J2K_GetInfoEx(nullptr, nullptr), kJ2kErrHandle);
}

TEST(J2kCodec, TruncatedAndMutatedFilesNeverCrash)
{
    const std::vector<unsigned char> good = ReadBytesOf(DataPath("alpha.jp2"));
    std::vector<std::vector<unsigned char>> inputs;
    // Prefixes of the good file every 7 bytes, starting with the empty file at n == 0.
    for (std::size_t n = 0; n < good.size(); n += 7)
        inputs.emplace_back(good.begin(), good.begin() + static_cast<long>(n));
    unsigned seed = 12345;
    // 150 copies, each with three single-bit flips drawn from a fixed-seed linear congruential
    // generator, so every run tries the same files. Bits from 8 up pick the byte and bits 4 and up
    // pick the bit.
    for (int i = 0; i < 150; ++i) {
        std::vector<unsigned char> bytes = good;
        for (int flips = 0; flips < 3; ++flips) {
            seed = seed * 1103515245u + 12345u;
            bytes[(seed >> 8) % bytes.size()] ^= static_cast<unsigned char>(1u << ((seed >> 4) % 8));
        }
        inputs.push_back(bytes);
    }
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::string path = WriteTemp("mutated.jp2", inputs[i]);
        J2kImage* image = J2K_OpenFile(path.c_str());
        // Refusing a damaged file is acceptable; the test only requires that neither call crashes.
        if (image == nullptr)
            continue;
        unsigned char* pixels = nullptr;
        int size = 0, pitch = 0;
        if (J2K_Decode(image, &pixels, &size, nullptr, &pitch) == kJ2kOk) {
            J2kInfo info;
            J2K_GetInfoEx(image, &info);
            // Holds only when size is a whole number of rows. A zero pitch divides by 1 instead,
            // and then only a zero size passes.
            EXPECT_EQ(size, pitch * (size / (pitch > 0 ? pitch : 1)));
        }
        J2K_Close(image);
    }
}

namespace {

// The file with its size marker replaced: a width x height picture cut into tiles of tile x tile,
// with `components` components (each as the file's first), the rest of the file as it was. The
// tiles' data then no longer fits, but the header reads.
std::vector<unsigned char> WithSize(const std::string& file, std::uint32_t width, std::uint32_t height,
                                    std::uint32_t tile, int components)
{
    std::vector<unsigned char> bytes = ReadBytesOf(DataPath(file));
    const unsigned char siz[] = {0xFF, 0x4F, 0xFF, 0x51};
    // at is the offset of the size marker, two bytes past the start of the four-byte pattern; in a
    // bare codestream the pattern is at 0, so at is 2.
    const auto at = std::search(bytes.begin(), bytes.end(), siz, siz + 4) - bytes.begin() + 2;
    // The stored length is big-endian and excludes the marker's own two bytes, which are added
    // back so the whole old marker is erased.
    const std::size_t oldLength = static_cast<std::size_t>(bytes[at + 2] << 8 | bytes[at + 3]) + 2;
    // Only the first 40 bytes are kept: the fixed fields up to the component count. The
    // per-component entries are rebuilt below.
    std::vector<unsigned char> marker(bytes.begin() + at, bytes.begin() + at + 40);
    auto put32 = [&marker](std::size_t pos, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            marker[pos + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
    };
    // Width is written at offset 6, height at 10, and the tile sizes at 22 and 26, all big-endian.
    put32(6, width);
    put32(10, height);
    put32(22, tile);
    put32(26, tile);
    marker[38] = static_cast<unsigned char>(components >> 8);
    marker[39] = static_cast<unsigned char>(components);
    // Each component gets a copy of the first component's three-byte entry.
    for (int c = 0; c < components; ++c)
        marker.insert(marker.end(), bytes.begin() + at + 40, bytes.begin() + at + 43);
    // The new length excludes the marker itself: with 3 components the marker is 40 + 9 = 49 bytes
    // and the length is 47.
    marker[2] = static_cast<unsigned char>((marker.size() - 2) >> 8);
    marker[3] = static_cast<unsigned char>(marker.size() - 2);
    bytes.erase(bytes.begin() + at, bytes.begin() + at + static_cast<long>(oldLength));
    bytes.insert(bytes.begin() + at, marker.begin(), marker.end());
    // JP2 boxes state the size once more, in the image header box.
    const unsigned char ihdr[] = {'i', 'h', 'd', 'r'};
    const auto box = std::search(bytes.begin(), bytes.end(), ihdr, ihdr + 4);
    // Writes height then width after the box type. In a bare codestream no box is found and
    // nothing changes.
    for (int i = 0; box != bytes.end() && i < 4; ++i) {
        box[4 + i] = static_cast<unsigned char>(height >> (24 - 8 * i));
        box[8 + i] = static_cast<unsigned char>(width >> (24 - 8 * i));
    }
    return bytes;
}

}  // namespace

TEST(J2kCodec, SmallFilesAskingForTooMuchAreRefusedBeforeDecoding)
{
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        int code;
    };
    // Tile counts: 4080/16 × 4096/16 = 255 × 256 = 65280; 100 × 50 one-pixel tiles make 5000. The
    // accepted cases have 24 tiles and 32 × 32 = 1024 tiles.
    const Case cases[] = {
        {"one 4096 x 4096 tile", WithSize("colour.j2k", 4096, 4096, 4096, 3), kJ2kErrTooLarge},
        {"one 4096 x 4096 tile in JP2 boxes", WithSize("colour.jp2", 4096, 4096, 4096, 3), kJ2kErrTooLarge},
        {"65280 tiles of 16 x 16", WithSize("colour.j2k", 4080, 4096, 16, 3), kJ2kErrTooLarge},
        {"5000 tiles of one pixel", WithSize("colour.j2k", 100, 50, 1, 3), kJ2kErrTooLarge},
        {"300 components", WithSize("colour.j2k", 6, 4, 6, 300), kJ2kErrTooLarge},
        {"24 tiles of one pixel", WithSize("colour.j2k", 6, 4, 1, 3), kJ2kOk},
        {"2048 x 2048 in 64 x 64 tiles", WithSize("colour.j2k", 2048, 2048, 64, 3), kJ2kOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        J2kImage* image = J2K_OpenMemory(c.bytes.data(), c.bytes.size());
        // The last error is checked on success too, so a successful open must leave kJ2kOk behind.
        EXPECT_EQ(J2K_getLastError(), c.code) << J2K_getLastErrorStr();
        EXPECT_EQ(image != nullptr, c.code == kJ2kOk);
        // Close is called also on the null handle of a refused file.
        J2K_Close(image);
    }
}

TEST(J2kCodec, DecodesInFlightTogetherStayWithinOneBoundAndAllDecode)
{
    // Eight threads book 700 MB each for a moment: never more than the bound is booked at once,
    // and every booking is held in its turn; one larger than the bound is refused.
    std::atomic<std::uint64_t> most{0};
    std::atomic<int> held{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            // The booking is released when the lambda returns, after the sleep keeps bookings
            // overlapping. 8 × 700 MB means some threads must wait if the bound is smaller.
            const CDecodeMemoryBooking booking(700u << 20);
            held += booking.State() == CDecodeMemoryBooking::EState::kHeld ? 1 : 0;
            std::uint64_t now = CDecodeMemoryBooking::BytesInFlight(), seen = most;
            // Raises most to the largest total seen. A failed or spurious compare_exchange_weak
            // reloads seen, and the loop stops once another thread has recorded a value at least
            // as large.
            while (now > seen && !most.compare_exchange_weak(seen, now)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // All eight were held in turn, so a booking over what is left waits rather than being refused.
    EXPECT_EQ(held, 8);
    EXPECT_LE(most, kMaxDecodeBytesInFlight);
    EXPECT_EQ(CDecodeMemoryBooking::BytesInFlight(), 0u);
    // A single booking above the whole bound can never be held, so it is refused at once.
    EXPECT_EQ(CDecodeMemoryBooking(kMaxDecodeBytesInFlight + 1).State(), CDecodeMemoryBooking::EState::kTooLarge);

    // Ordinary pictures decoded side by side in eight threads: every one is decoded, with its pixels.
    const std::vector<std::string> names = {"colour.jp2", "colour.j2k", "alpha.jp2", "y420.j2k", "subsampled.j2k"};
    std::atomic<int> decoded{0};
    threads.clear();
    for (int t = 0; t < 8; ++t) {
        // t is captured by value and rotates each thread's starting file; thread 3 begins with
        // names[3], y420.j2k.
        threads.emplace_back([&, t] {
            for (std::size_t i = 0; i < names.size(); ++i) {
                const std::string& name = names[(i + static_cast<std::size_t>(t)) % names.size()];
                J2kImage* image = J2K_OpenFile(DataPath(name).c_str());
                unsigned char* pixels = nullptr;
                int size = 0, pitch = 0;
                // The && order skips the decode when the open failed.
                if (image != nullptr && J2K_Decode(image, &pixels, &size, nullptr, &pitch) == kJ2kOk && size > 0)
                    ++decoded;
                J2K_Close(image);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // 8 threads × 5 files = 40 decodes.
    EXPECT_EQ(decoded, static_cast<int>(8 * names.size()));
}

// test-labels: untrusted
// test-cost: 10
// Small JPEG-2000 files that ask OpenJPEG for many precincts, code-blocks, layers, packet
// positions, coding passes, palette channels or tiles: each is refused or decodes within a second
// and 256 MB (scaled under the sanitizers), in a process of its own; some also within 1.5 times
// what opj_decompress takes for them (at least 0.6 s).
#include "platform/j2k/J2kBudget.h"
#include "platform/j2k/J2kCodec.h"
#include "support/BoundedRun.h"
#include "support/HostChildSignal.h"
#include "support/TempPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
void Put16(Bytes& b, std::uint32_t v) { Append(b, {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)}); }
void Put32(Bytes& b, std::uint32_t v) { Put16(b, v >> 16); Put16(b, v & 0xFFFF); }

Bytes Segment(std::uint32_t marker, const Bytes& payload)
{
    Bytes b;
    Put16(b, marker);
    Put16(b, static_cast<std::uint32_t>(payload.size() + 2));
    Append(b, payload);
    return b;
}

// The coding style of a COD marker.
struct Coding {
    int levels = 5;
    int codeBlock = 6;     // exponent: 6 is 64 x 64
    int precinct = -1;     // exponent of every resolution's precincts; -1 for none
    int layers = 1;
    int progression = 0;   // 0 LRCP .. 2 RPCL .. 4 CPRL
};

Bytes Cod(const Coding& c)
{
    Bytes p = {static_cast<std::uint8_t>(c.precinct >= 0 ? 1 : 0), static_cast<std::uint8_t>(c.progression)};
    Put16(p, static_cast<std::uint32_t>(c.layers));
    Append(p, {0, static_cast<std::uint8_t>(c.levels), static_cast<std::uint8_t>(c.codeBlock - 2),
               static_cast<std::uint8_t>(c.codeBlock - 2), 0, 1});
    for (int r = 0; c.precinct >= 0 && r <= c.levels; ++r)
        p.push_back(static_cast<std::uint8_t>(c.precinct << 4 | c.precinct));
    return Segment(0xFF52, p);
}

const Coding kTiny = {5, 2, 1, 1, 0};   // 4 x 4 code-blocks in 2 x 2 precincts

// Packets that include the one code-block of every precinct with `passes` coding passes over
// one byte of data. A header's fields: not empty, included, no missing bit-plane; the passes as
// nine ones and passes - 37 in seven bits; length bits stay 3; a length of 1 in 3 + log2(passes)
// bits. A byte after 0xFF carries seven bits.
Bytes PassPackets(int packets, int passes)
{
    int bits = 3;
    for (int p = passes; p > 1; p >>= 1)
        ++bits;
    const std::uint64_t passField = std::uint64_t{0xFFF} << 7 | static_cast<std::uint32_t>(passes - 37);
    const std::uint64_t fields = passField << (1 + bits) | 1;
    Bytes header;
    int free = 0;
    for (int i = 20 + bits - 1; i >= 0; --i) {
        if (free == 0) {
            free = !header.empty() && header.back() == 0xFF ? 7 : 8;
            header.push_back(0);
        }
        header.back() = static_cast<std::uint8_t>(header.back() | (fields >> i & 1) << --free);
    }
    if (header.back() == 0xFF)
        header.push_back(0);
    header.push_back(0x55);
    Bytes out;
    for (int i = 0; i < packets; ++i)
        Append(out, header);
    return out;
}

// How a picture of size x size (or `wide` times as wide) is made, and what becomes of it at each
// size. It has `comps` 8-bit components, no quantisation, and tiles of `tile` (0: one tile), each
// with a tile-part; with `passes`, 30 bit-planes and packets giving every code-block that many
// passes; with one-pixel tiles, one empty packet each; else 8 zero bytes. `padding` bytes of
// `fill` follow the packets (0x80: a packet whose header has data and rules out every code-block
// at the inclusion tree's root). With `beside`, it is decoded once, as the game does, at a cost
// of at most 1.5 times what opj_decompress takes.
struct Case {
    const char* what;
    std::vector<std::uint32_t> sizes;
    std::uint32_t decodedUpTo;   // larger sizes are refused as too large when opened
    int box;                     // -1: bare codestream; 0: in JP2 boxes; n: JP2 with a palette of n channels
    Coding coding;
    int comps;
    std::uint32_t tile;
    int passes;
    bool tinyTilePart;           // the tile-part header carries a COD of kTiny
    std::size_t padding = 0;
    std::uint32_t wide = 1;
    bool beside = false;
    std::uint8_t fill = 0;
};

Bytes Codestream(const Case& s, std::uint32_t size)
{
    const std::uint32_t tile = s.tile != 0 ? s.tile : size;
    Bytes b = {0xFF, 0x4F};
    Bytes siz = {0, 0};
    for (std::uint32_t v : {size * s.wide, size, 0u, 0u, tile, tile, 0u, 0u})
        Put32(siz, v);
    Put16(siz, static_cast<std::uint32_t>(s.comps));
    for (int c = 0; c < s.comps; ++c)
        Append(siz, {7, 1, 1});
    Append(b, Segment(0xFF51, siz));
    Append(b, Cod(s.coding));
    Bytes qcd = {0x40};
    for (int i = 0; i < 3 * std::max(s.coding.levels, s.tinyTilePart ? kTiny.levels : 0) + 1; ++i)
        qcd.push_back(static_cast<std::uint8_t>((s.passes > 0 ? 28 : 8) << 3));
    Append(b, Segment(0xFF5C, qcd));
    const Bytes header = s.tinyTilePart ? Cod(kTiny) : Bytes();
    Bytes data = s.passes > 0 ? PassPackets(static_cast<int>((size / 64) * (size / 64)), s.passes)
                 : s.tile == 1 ? Bytes{0} : Bytes(8, 0);
    data.resize(data.size() + s.padding, s.fill);
    for (std::uint32_t t = 0; t < (size * s.wide / tile) * (size / tile); ++t) {
        Append(b, {0xFF, 0x90, 0, 10});
        Put16(b, t);
        Put32(b, static_cast<std::uint32_t>(12 + header.size() + 2 + data.size()));
        Append(b, {0, 1});
        Append(b, header);
        Append(b, {0xFF, 0x93});
        Append(b, data);
    }
    Append(b, {0xFF, 0xD9});
    return b;
}

Bytes Box(const char* type, const Bytes& payload)
{
    Bytes b;
    Put32(b, static_cast<std::uint32_t>(payload.size() + 8));
    b.insert(b.end(), type, type + 4);
    Append(b, payload);
    return b;
}

// The codestream in JP2 boxes; with `paletteChannels`, a palette that makes that many
// components of the first.
Bytes Jp2(const Bytes& codestream, std::uint32_t size, int paletteChannels = 0)
{
    Bytes ihdr;
    Put32(ihdr, size);
    Put32(ihdr, size);
    Append(ihdr, {0, 1, 7, 7, 0, 0});
    Bytes header = Box("ihdr", ihdr);
    Append(header, Box("colr", {1, 0, 0, 0, 0, 0, 16}));
    if (paletteChannels > 0) {
        Bytes pclr = {0, 2, static_cast<std::uint8_t>(paletteChannels)}, cmap;
        for (int i = 0; i < 3 * paletteChannels; ++i)
            pclr.push_back(static_cast<std::uint8_t>(i < paletteChannels ? 7 : i));
        for (int i = 0; i < paletteChannels; ++i)
            Append(cmap, {0, 0, 1, static_cast<std::uint8_t>(i)});
        Append(header, Box("pclr", pclr));
        Append(header, Box("cmap", cmap));
    }
    Bytes b = Box("jP  ", {0x0D, 0x0A, 0x87, 0x0A});
    Append(b, Box("ftyp", {'j', 'p', '2', ' ', 0, 0, 0, 0, 'j', 'p', '2', ' '}));
    Append(b, Box("jp2h", header));
    Append(b, Box("jp2c", codestream));
    return b;
}

// The layer as the fuzz target uses it: open, ask the size, decode at half and at full size (the
// game: at full size only). 0: decoded; 1: refused as too large, when opened or when a decode in a
// child passed its bound; 2: anything else.
int OpenAndDecode(const Bytes& bytes, bool halfToo = true)
{
    J2kImage* image = J2K_OpenMemory(bytes.data(), bytes.size());
    if (image == nullptr)
        return J2K_getLastError() == kJ2kErrTooLarge ? 1 : 2;
    int result = 0;
    for (const char* options : {"reduce=1", static_cast<const char*>(nullptr)}) {
        if (options != nullptr && !halfToo)
            continue;
        unsigned char* pixels = nullptr;
        int size = 0, pitch = 0;
        const int code = J2K_Decode(image, &pixels, &size, options, &pitch);
        if (code != kJ2kOk || size <= 0)
            result = std::max(result, code == kJ2kErrTooLarge ? 1 : 2);
    }
    J2K_Close(image);
    return result;
}

// The processor time opj_decompress takes for the file; 0 when it cannot be run.
double ReferenceSeconds(const Bytes& bytes)
{
    const std::string in = UniqueTempPath("hostile.j2k"), out = UniqueTempPath("hostile.rawl");
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const std::string command = "opj_decompress -i '" + in + "' -o '" + out + "' >/dev/null 2>&1";
    const RunCost cost = RunBoundedLeast([&command] { return std::system(command.c_str()) == 0 ? 0 : 1; }, 0);
    std::remove(in.c_str());
    std::remove(out.c_str());
    return cost.exited && cost.status == 0 ? cost.seconds : 0;
}

const Coding kPlain = {5, 6, -1, 1, 0};
const Coding kPasses = {0, 6, 6, 1, 0};   // 30 bit-planes: 85 passes, each over 64 x 64 samples
const Coding kRpcl = {5, 2, 1, 1, 2};     // walks every position of the smallest precinct

const Case kCases[] = {
    {"a plain picture", {64}, 64, -1, kPlain, 1, 0, 0, false},
    {"a plain picture in JP2", {64}, 64, 0, kPlain, 1, 0, 0, false},
    {"tiny blocks in tiny precincts", {256, 512, 1024, 4096}, 512, -1, kTiny, 1, 0, 0, false},
    {"tiny blocks in tiny precincts in JP2", {256, 512, 1024, 4096}, 512, 0, kTiny, 1, 0, 0, false},
    {"tiny blocks alone", {512, 1024, 2048, 4096}, 2048, -1, {5, 2, -1, 1, 0}, 1, 0, 0, false},
    {"65535 layers", {512}, 512, -1, {5, 6, -1, 65535, 0}, 1, 0, 0, false},
    {"65535 layers of 20 resolutions and 3 components", {64}, 0, -1, {19, 6, -1, 65535, 0}, 3, 0, 0, false},
    {"65535 layers in 2 x 2 precincts", {256}, 0, -1, {5, 6, 1, 65535, 0}, 1, 0, 0, false},
    {"RPCL in 2 x 2 precincts", {256, 1024}, 256, -1, kRpcl, 1, 0, 0, false},
    // A tile-part header cannot ask for more than the main header shows.
    {"tiny blocks in a tile-part COD", {256, 2048}, 256, -1, kPlain, 1, 0, 0, true},
    {"85 passes on every code-block", {256, 512, 2048}, 512, -1, kPasses, 1, 0, 85, false},
    // Data in the file pays for more work, but no more than a file under 64 KiB can bring. Packets
    // that do not end where the data does are not followed: the larger one is decoded in a child
    // held to that work, and stopped.
    {"85 passes on every code-block and 60000 bytes more", {1216, 2048}, 1216, -1, kPasses, 1, 0, 85, false, 60000},
    // Each layer's packet is one empty byte: the header walk reads no code-block.
    {"60000 empty layers of 4 x 4 code-blocks", {2048}, 2048, -1, {0, 2, -1, 60000, 0}, 1, 0, 0, false, 60000},
    // Each packet reads all 65536 code-blocks of its precinct: the reading itself is the cost. From
    // layer 999 on OpenJPEG takes every code-block as included, which the walk does not follow.
    {"392 layers whose packets read 65536 code-blocks each", {1024}, 0, -1, {0, 2, -1, 400, 0}, 1, 0, 0, false, 392, 1, false, 0x80},
    {"39992 layers whose packets read 65536 code-blocks each", {1024}, 0, -1, {0, 2, -1, 40000, 0}, 1, 0, 0, false, 39992, 1, false, 0x80},
    // About 254,000 one-sample code-blocks a tile, and as many packets as bytes of data: the walk
    // builds no precinct that no packet with data reaches.
    {"two tiles of 2 x 2 precincts and 31800 zero bytes each", {504}, 504, -1, kTiny, 1, 504, 0, false, 31792, 2, true},
    // A palette cannot multiply the components.
    {"3 palette channels", {64}, 64, 3, kPlain, 1, 0, 0, false},
    {"255 palette channels", {512, 1024}, 0, 255, kPlain, 1, 0, 0, false},
    {"4096 tiles of one pixel, each with data", {64}, 64, -1, {0, 6, -1, 1, 0}, 1, 1, 0, false},
};

// Six one-byte packets in 8 bytes of data: not followed, and every code-block's worst case
// passes the allowance, so the decode runs in a child. Its picture is mid grey.
Bytes DecodedInAChild()
{
    return Codestream({"", {}, 0, -1, {5, 2, -1, 1, 0}, 1, 0, 0, false}, 2048);
}

}  // namespace

TEST(J2kHostile, EveryFileIsRefusedOrDecodedWithinTheBounds)
{
    for (const Case& c : kCases)
        for (std::uint32_t size : c.sizes) {
            const Bytes cs = Codestream(c, size);
            const Bytes bytes = c.box < 0 ? cs : Jp2(cs, size, c.box);
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(size));
            ASSERT_LT(bytes.size(), 65536u);
            const double reference = c.beside ? ReferenceSeconds(bytes) : 0;
            const double bound = c.beside ? std::min(1.0, std::max(0.6, 1.5 * reference)) : 1.0;
            const RunCost cost = RunBoundedLeast([&] { return OpenAndDecode(bytes, !c.beside); }, ProcessorBound(bound));
            ASSERT_TRUE(cost.exited) << "killed after " << cost.seconds << " s";
            // A decode in a child is held to processor time: whether it ends within it depends on
            // the machine (and on the sanitizers' slowness), so such a file may be decoded or refused.
            const bool inChild = J2kEstimate(bytes, c.box >= 0).verdict == EJ2kVerdict::kDecodeBounded;
            if (inChild)
                EXPECT_LE(cost.status, 1);
            else
                EXPECT_EQ(cost.status, size <= c.decodedUpTo ? 0 : 1);
            EXPECT_LT(cost.seconds, ProcessorBound(bound)) << "opj_decompress: " << reference << " s";
            EXPECT_LT(cost.peakMb, 256.0 * kTestMemoryScale);
            if (c.beside)
                std::printf("%s: %.2f s, opj_decompress %.2f s\n", c.what, cost.seconds, reference);
        }
}

TEST(J2kHostile, TheEstimateCountsWhatOpenJpegBuilds)
{
    const Bytes cs = Codestream({"", {}, 0, -1, kTiny, 1, 0, 0, false}, 4096);
    const J2kBudget b = J2kEstimate(cs, false);
    ASSERT_TRUE(b.readable);
    EXPECT_EQ(b.tiles, 1u);
    EXPECT_EQ(b.samples, 4096u * 4096u);
    EXPECT_EQ(b.codedBytes, 8u);   // the packet data after SOD: what pays for work beyond the fixed share
    // Every code-block is one sample of a 1 x 1 precinct band at the finest resolutions.
    EXPECT_GT(b.codeBlocks, 16000000u);
    EXPECT_GT(b.memoryBytes, std::uint64_t{4} << 30);
    EXPECT_EQ(J2kEstimate(Jp2(cs, 4096), true).codeBlocks, b.codeBlocks);
    // A file whose headers cannot be followed is not readable; refused before OpenJPEG sees it.
    EXPECT_FALSE(J2kEstimate(Bytes(cs.begin(), cs.begin() + 30), false).readable);
    EXPECT_EQ(J2K_OpenMemory(cs.data(), 30), nullptr);
    EXPECT_EQ(J2K_getLastError(), kJ2kErrHeader);
    EXPECT_EQ(J2K_OpenMemory(cs.data(), cs.size()), nullptr);
    EXPECT_NE(std::string(J2K_getLastErrorStr()).find("code-blocks"), std::string::npos) << J2K_getLastErrorStr();
    // A file too costly without its coding passes is refused without walking its packet headers.
    EXPECT_EQ(b.verdict, EJ2kVerdict::kTooCostly);
    EXPECT_FALSE(b.passesFollowed);
}

TEST(J2kHostile, ThePixelBoundIsOnThePictureHandedOverNotOnTheReferenceGrid)
{
    // A 4097 x 4097 grid (more than 16 Mi points) whose one component is sub-sampled by 2: a
    // picture of 2049 x 2049 samples, which is what the decoder hands over.
    Bytes cs = Codestream({"", {}, 0, -1, kPlain, 1, 0, 0, false}, 4097);
    const std::size_t subsampling = 43;   // SOC, SIZ's marker, length, capabilities, 8 sizes, count, depth
    ASSERT_EQ(cs[subsampling - 1], 7);
    cs[subsampling] = cs[subsampling + 1] = 2;
    const J2kBudget b = J2kEstimate(cs, false);
    EXPECT_EQ(b.pixels, 2049u * 2049u);
    EXPECT_EQ(b.largestComponent, b.pixels);
    J2kImage* image = J2K_OpenMemory(cs.data(), cs.size());
    ASSERT_NE(image, nullptr) << J2K_getLastErrorStr();
    J2kInfo info;
    ASSERT_EQ(J2K_GetInfoEx(image, &info), kJ2kOk);
    EXPECT_EQ(info.width, 2049);
    EXPECT_EQ(info.height, 2049);
    J2K_Close(image);
}

TEST(J2kHostile, APictureDecodedInAChildComesBackWholeWhateverTheHostDoesWithSigchld)
{
    const Bytes cs = DecodedInAChild();
    ASSERT_EQ(J2kEstimate(cs, false).verdict, EJ2kVerdict::kDecodeBounded);
    for (EHostChildSignal host : {EHostChildSignal::kDefault, EHostChildSignal::kIgnored, EHostChildSignal::kReaped}) {
        SCOPED_TRACE(HostChildSignalName(host));
        const CHostChildSignal hostSignal(host);
        J2kImage* image = J2K_OpenMemory(cs.data(), cs.size());
        ASSERT_NE(image, nullptr) << J2K_getLastErrorStr();
        unsigned char* pixels = nullptr;
        int size = 0, pitch = 0;
        int code = J2K_Decode(image, &pixels, &size, "reduce=1", &pitch);
        // The child is held to processor time, which a busy machine stretches: tried again there,
        // from a new handle (each holds its file's whole allowance of time).
        for (int again = 0; again < 2 && code == kJ2kErrTooLarge && TasksPerProcessor() > 1; ++again) {
            J2K_Close(image);
            image = J2K_OpenMemory(cs.data(), cs.size());
            ASSERT_NE(image, nullptr) << J2K_getLastErrorStr();
            code = J2K_Decode(image, &pixels, &size, "reduce=1", &pitch);
        }
        if (kTestTimeScale == 1 || code != kJ2kErrTooLarge) {
            ASSERT_EQ(code, kJ2kOk) << J2K_getLastErrorStr();
            ASSERT_EQ(pitch, 1024 * 4);
            ASSERT_EQ(size, 1024 * 1024 * 4);
            const Bytes grey = {128, 128, 128, 255};
            std::size_t other = 0;
            for (int i = 0; i < size; i += 4)
                other += std::equal(grey.begin(), grey.end(), pixels + i) ? 0 : 1;
            EXPECT_EQ(other, 0u);
        }
        J2K_Close(image);
        // The child ended of itself: nothing signalled it. A host that reaps every child may find
        // it already reaped by the library.
        if (host != EHostChildSignal::kReaped) {
            EXPECT_EQ(g_nReapedChildren, 0);
        }
        for (int i = 0; i < g_nReapedChildren; ++i) {
            const int status = g_reapedChildren[i].status;
            EXPECT_TRUE(WIFEXITED(status)) << "a child ended on signal " << WTERMSIG(status);
        }
    }
}

TEST(J2kHostile, AChildDecodeWhereNoProcessMayStartSaysSo)
{
    // RLIMIT_NPROC binds no root process: the work drops to another user first, where it can.
    const Bytes cs = DecodedInAChild();
    const RunCost cost = RunBounded([&cs] {
        if (getuid() == 0 && setuid(65534) != 0)
            return 3;
        const rlimit none{1, 1};
        if (setrlimit(RLIMIT_NPROC, &none) != 0)
            return 3;
        J2kImage* image = J2K_OpenMemory(cs.data(), cs.size());
        unsigned char* pixels = nullptr;
        int size = 0, pitch = 0;
        const int code = J2K_Decode(image, &pixels, &size, "reduce=1", &pitch);
        const bool said = std::string(J2K_getLastErrorStr()).rfind("No process could be started", 0) == 0;
        J2K_Close(image);
        return code == kJ2kErrNoProcess && said ? 0 : 1;
    });
    ASSERT_TRUE(cost.exited);
    EXPECT_EQ(cost.status, 0);
}

// OpenJPEG's decode as this test program's own: a memory error planted before it when asked
// (one byte written past a heap block, which the sanitizers report), then the library's.
namespace {
volatile bool g_bPlantMemoryError = false;

void PlantHeapOverflow()
{
    char* bytes = new char[16];
    volatile std::size_t past = 16;
    static_cast<volatile char*>(bytes)[past] = 1;
    delete[] bytes;
}
}  // namespace

extern "C" int opj_decode(void* codec, void* stream, void* image)
{
    using Decode = int (*)(void*, void*, void*);
    static const auto real = reinterpret_cast<Decode>(dlsym(RTLD_NEXT, "opj_decode"));
    if (g_bPlantMemoryError)
        PlantHeapOverflow();
    return real(codec, stream, image);
}

TEST(J2kHostile, UnderTheSanitizersAMemoryErrorInTheChildsDecodeStopsTheProgram)
{
#ifndef SOL_TEST_SANITIZED
    GTEST_SKIP() << "only the sanitizers see memory errors";
#else
    const Bytes cs = DecodedInAChild();
    ASSERT_EQ(J2kEstimate(cs, false).verdict, EJ2kVerdict::kDecodeBounded);
    const auto decode = [&cs] {
        g_bPlantMemoryError = true;
        J2kImage* image = J2K_OpenMemory(cs.data(), cs.size());
        unsigned char* pixels = nullptr;
        int size = 0, pitch = 0;
        J2K_Decode(image, &pixels, &size, "reduce=3", &pitch);
    };
    EXPECT_DEATH(decode(), "heap-buffer-overflow");
#endif
}

TEST(J2kHostile, TheEstimateCountsThePassesThePacketHeadersGive)
{
    Case c = {"", {}, 0, -1, kPasses, 1, 0, 85, false};
    const J2kBudget all = J2kEstimate(Codestream(c, 512), false);
    c.passes = 40;
    const J2kBudget fewer = J2kEstimate(Codestream(c, 512), false);
    ASSERT_TRUE(all.passesFollowed);
    ASSERT_TRUE(fewer.passesFollowed);
    EXPECT_EQ(all.work - fewer.work, std::uint64_t{512} * 512 * (85 - 40) * 5);   // 5 units a sample and pass
    // Packets that do not end where the data does were not read as written: the worst case, which
    // for 85 of at most 88 passes is the same or more.
    c.padding = 100;
    const J2kBudget padded = J2kEstimate(Codestream(c, 512), false);
    EXPECT_FALSE(padded.passesFollowed);
    EXPECT_GE(padded.work, all.work);
}

TEST(J2kHostile, OrdinaryPicturesOfEveryLayoutAreFollowedAndWellWithinTheBounds)
{
    // The effect pictures the build makes (64 x 64 colour, Pillow's defaults), the test files, and
    // opj_compress's other progression orders and changes, code-block styles and sizes, precincts,
    // tile-parts and 4:2:0 chroma.
    std::string dir = __FILE__;
    dir.erase(dir.find_last_of('/') + 1);
    for (const char* name : {"colour.jp2", "colour.j2k", "alpha.jp2", "layout-rpcl.j2k", "layout-pcrl.j2k",
                             "layout-cprl.j2k", "layout-poc.j2k", "layout-modes.j2k", "layout-bypass.j2k",
                             "layout-parts.j2k", "y420.j2k", "y420-origin.j2k"}) {
        SCOPED_TRACE(name);
        std::ifstream in(dir + "data/" + name, std::ios::binary);
        const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const J2kBudget b = J2kEstimate(bytes, bytes[4] == 'j');
        ASSERT_TRUE(b.readable);
        EXPECT_TRUE(b.passesFollowed);
        EXPECT_EQ(b.verdict, EJ2kVerdict::kDecode);
        EXPECT_LT(b.memoryBytes, kJ2kMaxDecodeBytes / 64);
        EXPECT_LT(b.work, kJ2kMaxDecodeWork / 64);
    }
}

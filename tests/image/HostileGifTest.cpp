// test-labels: untrusted
// Hostile GIFs: frames that ask for the screen's canvas again and again, tables that keep turning
// it to colour, decodes side by side under the one bound of the process, and kept frames asked for
// with other bytes.
#include "ImageTestData.h"
#include "image/CPixGifCodec.h"
#include "image/CPixImage.h"
#include "image/CPixMemoryStream.h"
#include "platform/j2k/DecodeMemoryLedger.h"
#include "platform/j2k/J2kCodec.h"
#include "support/BoundedRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A GIF of a screen x screen screen without a global colour table whose `frames` frames of
// frameWidth x frameHeight carry no pixel data (two bytes: code size and the end), or with
// `dataBytes` bytes of zero codes each. With a `coveringAt` frame, that one covers the screen
// with a 2-colour table and the others have 4-colour tables that begin with it, and index
// `transparent` transparent when it is not -1.
Bytes EmptyFrames(int screen, int frameWidth, int frameHeight, int frames, int dataBytes = 0, int coveringAt = -1,
                  int transparent = -1)
{
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    PutLe(b, static_cast<std::uint32_t>(screen) * 0x10001u, 4);
    b.insert(b.end(), {0, 0, 0});
    for (int i = 0; i < frames; ++i) {
        const bool covering = i == coveringAt;
        const auto width = static_cast<std::uint32_t>(covering ? screen : frameWidth);
        const auto height = static_cast<std::uint32_t>(covering ? screen : frameHeight);
        if (!covering && transparent >= 0)
            b.insert(b.end(), {0x21, 0xF9, 4, 1, 0, 0, static_cast<std::uint8_t>(transparent), 0});
        b.insert(b.end(), {',', 0, 0, 0, 0});
        PutLe(b, width | height << 16, 4);
        b.push_back(static_cast<std::uint8_t>(coveringAt < 0 ? 0 : covering ? 0x80 : 0x81));
        for (int n = 0; coveringAt >= 0 && n < (covering ? 2 : 4); ++n)
            b.insert(b.end(), {static_cast<std::uint8_t>(60 * n), 0, 0});
        b.push_back(2);
        for (int left = dataBytes; left > 0; left -= 255) {
            b.push_back(static_cast<std::uint8_t>(std::min(left, 255)));
            b.insert(b.end(), static_cast<std::size_t>(std::min(left, 255)), 0);
        }
        b.push_back(0);
    }
    b.push_back(';');
    return b;
}

// Covering frames of a two-colour table on a screen x screen screen, each followed by a pixel of
// another table: each of these turns the screen to colour, the next covering frame turns it back
// to a palette picture. Flat frames, as this library writes them.
Bytes TableSwitching(int screen, int pairs)
{
    std::vector<CPixImage> frames;
    for (int i = 0; i < pairs; ++i) {
        frames.emplace_back(screen, screen, 1, kPixTypeUnknown);
        frames.back().SetPaletteEntry(1, 255, 255, 255, 0);
        frames.back().FillBits(static_cast<std::uint8_t>(i % 2));
        frames.emplace_back(1, 1, 1, kPixTypeUnknown);
        frames.back().SetPaletteEntry(0, 200, 10, 10, 0);
        frames.back().SetOffset(7 * i, 5 * i);
    }
    std::vector<CPixImage*> pointers;
    for (CPixImage& frame : frames)
        pointers.push_back(&frame);
    CPixMemoryStream stream;
    CPixGifCodec codec;
    if (!stream.Open() || !codec.EncodeFrames(&stream, pointers.data(), static_cast<int>(pointers.size()), true))
        return Bytes();
    return Bytes(stream.Detach(false), stream.Detach(false) + stream.Size());
}

bool DecodesGif(const Bytes& bytes, int frame)
{
    CPixImage image(kPixTypeUnknown);
    image.SetFrame(frame);
    return image.DecodeFromMemory(bytes.data(), bytes.size(), kPixTypeGif);
}

bool DecodesJpeg2000(const Bytes& bytes)
{
    J2kImage* image = J2K_OpenMemory(bytes.data(), bytes.size());
    unsigned char* pixels = nullptr;
    int size = 0, pitch = 0;
    const bool decoded = image != nullptr && J2K_Decode(image, &pixels, &size, nullptr, &pitch) == kJ2kOk;
    J2K_Close(image);
    return decoded;
}

}  // namespace

TEST(HostileGif, FramesOverTheScreenCanvasAreBoundedAsAWhole)
{
    struct Case {
        int screen, frameWidth, frameHeight, frames, frame;
        bool decoded;
        int dataBytes = 0;   // of each frame
        int coveringAt = -1;
    };
    const Case cases[] = {
        // Frames smaller than the screen, without tables: each up to the one asked for.
        {64, 63, 63, 3, 0, true}, {1000, 999, 999, 9, 0, true}, {2000, 1999, 1999, 9, 0, true}, {2000, 1999, 1999, 9, 8, false},
        {9000, 8999, 8999, 2, 0, false}, {9000, 8999, 8999, 15, 0, false}, {4000, 3999, 3999, 150, 0, false},
        // Without compositing: every frame up to the one to read copies the screen's canvas.
        {2000, 2000, 1999, 40, 0, true}, {2000, 2000, 1999, 40, 39, false}, {1000, 1000, 999, 6, 5, true},
        // One frame: a canvas and a frame over CPIX_MAX_MEMORY together are refused.
        {65535, 65535, 65535, 1, 0, false}, {2500, 2500, 2500, 1, 0, true}, {4000, 4000, 4000, 1, 0, false},
        // Image data pays for more pixels, but no more than a file under 64 KiB can bring.
        {4096, 4096, 4096, 1, 0, true, 5000}, {4096, 4096, 4096, 2, 1, false, 4000},
        {2000, 2000, 1999, 40, 39, false, 1600}, {2000, 2000, 1999, 40, 9, true, 1600}, {2000, 2000, 1999, 40, 4, false},
        // A frame that covers the screen with a shorter table: the frame after it, with the longer
        // table again, turns the canvas to colour, which costs a screen more than a palette one.
        {2000, 2000, 1999, 3, 2, true, 0, 1}, {2400, 2400, 2399, 3, 2, false, 0, 1},
        // Only a frame up to the one asked for that turns the canvas to colour costs its colour.
        {3500, 3500, 3499, 3, 0, true, 0, 0}, {3500, 3500, 3499, 3, 1, false, 0, 0},
    };
    for (const Case& c : cases) {
        const Bytes bytes = EmptyFrames(c.screen, c.frameWidth, c.frameHeight, c.frames, c.dataBytes, c.coveringAt);
        ASSERT_LT(bytes.size(), 65536u);
        SCOPED_TRACE("frame " + std::to_string(c.frame) + " of " + std::to_string(c.frames) + ", " +
                     std::to_string(c.screen) + " screen (" + std::to_string(bytes.size()) + " bytes)");
        const RunCost cost = RunBoundedLeast([&] {
            CPixImage image(kPixTypeUnknown);
            image.SetFrame(c.frame);
            return image.DecodeFromMemory(bytes.data(), bytes.size(), kPixTypeGif) && image.HasPixels() ? 0 : 1;
        }, ProcessorBound(1.0));
        ASSERT_TRUE(cost.exited) << "killed after " << cost.seconds << " s";
        EXPECT_EQ(cost.status, c.decoded ? 0 : 1);
        EXPECT_LT(cost.seconds, ProcessorBound(1.0));
        EXPECT_LT(cost.peakMb, 256.0 * kTestMemoryScale);
    }
}

TEST(HostileGif, ARefusedDecodeSaysWhy)
{
    CPixImage image(kPixTypeUnknown);
    const Bytes bytes = EmptyFrames(9000, 8999, 8999, 15);
    EXPECT_FALSE(image.DecodeFromMemory(bytes.data(), bytes.size(), kPixTypeGif));
    EXPECT_STREQ(image.LastError(), "GIF needs too much work to decode");
    EXPECT_EQ(image.FrameCount(), 15);
}

TEST(HostileGif, EveryFrameOfTheTestAnimationsStillDecodes)
{
    for (const char* name : {"frames.gif", "gl_frames.gif", "im_frames.gif"}) {
        SCOPED_TRACE(name);
        const Bytes bytes = ReadBytesOf(ImageDataPath(name));
        for (int frame = 0; frame < 3; ++frame) {
            CPixImage image(kPixTypeUnknown);
            image.SetFrame(frame);
            EXPECT_TRUE(image.DecodeFromMemory(bytes.data(), bytes.size(), kPixTypeGif)) << frame;
        }
    }
}

TEST(HostileGif, ASmallFileThatKeepsChangingTablesCostsLessThanTheWorstSmallJpeg2000File)
{
    // Each turn to colour is counted: the last frames are refused. The last one let through is
    // timed beside the worst small JPEG-2000 file (make_worst_j2k.py), medians of three.
    const Bytes gif = TableSwitching(2940, 10), j2k = ReadBytesOf(ImageDataPath("worst_small.j2k"));
    ASSERT_LT(gif.size(), 65536u);
    int last = 19;
    while (last > 0 && !DecodesGif(gif, last))
        --last;
    EXPECT_GE(last, 9);  // five turns and more
    EXPECT_LT(last, 19);
#ifdef SOL_TEST_SANITIZED
    GTEST_SKIP() << "OpenJPEG is not instrumented: the times do not compare";
#endif
    std::vector<double> gifSeconds, j2kSeconds;
    for (int round = 0; round < 3; ++round) {
        const RunCost g = RunBounded([&] { return DecodesGif(gif, last) ? 0 : 1; });
        const RunCost j = RunBounded([&] { return DecodesJpeg2000(j2k) ? 0 : 1; });
        ASSERT_TRUE(g.exited && g.status == 0 && j.exited && j.status == 0);
        gifSeconds.push_back(g.seconds);
        j2kSeconds.push_back(j.seconds);
    }
    std::sort(gifSeconds.begin(), gifSeconds.end());
    std::sort(j2kSeconds.begin(), j2kSeconds.end());
    std::printf("frame %d of the table-switching GIF %.3f s, the worst small JPEG-2000 file %.3f s (%.1f tasks a processor)\n",
                last, gifSeconds[1], j2kSeconds[1], TasksPerProcessor());
    EXPECT_LT(gifSeconds[1], j2kSeconds[1]);
}

TEST(HostileGif, TheFramesLetThroughAreTheFirstOnes)
{
    // On a 3700 x 3700 screen: a covering frame with no data, which costs a little more than a
    // frame gets for nothing; a pixel of the same table whose data pays for both; another covering
    // frame with no data. Decoding the pixel draws the first frame and costs more: the first frame
    // is let through with it (it was refused, and the pixel showing it not). The third is refused.
    Bytes gif = EmptyFrames(3700, 1, 1, 0);
    gif.pop_back();  // the trailer
    const Bytes covering = {',', 0, 0, 0, 0, 0x74, 0x0E, 0x74, 0x0E, 0x80, 0, 0, 0, 255, 255, 255, 2, 0};
    gif.insert(gif.end(), covering.begin(), covering.end());
    gif.insert(gif.end(), {',', 0, 0, 0, 0, 1, 0, 1, 0, 0x80, 0, 0, 0, 255, 255, 255, 2});
    for (int i = 0; i < 5 * 256; ++i)
        gif.push_back(i % 256 == 0 ? 255 : 0);  // five sub-blocks of zeros
    gif.push_back(0);
    gif.insert(gif.end(), covering.begin(), covering.end());
    gif.push_back(';');
    EXPECT_TRUE(DecodesGif(gif, 0));
    EXPECT_TRUE(DecodesGif(gif, 1));
    EXPECT_FALSE(DecodesGif(gif, 2));
}

TEST(HostileGif, DecodesSideBySideStayWithinTheOneBoundOfTheProcessAndWhatIdleThreadsKeepIsBooked)
{
    // Eight threads at once: three decode the worst small JPEG-2000 file, five a 46 KB GIF whose 6500 x 6500
    // screen turns to colour (about 250 MB booked); then, once all are done with those, each keeps
    // frame 5 of an animation whose 2000 x 2000 screen turns to colour at frame 1, idles and ends.
    // Each check its own status. (A frame kept while another thread's large decode still waited
    // could rightly be given up for it: the kept frames are counted only where none waits.)
    const Bytes j2k = ReadBytesOf(ImageDataPath("worst_small.j2k")), largeGif = EmptyFrames(6500, 1, 1, 2, 23000, 0, 3);
    const Bytes gif = EmptyFrames(2000, 50, 50, 9, 0, 0);
    const RunCost cost = RunBounded([&] {
        std::atomic<int> ready{0}, failed{0}, large{0};
        std::atomic<bool> end{false}, decoded{false};
        std::vector<std::thread> pool;
        for (int t = 0; t < 8; ++t) {
            pool.emplace_back([&, t] {
                for (++ready; ready < 8;)
                    std::this_thread::yield();
#ifndef SOL_TEST_SANITIZED  // whose allocator holds on to what is freed: 2.2 GB
                failed += (t < 3 ? DecodesJpeg2000(j2k) : DecodesGif(largeGif, 1)) ? 0 : 1;
#endif
                for (++large; large < 8;)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                for (int frame = 0; frame <= 5; ++frame)
                    failed += DecodesGif(gif, frame) ? 0 : 1;
                for (++ready; !end;)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            });
        }
        while (ready < 16)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const bool booked = CDecodeMemoryBooking::BytesInFlight() >= 8ull * 2000 * 2000 * 3;
        end = true;
        for (std::thread& thread : pool)
            thread.join();
        if (failed != 0 || !booked || CDecodeMemoryBooking::BytesInFlight() != 0)
            return 1;  // each kept a colour screen, booked, and freed when it ended
        // What this thread keeps is given up when a decode needs its room; another decode waits.
        bool early = false;
        std::thread waiting;
        if (!DecodesGif(gif, 5))
            return 2;
        {
            const CDecodeMemoryBooking whole(kMaxDecodeBytesInFlight);
            if (!whole.Held() || CDecodeMemoryBooking::BytesInFlight() != kMaxDecodeBytesInFlight)
                return 3;
            waiting = std::thread([&] { decoded = DecodesGif(gif, 0); });
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            early = decoded;
        }
        waiting.join();
        if (early || !decoded)
            return 4;
        // With room for what it keeps and no more, a thread that asks for an earlier frame gives
        // that up before it waits.
        if (!DecodesGif(gif, 5))
            return 5;
        const CDecodeMemoryBooking rest(kMaxDecodeBytesInFlight - CDecodeMemoryBooking::BytesInFlight());
        return DecodesGif(gif, 0) ? 0 : 6;
    }, RLIM_INFINITY);
    ASSERT_TRUE(cost.exited);
    EXPECT_EQ(cost.status, 0);
    std::printf("peak %.0f MB\n", cost.peakMb);
#ifndef SOL_TEST_SANITIZED
    EXPECT_LT(cost.peakMb, static_cast<double>(kMaxDecodeBytesInFlight >> 20) + 64);
#endif
}

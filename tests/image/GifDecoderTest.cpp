// test-labels: untrusted
#include "GifTestData.h"
#include "ImageTestData.h"
#include "image/CPixGifCodec.h"
#include "image/CPixImage.h"
#include "image/CPixMemoryStream.h"
#include "support/BoundedRun.h"
#include "support/TempPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>
#include <tuple>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A minimal GIF: header, optional global table of `colors` entries, then the given blocks.
std::vector<std::uint8_t> GifBytes(int width, int height, int colors, const std::vector<std::uint8_t>& blocks)
{
    std::vector<std::uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    out.insert(out.end(), {static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(width >> 8),
                           static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(height >> 8)});
    int bits = 0;
    while ((2 << bits) < colors)
        ++bits;
    out.push_back(static_cast<std::uint8_t>(colors > 0 ? 0x80 | bits : 0));
    out.insert(out.end(), {0, 0});
    for (int i = 0; colors > 0 && i < (2 << bits); ++i)
        out.insert(out.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 2), static_cast<std::uint8_t>(i * 3)});
    out.insert(out.end(), blocks.begin(), blocks.end());
    out.push_back(0x3B);
    return out;
}

// An image block at (left, top) whose data gives every index its own code (a clear code before
// each, so that the codes keep minCode + 1 bits) in one sub-block, with a local table when `local`
// is not empty.
std::vector<std::uint8_t> PlainImage(int left, int top, int width, int height, int minCode,
                                     const std::vector<std::uint8_t>& indices, const std::vector<std::uint8_t>& local = {})
{
    std::vector<std::uint8_t> out = {0x2C};
    for (int v : {left, top, width, height})
        out.insert(out.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
    out.push_back(static_cast<std::uint8_t>(local.empty() ? 0 : 0x80 | (std::ilogb(local.size() / 3.0) - 1)));
    out.insert(out.end(), local.begin(), local.end());
    out.insert(out.end(), {static_cast<std::uint8_t>(minCode), 0});  // the sub-block's size comes at the end
    const std::size_t sizeAt = out.size() - 1;
    const int clear = 1 << minCode;
    std::uint32_t acc = 0;
    int held = 0;
    for (std::size_t k = 0; k <= 2 * indices.size(); ++k) {
        acc |= static_cast<std::uint32_t>(k == 2 * indices.size() ? clear + 1 : k % 2 == 0 ? clear : indices[k / 2]) << held;
        for (held += minCode + 1; held >= 8; held -= 8, acc >>= 8)
            out.push_back(static_cast<std::uint8_t>(acc));
    }
    if (held > 0)
        out.push_back(static_cast<std::uint8_t>(acc));
    EXPECT_LE(out.size() - sizeAt - 1, 255u);
    out[sizeAt] = static_cast<std::uint8_t>(out.size() - sizeAt - 1);
    out.push_back(0);
    return out;
}

// Red, green, blue, alpha per pixel, top row first, as Pillow gives a frame: an indexed picture's
// transparent index is clear.
std::vector<std::uint8_t> FrameRgba(const CPixImage& image)
{
    std::vector<std::uint8_t> out = TopDownRgba(image);
    if (!image.IsIndexed() || !image.IsTransparent())
        return out;
    const std::vector<std::uint8_t> indices = TopDownIndices(image);
    for (std::size_t i = 0; i < indices.size(); ++i)
        out[4 * i + 3] = indices[i] == image.TransparentIndex() ? 0 : 255;
    return out;
}

}  // namespace

TEST(GifDecoder, PillowFilesDecodeToTheirExactIndicesAndPalette)
{
    for (const char* name : {"plain", "interlaced", "transparent"}) {
        SCOPED_TRACE(name);
        CPixImage image(kPixTypeUnknown);
        ASSERT_TRUE(image.ReadFromFile(ImageDataPath(std::string(name) + ".gif").c_str(), kPixTypeGif));
        EXPECT_EQ(image.Type(), kPixTypeGif);
        EXPECT_EQ(image.Width(), 40);
        EXPECT_EQ(image.Height(), 30);
        EXPECT_EQ(image.Bpp(), 8);
        EXPECT_EQ(TopDownIndices(image), ReadBytesOf(ImageDataPath(std::string(name) + ".idx")));
        EXPECT_EQ(PaletteTriples(image), ReadBytesOf(ImageDataPath(std::string(name) + ".pal")));
    }
}

TEST(GifDecoder, GraphicControlGivesTransparentIndexAndDelay)
{
    CPixImage image(kPixTypeUnknown);
    ASSERT_TRUE(image.ReadFromFile(ImageDataPath("transparent.gif").c_str(), kPixTypeGif));
    EXPECT_EQ(image.TransparentIndex(), 5);
    EXPECT_EQ(image.FrameDelay(), 7u);
}

TEST(GifDecoder, EveryFrameOfAnAnimationWithLocalTablesMatchesPillow)
{
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        CPixImage image(kPixTypeUnknown);
        image.SetFrame(frame);
        ASSERT_TRUE(image.ReadFromFile(ImageDataPath("frames.gif").c_str(), kPixTypeGif));
        EXPECT_EQ(image.FrameCount(), 3);
        EXPECT_EQ(TopDownRgba(image), ReadBytesOf(ImageDataPath("frames_" + std::to_string(frame) + ".rgba")));
    }
}

TEST(GifDecoder, EveryFrameOfPillowAndImageMagickAnimationsIsPillowsInOrderFromFileAndMemory)
{
    // Every disposal, local tables, transparency that changes from frame to frame, interlaced
    // frames, ImageMagick's optimised layers and a frame past the screen (make_animations.py).
    const std::string python = PythonWithPillow();
    if (python.empty())
        GTEST_SKIP() << "no Python with Pillow";
    const std::string dir = UniqueTempPath("animations");
    ASSERT_EQ(std::system((python + " '" + ImageDataPath("make_animations.py") + "' '" + dir + "'").c_str()), 0)
        << "make_animations.py needs Pillow and ImageMagick";
    std::ifstream list(dir + "/list");
    std::string name;
    int frames = 0, width = 0, height = 0, files = 0;
    while (list >> name >> frames >> width >> height) {
        ++files;
        const std::string path = dir + "/" + name + ".gif";
        const std::vector<std::uint8_t> bytes = ReadBytesOf(path), pillow = ReadBytesOf(dir + "/" + name + ".rgba");
        const std::size_t frameBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
        ASSERT_EQ(pillow.size(), frameBytes * static_cast<std::size_t>(frames)) << name;
        for (bool byFile : {true, false}) {
            CPixImage image(kPixTypeUnknown);
            for (int n = 0; n <= frames; ++n) {
                SCOPED_TRACE(name + " frame " + std::to_string(n) + (byFile ? " by file" : " from memory"));
                image.SetFrame(n);
                const bool read = byFile ? image.ReadFromFile(path.c_str(), kPixTypeGif)
                                         : image.DecodeFromMemory(bytes.data(), bytes.size(), kPixTypeGif);
                EXPECT_EQ(image.FrameCount(), frames);
                ASSERT_EQ(read, n < frames);
                if (!read)
                    break;
                const auto from = pillow.begin() + static_cast<std::ptrdiff_t>(frameBytes * static_cast<std::size_t>(n));
                EXPECT_TRUE(FrameRgba(image) == std::vector<std::uint8_t>(from, from + static_cast<std::ptrdiff_t>(frameBytes)));
            }
        }
        // One table and one transparent index: the indices as drawn, with that table.
        if (name == "pil_single_table") {
            CPixImage image(kPixTypeUnknown);
            image.SetFrame(frames - 1);
            ASSERT_TRUE(image.DecodeFromMemory(bytes.data(), bytes.size(), kPixTypeGif));
            EXPECT_EQ(image.Bpp(), 4);
            EXPECT_EQ(image.TransparentIndex(), 3);
            EXPECT_EQ(PaletteTriples(image), std::vector<std::uint8_t>(bytes.begin() + 13, bytes.begin() + 13 + 48));
        }
    }
    EXPECT_GE(files, 20);
    std::filesystem::remove_all(dir);
}

TEST(GifDecoder, AnIndexPastTheTableIsClearOnlyWhereItIsTheTransparentIndex)
{
    // 8 x 2: a frame of every colour of a table of 2, 16 or 4 entries, then one all of its
    // transparent index, which lies past the table; a frame of 2 entries is held at 1 bit a
    // pixel and one of 16 at 4 bits unless its transparent index needs more. Other readers show
    // the first frame again.
    for (const auto& [colours, transparent, minCode] : {std::tuple{2, 2, 2}, {2, 3, 2}, {16, 16, 5}, {4, 5, 3}}) {
        SCOPED_TRACE("index " + std::to_string(transparent) + " of " + std::to_string(colours));
        std::vector<std::uint8_t> first;
        for (int i = 0; i < 16; ++i)
            first.push_back(static_cast<std::uint8_t>((i % 8 + 3 * (i / 8)) % colours));
        std::vector<std::uint8_t> blocks = PlainImage(0, 0, 8, 2, minCode, first);
        blocks.insert(blocks.end(), {0x21, 0xF9, 4, 1, 0, 0, static_cast<std::uint8_t>(transparent), 0});
        const std::vector<std::uint8_t> clear =
            PlainImage(0, 0, 8, 2, minCode, std::vector<std::uint8_t>(16, static_cast<std::uint8_t>(transparent)));
        blocks.insert(blocks.end(), clear.begin(), clear.end());
        const std::vector<std::uint8_t> file = GifBytes(8, 2, colours, blocks);
        EXPECT_EQ(FrameRgba(DecodedFrame(file, 1)), FrameRgba(DecodedFrame(file, 0)));
    }
    // Any other index past the table is drawn as Pillow draws it, opaque, though the frame's
    // depth cannot hold it.
    if (PythonWithPillow().empty())
        GTEST_SKIP() << "no Python with Pillow";
    const std::string path = UniqueTempPath("past_table.gif");
    const std::vector<std::uint8_t> past = {0, 1, 2, 3, 5, 7, 19, 16, 17, 21, 33, 64, 129, 200, 254, 255};
    for (const auto& [colours, transparent] : {std::pair{2, 1}, {2, 0}, {16, 5}, {4, 3}}) {
        SCOPED_TRACE("index " + std::to_string(transparent) + " of " + std::to_string(colours));
        std::vector<std::uint8_t> blocks = {0x21, 0xF9, 4, 1, 0, 0, static_cast<std::uint8_t>(transparent), 0};
        const std::vector<std::uint8_t> image = PlainImage(0, 0, 8, 2, 8, past);
        blocks.insert(blocks.end(), image.begin(), image.end());
        const std::vector<std::uint8_t> file = GifBytes(8, 2, colours, blocks);
        ASSERT_TRUE(WriteBytes(path, file));
        const std::vector<std::vector<std::uint8_t>> pillow = PillowGifFrames(path);
        const std::vector<std::uint8_t> ours = FrameRgba(DecodedFrame(file, 0));
        ASSERT_EQ(pillow.size(), 1u);
        for (std::size_t i = 3; i < ours.size(); i += 4)
            EXPECT_EQ(ours[i], pillow[0].at(i)) << "the alpha of pixel " << i / 4;
    }
}

TEST(GifDecoder, AnAnimationOnTheTileGridIsReadFrameByFrame)
{
    // A wipe on the encoder's 17 x 15 grid: two frames, one under the other, with tables of 4 and
    // 2 entries, a delay and a looping block. The first frame shows the top half alone, over the
    // colour of its index 0 (as Pillow shows it).
    const std::vector<std::uint8_t> top = {10, 200, 7, 60, 170, 14, 110, 140, 21, 160, 110, 28};
    const std::vector<std::uint8_t> bottom = {250, 0, 30, 250, 100, 30};
    std::vector<std::uint8_t> indices[2], expected[2];
    for (int i = 0; i < 2 * 17 * 15; ++i) {
        const bool lower = i >= 17 * 15;
        indices[lower].push_back(static_cast<std::uint8_t>(lower ? i % 17 % 2 : (i % 17 + i / 17) % 4));
        const std::uint8_t* above = &top[lower ? 0 : 3 * indices[0].back()];
        const std::uint8_t* wiped = lower ? &bottom[3 * indices[1].back()] : above;
        expected[0].insert(expected[0].end(), {above[0], above[1], above[2], 255});
        expected[1].insert(expected[1].end(), {wiped[0], wiped[1], wiped[2], 255});
    }
    const std::vector<std::uint8_t> delay = {0x21, 0xF9, 4, 0, 50, 0, 0, 0};
    std::vector<std::uint8_t> blocks = {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0};
    for (const auto& image : {PlainImage(0, 0, 17, 15, 2, indices[0], top), PlainImage(0, 15, 17, 15, 2, indices[1], bottom)}) {
        blocks.insert(blocks.end(), delay.begin(), delay.end());
        blocks.insert(blocks.end(), image.begin(), image.end());
    }
    const std::vector<std::uint8_t> file = GifBytes(17, 30, 0, blocks);
    EXPECT_EQ(DecodedFrame(file, 0).FrameDelay(), 50u);
    for (int n : {0, 1})
        EXPECT_EQ(FrameRgba(DecodedFrame(file, n)), expected[n]) << n;
}

TEST(GifDecoder, FramePastTheLastFailsAndReportsTheCount)
{
    CPixImage image(kPixTypeUnknown);
    image.SetFrame(3);
    EXPECT_FALSE(image.ReadFromFile(ImageDataPath("frames.gif").c_str(), kPixTypeGif));
    EXPECT_EQ(image.FrameCount(), 3);
    EXPECT_FALSE(image.HasPixels());
}

TEST(GifDecoder, MissingSignatureFailsWithoutText)
{
    const std::uint8_t bytes[] = "GIX89a\x01\x00\x01\x00\x00\x00\x00";
    CPixImage image(kPixTypeUnknown);
    image.SetLastError("before");
    EXPECT_FALSE(image.DecodeFromMemory(bytes, sizeof(bytes), kPixTypeGif));
    EXPECT_STREQ(image.LastError(), "before");
}

TEST(GifDecoder, SizeOnlyRequestGivesDimensionsWithoutPixels)
{
    CPixImage image(kPixTypeUnknown);
    image.SetEscape(-1);
    ASSERT_TRUE(image.ReadFromFile(ImageDataPath("plain.gif").c_str(), kPixTypeGif));
    EXPECT_EQ(image.Width(), 40);
    EXPECT_EQ(image.Height(), 30);
    EXPECT_FALSE(image.HasPixels());
}

TEST(GifDecoder, InterlacedLinesLandInPassOrder)
{
    // The file lists picture lines 0, 8, 16, ...; then 4, 12, ...; then 2, 6, ...; then 1, 3, ...
    // One column of plain codes, and a wider picture whose LZW strings run across lines.
    struct Case {
        int width, height;
        std::uint32_t option;
    };
    for (const Case& c : {Case{1, 10, 1}, Case{37, 21, 0}}) {
        SCOPED_TRACE("width " + std::to_string(c.width));
        std::vector<int> order;
        for (const auto& pass : {std::pair<int, int>{0, 8}, {4, 8}, {2, 4}, {1, 2}})
            for (int row = pass.first; row < c.height; row += pass.second)
                order.push_back(row);
        const CPixImage picture = Pattern(c.width, c.height, 8);
        CPixImage fileOrder(picture);
        for (int n = 0; n < c.height; ++n)
            for (int x = 0; x < c.width; ++x)
                fileOrder.SetPixelIndex(x, c.height - 1 - n, picture.PixelIndex(x, c.height - 1 - order[static_cast<std::size_t>(n)]));
        std::vector<std::uint8_t> file;
        (void)EncodedAndDecoded(fileOrder, c.option, &file);
        // Turn the non-interlaced file into an interlaced one: flag bit 6 of the image descriptor.
        const std::size_t descriptor = 13 + 256 * 3 + 8 + 9;
        ASSERT_EQ(file[descriptor - 9], 0x2C);
        file[descriptor] |= 0x40;
        CPixImage image(kPixTypeUnknown);
        ASSERT_TRUE(image.DecodeFromMemory(file.data(), file.size(), kPixTypeGif));
        EXPECT_EQ(TopDownIndices(image), TopDownIndices(picture));
    }
}

TEST(GifDecoder, LaterFramesLandAtTheirOffsetsOverTheEarlierOnes)
{
    // On a 40 x 30 screen: a full frame, an opaque one inside it, a 16-colour one (narrower than
    // the canvas's indices) and full-width rows; all opaque, or all with index 3 transparent; each
    // left in place, or disposed of to the background (the first frame's transparent index, else 0)
    // before the next is drawn.
    struct Frame {
        int left, top, width, height, bpp;
    };
    const Frame frames[] = {{0, 0, 40, 30, 8}, {5, 7, 20, 10, 8}, {30, 2, 9, 9, 4}, {0, 20, 40, 6, 8}};
    std::vector<std::vector<std::uint8_t>> files, expectedFrames;
    std::size_t fourthFrameAt = 0;
    for (const auto& [transparent, disposal] : {std::pair{-1, 0}, {3, 0}, {-1, 2}, {3, 2}}) {
        SCOPED_TRACE("transparent index " + std::to_string(transparent) + ", disposal " + std::to_string(disposal));
        std::vector<CPixImage> images;
        for (const Frame& f : frames) {
            images.push_back(Pattern(f.width, f.height, f.bpp));
            CPixImage& image = images.back();
            for (int y = 0; y < f.height; y += 2)
                image.SetPixelIndex(y % f.width, y, 3);
            image.SetOffset(f.left, f.top);
            image.SetTransparentIndex(transparent);
        }
        CPixImage* pointers[] = {&images[0], &images[1], &images[2], &images[3]};
        CPixMemoryStream stream;
        ASSERT_TRUE(stream.Open());
        CPixGifCodec codec;
        codec.SetDisposal(disposal);
        ASSERT_TRUE(codec.EncodeFrames(&stream, pointers, 4, true)) << codec.LastError();
        if (files.empty()) {
            // Where the fourth frame begins: the trailer of the same file with three frames.
            CPixMemoryStream three;
            ASSERT_TRUE(three.Open());
            ASSERT_TRUE(codec.EncodeFrames(&three, pointers, 3, true));
            fourthFrameAt = static_cast<std::size_t>(three.Size()) - 1;
        }
        const std::vector<std::uint8_t> file(stream.Detach(false), stream.Detach(false) + stream.Size());

        std::vector<std::uint8_t> expected(40 * 30, 3);  // top-down; the first canvas is filled with the index
        for (int n = 0; n < 4; ++n) {
            SCOPED_TRACE("frame " + std::to_string(n));
            const Frame& f = frames[n];
            if (n > 0 && disposal == 2)
                std::fill(expected.begin(), expected.end(), static_cast<std::uint8_t>(transparent >= 0 ? transparent : 0));
            const std::vector<std::uint8_t> indices = TopDownIndices(images[static_cast<std::size_t>(n)]);
            for (int y = 0; y < f.height; ++y) {
                for (int x = 0; x < f.width; ++x) {
                    const std::uint8_t index = indices[static_cast<std::size_t>(y * f.width + x)];
                    if (index != transparent)
                        expected[static_cast<std::size_t>((f.top + y) * 40 + f.left + x)] = index;
                }
            }
            CPixImage image(kPixTypeUnknown);
            image.SetFrame(n);
            ASSERT_TRUE(image.DecodeFromMemory(file.data(), file.size(), kPixTypeGif));
            EXPECT_EQ(image.FrameCount(), 4);
            EXPECT_EQ(image.Bpp(), 8);
            EXPECT_EQ(TopDownIndices(image), expected);
            if (n == static_cast<int>(files.size()))
                expectedFrames.push_back(expected);
        }
        files.push_back(file);
    }
    // One block of memory holding each file in turn (they are as long), and one file rewritten so
    // through a shared map, which need not change the file's times once its pages are written:
    // a request for a later frame of the next file does not go on from what the one before left.
    const std::string path = UniqueTempPath("mapped.gif");
    ASSERT_TRUE(WriteBytes(path, files[0]));
    const int fd = open(path.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    auto* mapped = static_cast<std::uint8_t*>(mmap(nullptr, files[0].size(), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    ASSERT_NE(mapped, MAP_FAILED);
    std::copy(files[0].begin(), files[0].end(), mapped);
    struct stat written {};
    ASSERT_EQ(fstat(fd, &written), 0);
    // Long enough for the file's times to be trusted: they would show a write through the file.
    std::this_thread::sleep_for(std::chrono::milliseconds(written.st_ctim.tv_nsec % 1000000 != 0 ? 100 : 2100));
    std::vector<std::uint8_t> shared = files[0];
    for (bool byFile : {false, true}) {
        for (int n = 0; n < 4; ++n) {
            SCOPED_TRACE("file " + std::to_string(n) + (byFile ? " in a mapped file" : " in shared memory"));
            const std::vector<std::uint8_t>& file = files[static_cast<std::size_t>(n)];
            ASSERT_EQ(file.size(), shared.size());
            std::copy(file.begin(), file.end(), byFile ? mapped : shared.data());
            CPixImage image(kPixTypeUnknown);
            image.SetFrame(n);
            ASSERT_TRUE(byFile ? image.ReadFromFile(path.c_str(), kPixTypeGif)
                               : image.DecodeFromMemory(shared.data(), shared.size(), kPixTypeGif));
            EXPECT_EQ(TopDownIndices(image), expectedFrames[static_cast<std::size_t>(n)]);
        }
    }
    // A trailer written where frame 3 began, after frames 0 to 2 were read: frame 3 is refused
    // and 3 frames are counted, as a decode of the rewritten bytes alone finds.
    std::copy(files[0].begin(), files[0].end(), shared.begin());
    CPixImage image(kPixTypeUnknown);
    for (int n = 0; n < 3; ++n) {
        image.SetFrame(n);
        ASSERT_TRUE(image.DecodeFromMemory(shared.data(), shared.size(), kPixTypeGif));
    }
    shared[fourthFrameAt] = 0x3B;
    image.SetFrame(3);
    EXPECT_FALSE(image.DecodeFromMemory(shared.data(), shared.size(), kPixTypeGif));
    EXPECT_EQ(image.FrameCount(), 3);
    munmap(mapped, files[0].size());
    close(fd);
    std::remove(path.c_str());
}

TEST(GifDecoder, DisposalToTheBackgroundShowsTheGlobalTablesBackgroundColour)
{
    // Background index 5; every frame disposed of to it, the second with a table whose entry 5 differs.
    CPixImage first = Pattern(8, 8, 8), second = Pattern(4, 4, 4), third = Pattern(1, 1, 8);
    second.SetPaletteEntry(5, 1, 2, 3);
    second.SetOffset(2, 2);
    CPixImage* frames[] = {&first, &second, &third};
    CPixMemoryStream stream;
    CPixGifCodec codec;
    codec.SetDisposal(2);
    ASSERT_TRUE(stream.Open() && codec.EncodeFrames(&stream, frames, 3, true));
    std::vector<std::uint8_t> file(stream.Detach(false), stream.Detach(false) + stream.Size());
    file[11] = 5;
    CPixImage image(kPixTypeUnknown);
    image.SetFrame(2);
    ASSERT_TRUE(image.DecodeFromMemory(file.data(), file.size(), kPixTypeGif));
    EXPECT_EQ(image.PixelColor(3, 4, false), first.PaletteEntry(5));  // where the second frame was
}

TEST(GifDecoder, AKeptPictureGoesOnOnlyFromTheBytesItWasMadeOf)
{
    // A 12 x 10 screen: a covering frame and three of 4 x 4, each with a table of its own. Frames
    // 0 to 2 of it are read in order, then a frame of a variant as long as it: every answer is the
    // one a decode from the first frame gives, however the bytes come. A variant whose bytes differ
    // only after the kept frame is asked for through the kept stream too, its block rewritten
    // behind it.
    const auto table = [](int base) {
        std::vector<std::uint8_t> t;
        for (int i = 0; i < 12; ++i)
            t.push_back(static_cast<std::uint8_t>(base + 19 * i));
        return t;
    };
    const std::vector<std::uint8_t> small = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};
    std::vector<std::uint8_t> cover;
    for (int i = 0; i < 120; ++i)
        cover.push_back(static_cast<std::uint8_t>((i % 12 + i / 12) % 4));
    const auto file = [&](const std::vector<std::uint8_t>& firstTable, const std::vector<std::uint8_t>& tail) {
        std::vector<std::uint8_t> blocks = PlainImage(0, 0, 12, 10, 2, cover, firstTable);
        for (int n : {1, 2}) {
            const std::vector<std::uint8_t> frame = PlainImage(3 * n, n, 4, 4, 2, small, table(50 * n));
            blocks.insert(blocks.end(), frame.begin(), frame.end());
        }
        blocks.insert(blocks.end(), tail.begin(), tail.end());
        return GifBytes(12, 10, 0, blocks);
    };
    const std::vector<std::uint8_t> last = PlainImage(8, 6, 4, 4, 2, small, table(150));
    const std::vector<std::uint8_t> original = file(table(1), last);
    // The last frame as two 1 x 1 frames, and a comment that keeps the length.
    std::vector<std::uint8_t> split = PlainImage(8, 6, 1, 1, 2, {1}, table(150));
    const std::vector<std::uint8_t> second = PlainImage(9, 6, 1, 1, 2, {2});
    split.insert(split.end(), second.begin(), second.end());
    split.insert(split.end(), {0x21, 0xFE, static_cast<std::uint8_t>(last.size() - split.size() - 4)});
    split.resize(last.size() - 1, 'x');
    split.push_back(0);
    std::vector<std::uint8_t> grown = last;
    grown[5] = grown[7] = 0x40;  // 8000 x 8000, with the data of 4 x 4
    grown[6] = grown[8] = 0x1F;
    struct Variant {
        const char* what;
        std::vector<std::uint8_t> bytes;
        int frame;
        bool onlyAfterKept;
    };
    const Variant variants[] = {{"frame 0's table recoloured", file(table(2), last), 3, false},
                                {"the last frame split in two", file(table(1), split), 4, true},
                                {"the last frame grown past what its data pays for", file(table(1), grown), 3, true}};
    enum class How { kAnotherBlock, kSameBlock, kFreshStreamEachTime, kOneStreamWrittenOver, kOneStreamOverABlockRewritten };
    for (const Variant& v : variants) {
        ASSERT_EQ(v.bytes.size(), original.size());
        CPixImage fresh(kPixTypeUnknown);
        fresh.SetFrame(v.frame);
        const bool freshOk = fresh.DecodeFromMemory(v.bytes.data(), v.bytes.size(), kPixTypeGif);
        for (How how : {How::kAnotherBlock, How::kSameBlock, How::kFreshStreamEachTime, How::kOneStreamWrittenOver,
                        How::kOneStreamOverABlockRewritten}) {
            if (how == How::kOneStreamOverABlockRewritten && !v.onlyAfterKept)
                continue;  // bytes before the kept frame written behind a stream: seen from frame 0 on
            SCOPED_TRACE(std::string(v.what) + ", way " + std::to_string(static_cast<int>(how)));
            std::vector<std::uint8_t> block = original;
            CPixMemoryStream kept(how == How::kOneStreamOverABlockRewritten ? block.data() : nullptr, block.size());
            if (how == How::kOneStreamWrittenOver) {
                ASSERT_TRUE(kept.Open() && kept.Write(block.data(), 1, block.size()) == block.size());
            }
            CPixImage image(kPixTypeUnknown);
            const auto ask = [&](int frame, const std::vector<std::uint8_t>& bytes) {
                image.SetFrame(frame);
                if (how == How::kAnotherBlock || how == How::kSameBlock)
                    return image.DecodeFromMemory(bytes.data(), bytes.size(), kPixTypeGif);
                CPixMemoryStream own;
                CPixMemoryStream& stream = how == How::kFreshStreamEachTime ? own : kept;
                if (how == How::kFreshStreamEachTime && (!own.Open() || own.Write(bytes.data(), 1, bytes.size()) != bytes.size()))
                    return false;
                return stream.Seek(0, 0) && image.DecodeFromStream(&stream, kPixTypeGif);
            };
            for (int n = 0; n < 3; ++n)
                ASSERT_TRUE(ask(n, block)) << n;
            if (how == How::kOneStreamWrittenOver) {
                ASSERT_TRUE(kept.Seek(0, 0) && kept.Write(v.bytes.data(), 1, v.bytes.size()) == v.bytes.size());
            } else if (how != How::kAnotherBlock) {
                std::copy(v.bytes.begin(), v.bytes.end(), block.begin());
            }
            const bool ok = ask(v.frame, how == How::kAnotherBlock ? v.bytes : block);
            EXPECT_EQ(ok, freshOk);
            EXPECT_STREQ(image.LastError(), fresh.LastError());
            EXPECT_EQ(image.FrameCount(), fresh.FrameCount());
            EXPECT_TRUE(!ok || !freshOk || FrameRgba(image) == FrameRgba(fresh));
        }
    }
    EXPECT_TRUE(FrameRgba(DecodedFrame(original, 3)) != FrameRgba(DecodedFrame(variants[0].bytes, 3)));
}

TEST(GifDecoder, EveryFrameInOrderTakesAtMostThreeTimesPillowsTimeHoweverTheBytesCome)
{
    // Pillow writes 300 frames of 320 x 240, each the first moved across the screen (so each is
    // a whole picture), and reads them in order, the least processor time of three walks.
    const std::string python = PythonWithPillow();
    if (python.empty())
        GTEST_SKIP() << "no Python with Pillow";
    constexpr int kFrames = 300;
    const std::string path = UniqueTempPath("in_order.gif");
    const std::string script =
        "import random, sys, time\n"
        "from PIL import Image, ImageChops\n"
        "frames = int(sys.argv[2])\n"
        "rnd = random.Random(5)\n"
        "small = Image.frombytes('RGB', (10, 8), bytes(rnd.randrange(256) for _ in range(240)))\n"
        "grain = Image.effect_noise((320, 240), 24).convert('RGB')\n"
        "first = Image.blend(small.resize((320, 240), Image.BICUBIC), grain, 0.12).quantize(256)\n"
        "more = [ImageChops.offset(first, 37 * i, 23 * i) for i in range(1, frames)]\n"
        "first.save(sys.argv[1], save_all=True, append_images=more, duration=40, loop=0)\n"
        "least = None\n"
        "for walk in range(3):\n"
        "    start = time.process_time()\n"
        "    im = Image.open(sys.argv[1])\n"
        "    for i in range(frames):\n"
        "        im.seek(i)\n"
        "        im.load()\n"
        "    spent = time.process_time() - start\n"
        "    least = spent if least is None else min(least, spent)\n"
        "print(least)\n";
    const std::string scriptPath = UniqueTempPath("in_order.py");
    ASSERT_TRUE(WriteBytes(scriptPath, std::vector<std::uint8_t>(script.begin(), script.end())));
    std::FILE* pillow = popen((python + " " + scriptPath + " " + path + " " + std::to_string(kFrames)).c_str(), "r");
    ASSERT_NE(pillow, nullptr);
    double pillowSeconds = -1;
    const int scanned = std::fscanf(pillow, "%lf", &pillowSeconds);
    ASSERT_EQ(pclose(pillow), 0);
    ASSERT_EQ(scanned, 1);

    // One image asks for each frame in turn, as a viewer would: by file, from one memory stream
    // over the bytes, by a file written a moment before the walk (whose times may not yet show a
    // change), and from the bytes handed over anew for each request (a new stream each time, whose
    // bytes before the frame are read again: within Pillow's bound, not the file's).
    const std::vector<std::uint8_t> bytes = ReadBytesOf(path);
    const std::string fresh = UniqueTempPath("in_order_fresh.gif");
    enum class Walk { kFile, kMemoryStream, kFreshFile, kMemoryEachTime };
    const auto walk = [&](Walk how) {
        double least = 1e9;
        for (int round = 0; round < 3; ++round) {
            if (how == Walk::kFreshFile) {
                EXPECT_TRUE(WriteBytes(fresh, bytes));
            }
            const std::clock_t start = std::clock();
            CPixImage image(kPixTypeUnknown);
            CPixMemoryStream stream(const_cast<std::uint8_t*>(bytes.data()), bytes.size());
            for (int n = 0; n < kFrames; ++n) {
                image.SetFrame(n);
                const bool done = how == Walk::kMemoryStream   ? stream.Seek(0, 0) && image.DecodeFromStream(&stream, kPixTypeGif)
                                  : how == Walk::kMemoryEachTime ? image.DecodeFromMemory(bytes.data(), bytes.size(), kPixTypeGif)
                                                                 : image.ReadFromFile((how == Walk::kFile ? path : fresh).c_str(), kPixTypeGif);
                EXPECT_TRUE(done) << n;
            }
            least = std::min(least, static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
        }
        return least;
    };
    const double byFile = walk(Walk::kFile);
    for (const auto& [how, seconds, known] : {std::tuple{"by file", byFile, true},
                                               {"from one memory stream", walk(Walk::kMemoryStream), true},
                                               {"by a file written a moment before", walk(Walk::kFreshFile), true},
                                               {"from memory handed over each time", walk(Walk::kMemoryEachTime), false}}) {
        SCOPED_TRACE(how);
        EXPECT_LT(seconds, 3 * pillowSeconds * kTestTimeScale) << "Pillow " << pillowSeconds << " s";
        // Each frame costs once where the bytes are known for the same.
        EXPECT_TRUE(!known || seconds < 2 * byFile + 0.05 * kTestTimeScale) << seconds << " s, by file " << byFile << " s";
        std::printf("%s: %.3f s, Pillow %.3f s\n", how, seconds, pillowSeconds);
    }

    // Every frame read after the one before is the frame a decode from the first frame gives
    // (asked for from the last down, each request starts again from the first frame).
    std::vector<std::vector<std::uint8_t>> inOrder;
    CPixImage image(kPixTypeUnknown);
    for (int n = 0; n < kFrames; ++n) {
        image.SetFrame(n);
        ASSERT_TRUE(image.ReadFromFile(path.c_str(), kPixTypeGif));
        inOrder.push_back(TopDownIndices(image));
        EXPECT_EQ(image.FrameCount(), kFrames);
    }
    for (int n : {kFrames - 1, 150, 1}) {
        SCOPED_TRACE("frame " + std::to_string(n));
        CPixImage alone(kPixTypeUnknown);
        alone.SetFrame(n);
        ASSERT_TRUE(alone.ReadFromFile(path.c_str(), kPixTypeGif));
        EXPECT_EQ(TopDownIndices(alone), inOrder[static_cast<std::size_t>(n)]);
    }
    std::remove(path.c_str());
    std::remove(fresh.c_str());
    std::remove(scriptPath.c_str());
}

TEST(GifDecoder, OversizedCodeSizeAndBadBlocksEndDecodingSafely)
{
    // Image with minimum code size 12 (not allowed): nothing is written, the picture keeps the
    // transparent index the control block gives.
    const std::vector<std::uint8_t> blocks = {0x21, 0xF9, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0,  // long control block
                                              0x2C, 0, 0, 0, 0, 4, 0, 4, 0, 0, 12, 2, 0xFF, 0xFF, 0};
    const std::vector<std::uint8_t> file = GifBytes(4, 4, 4, blocks);
    CPixImage image(kPixTypeUnknown);
    ASSERT_TRUE(image.DecodeFromMemory(file.data(), file.size(), kPixTypeGif));
    EXPECT_EQ(image.Width(), 4);
    EXPECT_EQ(image.TransparentIndex(), 4);  // the long control block was read from its first bytes
    EXPECT_EQ(image.FrameDelay(), 0x302u);
    EXPECT_EQ(TopDownIndices(image), std::vector<std::uint8_t>(16, 4));
}

TEST(GifDecoder, StrayBytesAreSkippedUpToTheNextZero)
{
    // A 2 x 1 image of indices 1, 2 (codes clear, 1, 2, end at three bits).
    const std::vector<std::uint8_t> image = {0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0, 2, 2, 0x8C, 0x0A, 0};
    struct Case {
        const char* name;
        std::vector<std::uint8_t> before;
        int frames;
    };
    const Case cases[] = {
        {"nothing", {}, 1},
        {"a trailer and a descriptor inside stray bytes", {0x55, 0x3B, 0x2C, 0x00}, 1},
        {"an image inside stray bytes", {0x07, 0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0, 2, 2, 0x8C, 0x0A, 0}, 1},
        {"an image before stray bytes", {0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0, 2, 2, 0x8C, 0x0A, 0, 0x09, 0}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> blocks = c.before;
        blocks.insert(blocks.end(), image.begin(), image.end());
        const std::vector<std::uint8_t> file = GifBytes(2, 1, 4, blocks);
        CPixImage decoded(kPixTypeUnknown);
        ASSERT_TRUE(decoded.DecodeFromMemory(file.data(), file.size(), kPixTypeGif));
        EXPECT_EQ(decoded.FrameCount(), c.frames);
        EXPECT_EQ(TopDownIndices(decoded), (std::vector<std::uint8_t>{1, 2}));
    }
}

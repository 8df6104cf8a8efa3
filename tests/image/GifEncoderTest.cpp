// test-labels: untrusted
#include "GifTestData.h"
#include "ImageTestData.h"
#include "image/CPixGifCodec.h"
#include "image/CPixImage.h"
#include "image/CPixMemoryStream.h"
#include "support/TempPath.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A 24-bit picture of the pattern's colours turned by `turn` (a frame that differs from the last).
CPixImage TurnedColours(int width, int height, int turn)
{
    CPixImage image = Pattern(width, height, 24);
    for (int i = 0; i < width * height; ++i) {
        PixQuad c = image.PixelColor(i % width, i / width, false);
        c.red = static_cast<std::uint8_t>(c.red + turn), c.blue = static_cast<std::uint8_t>(c.blue ^ turn);
        image.SetPixelColor(i % width, i / width, c);
    }
    return image;
}

std::vector<std::uint8_t> StreamBytes(CPixMemoryStream& stream)
{
    std::uint8_t* bytes = stream.Detach(false);
    return std::vector<std::uint8_t>(bytes, bytes + stream.Size());
}

}  // namespace

TEST(GifEncoder, EveryCompressionRoundTripsAtEveryDepth)
{
    for (std::uint32_t option : {0u, 1u, 2u}) {
        for (int bpp : {1, 4, 8}) {
            for (int width : {1, 7, 64, 300}) {
                SCOPED_TRACE("option " + std::to_string(option) + " bpp " + std::to_string(bpp) + " width " + std::to_string(width));
                const CPixImage source = Pattern(width, 37, bpp);
                const CPixImage back = EncodedAndDecoded(source, option);
                ASSERT_TRUE(back.HasPixels());
                EXPECT_EQ(TopDownIndices(back), TopDownIndices(source));
                EXPECT_EQ(PaletteTriples(back), PaletteTriples(source));
            }
        }
    }
}

TEST(GifEncoder, LzwSubBlocksHoldAtMost254Bytes)
{
    std::vector<std::uint8_t> file;
    (void)EncodedAndDecoded(Pattern(200, 200, 8), 0, &file);
    std::size_t pos = 13 + 256 * 3 + 8 + 10 + 1;  // first data sub-block size
    int blocks = 0;
    while (pos < file.size() && file[pos] != 0) {
        EXPECT_LE(file[pos], 254);
        pos += file[pos] + 1u;
        ++blocks;
    }
    EXPECT_GT(blocks, 10);
}

TEST(GifEncoder, TrueColourPictureRoundTripsThroughTiles)
{
    // Narrow and short (one column or row of tiles), odd sizes and one tile (an ordinary GIF): the
    // same colours, and the same pixels transparent. Some with a frame delay, one column of two
    // tiles (a wipe's grid), one written by a codec that has just read a frame disposed of. Only the
    // last tile waits and none is disposed of, so a viewer shows the whole picture at once (Pillow
    // at the last tile). As written before (every tile with the delay, disposal 0) it reads the
    // same; with a tile's index-0 colour changed or every tile disposed of, it reads as an
    // animation (frame 0 is one tile), as other readers read it.
    struct Case {
        int width, height;
        std::uint32_t delay = 0;
        bool byCodec = false;
        bool pillow = false;
    };
    const std::string path = UniqueTempPath("tiles.gif");
    for (const Case& c : {Case{40, 33, 0, false, true}, {17, 40}, {10, 40}, {40, 15}, {40, 10}, {255, 3}, {1, 300},
                          {300, 1}, {300, 200}, {18, 16}, {34, 30}, {17, 15}, {5, 3}, {17, 30, 50}, {34, 15, 50},
                          {40, 33, 7, true, true}}) {
        const int width = c.width, height = c.height;
        for (bool withTransparency : {false, true}) {
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + (withTransparency ? " transparent" : ""));
            CPixImage source = Pattern(width, height, 24);
            for (int y = 0; withTransparency && y < height; y += 3)
                source.SetPixelColor((y * 7) % width, y, PixQuad{30, 20, 10, 0});
            source.SetTransparentColor(PixQuad{30, 20, 10, 0});
            source.SetTransparentIndex(withTransparency ? 0 : -1);
            source.SetFrameDelay(c.delay);
            CPixImage back(kPixTypeUnknown);
            std::vector<std::uint8_t> file;
            if (c.byCodec) {
                CPixImage sprite = Pattern(4, 4, 8);
                CPixImage* frames[] = {&sprite};
                CPixMemoryStream spriteFile, stream;
                CPixGifCodec codec;
                codec.SetDisposal(2);
                ASSERT_TRUE(spriteFile.Open() && codec.EncodeFrames(&spriteFile, frames, 1, false));
                ASSERT_TRUE(spriteFile.Seek(0, 0) && codec.Decode(&spriteFile) && codec.Disposal() == 2);
                codec.ShareBuffers(source);
                codec.SetComment("tiles");
                ASSERT_TRUE(stream.Open() && codec.Encode(&stream));
                file = StreamBytes(stream);
                ASSERT_TRUE(back.DecodeFromMemory(file.data(), file.size(), kPixTypeGif));
            } else {
                back = EncodedAndDecoded(source, 0, &file);
            }
            EXPECT_EQ(back.FrameDelay(), c.delay);
            EXPECT_EQ(TopDownRgba(back), TopDownRgba(source));
            for (int i = 0; i < width * height; ++i)
                ASSERT_EQ(back.IsTransparentAt(i % width, i / width), source.IsTransparentAt(i % width, i / width)) << i;

            const std::vector<GifFrameBlocks> tiles = GifFramesOf(file);
            ASSERT_EQ(tiles.size(), static_cast<std::size_t>((width + 16) / 17 * ((height + 14) / 15)));
            std::uint32_t delays = 0, notKept = 0;
            std::vector<std::uint8_t> before = file;
            for (const GifFrameBlocks& tile : tiles) {
                ASSERT_GT(tile.control, 0u);
                delays += static_cast<std::uint32_t>(GifU16(file, tile.control + 1));
                notKept += ((file[tile.control] >> 2) & 7) != 1;
                before[tile.control] &= 0xE3;
                before[tile.control + 1] = static_cast<std::uint8_t>(c.delay);
            }
            EXPECT_EQ(delays, c.delay);
            EXPECT_EQ(notKept, 0u);
            const std::vector<std::uint8_t> seen = SeenRgba(source);
            EXPECT_EQ(SeenRgba(DecodedFrame(before, 0)), seen);
            if (c.pillow) {
                ASSERT_TRUE(WriteBytes(path, file));
                const std::vector<std::vector<std::uint8_t>> pillow = PillowGifFrames(path);
                EXPECT_TRUE(pillow.empty() || pillow.size() == tiles.size()) << pillow.size();
                EXPECT_TRUE(pillow.empty() || pillow.back() == seen);
            }
            if (tiles.size() < 2)
                continue;
            std::vector<std::uint8_t> otherZero = file, disposed = file;
            otherZero[tiles[1].table] ^= 0x40;
            for (const GifFrameBlocks& tile : tiles)
                disposed[tile.control] = static_cast<std::uint8_t>((disposed[tile.control] & 0xE3) | 2 << 2);
            for (const std::vector<std::uint8_t>* handMade : {&otherZero, &disposed})
                EXPECT_NE(SeenRgba(DecodedFrame(*handMade, 0)), seen);
            EXPECT_EQ(SeenRgba(DecodedFrame(otherZero, static_cast<int>(tiles.size()) - 1)), seen);
        }
    }
}

TEST(GifEncoder, AnimationShowsEveryFrameAsGiven)
{
    // Frames written by both calls and read back by the library and by Pillow, each frame's
    // rectangle as given: frames of one table; of tables that differ; 24-bit frames (as the decoder
    // gives them for most animations), with clear pixels; 24-bit frames of more colours than a
    // table holds, as the library's own reduction to 8 bits shows them; a second frame larger than
    // the first, and one that lies further right (the screen holds them all).
    struct Case {
        const char* name;
        std::vector<CPixImage> frames;
        bool reduced = false;
        int screenWidth = 0, screenHeight = 0;
    };
    std::vector<Case> cases(6);
    cases[0] = {"one table", {Pattern(16, 12, 8), Pattern(16, 12, 8)}, false, 16, 12};
    cases[0].frames[1].SetPixelIndex(3, 3, 200);
    cases[1] = {"tables that differ", {Pattern(20, 10, 8), Pattern(20, 10, 8), Pattern(20, 10, 4)}, false, 20, 10};
    for (std::uint32_t i = 0; i < 256; ++i)
        cases[1].frames[1].SetPaletteEntry(i, static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 5), 9);
    cases[2] = {"24-bit", {TurnedColours(20, 10, 0), TurnedColours(20, 10, 100)}, false, 20, 10};
    cases[3] = {"24-bit with clear pixels", {TurnedColours(20, 10, 0), TurnedColours(20, 10, 50)}, false, 20, 10};
    for (int n = 0; n < 2; ++n) {  // the second's clear where the first is not
        cases[3].frames[n].MakeAlphaPlane();
        cases[3].frames[n].FillAlpha(255);
        for (int x = 0; x < 20; x += 3)
            cases[3].frames[n].SetAlphaAt(x, (x + n) % 10, 0);
    }
    cases[4] = {"24-bit of many colours", {TurnedColours(64, 48, 0), TurnedColours(64, 48, 30)}, true, 64, 48};
    cases[5] = {"larger later frames", {Pattern(20, 10, 8), Pattern(30, 20, 8), Pattern(6, 4, 8)}, false, 40, 22};
    cases[5].frames[1].SetOffset(4, 2);
    cases[5].frames[2].SetOffset(34, 0);
    const std::string path = UniqueTempPath("frames.gif");
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CPixImage*> frames;
        std::vector<std::vector<std::uint8_t>> expected;
        for (CPixImage& frame : c.frames) {
            frames.push_back(&frame);
            CPixImage shown(frame);
            ASSERT_TRUE(!c.reduced || shown.DecreaseBitDepth(8, true));
            expected.push_back(SeenRgba(shown));
        }
        const int count = static_cast<int>(frames.size());
        CPixMemoryStream stream;
        ASSERT_TRUE(stream.Open());
        ASSERT_TRUE(c.frames[0].EncodeFramesToStream(&stream, frames.data(), count, kPixTypeGif)) << c.frames[0].LastError();
        const std::vector<std::uint8_t> file = StreamBytes(stream);
        std::FILE* handle = std::fopen(path.c_str(), "wb");
        ASSERT_NE(handle, nullptr);
        EXPECT_TRUE(c.frames[0].EncodeFramesToHandle(handle, frames.data(), count, kPixTypeGif));
        std::fclose(handle);
        EXPECT_EQ(ReadBytesOf(path), file);
        ASSERT_TRUE(GifU16(file, 6) == c.screenWidth && GifU16(file, 8) == c.screenHeight)
            << "screen " << GifU16(file, 6) << " x " << GifU16(file, 8);
        const std::vector<std::vector<std::uint8_t>> pillow = PillowGifFrames(path);
        EXPECT_TRUE(pillow.empty() || pillow.size() == frames.size()) << pillow.size();
        for (int n = 0; n < count; ++n) {
            SCOPED_TRACE("frame " + std::to_string(n));
            const CPixImage& given = c.frames[static_cast<std::size_t>(n)];
            int left = 0, top = 0;
            given.Offset(&left, &top);
            const auto shown = [&](const std::vector<std::uint8_t>& screen) {
                return CropRgba(screen, c.screenWidth, left, top, given.Width(), given.Height());
            };
            const std::vector<std::uint8_t>& want = expected[static_cast<std::size_t>(n)];
            const CPixImage back = DecodedFrame(file, n);
            EXPECT_EQ(back.FrameCount(), count);
            EXPECT_EQ(shown(SeenRgba(back)), want);
            if (pillow.size() == frames.size()) {
                EXPECT_EQ(shown(pillow[static_cast<std::size_t>(n)]), want) << "Pillow";
            }
        }
        if (&c == &cases[0]) {  // one table: the indices as given
            EXPECT_EQ(TopDownIndices(DecodedFrame(file, 1)), TopDownIndices(c.frames[1]));
        }
    }

    // Refused before the first byte: a null picture after the first, one without pixels, a side or
    // an offset past what the file's 16 bits hold; and another format.
    CPixImage first = Pattern(4, 4, 8), empty(kPixTypeUnknown), wide(70000, 1, 8, kPixTypeUnknown), far = Pattern(4, 4, 8);
    far.SetOffset(65533, 0);
    struct Refusal {
        std::vector<CPixImage*> frames;
        std::uint32_t type;
        const char* text;
    };
    for (const Refusal& r : {Refusal{{&first, nullptr}, kPixTypeGif, "Bad image pointer"},
                             {{&first, &empty}, kPixTypeGif, "null image!!!"},
                             {{&first, &wide}, kPixTypeGif, "Image too large for a GIF file"},
                             {{&far, &first}, kPixTypeGif, "Image too large for a GIF file"},
                             {{&first, &first}, kPixTypeTga, "Multipage Encode, Unsupported operation for this format"}}) {
        SCOPED_TRACE(r.text);
        CPixMemoryStream stream;
        ASSERT_TRUE(stream.Open());
        std::FILE* handle = std::tmpfile();
        ASSERT_NE(handle, nullptr);
        std::vector<CPixImage*> frames = r.frames;
        EXPECT_FALSE(first.EncodeFramesToStream(&stream, frames.data(), static_cast<int>(frames.size()), r.type));
        EXPECT_STREQ(first.LastError(), r.text);
        first.SetLastError("");
        EXPECT_FALSE(first.EncodeFramesToHandle(handle, frames.data(), static_cast<int>(frames.size()), r.type));
        EXPECT_STREQ(first.LastError(), r.text);
        EXPECT_EQ(stream.Size(), 0);
        EXPECT_EQ(std::ftell(handle), 0);
        std::fclose(handle);
    }
}

/*
 * Checks how CPixImage builds, reads and writes its pictures, and how the memory and stdio streams
 * it uses behave. Each test makes its own images and checks results through accessors and the
 * shared helpers TopDownRgba and PatternedImage. The save test works in a unique temporary folder
 * with a named pipe and a small mounted disk, and it skips its last part when the disk cannot be
 * mounted. Several tests set LastError to a known text first, so that the text they then check
 * must come from the call under test.
 */
#include "ImageTestData.h"
#include "image/CPixImage.h"
#include "image/CPixMemoryStream.h"
#include "image/CPixStdioStream.h"
#include "platform/files/HostFiles.h"
#include "support/FileFaults.h"
#include "support/TempPath.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Each case gives the asked depth and then the depth, row stride, palette size and pixel bytes
// that result. For example, 32 bpp becomes 24, so 10 pixels take 30 bytes, padded to a 32-byte
// row, and 10 rows give 320. A 6 bpp request becomes 8 bpp, so 9 bytes pad to 12.
TEST(CPixImage, CreateNormalisesDepthAndSizes)
{
    struct Case {
        int width, height, bpp;
        int bitCount;
        std::uint32_t rowBytes, colors, imageSize;
    };
    const Case cases[] = {{10, 10, 32, 24, 32, 0, 320}, {3, 2, 1, 1, 4, 2, 8}, {5, 3, 3, 4, 4, 16, 12},
                          {9, 1, 6, 8, 12, 256, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" + std::to_string(c.bpp));
        CPixImage image(c.width, c.height, c.bpp, kPixTypeUnknown);
        ASSERT_TRUE(image.HasPixels());
        EXPECT_EQ(image.Bpp(), c.bitCount);
        EXPECT_EQ(image.RowBytes(), c.rowBytes);
        EXPECT_EQ(image.ColorCount(), c.colors);
        EXPECT_EQ(image.Header().imageSize, c.imageSize);
        EXPECT_EQ(image.RowPointer(c.height), nullptr);
        // The first row sits after a 40-byte header and 4 bytes per palette entry. A row index
        // equal to the height is out of range and gives null.
        EXPECT_EQ(image.RowPointer(0), image.DibPointer() + 40 + 4 * c.colors);
    }
}

// Each request is made on an image that already has pixels, so a refused Create must also drop
// them and leave its own message.
TEST(CPixImage, CreateRefusesEmptyAndOversizedPictures)
{
    struct Case {
        int width, height, bpp;
        const char* error;
    };
    const Case cases[] = {{0, 5, 8, "CPixImage::Create : width and height must be greater than zero"},
                          {5, -1, 8, "CPixImage::Create : width and height must be greater than zero"},
                          {65535, 65535, 24, "CPIX_MAX_MEMORY exceeded"},
                          {100000, 100000, 1, "CPIX_MAX_MEMORY exceeded"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        CPixImage image(4, 4, 8, kPixTypeUnknown);
        EXPECT_EQ(image.Create(c.width, c.height, c.bpp, kPixTypeUnknown), nullptr);
        EXPECT_STREQ(image.LastError(), c.error);
        EXPECT_FALSE(image.HasPixels());
    }
}

TEST(CPixImage, NewRowsStartZeroed)
{
    CPixImage image(7, 7, 24, kPixTypeUnknown);
    image.FillBits(0xAB);
    // Re-creating at the same size over rows filled with 0xAB must still give zeros in every byte
    // of the stride, padding included.
    image.Create(7, 7, 24, kPixTypeUnknown);
    for (int y = 0; y < 7; ++y)
        for (std::uint32_t i = 0; i < image.RowBytes(); ++i)
            ASSERT_EQ(image.RowPointer(y)[i], 0);
}

TEST(CPixImage, CopyFromPixelArrayFlipsRowsAndKeepsAlpha)
{
    // At 4 bytes a pixel, bytes 1 to 4 are the top pixel and 5 to 8 the bottom one. Blue comes
    // first and alpha last. Row 0 is the bottom line, so the top pixel is read at y = 1.
    const std::uint8_t pixels[] = {1, 2, 3, 4, 5, 6, 7, 8};  // 1 x 2: top, bottom
    CPixImage image(kPixTypeTga);
    ASSERT_TRUE(image.CopyFromPixelArray(pixels, 1, 2, 32, 4, true));
    EXPECT_EQ(image.Type(), kPixTypeUnknown);
    EXPECT_EQ(image.PixelColor(0, 1, false).blue, 1);  // top row of the array is the top line
    EXPECT_EQ(image.AlphaAt(0, 1), 4);
    EXPECT_EQ(image.PixelColor(0, 0, false).blue, 5);
    EXPECT_EQ(image.AlphaAt(0, 0), 8);
    // A 16-bit source is refused, and the picture from the earlier call stays in place.
    EXPECT_FALSE(image.CopyFromPixelArray(pixels, 1, 2, 16, 4, true));
    EXPECT_TRUE(image.HasPixels());
}

TEST(CPixImage, GreyLevelWeighsTheChannels)
{
    CPixImage image(4, 1, 24, kPixTypeUnknown);
    // Red 255 gives 255 x 306 >> 10 = 76, so the low byte is weighed as red. White adds up to 255
    // x 1024 >> 10 = 255.
    const std::uint32_t colours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF};
    const int levels[] = {76, 149, 29, 255};
    for (int x = 0; x < 4; ++x) {
        SCOPED_TRACE(x);
        image.SetPixelColor(x, 0, colours[x]);
        EXPECT_EQ(image.GreyLevelAt(x, 0), levels[x]);
    }
    // Coordinates outside the picture fall back to pixel (0, 0), which holds the first colour.
    EXPECT_EQ(image.GreyLevelAt(9, 9), 76);  // outside reads pixel (0, 0)
}

TEST(CPixImage, AlphaWritesStayInsideThePlane)
{
    CPixImage image(3, 3, 24, kPixTypeUnknown);
    // With no alpha plane, writes are dropped and reads give 0.
    image.SetAlphaAt(1, 1, 7);  // no plane yet
    EXPECT_EQ(image.AlphaAt(1, 1), 0);
    image.MakeAlphaPlane();
    image.SetAlphaAt(1, 1, 7);
    // x = 3 and x = -1 lie outside the 3-wide plane, so both writes are dropped. Pixel (2, 0)
    // keeps the 255 that a new plane starts with.
    image.SetAlphaAt(3, 0, 9);
    image.SetAlphaAt(-1, 0, 9);
    image.MakeAlphaPlane();  // keeps the values
    EXPECT_EQ(image.AlphaAt(1, 1), 7);
    EXPECT_EQ(image.AlphaAt(2, 0), 255);
    EXPECT_EQ(image.AlphaAt(3, 0), 0);
}

TEST(CPixImage, PaletteHelpersFollowTheirRules)
{
    CPixImage one(2, 2, 1, kPixTypeUnknown);
    one.SetGreyPalette();
    // On a 1-bit picture the grey palette runs from black to white, so entry 1 is white.
    EXPECT_EQ(one.PaletteEntry(1).red, 255);
    CPixImage eight(2, 2, 8, kPixTypeUnknown);
    eight.SetGreyPalette();
    EXPECT_TRUE(eight.IsGreyPalette());
    eight.SetPaletteEntry(3, 10, 0, 0);
    eight.SetPaletteEntry(4, 10, 0, 0);
    PixQuad want;
    want.red = 10;
    // Entries 3 and 4 match equally well, and the lower index wins.
    EXPECT_EQ(eight.NearestIndex(want), 3);
    eight.SetPaletteEntry(300, 1, 1, 1);  // past the palette: ignored
    eight.SetTransparentIndex(7);
    // A read to the left of the picture gives the transparent index.
    EXPECT_EQ(eight.PixelIndex(-1, 0), 7);
    // On an 8-bit picture, 300 is more than its 256 entries and ends up as 0. On a 4-bit picture,
    // 40 is capped at its 16 colours.
    eight.SetImportantColors(300);
    EXPECT_EQ(eight.ImportantColors(), 0u);
    CPixImage four(2, 2, 4, kPixTypeUnknown);
    four.SetImportantColors(40);
    EXPECT_EQ(four.ImportantColors(), 16u);
}

TEST(CPixImage, FlipTwiceRestoresPixelsAndAlpha)
{
    CPixImage image(5, 3, 24, kPixTypeUnknown);
    image.MakeAlphaPlane();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            // Each pixel's colour and alpha differ, so a lost or misplaced row changes the dump.
            // After one flip, (0, 0) holds row 2's alpha, 0 x 10 + 2 = 2.
            image.SetPixelColor(x, y, static_cast<std::uint32_t>(x * 40 + y));
            image.SetAlphaAt(x, y, static_cast<std::uint8_t>(x * 10 + y));
        }
    const std::vector<std::uint8_t> before = TopDownRgba(image);
    ASSERT_TRUE(image.FlipVertical());
    EXPECT_EQ(image.AlphaAt(0, 0), 2);
    ASSERT_TRUE(image.FlipVertical());
    EXPECT_EQ(TopDownRgba(image), before);
}

TEST(CPixImage, MirrorOfOddWidth4BitPictureKeepsTheMiddle)
{
    // Five 4-bit pixels fill two and a half bytes, so the middle pixel shares a byte with its
    // neighbour. The mirrored row must read 5, 4, 3, 2, 1.
    CPixImage image(5, 1, 4, kPixTypeUnknown);
    for (int x = 0; x < 5; ++x)
        image.SetPixelIndex(x, 0, static_cast<std::uint8_t>(x + 1));
    ASSERT_TRUE(image.MirrorHorizontal());
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(image.PixelIndex(x, 0), 5 - x);
}

TEST(CPixImage, GhostNeverFreesWhatItViews)
{
    CPixImage owner(4, 4, 8, kPixTypeUnknown);
    {
        // The ghost views the owner's buffers. FreeBuffers refuses for it, and the owner's pixels
        // stay usable after the ghost is destroyed.
        CPixImage ghost(kPixTypeUnknown);
        ghost.ShareBuffers(owner);
        EXPECT_FALSE(ghost.FreeBuffers());
        EXPECT_EQ(ghost.DibPointer(), owner.DibPointer());
    }
    owner.SetPixelIndex(1, 1, 3);
    EXPECT_EQ(owner.PixelIndex(1, 1), 3);
}

TEST(CPixImage, ARefusedOrFailedSaveLeavesWhatWasAtTheName)
{
    // What the format cannot take is refused before the file is touched: an old file stays byte
    // for byte, and a new name gets no file. Every failure has its own text, never an older one.
    const std::string folder = UniqueTempPath("saves");
    ASSERT_TRUE(std::filesystem::create_directories(folder));
    const std::string path = folder + "/picture";
    const std::vector<std::uint8_t> old = TopDownRgba(PatternedImage(25, 50, 24));  // 5000 bytes
    CPixImage colour(2, 2, 24, kPixTypeUnknown), grey(2, 2, 4, kPixTypeUnknown), none(kPixTypeUnknown);
    // A side of 70000 does not fit the 16-bit width or height field of a TGA or GIF header.
    CPixImage wide(70000, 2, 24, kPixTypeUnknown), tall(3, 70000, 8, kPixTypeUnknown);
    struct Refusal {
        CPixImage* image;
        std::uint32_t type;
        const char* text;
    };
    for (const Refusal& r : {Refusal{&colour, 4, "Encode: Unknown format"}, {&grey, kPixTypeTga, "Bit depth must be 8 or 24"},
                             {&none, kPixTypeGif, "null image!!!"}, {&wide, kPixTypeTga, "Image too large for a TGA file"},
                             {&tall, kPixTypeTga, "Image too large for a TGA file"},
                             {&wide, kPixTypeGif, "Image too large for a GIF file"},
                             {&tall, kPixTypeGif, "Image too large for a GIF file"}}) {
        for (bool existing : {true, false}) {
            SCOPED_TRACE(std::string(r.text) + (existing ? " over a file" : " at a new name"));
            std::remove(path.c_str());
            // The old bytes are written only for the existing-file run. The other run starts with
            // no file at the name.
            ASSERT_TRUE(!existing || WriteBytes(path, old));
            // Setting "older" first shows that the expected text comes from this call.
            r.image->SetLastError("older");
            EXPECT_FALSE(r.image->WriteToFile(path.c_str(), r.type));
            EXPECT_STREQ(r.image->LastError(), r.text);
            EXPECT_TRUE(ReadBytesOf(path) == (existing ? old : std::vector<std::uint8_t>()))
                << ReadBytesOf(path).size() << " bytes";
            // The file count shows that no temporary file is left beside the name.
            EXPECT_EQ(host_files::ListFiles(folder).size(), existing ? 1u : 0u);
        }
    }
    // BMP holds any side the library makes. A file saved over keeps its permission bits.
    ASSERT_TRUE(wide.WriteToFile(path.c_str(), kPixTypeBmp));
    CPixImage back(kPixTypeUnknown);
    ASSERT_TRUE(back.ReadFromFile(path.c_str(), kPixTypeBmp));
    EXPECT_EQ(back.Width(), 70000);
    // The file's mode is narrowed to 0600 before a TGA is saved over it, and that mode must
    // survive the save.
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    ASSERT_TRUE(colour.WriteToFile(path.c_str(), kPixTypeTga));
    struct stat saved {};
    ASSERT_EQ(stat(path.c_str(), &saved), 0);
    EXPECT_EQ(saved.st_mode & 0777, 0600u);

    // Saves that cannot be made where the file would go: a missing folder, and a pipe at the name
    // (a reader holds it open, so that a save that opens it does not wait for ever).
    const std::string pipe = folder + "/pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // The non-blocking reader lets a writer's open of the pipe return.
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    for (const auto& [target, text] : {std::pair<std::string, const char*>{folder + "/missing/picture.tga",
                                                                             "Can't write the file: No such file or directory"},
                                       {pipe, "Can't write the file: not a regular file"}}) {
        colour.SetLastError("older");
        EXPECT_FALSE(colour.WriteToFile(target.c_str(), kPixTypeTga)) << target;
        EXPECT_STREQ(colour.LastError(), text);
    }
    close(reader);

    // A read-only folder and a full disk (mounted for the test: root only) keep the file there;
    // with room again the save replaces it whole.
    const std::string mounted = folder + "/disk", file = mounted + "/picture.tga";
    ASSERT_TRUE(std::filesystem::create_directories(mounted));
    ScopedTmpfs disk(mounted, 64);
    if (!disk.IsMounted())
        GTEST_SKIP() << "no right to mount a small disk";
    // The old file and a 40000-byte filler leave too little room, so the 100 x 100 picture's save
    // runs out of space.
    ASSERT_TRUE(WriteBytes(file, old) && WriteBytes(mounted + "/filler", std::vector<std::uint8_t>(40000, 1)));
    CPixImage picture = PatternedImage(100, 100, 24, false);
    for (bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only" : "full");
        ASSERT_TRUE(disk.SetReadOnly(readOnly));
        picture.SetLastError("older");
        EXPECT_FALSE(picture.WriteToFile(file.c_str(), kPixTypeTga));
        EXPECT_STREQ(picture.LastError(), readOnly ? "Can't write the file: Read-only file system"
                                                   : "Can't write the file: No space left on device");
        EXPECT_TRUE(ReadBytesOf(file) == old) << ReadBytesOf(file).size() << " bytes";
        // Only the old file and the filler remain, so the failed save left nothing behind.
        EXPECT_EQ(host_files::ListFiles(mounted).size(), 2u);
    }
    // A caller's own handle on the full disk: a small picture's bytes stay in its buffer until the
    // encoder flushes them, and the failure is told.
    (void)WriteBytes(mounted + "/more", std::vector<std::uint8_t>(64 * 1024, 1));
    for (std::uint32_t type : {kPixTypeBmp, kPixTypeTga}) {
        std::FILE* handle = std::fopen((mounted + "/small").c_str(), "wb");
        ASSERT_NE(handle, nullptr);
        // The small picture's bytes sit in the stdio buffer, so the failure shows up when the
        // encoder flushes. Each format reports it with its own text.
        EXPECT_FALSE(colour.EncodeToHandle(handle, type)) << type;
        EXPECT_STREQ(colour.LastError(), type == kPixTypeBmp ? "Write Error in BMP file" : "Write Error in TGA file");
        std::fclose(handle);
    }
    for (const char* name : {"/filler", "/more", "/small"})
        std::remove((mounted + name).c_str());
    // With the fillers removed there is room again. The save replaces the old file whole, and one
    // file remains.
    ASSERT_TRUE(picture.WriteToFile(file.c_str(), kPixTypeTga)) << picture.LastError();
    ASSERT_TRUE(back.ReadFromFile(file.c_str(), kPixTypeTga));
    EXPECT_EQ(TopDownRgba(back), TopDownRgba(picture));
    EXPECT_EQ(host_files::ListFiles(mounted).size(), 1u);
}

TEST(CPixImage, ReadFromFileFallsBackToEveryFormat)
{
    CPixImage image(kPixTypeUnknown);
    // The GIF hint fails on a TGA file, and the format the image ends up with is TGA.
    ASSERT_TRUE(image.ReadFromFile(ImageDataPath("rgb_raw_up.tga").c_str(), kPixTypeGif));
    EXPECT_EQ(image.Type(), kPixTypeTga);
    CPixImage junk(kPixTypeUnknown);
    junk.SetLastError("old");
    // When a hinted type is given and no format reads the file, the old error text stays. With no
    // hint, the failure sets its own text.
    EXPECT_FALSE(junk.ReadFromFile(ImageDataPath("make_fixtures.py").c_str(), kPixTypeGif));
    EXPECT_STREQ(junk.LastError(), "old");
    EXPECT_FALSE(junk.ReadFromFile(ImageDataPath("make_fixtures.py").c_str(), kPixTypeUnknown));
    EXPECT_STREQ(junk.LastError(), "Decode: Unknown or wrong format");
    std::uint8_t byte = 0;
    std::uint8_t* buffer = &byte;
    std::size_t size = 0;
    // The buffer pointer must be null on entry, so a pointer to a real byte is refused.
    EXPECT_FALSE(image.EncodeToMemory(&buffer, &size, kPixTypeTga));
    EXPECT_STREQ(image.LastError(), "the buffer must be empty");
}

TEST(CPixMemoryStream, GrowsInSteps)
{
    CPixMemoryStream stream;
    ASSERT_TRUE(stream.Open());
    ASSERT_TRUE(stream.PutC(1));
    // The first byte allocates 4096 bytes. The 4097th byte grows the buffer by another 4096.
    EXPECT_EQ(stream.Capacity(), 4096);
    for (int i = 1; i < 4096; ++i)
        ASSERT_TRUE(stream.PutC(static_cast<std::uint8_t>(i)));
    EXPECT_EQ(stream.Capacity(), 4096);
    ASSERT_TRUE(stream.PutC(0));
    EXPECT_EQ(stream.Capacity(), 8192);
    EXPECT_EQ(stream.Size(), 4097);
}

TEST(CPixMemoryStream, ReadsWholeElementsAndSeeksSafely)
{
    std::uint8_t data[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    CPixMemoryStream stream(data, sizeof(data));
    std::uint8_t out[12] = {};
    // Three elements of 4 bytes are asked for, but 10 bytes hold only two whole ones. The position
    // still moves to the end, so GetC gives -1.
    EXPECT_EQ(stream.Read(out, 4, 3), 2u);
    EXPECT_EQ(stream.Tell(), 10);
    EXPECT_EQ(stream.GetC(), -1);
    // A seek to before the start succeeds and puts the position at 0.
    EXPECT_TRUE(stream.Seek(-5, 0));
    EXPECT_EQ(stream.Tell(), 0);
    EXPECT_EQ(stream.GetC(), 1);
}

TEST(CPixMemoryStream, BytesSkippedBySeekReadBackAsZero)
{
    CPixMemoryStream stream;
    ASSERT_TRUE(stream.Open());
    ASSERT_TRUE(stream.PutC(7));
    ASSERT_TRUE(stream.Seek(100, 0));
    ASSERT_TRUE(stream.PutC(9));
    // Seeking past the end and then writing fills the gap with zeros. The size stays readable
    // after Detach.
    std::uint8_t* bytes = stream.Detach(false);
    EXPECT_EQ(stream.Size(), 101);
    for (int i = 1; i < 100; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(bytes[100], 9);
}

TEST(CPixStdioStream, CallersHandleStaysOpen)
{
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        // A stream made over the caller's FILE does not close it when destroyed, so the later
        // fputc still works.
        CPixStdioStream stream(file);
        EXPECT_TRUE(stream.PutC(5));
    }
    EXPECT_EQ(std::fputc(6, file), 6);
    std::fclose(file);
}

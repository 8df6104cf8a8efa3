// GifTestData.h: pictures for the GIF tests, files written and read back, where a file's frames
// lie, and every frame as Pillow shows it.
#pragma once

#include "ImageTestData.h"
#include "image/CPixImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

inline CPixImage DecodedFrame(const std::vector<std::uint8_t>& file, int frame)
{
    CPixImage image(kPixTypeUnknown);
    image.SetFrame(frame);
    EXPECT_TRUE(image.DecodeFromMemory(file.data(), file.size(), kPixTypeGif)) << frame;
    return image;
}

inline CPixImage EncodedAndDecoded(const CPixImage& source, std::uint32_t option, std::vector<std::uint8_t>* fileOut = nullptr)
{
    CPixImage copy(source);
    copy.SetCodecOption(option, kPixTypeGif);
    std::uint8_t* buffer = nullptr;
    std::size_t size = 0;
    EXPECT_TRUE(copy.EncodeToMemory(&buffer, &size, kPixTypeGif)) << copy.LastError();
    CPixImage back(kPixTypeUnknown);
    EXPECT_TRUE(back.DecodeFromMemory(buffer, size, kPixTypeGif));
    if (fileOut != nullptr)
        fileOut->assign(buffer, buffer + size);
    CPixImage::FreeMemory(buffer);
    return back;
}

inline CPixImage Pattern(int width, int height, int bpp)
{
    CPixImage image(width, height, bpp, kPixTypeUnknown);
    for (std::uint32_t i = 0; i < image.ColorCount(); ++i)
        image.SetPaletteEntry(i, static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 3));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (bpp == 24) {
                PixQuad q;
                q.red = static_cast<std::uint8_t>(x * 5);
                q.green = static_cast<std::uint8_t>(y * 9);
                q.blue = static_cast<std::uint8_t>(x ^ y);
                image.SetPixelColor(x, y, q);
            } else {
                image.SetPixelIndex(x, y, static_cast<std::uint8_t>((x * 3 + y * 5 + (x * y) % 7) % image.ColorCount()));
            }
        }
    }
    return image;
}

// Where a frame of a GIF file lies: the flags byte of the graphic control record before it (its
// delay in the two bytes after) and its local table (0 for none).
struct GifFrameBlocks {
    std::size_t control = 0, table = 0;
};

inline int GifU16(const std::vector<std::uint8_t>& file, std::size_t at)
{
    return at + 1 < file.size() ? file[at] | file[at + 1] << 8 : -1;
}

inline std::vector<GifFrameBlocks> GifFramesOf(const std::vector<std::uint8_t>& file)
{
    std::vector<GifFrameBlocks> frames;
    const auto tableBytes = [](int flags) { return (flags & 0x80) != 0 ? std::size_t{3} << ((flags & 7) + 1) : 0; };
    const auto skipSubBlocks = [&](std::size_t& at) {
        while (at < file.size() && file[at] != 0)
            at += file[at] + 1u;
        ++at;
    };
    std::size_t at = file.size() > 13 ? 13 + tableBytes(file[10]) : file.size(), control = 0;
    while (at + 10 < file.size() && file[at] != 0x3B) {
        if (file[at] == 0x21) {
            control = file[at + 1] == 0xF9 ? at + 3 : control;
            at += 2;
            skipSubBlocks(at);
            continue;
        }
        if (file[at] != 0x2C)
            break;
        const int flags = file[at + 9];
        at += 10;
        frames.push_back({control, (flags & 0x80) != 0 ? at : 0});
        control = 0;
        at += tableBytes(flags) + 1;  // and the minimum code size
        skipSubBlocks(at);
    }
    return frames;
}

// A picture as a viewer shows it, top row first: red, green, blue and 255 per pixel, or 0, 0, 0, 0
// where it is clear (its transparent index or colour, or alpha 0).
inline std::vector<std::uint8_t> SeenRgba(const CPixImage& image)
{
    std::vector<std::uint8_t> out = TopDownRgba(image);
    for (int y = image.Height() - 1, i = 0; y >= 0; --y) {
        for (int x = 0; x < image.Width(); ++x, i += 4) {
            const bool clear = image.IsTransparentAt(x, y);
            for (int k = 0; k < 4; ++k)
                out[static_cast<std::size_t>(i + k)] = clear ? 0 : k == 3 ? 255 : out[static_cast<std::size_t>(i + k)];
        }
    }
    return out;
}

// The rectangle of a screen's bytes in SeenRgba's form.
inline std::vector<std::uint8_t> CropRgba(const std::vector<std::uint8_t>& rgba, int screenWidth, int left, int top, int width,
                                          int height)
{
    std::vector<std::uint8_t> out;
    for (int y = top; y < top + height; ++y) {
        const auto row = rgba.begin() + 4 * (static_cast<std::ptrdiff_t>(y) * screenWidth + left);
        out.insert(out.end(), row, row + 4 * width);
    }
    return out;
}

// Every frame of a GIF file as Pillow shows it, in SeenRgba's form; none without Pillow.
inline std::vector<std::vector<std::uint8_t>> PillowGifFrames(const std::string& path)
{
    static const std::string python = PythonWithPillow();
    const std::string command = python + " -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                                "out = open(sys.argv[2], 'wb'); "
                                "[(im.seek(i), out.write(im.convert('RGBA').tobytes())) for i in range(im.n_frames)]\" " +
                                path + " " + path + ".frames";
    std::vector<std::vector<std::uint8_t>> frames;
    const std::vector<std::uint8_t> file = ReadBytesOf(path);  // Pillow's size is the file's screen
    const std::size_t frameBytes = 4 * static_cast<std::size_t>(std::max(0, GifU16(file, 6) * GifU16(file, 8)));
    if (python.empty() || frameBytes == 0 || std::system(command.c_str()) != 0)
        return frames;
    const std::vector<std::uint8_t> bytes = ReadBytesOf(path + ".frames");
    for (std::size_t at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
        frames.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + frameBytes));
        for (std::size_t i = 0; i < frameBytes; i += 4) {
            if (frames.back()[i + 3] == 0)
                std::fill_n(frames.back().begin() + static_cast<std::ptrdiff_t>(i), 3, 0);
        }
    }
    return frames;
}

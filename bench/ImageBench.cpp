// bench-libs: image GIF pkg:MagickWand
// Decoding a 1024 x 768 photo-like GIF (ours beside giflib's, on the same bytes, in the same run),
// every frame of a 4,000-frame animation read in order from memory and through a host's own
// stream beside the same from its file, and encoding a 1024 x 1024 32-bit TGA (ours beside
// ImageMagick's, on the same picture). Items are pixels.
#include "MagickPicture.h"
#include "image/CPixImage.h"
#include "image/CPixMemoryStream.h"
#include "image/CPixStream.h"

#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kSide = 1024;
constexpr int kPhotoWidth = 1024;
constexpr int kPhotoHeight = 768;

// Like a photo cut down to 256 colours: smooth shading under fine grain, so LZW meets mostly
// short strings, as it does on real pictures.
CPixImage MakePhotoLikePicture()
{
    CPixImage image(kPhotoWidth, kPhotoHeight, 8, kPixTypeUnknown);
    for (std::uint32_t i = 0; i < 256; ++i)
        image.SetPaletteEntry(i, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(40 + i * 3 / 4), static_cast<std::uint8_t>(255 - i));
    unsigned seed = 1;
    for (int y = 0; y < kPhotoHeight; ++y) {
        std::uint8_t* row = image.RowPointer(y);
        for (int x = 0; x < kPhotoWidth; ++x) {
            seed = seed * 1103515245u + 12345u;
            const double shade = 128.0 + 70.0 * std::sin(x / 97.0) * std::cos(y / 71.0) + 40.0 * std::sin((x + 2 * y) / 37.0);
            const int grain = static_cast<int>((seed >> 16) % 7) - 3;
            row[x] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(shade) + grain, 0, 255));
        }
    }
    return image;
}

const std::vector<std::uint8_t>& GifFile()
{
    static const std::vector<std::uint8_t> bytes = [] {
        CPixImage image = MakePhotoLikePicture();
        std::uint8_t* buffer = nullptr;
        std::size_t size = 0;
        std::vector<std::uint8_t> out;
        if (image.EncodeToMemory(&buffer, &size, kPixTypeGif))
            out.assign(buffer, buffer + size);
        CPixImage::FreeMemory(buffer);
        return out;
    }();
    return bytes;
}

struct GifReader {
    const std::vector<std::uint8_t>* bytes;
    std::size_t pos;
};

int ReadGifBytes(GifFileType* gif, GifByteType* out, int count)
{
    auto* in = static_cast<GifReader*>(gif->UserData);
    const std::size_t left = in->bytes->size() - in->pos;
    const std::size_t n = static_cast<std::size_t>(count) < left ? static_cast<std::size_t>(count) : left;
    std::memcpy(out, in->bytes->data() + in->pos, n);
    in->pos += n;
    return static_cast<int>(n);
}

void BM_DecodeGifPhoto(benchmark::State& state)
{
    const std::vector<std::uint8_t>& file = GifFile();
    for (auto _ : state) {
        CPixImage image(kPixTypeUnknown);
        bool ok = image.DecodeFromMemory(file.data(), file.size(), kPixTypeGif);
        benchmark::DoNotOptimize(ok);
    }
    state.SetItemsProcessed(state.iterations() * kPhotoWidth * kPhotoHeight);
}
BENCHMARK(BM_DecodeGifPhoto);

void BM_GiflibDecodeGifPhoto(benchmark::State& state)
{
    const std::vector<std::uint8_t>& file = GifFile();
    for (auto _ : state) {
        GifReader reader{&file, 0};
        int error = 0;
        GifFileType* gif = DGifOpen(&reader, ReadGifBytes, &error);
        int ok = gif != nullptr ? DGifSlurp(gif) : GIF_ERROR;
        benchmark::DoNotOptimize(ok);
        if (gif != nullptr)
            DGifCloseFile(gif, &error);
    }
    state.SetItemsProcessed(state.iterations() * kPhotoWidth * kPhotoHeight);
}
BENCHMARK(BM_GiflibDecodeGifPhoto);

// An animation of 4,000 frames of 64 x 64, each a whole picture of its own (a grain that moves
// over shading), read as a viewer reads it: one image asks for every frame in turn, and each
// request goes on from what the one before composed once it knows the bytes for the same. From
// one memory stream, and through a host's stream that gives its identity, that must cost what it
// costs from the file (at most twice: compare the medians, in one run with
// --benchmark_enable_random_interleaving=true). Bytes handed over anew for each request
// (DecodeFromMemory) are read again up to the frame each time.
constexpr int kFrames = 4000;
constexpr int kFrameSide = 64;

const std::vector<std::uint8_t>& AnimationFile()
{
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<CPixImage> frames;
        frames.reserve(kFrames);
        unsigned seed = 7;
        for (int n = 0; n < kFrames; ++n) {
            frames.emplace_back(kFrameSide, kFrameSide, 8, kPixTypeUnknown);
            CPixImage& frame = frames.back();
            for (std::uint32_t i = 0; i < 256; ++i)
                frame.SetPaletteEntry(i, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                      static_cast<std::uint8_t>(i * 5));
            for (int y = 0; y < kFrameSide; ++y) {
                std::uint8_t* row = frame.RowPointer(y);
                for (int x = 0; x < kFrameSide; ++x) {
                    seed = seed * 1103515245u + 12345u;
                    row[x] = static_cast<std::uint8_t>(((x + n) * 3 + y * 2) / 4 + (seed >> 16) % 5);
                }
            }
        }
        std::vector<CPixImage*> pointers;
        for (CPixImage& frame : frames)
            pointers.push_back(&frame);
        CPixMemoryStream stream;
        std::vector<std::uint8_t> out;
        if (stream.Open() && frames[0].EncodeFramesToStream(&stream, pointers.data(), kFrames, kPixTypeGif))
            out.assign(stream.Detach(false), stream.Detach(false) + stream.Size());
        return out;
    }();
    return bytes;
}

// The same bytes in a file, written once (removed at exit) and left long enough for its times to
// be trusted.
char gAnimationPath[] = "/tmp/gif_frames_bench_XXXXXX";

const char* AnimationPath()
{
    static const bool written = [] {
        const int fd = mkstemp(gAnimationPath);
        const std::vector<std::uint8_t>& bytes = AnimationFile();
        if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            return false;
        std::atexit([] { std::remove(gAnimationPath); });
        struct stat status {};
        fstat(fd, &status);
        close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(status.st_mtim.tv_nsec % 1000000 != 0 ? 100 : 2100));
        return true;
    }();
    return written ? gAnimationPath : nullptr;
}

// A host's own stream over bytes it holds (an entry of its archive, say), which it knows by name:
// it gives that name as the identity that tells these bytes from any others.
class NamedBytesStream : public CPixStream {
public:
    NamedBytesStream(const std::vector<std::uint8_t>& bytes, std::uint64_t name) : m_bytes(bytes), m_nName(name) {}
    bool Close() override { return true; }
    std::size_t Read(void* buffer, std::size_t size, std::size_t count) override
    {
        if (size == 0 || m_nPos >= m_bytes.size())
            return 0;
        const std::size_t n = std::min(count, (m_bytes.size() - m_nPos) / size);
        std::memcpy(buffer, m_bytes.data() + m_nPos, n * size);
        m_nPos += n * size;
        return n;
    }
    std::size_t Write(const void*, std::size_t, std::size_t) override { return 0; }
    bool Seek(long offset, int origin) override
    {
        const long base = origin == 0 ? 0 : origin == 1 ? static_cast<long>(m_nPos) : Size();
        m_nPos = static_cast<std::size_t>(std::max(0L, base + offset));
        return true;
    }
    long Tell() override { return static_cast<long>(m_nPos); }
    long Size() override { return static_cast<long>(m_bytes.size()); }
    bool Flush() override { return true; }
    bool Eof() override { return m_nPos >= m_bytes.size(); }
    long Error() override { return 0; }
    int GetC() override { return m_nPos < m_bytes.size() ? m_bytes[m_nPos++] : -1; }
    bool Identity(host_files::OpenFileIdentity& out) override
    {
        out = host_files::OpenFileIdentity();
        out.inode = m_nName;
        out.size = m_bytes.size();
        return true;
    }

private:
    const std::vector<std::uint8_t>& m_bytes;
    std::uint64_t m_nName;
    std::size_t m_nPos = 0;
};

enum class Source { kFile, kMemoryStream, kHostStream, kMemoryEachTime };

void BM_GifFramesInOrder(benchmark::State& state, Source source)
{
    const std::vector<std::uint8_t>& bytes = AnimationFile();
    const char* path = AnimationPath();
    if (bytes.empty() || path == nullptr) {
        state.SkipWithError("the animation could not be written");
        return;
    }
    for (auto _ : state) {
        CPixImage image(kPixTypeUnknown);
        CPixMemoryStream memory(const_cast<std::uint8_t*>(bytes.data()), bytes.size());
        NamedBytesStream host(bytes, 1);
        int read = 0;
        for (int n = 0; n < kFrames; ++n) {
            image.SetFrame(n);
            bool ok = false;
            switch (source) {
            case Source::kFile: ok = image.ReadFromFile(path, kPixTypeGif); break;
            case Source::kMemoryStream: ok = memory.Seek(0, 0) && image.DecodeFromStream(&memory, kPixTypeGif); break;
            case Source::kHostStream: ok = host.Seek(0, 0) && image.DecodeFromStream(&host, kPixTypeGif); break;
            case Source::kMemoryEachTime: ok = image.DecodeFromMemory(bytes.data(), bytes.size(), kPixTypeGif); break;
            }
            read += ok ? 1 : 0;
        }
        if (read != kFrames)
            state.SkipWithError("a frame was not read");
    }
    state.SetItemsProcessed(state.iterations() * kFrames * kFrameSide * kFrameSide);
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}

BENCHMARK_CAPTURE(BM_GifFramesInOrder, FromFile, Source::kFile)
    ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_GifFramesInOrder, FromMemory, Source::kMemoryStream)
    ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_GifFramesInOrder, FromHostStream, Source::kHostStream)
    ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_GifFramesInOrder, FromMemoryHandedOverEachTime, Source::kMemoryEachTime)
    ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Colour and alpha patterns that change from pixel to pixel, as the converted effect images do.
CPixImage MakeTgaPicture()
{
    CPixImage image(kSide, kSide, 24, kPixTypeUnknown);
    image.MakeAlphaPlane();
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            image.SetPixelColor(x, y, static_cast<std::uint32_t>(x * 3 + (y << 8)));
            image.SetAlphaAt(x, y, static_cast<std::uint8_t>(x ^ y));
        }
    return image;
}

void BM_EncodeTga32At1024(benchmark::State& state)
{
    CPixImage image = MakeTgaPicture();
    std::size_t size = 0;
    for (auto _ : state) {
        std::uint8_t* buffer = nullptr;
        bool ok = image.EncodeToMemory(&buffer, &size, kPixTypeTga);
        benchmark::DoNotOptimize(ok);
        CPixImage::FreeMemory(buffer);
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
    state.counters["file_bytes"] = static_cast<double>(size);  // the same work as ImageMagick's
}
BENCHMARK(BM_EncodeTga32At1024);

// ImageMagick writes the same picture as an uncompressed 32-bit TGA file in memory.
void BM_MagickEncodeTga32At1024(benchmark::State& state)
{
    MagickWand* wand = MagickCopyOf(MakeTgaPicture());
    MagickSetImageFormat(wand, "TGA");
    MagickSetImageCompression(wand, NoCompression);
    std::size_t size = 0;
    for (auto _ : state) {
        unsigned char* blob = MagickGetImageBlob(wand, &size);
        benchmark::DoNotOptimize(blob);
        MagickRelinquishMemory(blob);
    }
    DestroyMagickWand(wand);
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
    state.counters["file_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_MagickEncodeTga32At1024);

}  // namespace

BENCHMARK_MAIN();

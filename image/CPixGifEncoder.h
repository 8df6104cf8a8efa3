// CPixGifEncoder.h: writes GIF files (one picture, or several as an animation) for CPixGifCodec.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CPixImage;
class CPixStream;

// A true-colour picture goes out as tiles of this size (the last ones of a row or column
// smaller), each with a table of its own; the decoder knows it by them.
constexpr int kGifTileWidth = 17;
constexpr int kGifTileHeight = 15;
// The largest side, and offset plus side, the file's 16-bit fields hold.
constexpr int kGifMaxSide = 0xFFFF;

// What the codec hands the encoder besides the pictures.
struct PixGifWriteSettings {
    const char* comment = "";          // written when not empty, at most 255 characters
    int disposal = 0;                  // disposal method of every frame's graphic control block (not of tiles,
                                       // nor of a frame before a true-colour one with clear pixels: 2)
    int loopCount = 0;                 // animations: 1 plays once (no looping block)
    std::uint32_t compression = 0;     // 1 plain codes, 2 runs, anything else LZW
};

// Lives for one call. Palette pictures go out as they are; a true-colour picture as tiles of 17 x
// 15 pixels, each with its own table, none disposed of and the delay on the last alone, so that a
// viewer that plays them shows the whole picture at once. An animation shows each frame as given:
// a table of its own where its colours are not the first frame's, true-colour frames as palette
// pictures (their own colours, or the library's reduction where they have more than a table
// holds), on a screen that holds every frame where it lies; the frame before a true-colour one
// with clear pixels is taken away (disposal 2), so nothing of it shows through them. What the
// file cannot hold is refused before the first byte; every write after it goes through one check,
// so the first failed write ends the file with "Write Error in GIF file" instead of a
// half-noticed error.
class CPixGifEncoder {
public:
    CPixGifEncoder(CPixStream& out, const PixGifWriteSettings& settings);

    bool WritePicture(const CPixImage& image);
    bool WriteFrames(CPixImage* const* images, int count, bool localTables);
    const char* Error() const { return m_pError; }

private:
    struct Frames;                     // an animation's pictures as written, and its screen
    bool PrepareFrames(CPixImage* const* images, int count, Frames& out);
    bool Finish();
    void WriteScreen(const CPixImage& image, int width, int height, bool withTable);
    void WriteLoop();
    void WriteControl(const CPixImage& image, int disposal);
    void WriteComment();
    void WriteImage(const CPixImage& image, bool localTable);
    void WriteTable(const CPixImage& image);
    bool WriteTiles(const CPixImage& image);

    void CompressLzw(const CPixImage& image, int minCodeSize);
    void CompressPlain(const CPixImage& image, int minCodeSize);
    void CompressRuns(const CPixImage& image, int minCodeSize);

    // Code output, least significant bit first, in data sub-blocks.
    void StartCodes(int minCodeSize, int packetLimit);
    void PutCode(int code);
    void ClearTable();                 // sends a clear code and resets the width
    void FlushBits();
    void PutByte(std::uint8_t byte);
    void FlushPacket();
    void Emit(const void* data, std::size_t size);
    void EmitByte(std::uint8_t byte) { Emit(&byte, 1); }
    void EmitU16(int value);

    CPixStream& m_out;
    PixGifWriteSettings m_settings;
    const char* m_pError = nullptr;
    bool m_bWriteFailed = false;

    std::uint32_t m_nAccum = 0;
    int m_nAccumBits = 0;
    int m_nCodeBits = 0;
    int m_nInitBits = 0;
    int m_nMaxCode = 0;
    int m_nClearCode = 0;
    int m_nFreeEnt = 0;
    bool m_bClearFlag = false;
    int m_nPacketLimit = 254;
    std::vector<std::uint8_t> m_packet;
};

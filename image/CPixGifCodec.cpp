// CPixGifCodec.cpp: GIF decoding step by step (screen, frames, extensions, canvas), and the
// entry points of encoding.
#include "image/CPixGifCodec.h"

#include "image/CPixGifEncoder.h"
#include "image/CPixGifLzwDecoder.h"
#include "image/CPixStream.h"
#include "platform/j2k/DecodeMemoryLedger.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::uint8_t kExtensionIntroducer = 0x21;
constexpr std::uint8_t kImageIntroducer = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;
constexpr int kGraphicControlLabel = 0xF9;
constexpr int kCommentLabel = 0xFE;
constexpr int kApplicationLabel = 0xFF;

std::uint16_t U16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

bool ReadBytes(CPixStream* stream, void* buffer, std::size_t size)
{
    return size == 0 || stream->Read(buffer, 1, size) == size;
}

int TableSize(int flags)
{
    return 1 << ((flags & 7) + 1);
}

int BppForTable(int size)
{
    return size < 3 ? 1 : size < 17 ? 4 : 8;
}

// Turning the picture to colour reads each index once and writes its colour: about one pixel of
// drawing a pixel (the frames cost three: made, decoded and drawn).
constexpr std::uint64_t kTurnWorkPerPixel = 1;
// The LZW decoder's tables, read buffer and line, beside the pictures.
constexpr std::uint64_t kDecoderBytes = 64 * 1024;
// A decode whose canvas held less frees too little to give back.
constexpr std::uint64_t kReturnFreedFrom = 4 << 20;

// What the encoder has written for a true-colour picture since its first build (WriteTiles): a
// screen of these flags (no global table), then for each tile a graphic control record and an
// image of these flags (a local table of 256 entries, not interlaced) with codes from 8 bits.
constexpr int kOwnScreenFlags = 0x11;
constexpr int kOwnTileFlags = 0x87;
constexpr int kOwnTileCodeSize = 8;

// Where tile `index` of the encoder's grid lies on a screen of width x height.
bool OnTileGrid(int left, int top, int width, int height, int index, int screenWidth, int screenHeight)
{
    if (screenWidth <= 0 || screenHeight <= 0)
        return false;
    const int columns = (screenWidth + kGifTileWidth - 1) / kGifTileWidth;
    const int x = index % columns * kGifTileWidth, y = index / columns * kGifTileHeight;
    return left == x && top == y && width == std::min(kGifTileWidth, screenWidth - x) &&
           height == std::min(kGifTileHeight, screenHeight - y);
}

// Whether index 0 of a tile's table has the first tile's colour (noted from the first).
bool SameIndexZero(const std::vector<std::uint8_t>& table, bool first, std::vector<std::uint8_t>& firstZero)
{
    if (first)
        firstZero.assign(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(3, table.size())));
    return firstZero.size() == 3 && table.size() >= 3 && std::equal(firstZero.begin(), firstZero.end(), table.begin());
}

// The tiles of the encoder's grid on a screen of width x height.
std::int64_t TileCount(int screenWidth, int screenHeight)
{
    const std::int64_t columns = (screenWidth + kGifTileWidth - 1) / kGifTileWidth;
    return columns * ((screenHeight + kGifTileHeight - 1) / kGifTileHeight);
}

}  // namespace

CPixGifCodec::CPixGifCodec() : CPixImage(kPixTypeGif)
{
}

void CPixGifCodec::SetComment(const char* text)
{
    std::snprintf(m_comment, sizeof(m_comment), "%s", text == nullptr ? "" : text);
}

void CPixGifCodec::Comment(char* out) const
{
    if (out != nullptr)
        std::memcpy(out, m_comment, sizeof(m_comment));
}

// ---- Decoding ----------------------------------------------------------------------------

bool CPixGifCodec::Decode(CPixStream* stream)
{
    if (stream == nullptr)
        return false;
    Request request;
    Screen screen;
    if (!ReadScreen(stream, request, screen))
        return false;
    if (Escape() == -1) {
        m_header.width = screen.width;
        m_header.height = screen.height;
        return true;
    }
    if ((screen.flags & 0x80) != 0) {
        if (!ReadTable(stream, screen.flags, screen.table))
            return false;
        screen.background = request.header[11];
        request.header.insert(request.header.end(), screen.table.begin(), screen.table.end());
    }
    const long frames = stream->Tell();
    // The kept point leaves the ledger's reach: this decode keeps its own, or none.
    std::unique_ptr<ResumePoint> point = TakeKept();
    FrameScan scan;
    long read = 0;
    if (CountOrResume(stream, screen, request, point.get(), scan)) {
        Composition resumed;
        resumed.base = frames;
        const Step step = DecodeFrames(stream, screen, scan, point.get(), resumed, request.start, read);
        if (step == Step::Failed)
            return false;
        if (step == Step::Done)
            return Conclude(stream, request, scan, resumed, read);
        // The bytes after the kept point are not those counted, or going on from it does not fit
        // beside the decodes in flight: as if nothing had been kept (the hash taken on from the
        // point too, which the bytes before it may no longer match).
        if (!stream->Seek(frames, 0))
            return false;
        request.prefix = ByteHash();
        request.prefixEnd = 0;
        scan = CountFrames(stream, screen);
    }
    // A fresh decode frees what was kept before it books: it could wait for room only that holds.
    point.reset();
    Composition comp;
    comp.base = frames;
    if (DecodeFrames(stream, screen, scan, nullptr, comp, request.start, read) != Step::Done)
        return false;
    return Conclude(stream, request, scan, comp, read);
}

// The picture goes to the caller, a copy stays for the next frame where it fits; what a large
// decode freed goes back to the system where decodes run in several threads (asking walks every
// arena: asked after each, eight threads of small GIFs took 6 to 40 times as long).
bool CPixGifCodec::Conclude(CPixStream* stream, Request& request, FrameScan& scan, Composition& comp, long read)
{
    KeepResumePoint(stream, request, scan, comp, read);
    const bool large = comp.canvas.HeldBytes() >= kReturnFreedFrom;
    const bool done = Finish(comp);
    comp.booking.reset();
    if (large)
        CDecodeMemoryBooking::ReturnFreedMemory();
    return done;
}

// The 13 bytes of the header: signature and version, screen width and height, flags, background
// index and aspect ratio.
bool CPixGifCodec::ReadScreen(CPixStream* stream, Request& request, Screen& screen)
{
    request.start = stream->Tell();
    std::uint8_t head[13];
    if (!ReadBytes(stream, head, sizeof(head)) || std::memcmp(head, "GIF8", 4) != 0)
        return false;
    screen.width = U16(head + 6);
    screen.height = U16(head + 8);
    screen.flags = head[10];
    request.header.assign(head, head + sizeof(head));
    return true;
}

bool CPixGifCodec::ReadTable(CPixStream* stream, int flags, std::vector<std::uint8_t>& table)
{
    table.resize(3 * static_cast<std::size_t>(TableSize(flags)));
    return ReadBytes(stream, table.data(), table.size());
}

// The frame count, the kind of picture and the budget follow from the count; then the frames up
// to the one asked for. Next: going on from the kept point met bytes the count did not find there,
// or finds no room.
CPixGifCodec::Step CPixGifCodec::DecodeFrames(CPixStream* stream, const Screen& screen, const FrameScan& scan,
                                              ResumePoint* point, Composition& comp, long start, long& read)
{
    m_info.frameCount = scan.count;
    if (m_info.frame < 0 || m_info.frame >= scan.count)
        return Step::Failed;
    // The library's own tiles make one picture: every frame is read, whichever is asked for.
    comp.tiles = scan.tiles;
    comp.frameToRead = scan.tiles ? scan.count - 1 : m_info.frame;
    comp.verify = point != nullptr;
    std::uint64_t held = 0;
    if (!WithinBudget(screen, scan, comp, held))
        return Step::Failed;
    if (!Book(comp, held, point))
        return point != nullptr ? Step::Next : Step::Failed;
    if (point != nullptr && !GoOnFrom(*point, stream, comp))
        return Step::Next;
    TakeControl();
    read = stream->Tell() - start;
    if (!ReadFrames(stream, screen, scan, comp))
        return comp.mismatch ? Step::Next : Step::Failed;
    return Step::Done;
}

bool CPixGifCodec::ReadFrames(CPixStream* stream, const Screen& screen, const FrameScan& scan, Composition& comp)
{
    for (;;) {
        const Step step = ReadFrame(stream, screen, scan, comp);
        if (step != Step::Next)
            return step == Step::Done;
    }
}

// The work of the frames up to each one, against what their data pays for, before any is read: a
// few bytes per frame can ask for a screen-sized frame each time. Each frame is created, decoded
// and drawn; the canvas is created and filled once (a palette canvas, or the tiles' 24-bit one),
// and turned to colour by each frame that turns it; a frame disposed of costs its rectangle again
// (filled, or saved and put back). A frame paid for lets every frame before it through, whatever
// their own sums say: decoding it draws them, and costs more. So the frames let through are the
// first ones up to the last paid for (a viewer reading in order never meets a refusal, then a
// frame that shows the refused one), and the work of any decode stays within what the file's data
// up to that frame pays for. Made once with the count.
int CPixGifCodec::PaidFrames(const Screen& screen, const FrameScan& scan)
{
    const std::uint64_t screenArea = static_cast<std::uint64_t>(screen.width) * static_cast<std::uint64_t>(screen.height);
    std::uint64_t work = scan.tiles ? 3 * screenArea : 2 * screenArea, allowed = kGifMaxDecodeWork;
    int paid = 0;
    for (std::size_t i = 0; i < scan.frames.size(); ++i) {
        const FrameRecord& f = scan.frames[i];
        work += 3 * f.area;
        if (f.turnsColour && !scan.tiles)
            work += kTurnWorkPerPixel * screenArea;
        if (f.disposal == 2 || f.disposal == 3)
            work += 2 * std::min(f.area, screenArea);
        allowed += std::min(f.dataBytes, screenArea) * kGifWorkPerDataByte;
        if (work <= allowed)
            paid = static_cast<int>(i) + 1;
    }
    return paid;
}

// False (with the reason) when the frame asked for is not among the frames paid for, or the
// pictures the frames up to it need at once do not fit CPIX_MAX_MEMORY; else what the decode holds.
bool CPixGifCodec::WithinBudget(const Screen& screen, const FrameScan& scan, const Composition& comp, std::uint64_t& held)
{
    const std::uint64_t screenArea = static_cast<std::uint64_t>(screen.width) * static_cast<std::uint64_t>(screen.height);
    std::uint64_t largestFrame = 0;
    bool saves = false, colour = false;
    const std::size_t frames = static_cast<std::size_t>(comp.frameToRead) + 1;
    for (std::size_t i = 0; i < frames && i < scan.frames.size(); ++i) {
        const FrameRecord& f = scan.frames[i];
        colour = colour || (f.turnsColour && !comp.tiles);
        saves = saves || f.disposal == 3;
        largestFrame = std::max(largestFrame, f.area);
    }
    // Held at once: the canvas (palette bytes; once a frame up to this one turns it to colour,
    // 24-bit pixels and an alpha plane beside the palette picture they come from), the frame being
    // decoded and a rectangle saved to be put back.
    const std::uint64_t canvasBytes = comp.tiles ? 3 * screenArea
                                      : colour   ? (scan.anyTransparency ? 5 : 4) * screenArea
                                                 : screenArea;
    const std::uint64_t savedBytes = saves ? std::min(largestFrame, screenArea) * (colour ? 4 : 1) : 0;
    if (comp.frameToRead >= scan.paid || canvasBytes + largestFrame + savedBytes > CPIX_MAX_MEMORY) {
        SetLastError("GIF needs too much work to decode");
        return false;
    }
    held = canvasBytes + largestFrame + savedBytes + scan.frames.size() * sizeof(FrameRecord) + kDecoderBytes;
    return true;
}

// What the decode holds, in the process's ledger: going on from a kept point takes over the
// point's booking, which grows only where there is room now (a decode that waited while holding
// one could wait for ever beside others that do); a fresh decode waits its turn.
bool CPixGifCodec::Book(Composition& comp, std::uint64_t held, ResumePoint* point)
{
    if (point != nullptr) {
        if (point->booking == nullptr || !point->booking->Resize(held))
            return false;
        comp.booking = std::move(point->booking);
        return true;
    }
    comp.booking = std::make_unique<CDecodeMemoryBooking>(held);
    switch (comp.booking->State()) {
    case CDecodeMemoryBooking::EState::kHeld: return true;
    case CDecodeMemoryBooking::EState::kInterrupted: SetLastError("the program is asked to end"); return false;
    default: SetLastError("GIF needs too much work to decode"); return false;
    }
}

// One image block: decoded, then drawn over what the earlier frames left.
CPixGifCodec::Step CPixGifCodec::ReadFrame(CPixStream* stream, const Screen& screen, const FrameScan& scan,
                                           Composition& comp)
{
    ImageBlock block;
    const Found found = NextImage(stream, block, true);
    if (found == Found::Escaped)
        return Step::Failed;
    const std::size_t index = static_cast<std::size_t>(comp.frameIndex);
    if (found == Found::End) {
        comp.mismatch = comp.verify;
        return comp.verify ? Step::Failed : Step::Done;
    }
    const long at = stream->Tell() - 10 - comp.base;
    const Control control = TakeControl();
    std::vector<std::uint8_t> local;
    if ((block.flags & 0x80) != 0 && !ReadTable(stream, block.flags, local))
        return Step::Done;
    if (block.width == 0 || block.height == 0) {
        stream->GetC();  // the minimum code size of the image that is left out
        CPixGifLzwDecoder::SkipSubBlocks(*stream);
        return Step::Next;
    }
    if (comp.verify &&
        (index >= scan.frames.size() || scan.frames[index].at != at || scan.frames[index].shape != ShapeOf(block, control, local))) {
        comp.mismatch = true;
        return Step::Failed;
    }
    const std::vector<std::uint8_t>& table = (block.flags & 0x80) != 0 ? local : screen.table;
    const PixGifFrame frame{block.left, block.top, block.width, block.height, control.trans, control.disposal, &table};
    if (index == 0)
        comp.canvas.Begin(CanvasScreen(screen, scan.anyTransparency));
    if (!DecodeFrame(stream, block, table, control.trans) || Escape() != 0)
        return Step::Failed;
    if (comp.verify && stream->Tell() - comp.base != scan.frames[index].end) {
        comp.mismatch = true;
        return Step::Failed;
    }
    if (!(comp.tiles ? comp.canvas.DrawTile(*this, frame) : comp.canvas.Draw(*this, frame))) {
        SetLastError(comp.canvas.Picture().LastError());
        return Step::Failed;
    }
    comp.last = control;
    comp.lastTransColour = CPixGifCanvas::ColourOf(&table, control.trans, false);
    return comp.frameIndex++ == comp.frameToRead ? Step::Done : Step::Next;
}

// This codec's own picture at the frame's size, its indices from the image data, at the depth of
// its table or of its transparent index if that lies past it; what the data leaves out keeps the
// transparent index (or 0), as other readers leave it.
bool CPixGifCodec::DecodeFrame(CPixStream* stream, const ImageBlock& block, const std::vector<std::uint8_t>& table, int trans)
{
    // Deep enough for the transparent index too: one just past a table of 2 or 16 entries (which
    // other readers show clear) would lose its high bits at the table's own depth.
    const int entries = table.empty() ? 256 : static_cast<int>(table.size() / 3);
    const int bpp = BppForTable(std::max(entries, trans + 1));
    if (Create(block.width, block.height, bpp, kPixTypeGif) == nullptr)
        return false;
    if (trans > 0)
        FillBits(static_cast<std::uint8_t>(trans));
    CPixGifLzwDecoder().Decode(*stream, *this, (block.flags & 0x40) != 0, trans);
    return true;
}

// The picture comes from the composition; the settings read from the file stay this codec's,
// with the transparency, delay and disposal of the frame read.
bool CPixGifCodec::Finish(Composition& comp)
{
    CPixImage& result = comp.canvas.Picture();
    if (!result.HasPixels())
        return false;
    PixInfo settings = m_info;
    int trans = comp.canvas.Mode() == CPixGifCanvas::EMode::kIndexed ? comp.canvas.TransparentIndex() : -1;
    // Tiles: the colour of the last tile's transparent index, which stands for the picture's
    // transparent colour, with index 0.
    if (comp.tiles && comp.last.trans >= 0) {
        trans = 0;
        settings.transColor = comp.lastTransColour;
    }
    if (!TakeOver(result))
        return false;
    settings.rowBytes = m_info.rowBytes;
    settings.type = kPixTypeGif;
    settings.transIndex = trans;
    settings.frameDelay = comp.last.delay;
    m_info = settings;
    m_nDisposal = comp.last.disposal;
    return true;
}

CPixGifCodec::Found CPixGifCodec::NextImage(CPixStream* stream, ImageBlock& block, bool honourEscape)
{
    bool resync = false;
    for (;;) {
        const int introducer = stream->GetC();
        if (introducer < 0)
            return Found::End;
        if (honourEscape && Escape() > 0)
            return Found::Escaped;
        if (resync) {
            resync = introducer != 0;
            continue;
        }
        if (introducer == kExtensionIntroducer) {
            if (!ReadExtension(stream))
                return Found::End;
            continue;
        }
        if (introducer == kTrailer)
            return Found::End;
        if (introducer != kImageIntroducer) {
            resync = introducer != 0;
            continue;
        }
        std::uint8_t desc[9];
        if (!ReadBytes(stream, desc, sizeof(desc)))
            return Found::End;
        block.left = U16(desc);
        block.top = U16(desc + 2);
        block.width = U16(desc + 4);
        block.height = U16(desc + 6);
        block.flags = desc[8];
        return Found::Image;
    }
}

// Counting skips each image's data by its sub-block sizes: nothing is decoded twice. It notes
// where each frame lies, which frames turn the canvas to colour (as the canvas's own rule says),
// and whether the frames are the library's own tiles.
CPixGifCodec::FrameScan CPixGifCodec::CountFrames(CPixStream* stream, const Screen& screen)
{
    FrameScan scan;
    const long start = stream->Tell();
    std::vector<std::uint8_t> local;
    CPixGifCanvas::Course course(CanvasScreen(screen, false));
    bool tiles = screen.table.empty() && screen.flags == kOwnScreenFlags;
    Control firstTile;
    std::vector<std::uint8_t> firstZero;           // the first tile's colour of index 0
    ImageBlock block;
    TakeControl();
    m_bOtherExtension = false;
    while (NextImage(stream, block, false) == Found::Image) {
        FrameRecord f;
        f.at = stream->Tell() - 10 - start;
        const Control control = TakeControl();
        if ((block.flags & 0x80) != 0 && !ReadTable(stream, block.flags, local))
            break;
        const std::vector<std::uint8_t>& table = (block.flags & 0x80) != 0 ? local : screen.table;
        const int codeSize = stream->GetC();
        f.dataBytes = CPixGifLzwDecoder::SkipSubBlocks(*stream);
        f.end = stream->Tell() - start;
        if (block.width == 0 || block.height == 0)
            continue;
        f.shape = ShapeOf(block, control, local);
        if (scan.count == 0)
            firstTile = control;
        const bool sameZero = SameIndexZero(table, scan.count == 0, firstZero);
        tiles = tiles && OwnTile(screen, block, control, codeSize, scan.count, firstTile, sameZero);
        const PixGifFrame frame{block.left, block.top, block.width, block.height, control.trans, control.disposal, &table};
        f.turnsColour = course.TurnsColour(frame);
        scan.anyTransparency = scan.anyTransparency || control.trans >= 0;
        f.area = static_cast<std::uint64_t>(block.width) * static_cast<std::uint64_t>(block.height);
        f.disposal = control.disposal;
        scan.frames.push_back(f);
        ++scan.count;
    }
    // On the grid, one frame for each tile: they cover the screen once.
    scan.tiles = tiles && !m_bOtherExtension && scan.count > 1 && scan.count == TileCount(screen.width, screen.height);
    scan.paid = PaidFrames(screen, scan);
    TakeControl();
    stream->Seek(start, 0);
    return scan;
}

// A tile as the encoder writes it: on the grid; its own graphic control record, the same for
// every tile (its flags: index 0 where it is transparent, and a disposal method that keeps it), a
// delay of 0 but on the last tile (or, as the encoder wrote them before, the picture's delay on
// every tile), and a table of 256 entries whose index 0 has the same colour in every tile. Delay
// alone tells nothing: a picture read from an animation keeps a frame delay. A real animation
// that happens to lie on the grid (two frames of 17 x 15, one under the other) differs in its
// tables, or in the looping block that every animation writer adds (which the encoder never writes
// here); one whose frames are disposed of, or whose clear pixels stand for different colours, is
// drawn frame by frame, as other readers draw it.
bool CPixGifCodec::OwnTile(const Screen& screen, const ImageBlock& block, const Control& control, int codeSize, int index,
                           const Control& first, bool sameZero)
{
    const int disposal = (control.flags >> 2) & 7;
    const bool lastTile = index + 1 == TileCount(screen.width, screen.height);
    const bool ownDelay = control.delay == first.delay || (first.delay == 0 && lastTile);
    const bool ownControl = control.given && ((control.flags & 1) == 0 || control.index == 0) && disposal != 2 &&
                            disposal != 3 && control.flags == first.flags && ownDelay && control.index == first.index;
    return ownControl && sameZero && block.flags == kOwnTileFlags && codeSize == kOwnTileCodeSize &&
           OnTileGrid(block.left, block.top, block.width, block.height, index, screen.width, screen.height);
}

CPixGifCanvas::Screen CPixGifCodec::CanvasScreen(const Screen& screen, bool alpha)
{
    CPixGifCanvas::Screen canvas;
    canvas.width = screen.width;
    canvas.height = screen.height;
    canvas.alpha = alpha;
    canvas.background = screen.background;
    canvas.table = screen.table;
    return canvas;
}

bool CPixGifCodec::ReadExtension(CPixStream* stream)
{
    const int label = stream->GetC();
    if (label < 0)
        return false;
    if (label == kGraphicControlLabel && !ReadGraphicControl(stream))
        return false;
    if (label == kCommentLabel)
        ReadComment(stream);
    if (label == kApplicationLabel)
        ReadApplication(stream);
    m_bOtherExtension = m_bOtherExtension || (label != kGraphicControlLabel && label != kCommentLabel);
    CPixGifLzwDecoder::SkipSubBlocks(*stream);
    return true;
}

// The record is for the image after it; TakeControl hands it over there.
bool CPixGifCodec::ReadGraphicControl(CPixStream* stream)
{
    const int size = stream->GetC();
    if (size < 0)
        return false;
    // Blocks of other sizes are read whole (the fields come from the first 4 bytes only).
    std::uint8_t block[256];
    if (!ReadBytes(stream, block, static_cast<std::size_t>(size)) || size < 4)
        return true;
    m_gcFlags = block[0];
    m_gcDelay = U16(block + 1);
    m_gcTransIndex = block[3];
    m_bControlPending = true;
    return true;
}

CPixGifCodec::Control CPixGifCodec::TakeControl()
{
    Control control;
    if (m_bControlPending) {
        control.trans = (m_gcFlags & 1) != 0 ? m_gcTransIndex : -1;
        control.disposal = (m_gcFlags >> 2) & 7;
        control.delay = m_gcDelay;
        control.given = true;
        control.flags = m_gcFlags;
        control.index = m_gcTransIndex;
    }
    m_bControlPending = false;
    return control;
}

void CPixGifCodec::ReadComment(CPixStream* stream)
{
    const int size = stream->GetC();
    if (size <= 0)
        return;
    const std::size_t got = stream->Read(m_comment, 1, static_cast<std::size_t>(size));
    m_comment[got] = 0;
}

// Only an 11-byte identifier is taken, whatever its name; its first sub-block of more than two
// bytes holds the loop count.
void CPixGifCodec::ReadApplication(CPixStream* stream)
{
    const int size = stream->GetC();
    if (size != 11) {
        if (size > 0)
            stream->Seek(size, 1);
        return;
    }
    std::uint8_t block[256];
    if (!ReadBytes(stream, block, 11))
        return;
    const int dataSize = stream->GetC();
    if (dataSize > 0 && ReadBytes(stream, block, static_cast<std::size_t>(dataSize)) && dataSize > 2)
        m_nLoopCount = U16(block + 1);
}

// ---- Encoding ----------------------------------------------------------------------------

PixGifWriteSettings CPixGifCodec::WriteSettings() const
{
    PixGifWriteSettings settings;
    settings.comment = m_comment;
    settings.disposal = m_nDisposal;
    settings.loopCount = m_nLoopCount;
    settings.compression = CodecOption(kPixTypeGif);
    return settings;
}

bool CPixGifCodec::Encode(CPixStream* stream)
{
    if (CheckEncodeTarget(stream))
        return false;
    CPixGifEncoder encoder(*stream, WriteSettings());
    if (encoder.WritePicture(*this))
        return true;
    SetLastError(encoder.Error());
    return false;
}

bool CPixGifCodec::EncodeFrames(CPixStream* stream, CPixImage** images, int count, bool localColorTables)
{
    if (stream == nullptr) {
        SetLastError("invalid file pointer");
        return false;
    }
    if (images == nullptr || count <= 0 || images[0] == nullptr) {
        SetLastError("multipage GIF, no images!");
        return false;
    }
    CPixGifEncoder encoder(*stream, WriteSettings());
    if (encoder.WriteFrames(images, count, localColorTables))
        return true;
    SetLastError(encoder.Error());
    return false;
}

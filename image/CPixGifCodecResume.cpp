// CPixGifCodecResume.cpp: where a GIF decode stopped, kept for a later request of the same bytes
// to go on from, so that reading every frame in order decodes each frame once.
#include "image/CPixGifCodec.h"

#include "image/CPixMemoryStream.h"
#include "image/CPixStream.h"
#include "platform/j2k/DecodeMemoryLedger.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A file changed less than this long ago may change again within one tick of its file system's
// clock without its times showing it: such a file is told by its bytes too. Times to the
// nanosecond come from the kernel's clock, whose tick is at most 10 ms; times with no part
// below a millisecond may be whole seconds (two on FAT).
constexpr std::int64_t kSettledNs = 2'000'000'000;
constexpr std::int64_t kFineSettledNs = 50'000'000;
constexpr std::size_t kHashChunk = std::size_t{1} << 16;
constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;

// A multiply spreads every bit of the word over the high half, the shift folds it back down.
std::uint64_t Mix(std::uint64_t h, std::uint64_t word)
{
    h = (h ^ word) * kMultiplier;
    return h ^ (h >> 32);
}

}  // namespace

// Bytes short of a whole group of words wait for the next call: the words fall as in one pass.
void CPixGifCodec::Fold(ByteHash& hash, const std::uint8_t* bytes, std::size_t size)
{
    hash.total += size;
    std::uint64_t word[kHashLanes];
    if (hash.tailSize > 0) {
        const std::size_t taken = std::min(size, sizeof(hash.tail) - hash.tailSize);
        std::memcpy(hash.tail + hash.tailSize, bytes, taken);
        hash.tailSize += taken;
        bytes += taken;
        size -= taken;
        if (hash.tailSize < sizeof(hash.tail))
            return;
        std::memcpy(word, hash.tail, sizeof(word));
        for (int i = 0; i < kHashLanes; ++i)
            hash.lane[i] = Mix(hash.lane[i], word[i]);
        hash.tailSize = 0;
    }
    for (; size >= sizeof(word); bytes += sizeof(word), size -= sizeof(word)) {
        std::memcpy(word, bytes, sizeof(word));
        for (int i = 0; i < kHashLanes; ++i)
            hash.lane[i] = Mix(hash.lane[i], word[i]);
    }
    std::memcpy(hash.tail, bytes, size);
    hash.tailSize = size;
}

// A block of memory is read where it lies, anything else in large chunks. Equal hashes mean
// equal bytes barring a collision, which could only give wrong pixels: the screen and table that
// size the canvas are compared byte for byte.
bool CPixGifCodec::HashRange(CPixStream& stream, long from, long length, ByteHash& hash)
{
    if (auto* memory = dynamic_cast<CPixMemoryStream*>(&stream)) {
        const long size = memory->Size();
        if (from < 0 || from > size || memory->Detach(false) == nullptr)
            return false;
        const long end = length < 0 || length > size - from ? size : from + length;
        Fold(hash, memory->Detach(false) + from, static_cast<std::size_t>(end - from));
        return length < 0 || end - from == length;
    }
    const long at = stream.Tell();
    if (at < 0 || !stream.Seek(from, 0))
        return false;
    std::vector<std::uint8_t> chunk(kHashChunk);
    std::uint64_t total = 0;
    const std::uint64_t wanted = length < 0 ? UINT64_MAX : static_cast<std::uint64_t>(length);
    while (total < wanted) {
        const std::size_t ask = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), wanted - total));
        const std::size_t got = stream.Read(chunk.data(), 1, ask);
        Fold(hash, chunk.data(), got);
        total += got;
        if (got < ask)
            break;
    }
    return stream.Seek(at, 0) && (length < 0 || total == wanted);
}

std::uint64_t CPixGifCodec::Digest(const ByteHash& hash)
{
    std::uint64_t digest = hash.total;
    for (std::size_t i = 0; i < hash.tailSize; ++i)
        digest = Mix(digest, hash.tail[i]);
    for (int i = 0; i < kHashLanes; ++i)
        digest = Mix(digest, hash.lane[i] + static_cast<std::uint64_t>(i));
    return digest;
}

// What the count learns of a frame beside where it lies; a frame read after a kept point that
// differs was not counted, and its cost not reckoned.
std::uint64_t CPixGifCodec::ShapeOf(const ImageBlock& block, const Control& control, const std::vector<std::uint8_t>& local)
{
    ByteHash hash;
    for (int field : {block.left, block.top, block.width, block.height, block.flags, control.given ? 1 : 0, int{control.flags},
                      int{control.delay}, int{control.index}}) {
        const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(field), static_cast<std::uint8_t>(field >> 8)};
        Fold(hash, bytes, sizeof(bytes));
    }
    if ((block.flags & 0x80) != 0)
        Fold(hash, local.data(), local.size());
    return Digest(hash);
}

// ---- Kept points -------------------------------------------------------------------------

struct CPixGifCodec::KeptPoints {
    std::mutex lock;
    std::map<std::thread::id, std::unique_ptr<ResumePoint>> points;
};

struct CPixGifCodec::ThreadEnd {
    ~ThreadEnd() { ForgetThisThread(); }
};

CPixGifCodec::KeptPoints& CPixGifCodec::Kept()
{
    // Never destroyed: a thread may end after the program's statics are gone.
    static KeptPoints* const kept = [] {
        CDecodeMemoryBooking::SetReclaimer(&CPixGifCodec::GiveUpKept);
        return new KeptPoints;
    }();
    return *kept;
}

std::unique_ptr<CPixGifCodec::ResumePoint> CPixGifCodec::TakeKept()
{
    KeptPoints& kept = Kept();
    const std::lock_guard<std::mutex> hold(kept.lock);
    const auto found = kept.points.find(std::this_thread::get_id());
    if (found == kept.points.end())
        return nullptr;
    std::unique_ptr<ResumePoint> point = std::move(found->second);
    kept.points.erase(found);
    return point;
}

void CPixGifCodec::Keep(std::unique_ptr<ResumePoint> point)
{
    thread_local ThreadEnd end;
    (void)end;
    KeptPoints& kept = Kept();
    std::unique_ptr<ResumePoint> before;  // freed outside the lock
    const std::lock_guard<std::mutex> hold(kept.lock);
    std::unique_ptr<ResumePoint>& slot = kept.points[std::this_thread::get_id()];
    before = std::move(slot);
    slot = std::move(point);
}

// Their bookings go back to the ledger as they are freed, outside this lock.
void CPixGifCodec::GiveUpKept()
{
    std::map<std::thread::id, std::unique_ptr<ResumePoint>> points;
    {
        KeptPoints& kept = Kept();
        const std::lock_guard<std::mutex> hold(kept.lock);
        points.swap(kept.points);
    }
    if (points.empty())
        return;
    points.clear();
    CDecodeMemoryBooking::ReturnFreedMemory();
}

// The pictures this thread's decodes handed over are freed by now too: all of it goes back.
void CPixGifCodec::ForgetThisThread()
{
    TakeKept();
    CDecodeMemoryBooking::ReturnFreedMemory();
}

// A regular file (or a host's stream that gives an identity as one) is settled, or recent;
// anything else (memory) has no identity.
CPixGifCodec::Source CPixGifCodec::SourceOf(CPixStream* stream, host_files::OpenFileIdentity& identity)
{
    if (!stream->Identity(identity))
        return Source::Other;
    const std::int64_t latest = std::max(identity.modified, identity.changed);
    const std::int64_t settled = latest % 1'000'000 != 0 ? kFineSettledNs : kSettledNs;
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch());
    return now.count() - latest >= settled ? Source::SettledFile : Source::RecentFile;
}

// Bytes the kept point was read from need no count: the count then is the count now, as far as
// the frames the decode reads are found where it found them (ReadFrame checks that).
bool CPixGifCodec::CountOrResume(CPixStream* stream, const Screen& screen, Request& request, ResumePoint* point,
                                 FrameScan& scan)
{
    request.frame = m_info.frame;
    request.source = SourceOf(stream, request.identity);
    if (request.source == Source::Other) {
        request.size = stream->Size() - request.start;
        if (auto* memory = dynamic_cast<CPixMemoryStream*>(stream))
            request.generation = memory->Generation();
    }
    if (CanGoOn(stream, point, request)) {
        scan = std::move(point->scan);
        return true;
    }
    scan = CountFrames(stream, screen);
    return false;
}

// A frame at or after the next one and among those counted, and the same bytes from the same
// place: the same source, header and table; for a file (or a stream that gives an identity as a
// file does), the bytes the kept point's decode read for its frames, and where the file was or is
// changed a moment ago, every byte (a point kept then goes on once the file has settled, after
// that one comparison); for the same memory stream (its generation and size), the bytes the kept
// point's decode read, as for a file, and the hash of the bytes before them goes on from the
// point, so that frames in order cost what they cost from a file; for another memory stream or
// any other stream, which nothing else tells from another of its size, every byte up to where
// the point goes on. The frames after the point are checked against the count as they are read.
bool CPixGifCodec::CanGoOn(CPixStream* stream, const ResumePoint* point, Request& request)
{
    if (point == nullptr)
        return false;
    const Request& kept = point->request;
    if (request.frame < point->comp.frameIndex || request.frame >= point->scan.count)
        return false;
    const bool file = request.source != Source::Other;
    if (file != (kept.source != Source::Other) || kept.start != request.start || kept.header != request.header)
        return false;
    if (file ? !(kept.identity == request.identity) : kept.size != request.size)
        return false;
    if (kept.source == Source::RecentFile)
        return HashRequest(stream, request) && kept.hash == request.hash;
    if (request.source == Source::RecentFile)
        return false;
    ByteHash read;
    if (file || (request.generation != 0 && request.generation == kept.generation)) {
        if (!HashRange(*stream, kept.start + point->read, point->next - point->read, read) || Digest(read) != point->readHash)
            return false;
        request.prefix = kept.prefix;
        request.prefixEnd = kept.prefixEnd;
        return true;
    }
    if (!HashRange(*stream, request.start, point->next, request.prefix)) {
        request.prefix = ByteHash();
        return false;
    }
    request.prefixEnd = point->next;
    return Digest(request.prefix) == point->prefixHash;
}

bool CPixGifCodec::HashRequest(CPixStream* stream, Request& request)
{
    ByteHash all;
    if (!request.hashed && HashRange(*stream, request.start + static_cast<long>(request.header.size()), -1, all)) {
        request.hashed = true;
        request.hash = Digest(all);
    }
    return request.hashed;
}

// The canvas and the settings read so far as the point left them, and the stream at the blocks
// after the point's frame: from here the decode goes as it would have gone on from that frame.
bool CPixGifCodec::GoOnFrom(ResumePoint& point, CPixStream* stream, Composition& comp)
{
    if (!stream->Seek(point.request.start + point.next, 0) || !comp.canvas.TakeFrom(point.comp.canvas))
        return false;
    comp.frameIndex = point.comp.frameIndex;
    comp.last = point.comp.last;
    RestoreSettings(point.settings);
    return true;
}

// Only a frame read as asked with frames after it, and only where the copy fits in the ledger
// now. The canvas is copied: the caller gets its own.
void CPixGifCodec::KeepResumePoint(CPixStream* stream, Request& request, FrameScan& scan, const Composition& comp, long read)
{
    if (comp.frameIndex != comp.frameToRead + 1 || comp.frameIndex >= scan.count)
        return;
    // The copy and the count are held beside the canvas and the largest frame: together they
    // stay within what one decode may hold.
    std::uint64_t largest = 0;
    for (const FrameRecord& f : scan.frames)
        largest = std::max(largest, f.area);
    const std::uint64_t counted = scan.frames.size() * sizeof(FrameRecord);
    if (2 * comp.canvas.HeldBytes() + largest + counted > CPIX_MAX_MEMORY)
        return;
    const long next = stream->Tell() - request.start;
    auto point = std::make_unique<ResumePoint>();
    if (!HashKept(stream, request, read, next, *point))
        return;
    point->booking = std::make_unique<CDecodeMemoryBooking>(comp.canvas.HeldBytes() + counted, CDecodeMemoryBooking::EWait::kNone);
    if (!point->booking->Held() || !point->comp.canvas.CopyFrom(comp.canvas))
        return;
    point->comp.frameIndex = comp.frameIndex;
    point->comp.last = comp.last;
    point->read = read;
    point->next = next;
    point->settings = SaveSettings();
    point->request = std::move(request);
    point->scan = std::move(scan);
    Keep(std::move(point));
}

// What tells the bytes of a point kept at `next`: a file changed a moment ago by all its bytes, a
// settled one by those this decode read; any other stream by those too (for the same memory
// stream) and by every byte up to `next` (for another), hashed on from where the last point left
// off.
bool CPixGifCodec::HashKept(CPixStream* stream, Request& request, long read, long next, ResumePoint& point)
{
    if (request.source == Source::RecentFile)
        return HashRequest(stream, request);
    ByteHash bytes;
    if (!HashRange(*stream, request.start + read, next - read, bytes))
        return false;
    point.readHash = Digest(bytes);
    if (request.source == Source::SettledFile)
        return true;
    if (request.prefixEnd > next) {
        request.prefix = ByteHash();
        request.prefixEnd = 0;
    }
    if (!HashRange(*stream, request.start + request.prefixEnd, next - request.prefixEnd, request.prefix))
        return false;
    request.prefixEnd = next;
    point.prefixHash = Digest(request.prefix);
    return true;
}

CPixGifCodec::Settings CPixGifCodec::SaveSettings() const
{
    Settings settings;
    settings.loopCount = m_nLoopCount;
    std::memcpy(settings.comment, m_comment, sizeof(m_comment));
    return settings;
}

void CPixGifCodec::RestoreSettings(const Settings& settings)
{
    m_nLoopCount = settings.loopCount;
    std::memcpy(m_comment, settings.comment, sizeof(m_comment));
}

/*
 * Implements a seekable byte stream over one heap block, either borrowed from the caller or owned
 * by the stream. Reads and writes share one position. Writes grow the block through Reserve in 4
 * KiB steps, turning a borrowed block into an owned copy, and zero-fill any gap that a seek past
 * the end left. Size and position stay at or below kMaxStreamSize, so sums of two of them never
 * overflow a long.
 */
#include "image/CPixMemoryStream.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// The headroom keeps Reserve's rounding up by at most 4096 bytes within a 32-bit signed range.
constexpr long kMaxStreamSize = std::numeric_limits<std::int32_t>::max() - 8192;

std::uint64_t NewGeneration()
{
    // Atomic so that streams on different threads never draw the same number; the first value
    // given is 1.
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

}  // namespace

// A null buffer leaves the stream inert until Open; an oversized one is kept but read as empty.
CPixMemoryStream::CPixMemoryStream(std::uint8_t* buffer, std::size_t size)
    : m_pBuffer(buffer),
      m_nSize(buffer != nullptr && size <= static_cast<std::size_t>(kMaxStreamSize) ? static_cast<long>(size) : 0),
      m_bOwned(buffer == nullptr),
      m_nCapacity(m_nSize),
      m_nGeneration(NewGeneration())
{
}

// A write only marks the bytes changed: a new generation is drawn once someone asks.
std::uint64_t CPixMemoryStream::Generation()
{
    if (m_bWritten) {
        m_nGeneration = NewGeneration();
        m_bWritten = false;
    }
    return m_nGeneration;
}

bool CPixMemoryStream::Open()
{
    if (m_pBuffer != nullptr)
        return false;
    m_nSize = m_nPos = m_nCapacity = 0;
    // One byte makes the pointer non-null, so the stream counts as open; capacity 0 sends the
    // first write through Reserve.
    m_pBuffer = static_cast<std::uint8_t*>(std::malloc(1));
    m_bOwned = true;
    m_bWritten = true;
    return m_pBuffer != nullptr;
}

// Without release the stream still frees the block on Close, so the pointer dies with the stream.
std::uint8_t* CPixMemoryStream::Detach(bool release)
{
    if (release)
        m_bOwned = false;
    return m_pBuffer;
}

bool CPixMemoryStream::Close()
{
    if (m_bOwned)
        std::free(m_pBuffer);
    m_pBuffer = nullptr;
    m_nSize = 0;
    m_bWritten = true;
    return true;
}

bool CPixMemoryStream::Reserve(long required)
{
    if (required <= m_nCapacity)
        return true;
    if (required > kMaxStreamSize)
        return false;
    // Next multiple of 4096 strictly above required: 5000 gives 8192, and 4096 also gives 8192.
    const long capacity = ((required >> 12) + 1) << 12;
    std::uint8_t* block = nullptr;
    if (m_bOwned) {
        // A failed realloc leaves the old block in place, so no bytes are lost.
        block = static_cast<std::uint8_t*>(std::realloc(m_pBuffer, static_cast<std::size_t>(capacity)));
    } else {
        // The caller's block may not come from malloc: never realloc it, copy it instead.
        block = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(capacity)));
        if (block != nullptr && m_nSize > 0)
            std::memcpy(block, m_pBuffer, static_cast<std::size_t>(m_nSize));
    }
    if (block == nullptr)
        return false;
    m_pBuffer = block;
    m_bOwned = true;
    m_nCapacity = capacity;
    return true;
}

void CPixMemoryStream::ZeroGapBeforeWrite()
{
    if (m_nPos > m_nSize)
        std::memset(m_pBuffer + m_nSize, 0, static_cast<std::size_t>(m_nPos - m_nSize));
}

std::size_t CPixMemoryStream::Read(void* buffer, std::size_t size, std::size_t count)
{
    if (buffer == nullptr || m_pBuffer == nullptr || m_nPos >= m_nSize || size == 0 || count == 0)
        return 0;
    const std::size_t left = static_cast<std::size_t>(m_nSize - m_nPos);
    // When count is too large to multiply safely, wanted exceeds left and n becomes left. Example:
    // left 10, size 4, count 3 copies 10 bytes and returns 2.
    const std::size_t wanted = count > left / size + 1 ? left + size : size * count;  // no overflow
    const std::size_t n = wanted < left ? wanted : left;
    std::memcpy(buffer, m_pBuffer + m_nPos, n);
    m_nPos += static_cast<long>(n);
    return n / size;
}

std::size_t CPixMemoryStream::Write(const void* buffer, std::size_t size, std::size_t count)
{
    if (m_pBuffer == nullptr || buffer == nullptr || size == 0 || count == 0)
        return 0;
    if (count > static_cast<std::size_t>(kMaxStreamSize) / size)
        return 0;
    const long n = static_cast<long>(size * count);
    // Checking against the limit minus the position keeps m_nPos + n from overflowing.
    if (n > kMaxStreamSize - m_nPos || !Reserve(m_nPos + n))
        return 0;
    ZeroGapBeforeWrite();
    std::memcpy(m_pBuffer + m_nPos, buffer, static_cast<std::size_t>(n));
    m_bWritten = true;
    m_nPos += n;
    if (m_nPos > m_nSize)
        m_nSize = m_nPos;
    return count;
}

bool CPixMemoryStream::Seek(long offset, int origin)
{
    if (m_pBuffer == nullptr)
        return false;
    long base = 0;
    switch (origin) {
    case 0: base = 0; break;
    case 1: base = m_nPos; break;
    case 2: base = m_nSize; break;
    default: return false;
    }
    // Only the upper bound is checked; a negative target clamps to 0, and a target past the size
    // is allowed.
    if (offset > kMaxStreamSize - base)
        return false;
    const long pos = base + offset;
    m_nPos = pos < 0 ? 0 : pos;
    return true;
}

long CPixMemoryStream::Tell()
{
    return m_pBuffer == nullptr ? -1 : m_nPos;
}

long CPixMemoryStream::Size()
{
    return m_pBuffer == nullptr ? -1 : m_nSize;
}

bool CPixMemoryStream::Flush()
{
    return m_pBuffer != nullptr;
}

bool CPixMemoryStream::Eof()
{
    return m_pBuffer == nullptr || m_nPos >= m_nSize;
}

long CPixMemoryStream::Error()
{
    if (m_pBuffer == nullptr)
        return -1;
    // A seek past the end reports 1 here, though a later write would fill the gap with zeros.
    return m_nPos > m_nSize ? 1 : 0;
}

bool CPixMemoryStream::PutC(std::uint8_t byte)
{
    if (m_pBuffer == nullptr || m_nPos >= kMaxStreamSize || !Reserve(m_nPos + 1))
        return false;
    ZeroGapBeforeWrite();
    m_pBuffer[m_nPos++] = byte;
    m_bWritten = true;
    if (m_nPos > m_nSize)
        m_nSize = m_nPos;
    return true;
}

int CPixMemoryStream::GetC()
{
    if (Eof())
        return -1;
    return m_pBuffer[m_nPos++];
}

#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

// A word-for-word record of everything a curve's values are worked out from,
// taken when something is derived from the curve (a motion path timed by a
// velocity curve) and compared with the curve before the derived values are
// used again. Keys and handles can be written in place through the curves'
// writable accessors without the curve knowing, so only the content itself
// tells whether it changed; the comparison is exact (no hashing), so a
// matching record always means the same values.
//
// A curve describes itself into the fingerprint in blocks of words (its
// Fingerprint): after BeginRecord the description is written down and kept
// at EndRecord; after BeginCompare each block is compared with the kept one
// as it comes, and Matches tells whether all were equal. Comparing writes
// nothing and allocates nothing.
class CCurveFingerprint
{
public:
    // Curves reading other curves nest at most this deep; deeper nesting
    // (or a loop of references) is treated as never matching.
    static constexpr int kMaxNesting = 8;

    void BeginRecord()
    {
        m_recording = true;
        m_current.m_size = 0;
        m_currentOpaque = false;
        m_depth = 0;
    }
    // Keeps the description since BeginRecord.
    void EndRecord()
    {
        std::swap(m_kept, m_current);
        m_keptOpaque = m_currentOpaque;
        m_recording = false;
    }
    void BeginCompare()
    {
        m_recording = false;
        m_at = 0;
        m_differs = false;
        m_currentOpaque = false;
        m_depth = 0;
    }
    // True when the description since BeginCompare is the one kept.
    bool Matches() const { return !m_differs && !m_currentOpaque && !m_keptOpaque && m_at == m_kept.m_size; }

    void Add(uint64_t word)
    {
        const uint64_t words[] = {word};
        Add(words);
    }
    // A block of words; compared as one.
    template <std::size_t N> void Add(const uint64_t (&words)[N])
    {
        if (m_recording) [[unlikely]] {
            if (m_current.m_capacity - m_current.m_size < N)
                m_current.Grow(N);
            std::memcpy(m_current.m_data.get() + m_current.m_size, words, sizeof words);
            m_current.m_size += N;
            return;
        }
        // Past the first difference nothing more is compared, so the kept
        // words are never read beyond their end.
        if (m_differs)
            return;
        if (m_kept.m_size - m_at < N || std::memcmp(m_kept.m_data.get() + m_at, words, sizeof words) != 0)
            m_differs = true;
        else
            m_at += N;
    }
    // Bit for bit, so that even a change of sign of zero or a different NaN
    // counts as a change.
    void Add(double value) { Add(std::bit_cast<uint64_t>(value)); }
    void Add(const void* pointer) { Add(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pointer))); }

    // The curve depends on something no description can hold: it never
    // matches.
    void AddOpaque() { m_currentOpaque = true; }

    // Around the description of a curve read by another: false (and the
    // description made opaque) past the nesting limit, when the caller stops.
    bool Enter()
    {
        if (m_depth >= kMaxNesting) {
            AddOpaque();
            return false;
        }
        ++m_depth;
        return true;
    }
    void Leave() { --m_depth; }

private:
    struct Words
    {
        [[gnu::noinline]] void Grow(std::size_t more)
        {
            const std::size_t capacity = std::max<std::size_t>(2 * (m_size + more), 32);
            auto data = std::make_unique<uint64_t[]>(capacity);
            if (m_size)
                std::memcpy(data.get(), m_data.get(), m_size * sizeof(uint64_t));
            m_data = std::move(data);
            m_capacity = capacity;
        }

        std::unique_ptr<uint64_t[]> m_data;
        std::size_t m_size = 0;
        std::size_t m_capacity = 0;
    };

    Words m_current;
    Words m_kept;
    std::size_t m_at = 0;
    int m_depth = 0;
    bool m_recording = false;
    bool m_differs = false;
    bool m_currentOpaque = false;
    // Nothing kept yet matches nothing.
    bool m_keptOpaque = true;
};

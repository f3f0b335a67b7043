#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <iterator>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tavrik::sql {

// Records in order, held in pieces that copies share: copying the list copies no record, and a change
// copies only the piece it falls in. A long result and the one patched from it hold their records once.
template <class T>
class RecordList {
    using Piece = std::vector<T>;

public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = const T&;
    using const_reference = const T&;
    using pointer = const T*;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;

        reference operator*() const { return (*m_list->m_pieces[m_piece])[m_offset]; }
        pointer operator->() const { return &**this; }
        reference operator[](difference_type n) const { return *(*this + n); }

        const_iterator& operator++()
        {
            ++m_index;
            if (++m_offset == m_list->m_pieces[m_piece]->size()) {
                ++m_piece;
                m_offset = 0;
            }
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        const_iterator& operator--() { return *this -= 1; }
        const_iterator operator--(int)
        {
            const_iterator before = *this;
            --*this;
            return before;
        }
        const_iterator& operator+=(difference_type n)
        {
            *this = m_list->iteratorAt(std::size_t(difference_type(m_index) + n));
            return *this;
        }
        const_iterator& operator-=(difference_type n) { return *this += -n; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b)
        {
            return difference_type(a.m_index) - difference_type(b.m_index);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b)
        {
            return a.m_index == b.m_index;
        }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b)
        {
            return a.m_index <=> b.m_index;
        }

    private:
        friend class RecordList;
        const_iterator(const RecordList* list, std::size_t index, std::size_t piece, std::size_t offset)
            : m_list(list)
            , m_index(index)
            , m_piece(piece)
            , m_offset(offset)
        {
        }

        const RecordList* m_list = nullptr;
        std::size_t m_index = 0;
        std::size_t m_piece = 0;
        std::size_t m_offset = 0;
    };
    using iterator = const_iterator;

    RecordList() = default;
    // A plain vector's records, moved into pieces.
    RecordList(std::vector<T> records) // NOLINT(google-explicit-constructor): a vector is a list
    {
        if (records.size() <= pieceSize) {
            if (!records.empty())
                m_pieces.push_back(std::make_shared<Piece>(std::move(records)));
        } else {
            for (std::size_t at = 0; at < records.size(); at += pieceSize) {
                const auto from = records.begin() + difference_type(at);
                const auto to = records.begin() + difference_type(std::min(at + pieceSize, records.size()));
                m_pieces.push_back(
                    std::make_shared<Piece>(std::make_move_iterator(from), std::make_move_iterator(to)));
            }
        }
        index();
    }
    RecordList(std::initializer_list<T> records)
        : RecordList(std::vector<T>(records))
    {
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // Of the first part of a longer result, shown while the rest is read: about how many rows follow it,
    // counted but not read. None for a whole result.
    std::size_t rowsToCome() const { return m_rowsToCome; }
    void setRowsToCome(std::size_t rows) { m_rowsToCome = rows; }
    const_iterator begin() const { return const_iterator(this, 0, 0, 0); }
    const_iterator end() const { return const_iterator(this, m_size, m_pieces.size(), 0); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const T& operator[](std::size_t i) const
    {
        const std::size_t piece = pieceOf(i);
        return (*m_pieces[piece])[i - m_starts[piece]];
    }
    const T& front() const { return m_pieces.front()->front(); }
    const T& back() const { return m_pieces.back()->back(); }

    std::vector<T> toVector() const { return std::vector<T>(begin(), end()); }

    // The place of the record at this address, when it is one of this list's.
    std::optional<std::size_t> placeOf(const T* record) const
    {
        for (std::size_t piece = 0; piece < m_pieces.size(); ++piece) {
            const Piece& records = *m_pieces[piece];
            if (!std::less<>()(record, records.data()) &&
                std::less<>()(record, records.data() + records.size()))
                return m_starts[piece] + std::size_t(record - records.data());
        }
        return std::nullopt;
    }
    // For a list made from `before` by replacing records where they stand: where the records of each
    // piece that was copied now stand, as moved(from, to, count).
    template <class F>
    void forEachPieceMovedFrom(const RecordList& before, F&& moved) const
    {
        for (std::size_t piece = 0; piece < m_pieces.size() && piece < before.m_pieces.size(); ++piece) {
            const Piece& from = *before.m_pieces[piece];
            const Piece& to = *m_pieces[piece];
            if (&from != &to)
                moved(from.data(), to.data(), std::min(from.size(), to.size()));
        }
    }

    bool operator==(const RecordList& other) const
    {
        return m_size == other.m_size && std::equal(begin(), end(), other.begin());
    }

    void push_back(T record)
    {
        // A piece another list shares is not grown in place.
        if (m_pieces.empty() || m_pieces.back()->size() >= pieceSize || m_pieces.back().use_count() != 1) {
            // Grown by doubling, a full piece fills its room exactly, and a short list takes little.
            m_pieces.push_back(std::make_shared<Piece>());
            m_starts.push_back(m_size);
        }
        m_pieces.back()->push_back(std::move(record));
        ++m_size;
    }

    // Appends the records of a batch as pieces of their own, without moving them one by one: a long
    // result read a batch at a time is held where its batches were built.
    void append(std::vector<T> records)
    {
        if (records.empty())
            return;
        // A piece splits once it passes twice its size, so a batch up to that stays whole.
        if (records.size() <= 2 * pieceSize) {
            m_starts.push_back(m_size);
            m_size += records.size();
            m_pieces.push_back(std::make_shared<Piece>(std::move(records)));
            return;
        }
        for (std::size_t at = 0; at < records.size(); at += pieceSize) {
            const auto from = records.begin() + difference_type(at);
            const auto to = records.begin() + difference_type(std::min(at + pieceSize, records.size()));
            m_starts.push_back(m_size);
            m_size += std::size_t(to - from);
            m_pieces.push_back(
                std::make_shared<Piece>(std::make_move_iterator(from), std::make_move_iterator(to)));
        }
    }

    // Changes, each copying the piece it falls in unless this list alone holds it.
    void replace(std::size_t i, T record)
    {
        const std::size_t piece = pieceOf(i);
        own(piece)[i - m_starts[piece]] = std::move(record);
    }
    // Takes out the records at these places, given ascending.
    void erase(const std::vector<std::size_t>& places)
    {
        // From the last, so that the places still to take out, and the starts of their pieces, do not move.
        for (auto place = places.rbegin(); place != places.rend(); ++place) {
            const std::size_t piece = pieceOf(*place);
            Piece& records = own(piece);
            records.erase(records.begin() + difference_type(*place - m_starts[piece]));
            if (records.empty()) {
                m_pieces.erase(m_pieces.begin() + difference_type(piece));
                m_starts.erase(m_starts.begin() + difference_type(piece));
            }
        }
        index();
    }
    void insert(std::size_t i, T record)
    {
        if (m_pieces.empty()) {
            m_pieces.push_back(std::make_shared<Piece>(Piece{std::move(record)}));
            index();
            return;
        }
        // At the end of a piece rather than the start of the next, so that appending stays in the last one.
        const std::size_t piece = i == 0 ? 0 : pieceOf(i - 1);
        Piece& records = own(piece);
        records.insert(records.begin() + difference_type(i - m_starts[piece]), std::move(record));
        if (records.size() >= 2 * pieceSize) {
            const auto half = records.begin() + difference_type(pieceSize);
            auto split = std::make_shared<Piece>(std::make_move_iterator(half),
                                                 std::make_move_iterator(records.end()));
            records.erase(half, records.end());
            m_pieces.insert(m_pieces.begin() + difference_type(piece + 1), std::move(split));
        }
        index();
    }

    // How many records a piece holds as built: a batch of this many is best appended.
    static constexpr std::size_t pieceSize = 256;

private:
    std::size_t pieceOf(std::size_t i) const
    {
        return std::size_t(std::upper_bound(m_starts.begin(), m_starts.end(), i) - m_starts.begin()) - 1;
    }
    const_iterator iteratorAt(std::size_t i) const
    {
        if (i >= m_size)
            return end();
        const std::size_t piece = pieceOf(i);
        return const_iterator(this, i, piece, i - m_starts[piece]);
    }
    Piece& own(std::size_t piece)
    {
        std::shared_ptr<Piece>& held = m_pieces[piece];
        if (held.use_count() != 1)
            held = std::make_shared<Piece>(*held);
        else
            // No other list holds it, so none can take it again; this orders their last reads before our
            // writes.
            std::atomic_thread_fence(std::memory_order_acquire);
        return *held;
    }
    void index()
    {
        m_starts.clear();
        m_starts.reserve(m_pieces.size());
        m_size = 0;
        for (const auto& piece : m_pieces) {
            m_starts.push_back(m_size);
            m_size += piece->size();
        }
    }
    std::vector<std::shared_ptr<Piece>> m_pieces;
    // Where each piece starts in the list.
    std::vector<std::size_t> m_starts;
    std::size_t m_size = 0;
    std::size_t m_rowsToCome = 0;
};

} // namespace tavrik::sql

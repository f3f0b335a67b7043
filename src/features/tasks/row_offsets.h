#pragma once

#include <vector>

namespace tavrik::ui {

// The heights of a column of rows and where each row begins, kept so that changing one height and
// finding the row at an offset take a few steps however long the column is.
class RowOffsets {
public:
    // Takes these heights, replacing every row.
    void assign(std::vector<int> heights);
    int count() const { return int(m_heights.size()); }
    int height(int row) const { return m_heights[std::size_t(row)]; }
    void setHeight(int row, int height);
    // Where the row begins: the heights of the rows above it.
    int top(int row) const;
    int total() const { return m_total; }
    // The row that covers the offset; the last row past the end, -1 without rows.
    int rowAt(int offset) const;

private:
    std::vector<int> m_heights;
    // A binary indexed tree of the heights, one-based.
    std::vector<int> m_tree;
    int m_total = 0;
    // The largest power of two not above the count.
    int m_highBit = 0;
};

} // namespace tavrik::ui

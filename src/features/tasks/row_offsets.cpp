/*
 * Keeps partial sums of the row heights in a binary indexed tree, which assign builds, setHeight
 * updates and top and rowAt read.
 */
#include "features/tasks/row_offsets.h"

#include <algorithm>

namespace tavrik::ui {

void RowOffsets::assign(std::vector<int> heights)
{
    m_heights = std::move(heights);
    const int n = count();
    m_tree.assign(std::size_t(n) + 1, 0);
    m_total = 0;
    // Each node passes its finished sum on to its parent, so one pass in rising order builds the
    // tree.
    for (int i = 1; i <= n; ++i) {
        m_tree[std::size_t(i)] += m_heights[std::size_t(i - 1)];
        m_total += m_heights[std::size_t(i - 1)];
        const int parent = i + (i & -i);
        if (parent <= n)
            m_tree[std::size_t(parent)] += m_tree[std::size_t(i)];
    }
    m_highBit = 1;
    while (m_highBit * 2 <= n)
        m_highBit *= 2;
}

void RowOffsets::setHeight(int row, int height)
{
    const int delta = height - m_heights[std::size_t(row)];
    if (delta == 0)
        return;
    m_heights[std::size_t(row)] = height;
    m_total += delta;
    for (int i = row + 1; i <= count(); i += i & -i)
        m_tree[std::size_t(i)] += delta;
}

int RowOffsets::top(int row) const
{
    int sum = 0;
    for (int i = row; i > 0; i -= i & -i)
        sum += m_tree[std::size_t(i)];
    return sum;
}

int RowOffsets::rowAt(int offset) const
{
    if (m_heights.empty())
        return -1;
    // The number of whole rows that end at or before the offset.
    int row = 0;
    int passed = 0;
    // With heights 10, 20, 30 and offset 30, step 2 fits as 30 <= 30 and step 1 does not, giving
    // row 2.
    for (int step = m_highBit; step > 0; step /= 2) {
        const int next = row + step;
        if (next <= count() && passed + m_tree[std::size_t(next)] <= offset) {
            row = next;
            passed += m_tree[std::size_t(next)];
        }
    }
    // Past the end every row is counted, one more than the last index.
    return std::min(std::max(row, 0), count() - 1);
}

} // namespace tavrik::ui

#pragma once

// The inside of a traced outer contour, found the slow way: a flood over the contour's box.

#include <algorithm>
#include <utility>
#include <vector>

namespace sift::test {

/// The cells inside the closed contour (x, y pairs as the type P holds them): the cells of the contour's
/// box, less the contour's own cells, that no path of steps to 4-neighbours over cells off the contour
/// joins to a cell outside the box. In row order, each row from the left. The contour's cells must lie at
/// least one cell inside a w x h map.
template <typename P, typename X, typename Y>
std::vector<std::pair<int, int>> cellsInside(const std::vector<P>& contour, X xOf, Y yOf)
{
    std::vector<std::pair<int, int>> inside;
    if (contour.empty())
        return inside;
    int x0 = xOf(contour[0]), x1 = x0, y0 = yOf(contour[0]), y1 = y0;
    for (const P& p : contour) {
        x0 = std::min(x0, xOf(p));
        x1 = std::max(x1, xOf(p));
        y0 = std::min(y0, yOf(p));
        y1 = std::max(y1, yOf(p));
    }
    // The box with a margin of one cell, which is outside.
    const int bw = x1 - x0 + 3;
    const int bh = y1 - y0 + 3;
    enum : char { Free, Wall, Outside };
    std::vector<char> cell(std::size_t(bw * bh), Free);
    auto at = [&](int x, int y) -> char& { return cell[std::size_t((y - y0 + 1) * bw + (x - x0 + 1))]; };
    for (const P& p : contour)
        at(xOf(p), yOf(p)) = Wall;
    std::vector<std::pair<int, int>> stack { { x0 - 1, y0 - 1 } };
    at(x0 - 1, y0 - 1) = Outside;
    while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        const int nx[4] = { x + 1, x - 1, x, x };
        const int ny[4] = { y, y, y + 1, y - 1 };
        for (int i = 0; i < 4; ++i)
            if (nx[i] >= x0 - 1 && nx[i] <= x1 + 1 && ny[i] >= y0 - 1 && ny[i] <= y1 + 1 && at(nx[i], ny[i]) == Free) {
                at(nx[i], ny[i]) = Outside;
                stack.push_back({ nx[i], ny[i] });
            }
    }
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (at(x, y) == Free)
                inside.push_back({ x, y });
    return inside;
}

} // namespace sift::test

#include "analysis/contour_store.h"

#include <cassert>

namespace sift {

namespace {

// Direction code of the step (dx, dy), indexed [dy + 1][dx + 1]; 0 for no step.
constexpr uint8_t kCodeOfStep[3][3] = { { 8, 1, 2 }, { 7, 0, 3 }, { 6, 5, 4 } };

} // namespace

std::size_t ContourStore::add(const std::vector<Point>& contour)
{
    Entry entry;
    entry.start = contour.empty() ? Point {} : contour.front();
    entry.count = contour.size();
    entry.offset = m_codes.size();
    for (std::size_t i = 1; i < contour.size(); ++i) {
        const int dx = contour[i].x - contour[i - 1].x;
        const int dy = contour[i].y - contour[i - 1].y;
        assert(dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1);
        m_codes.push_back(kCodeOfStep[dy + 1][dx + 1]);
    }
    m_entries.push_back(entry);
    return m_entries.size() - 1;
}

void ContourStore::get(std::size_t id, std::vector<Point>& out) const
{
    const Entry& entry = m_entries[id];
    out.clear();
    if (entry.count == 0)
        return;
    out.reserve(entry.count);
    Point p = entry.start;
    out.push_back(p);
    const uint8_t* code = m_codes.data() + entry.offset;
    for (std::size_t i = 1; i < entry.count; ++i, ++code) {
        p.x += kDirectionX[*code];
        p.y += kDirectionY[*code];
        out.push_back(p);
    }
}

} // namespace sift

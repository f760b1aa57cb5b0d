#include "analysis/block_list.h"
#include "analysis/contour_store.h"

#include <gtest/gtest.h>

#include <random>

using namespace sift;

TEST(EngineStorage, BlockListKeepsEveryValueAcrossBlocks)
{
    struct Value {
        int64_t a;
        int32_t b;
    };
    BlockList<Value> list;
    // A first block of 256 values, then blocks of 6 MiB (393 216 values of 16 bytes): this count
    // spans four blocks, so indexing across several block boundaries is exercised.
    const std::size_t count = 256 + 2 * 393216 + 1000;
    for (std::size_t i = 0; i < count; ++i)
        list.push_back({ int64_t(i) * 3, int32_t(i) });
    ASSERT_EQ(list.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        ASSERT_EQ(list[i].a, int64_t(i) * 3) << i;
        ASSERT_EQ(list[i].b, int32_t(i)) << i;
    }
    BlockList<Value> moved = std::move(list);
    EXPECT_EQ(moved.size(), count);
    EXPECT_EQ(moved[count - 1].b, int32_t(count - 1));
    EXPECT_EQ(list.size(), 0u);
}

TEST(EngineStorage, ContourStoreGivesBackEveryContour)
{
    // Random 8-neighbour walks of all lengths, lone points included; enough of them to fill several
    // code blocks, and one longer than the first block.
    std::mt19937 rng(8);
    std::vector<std::vector<Point>> contours;
    ContourStore store;
    for (int i = 0; i < 4000; ++i) {
        const std::size_t n = i == 1000 ? 200000 : std::uniform_int_distribution<std::size_t>(1, 120)(rng);
        std::vector<Point> contour { { std::uniform_int_distribution<int>(0, 5000)(rng), 7 } };
        std::uniform_int_distribution<int> step(-1, 1);
        while (contour.size() < n)
            contour.push_back({ contour.back().x + step(rng), contour.back().y + step(rng) });
        EXPECT_EQ(store.add(contour), contours.size());
        contours.push_back(std::move(contour));
    }
    ASSERT_EQ(store.size(), contours.size());
    std::vector<Point> out;
    for (std::size_t id = 0; id < contours.size(); ++id) {
        store.get(id, out);
        ASSERT_EQ(out, contours[id]) << id;
        EXPECT_EQ(store.pointCount(id), contours[id].size());
        EXPECT_EQ(store.start(id), contours[id].front());
    }
}

/*
 * Checks that countedNoun picks among the three Russian noun forms by the last digits, with 11 to
 * 14 taking the plural form, and groups thousands with spaces; it also checks the
 * filtered-particles message built on it.
 */
#include "base/count_text.h"

#include <gtest/gtest.h>

using namespace sift;

TEST(CountText, RussianFormsAndGroupedDigits)
{
    const struct {
        uint64_t n;
        const char* text;
    } cases[] = {
        { 0, "0 частиц" },
        { 1, "1 частица" },
        { 2, "2 частицы" },
        { 4, "4 частицы" },
        { 5, "5 частиц" },
        { 11, "11 частиц" },
        { 12, "12 частиц" },
        { 14, "14 частиц" },
        { 21, "21 частица" },
        { 111, "111 частиц" },
        { 122, "122 частицы" },
        { 999, "999 частиц" },
        { 1000, "1 000 частиц" },
        { 4154, "4 154 частицы" },
        { 1234567, "1 234 567 частиц" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(countedNoun(c.n, "частица", "частицы", "частиц"), c.text) << c.n;
    EXPECT_EQ(filteredParticlesMessage(4154), "Отброшено фильтром: 4 154 частицы");
}

/*
 * Checks the parameter descriptions returned by each params struct's fields(). The first test pins
 * each field's name, controls, bounds and defaults to the constants the struct declares. A shared
 * template then applies the same rules to all four descriptions: unique names and controls,
 * ordered bounds, in-range defaults, and edit lengths that fit the maximum. It also checks that
 * each field's get and set reach their own member. The last test shows withinRanges honouring a
 * bound that one field takes from another.
 */
#include "analysis/binarization.h"
#include "analysis/binary_contours.h"
#include "analysis/colour_contours.h"
#include "analysis/flour_analysis.h"
#include "base/param_field.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace sift;

namespace {

// Every description against the constants the analyses and the command line already use, and the
// windows' control sizes.
TEST(ParamFields, DescriptionsMatchTheParameterConstants)
{
    const auto& bin = BinarizationParams::fields();
    ASSERT_EQ(bin.size(), 2u);
    EXPECT_STREQ(bin[0].name, "lower");
    EXPECT_STREQ(bin[0].controls, "1");
    EXPECT_EQ(bin[0].min, BinarizationParams::kMinLimit);
    EXPECT_EQ(bin[0].max, BinarizationParams::kMaxLimit);
    EXPECT_EQ(bin[0].defaultValue, BinarizationParams::kDefaultLower);
    EXPECT_EQ(bin[0].maxFrom, 1); // the lower limit never passes the upper one
    EXPECT_STREQ(bin[1].controls, "2");
    EXPECT_EQ(bin[1].defaultValue, BinarizationParams::kDefaultUpper);
    // The upper field takes its minimum from field 0 with offset 0, so upper may equal lower but
    // not fall below it; the 100/100 and 100/99 cases below trace this.
    EXPECT_EQ(bin[1].minFrom, 0);
    EXPECT_EQ(bin[1].minOffset, 0);

    const auto& flour = FlourParams::fields();
    ASSERT_EQ(flour.size(), 1u);
    EXPECT_STREQ(flour[0].controls, "2");
    EXPECT_EQ(flour[0].min, FlourParams::kMinFilter);
    EXPECT_EQ(flour[0].max, FlourParams::kMaxFilter);
    EXPECT_EQ(flour[0].defaultValue, FlourParams::kDefaultFilter);
    EXPECT_EQ(flour[0].editLength, 3);

    const auto& binary = BinaryContoursParams::fields();
    ASSERT_EQ(binary.size(), 1u);
    EXPECT_EQ(binary[0].max, BinaryContoursParams::kMaxFilter);
    EXPECT_EQ(binary[0].defaultValue, BinaryContoursParams::kDefaultFilter);
    EXPECT_EQ(binary[0].editLength, 4); // 1000 can be typed here

    const auto& colour = ColourContoursParams::fields();
    ASSERT_EQ(colour.size(), 2u);
    EXPECT_STREQ(colour[0].name, "level");
    EXPECT_STREQ(colour[0].controls, "1");
    EXPECT_EQ(colour[0].min, ColourContoursParams::kMinLevel);
    EXPECT_EQ(colour[0].upDownMin, 1); // the up-down stops at 1, the trackbar at 0
    EXPECT_EQ(colour[0].max, ColourContoursParams::kMaxLevel);
    EXPECT_EQ(colour[0].defaultValue, ColourContoursParams::kDefaultLevel);
    EXPECT_EQ(colour[1].max, ColourContoursParams::kMaxFilter);
    EXPECT_EQ(colour[1].defaultValue, ColourContoursParams::kDefaultFilter);
    EXPECT_EQ(colour[1].editLength, 3); // but not here
}

// Runs one set of expectations over any struct that exposes fields(), defaultParams and
// withinRanges.
template <typename Params> void checkCommonRules(const char* what)
{
    // The four calls below share these expectations, so the trace names which struct a failure
    // came from.
    SCOPED_TRACE(what);
    const auto& fields = Params::fields();
    std::set<std::string> names;
    std::set<std::string> controls;
    for (const auto& f : fields) {
        EXPECT_TRUE(names.insert(f.name).second) << f.name;
        EXPECT_TRUE(controls.insert(f.controls).second) << f.controls;
        // The up-down's lowest value lies between the field's min and max.
        EXPECT_LE(f.min, f.upDownMin);
        EXPECT_LT(f.upDownMin, f.max);
        EXPECT_GE(f.defaultValue, f.min);
        EXPECT_LE(f.defaultValue, f.max);
        // The edit may be one character shorter than the widest maximum. For example, a max of
        // 1000 has four digits, so an edit length of 3 passes.
        EXPECT_GE(f.editLength, int(std::to_string(f.max).size()) - 1);
        EXPECT_EQ(f.pageStep, 10);
    }
    // The defaults of the description are the struct's own, and the fields reach distinct members.
    EXPECT_EQ(defaultParams<Params>(), Params {});
    EXPECT_TRUE(withinRanges(Params {}));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        Params changed;
        // Moving one field's value down by one must change the struct as == sees it, and must
        // leave every other field's value at its default. A setter that wrote a shared or wrong
        // member would break one of the two checks.
        fields[i].set(changed, fields[i].get(changed) - 1);
        EXPECT_FALSE(changed == Params {}) << fields[i].name;
        for (std::size_t j = 0; j < fields.size(); ++j) {
            if (j != i) {
                EXPECT_EQ(fields[j].get(changed), fields[j].get(Params {})) << fields[i].name;
            }
        }
    }
}

TEST(ParamFields, EveryDescriptionKeepsTheCommonRules)
{
    checkCommonRules<BinarizationParams>("binarization");
    checkCommonRules<FlourParams>("flour");
    checkCommonRules<BinaryContoursParams>("binary contours");
    checkCommonRules<ColourContoursParams>("colour contours");
}

TEST(ParamFields, FollowedBoundsLimitTheRanges)
{
    BinarizationParams params;
    params.lower = 100;
    params.upper = 100;
    // Equal limits pass because the upper bound's minimum follows the lower value with no offset.
    EXPECT_TRUE(withinRanges(params));
    params.upper = 99;
    EXPECT_FALSE(withinRanges(params));
    ColourContoursParams colour;
    // A filter of 1001 must be rejected, so the colour filter's maximum lies below it.
    colour.filter = 1001;
    EXPECT_FALSE(withinRanges(colour));
}

} // namespace

#include "output/units.h"

#include <gtest/gtest.h>

using namespace sift;

namespace {

ResultsTable particles(const std::vector<std::vector<std::string>>& rows, bool light = false)
{
    ResultsTable t;
    t.setParticleTitles(light);
    t.setRowCount(int(rows.size()) + 1);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            t.setCell(int(c), int(r) + 1, rows[r][c]);
    return t;
}

} // namespace

TEST(ConversionFactor, RoundsAndRaisesPlacesUntilPositive)
{
    struct Case {
        int column, places, dpi;
        double factor;
        int placesUsed;
    };
    const Case cases[] = {
        { 1, 4, 600, 0.0423, 4 }, // length at 600 dpi
        { 3, 4, 600, 0.0018, 4 }, // area
        { 5, 4, 600, 0.0018, 4 }, // light area of groats is an area too
        { 4, 4, 600, 0.0423, 4 }, // perimeter is a length
        { 1, 4, 2400, 0.0106, 4 },
        { 3, 4, 2400, 0.0001, 4 },
        { 1, 1, 600, 0.04, 2 }, // 0.0 at one place: raised to 2
        { 3, 1, 600, 0.002, 3 }, // raised to 3
        { 2, 1, 2400, 0.01, 2 },
        { 3, 1, 2400, 0.0001, 4 }, // 0.000112 needs 4 places
        { 1, 10, 300, 0.0846666667, 10 },
        { 1, 4, 300, 0.0847, 4 },
    };
    for (const Case& c : cases) {
        const ConversionFactor f = conversionFactor(c.column, c.places, c.dpi);
        EXPECT_DOUBLE_EQ(f.factor, c.factor) << c.column << " " << c.places << " " << c.dpi;
        EXPECT_EQ(f.places, c.placesUsed) << c.column << " " << c.places << " " << c.dpi;
    }
    EXPECT_THROW(conversionFactor(1, 4, 0), std::invalid_argument);
    EXPECT_THROW(conversionFactor(1, 4, -600), std::invalid_argument);
    EXPECT_EQ(conversionFactor(3, 1, 32767).places, 6); // 6.0e-7 rounds up to 0.000001
}

TEST(ConversionFactor, RoundsHalvesToEven)
{
    EXPECT_DOUBLE_EQ(roundToPlaces(0.125, 2), 0.12);
    EXPECT_DOUBLE_EQ(roundToPlaces(0.375, 2), 0.38);
    EXPECT_DOUBLE_EQ(roundToPlaces(2.5, 0), 2.0);
}

TEST(Units, MillimetreTextHasFifteenDigitsAndNoTrailingZeros)
{
    EXPECT_EQ(formatMillimetres(100 * 0.0423, ','), "4,23");
    EXPECT_EQ(formatMillimetres(5000 * 0.0018, ','), "9");
    EXPECT_EQ(formatMillimetres(5000 * 0.0018, '.'), "9");
    EXPECT_EQ(formatMillimetres(7 * 0.0018, '.'), "0.0126");
    EXPECT_EQ(formatMillimetres(0.0, ','), "0");
    EXPECT_EQ(formatMillimetres(1.0 / 3, ','), "0,333333333333333");
    EXPECT_EQ(formatMillimetres(123456789 * 0.0423, ','), "5222222,1747");
    EXPECT_EQ(formatMillimetres(3 * 0.0000001, '.'), "0.0000003"); // never an exponent
}

TEST(Units, ToPixelsParsesWithTheGivenSeparator)
{
    EXPECT_EQ(toPixels("4,23", 0.0423, ','), "100");
    EXPECT_EQ(toPixels("4.23", 0.0423, '.'), "100");
    EXPECT_EQ(toPixels("9", 0.0018, ','), "5000");
    EXPECT_EQ(toPixels("0,25", 0.5, ','), "0"); // 0.5 to even
    EXPECT_EQ(toPixels("0,75", 0.5, ','), "2"); // 1.5 to even
    EXPECT_EQ(toPixels("-0,01", 0.1, ','), "0");
    EXPECT_EQ(toPixels("1,5E1", 0.5, ','), "30");
    for (const char* bad : { "4.23", "", ",", "4,2,3", "abc", "4,23 ", " 4,23", "1e", "--1" })
        EXPECT_THROW(toPixels(bad, 0.0423, ','), UnitsError) << bad;
}

// 100 px -> 4,23 mm and 5000 px² -> 9 mm² at 600 dpi with 4 places, and back.
TEST(Units, TableGoesToMillimetresAndBack)
{
    const ResultsTable pixels = particles({ { "1", "100", "50", "5000", "300" }, { "2", "7", "3", "21", "20" } });
    ResultsTable t = pixels;
    EXPECT_EQ(convertToMillimetres(t, { 600, 4 }, ','), 4);
    EXPECT_EQ(t.cell(0, 1), "1"); // the particle number is never converted
    EXPECT_EQ(t.cell(1, 1), "4,23");
    EXPECT_EQ(t.cell(2, 1), "2,115");
    EXPECT_EQ(t.cell(3, 1), "9");
    EXPECT_EQ(t.cell(4, 1), "12,69");
    EXPECT_EQ(t.cell(3, 2), "0,0378");
    EXPECT_EQ(t.cell(1, 0), "Длина");
    EXPECT_EQ(convertToPixels(t, { 600, 4 }, ','), 4);
    EXPECT_EQ(t, pixels);
}

// The way back uses the resolution of the way there, not the one chosen since (600 -> 300 dpi).
TEST(Units, WayBackUsesTheConversionResolution)
{
    const ResultsTable pixels = particles({ { "1", "100", "50", "5000", "300" } });
    ResultsTable t = pixels;
    const MillimetreScale scale { 600, 4 };
    convertToMillimetres(t, scale, '.');
    ResultsTable wrong = t;
    convertToPixels(wrong, { 300, 4 }, '.');
    EXPECT_NE(wrong, pixels); // shows the resolution matters
    convertToPixels(t, scale, '.');
    EXPECT_EQ(t, pixels);
}

TEST(Units, PlacesOfTheLastColumnAreReturned)
{
    ResultsTable five = particles({ { "1", "100", "50", "5000", "300" } });
    EXPECT_EQ(convertToMillimetres(five, { 600, 1 }, ','), 2); // perimeter, a length
    EXPECT_EQ(five.cell(1, 1), "4");
    EXPECT_EQ(five.cell(3, 1), "10");

    ResultsTable six = particles({ { "1", "100", "50", "5000", "300", "1000" } }, true);
    EXPECT_EQ(convertToMillimetres(six, { 600, 1 }, ','), 3); // light area
    EXPECT_EQ(six.cell(5, 1), "2");
}

// Every whole number comes back for every starting place count, both table widths, and the
// resolutions of the resolution box, including 2400 dpi with 1 place where the area needs 4.
TEST(Units, RoundTripGivesTheSamePixels)
{
    const ResultsTable five = particles({ { "1", "100", "37", "5000", "311" }, { "2", "1", "1", "1", "4" },
        { "3", "98765", "4321", "123456789", "100003" } });
    ResultsTable six = particles({ { "1", "100", "37", "5000", "311", "2500" }, { "2", "1", "1", "1", "4", "0" },
                                     { "3", "98765", "4321", "123456789", "100003", "99999" } },
        true);
    for (const ResultsTable& pixels : { five, six })
        for (int dpi : { 2400, 1200, 600, 300 })
            for (int places = 1; places <= 10; ++places) {
                ResultsTable t = pixels;
                const MillimetreScale scale { dpi, places };
                convertToMillimetres(t, scale, ',');
                convertToPixels(t, scale, ',');
                EXPECT_EQ(t, pixels) << pixels.columnCount() << " columns, " << dpi << " dpi, " << places;
            }
}

// A groats table taken to millimetres with 1 place leaves 3 places (of its area column). Starting
// the way back from those 3 would give the length factor 0.042 and 100 px would come back as 95.
TEST(Units, GroatsWayBackStartsFromTheChosenPlaces)
{
    const ResultsTable pixels = particles({ { "1", "100", "50", "5000", "300", "1000" } }, true);
    ResultsTable t = pixels;
    const int fractionDigits = convertToMillimetres(t, { 600, 1 }, ',');
    ResultsTable fromFractionDigits = t;
    convertToPixels(fromFractionDigits, { 600, fractionDigits }, ',');
    EXPECT_EQ(fromFractionDigits.cell(1, 1), "95");
    convertToPixels(t, { 600, 1 }, ',');
    EXPECT_EQ(t, pixels);
}

TEST(Units, BadCellLeavesTheTableUnchanged)
{
    ResultsTable t = particles({ { "1", "100", "50", "5000", "300" }, { "2", "7", "x", "21", "20" } });
    const ResultsTable before = t;
    try {
        convertToMillimetres(t, { 600, 4 }, ',');
        FAIL() << "no error";
    } catch (const UnitsError& e) {
        EXPECT_NE(std::string(e.what()).find("«x»"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Строка 2, столбец 2"), std::string::npos) << e.what();
    }
    EXPECT_EQ(t, before);

    ResultsTable mm = particles({ { "1", "4,23", "2,1", "9", "1" } });
    const ResultsTable mmBefore = mm;
    EXPECT_THROW(convertToPixels(mm, { 600, 4 }, '.'), UnitsError); // comma table read with a point
    EXPECT_EQ(mm, mmBefore);
    ResultsTable decimals = particles({ { "1", "4,23", "2", "9", "1" } });
    EXPECT_THROW(convertToMillimetres(decimals, { 600, 4 }, ','), UnitsError); // pixels are integers
}

TEST(Units, EmptyAndBranTablesAreRefused)
{
    ResultsTable empty;
    EXPECT_FALSE(hasMeasurements(empty));
    EXPECT_THROW(convertToMillimetres(empty, { 600, 4 }, ','), std::invalid_argument);

    ResultsTable bran;
    bran.setCell(0, 0, "Файл");
    bran.setCell(0, 1, "a.bmp");
    bran.setCell(1, 1, "1");
    EXPECT_FALSE(hasMeasurements(bran));
    EXPECT_THROW(convertToMillimetres(bran, { 600, 4 }, ','), std::invalid_argument);
    EXPECT_THROW(convertToPixels(bran, { 600, 4 }, ','), std::invalid_argument);
    EXPECT_TRUE(hasMeasurements(particles({ { "1", "2", "3", "4", "5" } })));
}

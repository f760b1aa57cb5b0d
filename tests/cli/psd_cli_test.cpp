/*
 * Runs siftlab-cli's psd, flour, contours and report commands with stdout and stderr merged into
 * one text, and checks the particle size figures, tables and refusals they give. Small results and
 * measures files are written into gtest's temporary folder; their expected figures follow from the
 * few values they hold and are traced in the tests. jsonNumber picks single numbers out of the
 * JSON output. The report test compares the PDF's text, read with pdftotext when it is installed,
 * against the numbers psd printed for the same measures file. Refusals are expected to end with
 * status 2.
 */
#include "analysis/flour_analysis.h"
#include "imaging/picture_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// status stays -1 when popen fails or when the command did not exit normally.
struct CliRun {
    int status = -1;
    std::string out;
};

CliRun runCli(const std::string& arguments)
{
    CliRun run;
    // 2>&1 merges stderr into the captured text, so messages and output are matched in one string.
    const std::string command = std::string(SIFTLAB_CLI) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    std::size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.out.append(buffer, got);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

CliRun runPsd(const std::string& arguments)
{
    return runCli("psd " + arguments);
}

std::string writeFile(const std::string& name, const std::string& text)
{
    // TempDir() ends with a separator, so the name is appended directly; a file of the same name
    // is overwritten.
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// The number after "key": in a JSON text (the first occurrence).
double jsonNumber(const std::string& json, const std::string& key)
{
    // Finds the quoted key followed by a colon and a space, then parses the number after it. The
    // offset key.size() + 4 skips the two quotes, the colon and the space, for example 7
    // characters for x50. A missing key gives NAN, which fails every comparison that uses it.
    const std::size_t at = json.find("\"" + key + "\": ");
    if (at == std::string::npos)
        return NAN;
    return std::strtod(json.c_str() + at + key.size() + 4, nullptr);
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// White discs and ellipses on black, well inside the frame.
sift::Picture discs()
{
    // Each shape is (cx, cy, a, b) with semi-axes a and b; the strict < 1 keeps only pixels
    // inside. The first is a circle of radius 12, diameter 24, and the four shapes neither touch
    // one another nor the frame.
    sift::Picture p(200, 120, sift::PixelFormat::Bit1);
    const double shapes[][4] = { { 30, 30, 12, 12 }, { 80, 40, 20, 8 }, { 140, 60, 6, 6 }, { 60, 90, 15, 10 } };
    for (const auto& [cx, cy, a, b] : shapes)
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x)
                if ((x - cx) * (x - cx) / (a * a) + (y - cy) * (y - cy) / (b * b) < 1)
                    p.row(y)[x >> 3] |= uint8_t(0x80 >> (x & 7));
    return p;
}

// Ellipses of random size and direction, apart from each other, white on black.
sift::Picture ellipses(unsigned seed, int count)
{
    sift::Picture p(900, 700, sift::PixelFormat::Bit1);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<std::array<double, 3>> placed; // centre and radius
    // At most 20000 random tries are made, so fewer than count ellipses are drawn if no free place
    // turns up.
    for (int tries = 0; int(placed.size()) < count && tries < 20000; ++tries) {
        // The product of two uniforms makes small semi-major axes a, from 4 to under 34, more
        // common; b is 0.35 to 1 times a.
        const double a = 4 + 30 * unit(random) * unit(random), b = a * (0.35 + 0.65 * unit(random));
        // The centre stays a + 3 from every edge, so the ellipse and the drawing loop's one-pixel
        // margin lie inside 900 x 700.
        const double cx = a + 3 + unit(random) * (p.width() - 2 * a - 6),
                     cy = a + 3 + unit(random) * (p.height() - 2 * a - 6);
        bool apart = true;
        // With the semi-major axis as the radius, two centres must be more than the sum of the
        // radii plus 3 px apart, so no two ellipses touch whatever their angles.
        for (const auto& [x, y, r] : placed)
            apart = apart && std::hypot(cx - x, cy - y) > r + a + 3;
        if (!apart)
            continue;
        placed.push_back({ cx, cy, a });
        const double angle = unit(random) * 3.14159, c = std::cos(angle), s = std::sin(angle);
        for (int y = int(cy - a - 1); y <= int(cy + a + 1); ++y)
            for (int x = int(cx - a - 1); x <= int(cx + a + 1); ++x) {
                // u and v are the pixel's coordinates along the ellipse's own axes, rotated by
                // angle; the test u²/a² + v²/b² < 1 then fills the rotated ellipse.
                const double u = (x - cx) * c + (y - cy) * s, v = -(x - cx) * s + (y - cy) * c;
                if (u * u / (a * a) + v * v / (b * b) < 1)
                    p.row(y)[x >> 3] |= uint8_t(0x80 >> (x & 7));
            }
    }
    return p;
}

// The text of a PDF as pdftotext gives it; nothing when pdftotext is missing.
std::optional<std::string> pdfText(const std::string& pdf)
{
    // command -v tells whether pdftotext is on PATH; without it the caller skips its text checks.
    if (std::system("command -v pdftotext > /dev/null 2>&1") != 0)
        return std::nullopt;
    std::string text;
    // -layout keeps the table columns side by side, and - sends the text to stdout.
    FILE* pipe = popen(("pdftotext -layout '" + pdf + "' - 2>&1").c_str(), "r");
    if (!pipe)
        return std::nullopt;
    char buffer[4096];
    for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, got);
    pclose(pipe);
    return text;
}

// A figure as the report prints it: fixed decimals, decimal comma.
std::string commaFixed(double v, int decimals)
{
    // For example, 0.1234 with 3 decimals gives "0,123".
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    std::string text = buffer;
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

// Four particles of lengths 3, 1, 4, 2 (widths, areas and perimeters beside them).
const char kResults[] = "3 2 5 8 \r\n1 1 1 2 \r\n4 2 7 10 \r\n2 1 3 6 \r\n";

} // namespace

TEST(PsdCli, JsonHasTheKeysAndTheValuesOfTheCurve)
{
    const std::string path = writeFile("psd_four.txt", kResults);
    // With three classes over lengths 1 to 4, the first class [1, 2] holds one particle of four,
    // so q = Q = 0.25 for a class width of 1 px.
    const CliRun run = runPsd("--quantity length --classes 3 --format json " + path);
    ASSERT_EQ(run.status, 0) << run.out;
    // Keys in the order given, classes last.
    std::size_t at = 0;
    for (const char* key : { "\"quantity\": \"length\"", "\"weight\": \"number\"", "\"unit\": \"px\"", "\"n\": 4",
             "\"x10\"", "\"x16\"", "\"x50\"", "\"x84\"", "\"x90\"", "\"span\"", "\"mean\"", "\"sauter\"",
             "\"rrsb\": {\"x_prime\"", "\"n\"", "\"r2\"", "\"lognormal\": {\"median\"", "\"sigma_ln\"", "\"r2\"",
             "\"classes\": [{\"lower\": 1, \"upper\": 2, \"q\": 0.25, \"Q\": 0.25}" }) {
        // Each key is searched from where the previous one was found, which checks the order as
        // well as presence.
        const std::size_t next = run.out.find(key, at);
        ASSERT_NE(next, std::string::npos) << key << " in " << run.out;
        at = next;
    }
    // The output is one JSON object that closes with the classes array and a newline.
    EXPECT_EQ(run.out.front(), '{');
    EXPECT_EQ(run.out.substr(run.out.size() - 3), "]}\n");
    // The figures fit sorted lengths 1, 2, 3, 4 placed at cumulative shares (i - 0.5) / n = 0.125,
    // 0.375, 0.625, 0.875, with linear interpolation between them and the end values beyond them.
    // So x16 = 1 + (0.16 - 0.125) / 0.25 = 1.14, x84 = 3.86, x50 = 2.5, x10 = 1 and x90 = 4, and
    // span = (4 - 1) / 2.5 = 1.2.
    EXPECT_DOUBLE_EQ(jsonNumber(run.out, "x10"), 1);
    EXPECT_DOUBLE_EQ(jsonNumber(run.out, "x16"), 1.14);
    EXPECT_DOUBLE_EQ(jsonNumber(run.out, "x50"), 2.5);
    EXPECT_DOUBLE_EQ(jsonNumber(run.out, "x84"), 3.86);
    EXPECT_DOUBLE_EQ(jsonNumber(run.out, "span"), 1.2);
    // The Sauter figure is the sum of cubes over the sum of squares, (1 + 8 + 27 + 64) / (1 + 4 +
    // 9 + 16) = 100/30. The lognormal median is the geometric mean, exp(ln(1·2·3·4) / 4).
    EXPECT_NEAR(jsonNumber(run.out, "sauter"), 100.0 / 30, 1e-13);
    EXPECT_NEAR(jsonNumber(run.out, "median"), std::exp(std::log(24.0) / 4), 1e-12);
}

TEST(PsdCli, CsvAndTextInMillimetres)
{
    const std::string path = writeFile("psd_four_mm.txt", kResults);
    // --mm 254 gives 1 px = 0.1 mm. x10 of 1 px becomes 0.1 and x50 becomes 0.25. The first class,
    // 1 to 2 px, becomes 0.1 to 0.2 mm with density q = 0.25 / 0.1 = 2.5 per mm while Q stays
    // 0.25; ",0.4," is the upper bound of 4 px.
    const CliRun csv = runPsd("--quantity length --mm 254 --classes 3 --format csv " + path);
    ASSERT_EQ(csv.status, 0) << csv.out;
    EXPECT_NE(csv.out.find("quantity,length\nweight,number\nunit,mm\nn,4\nx10,0.1\n"), std::string::npos) << csv.out;
    EXPECT_NE(csv.out.find("\nx50,0.25\n"), std::string::npos);
    EXPECT_NE(csv.out.find("\nlower,upper,q,Q\n0.1,0.2,2.5,0.25\n"), std::string::npos) << csv.out;
    EXPECT_NE(csv.out.find(",0.4,"), std::string::npos);

    // Without --format the plain text report is printed, with Russian labels and the unit in
    // pixels.
    const CliRun text = runPsd("--quantity length " + path);
    ASSERT_EQ(text.status, 0) << text.out;
    EXPECT_NE(text.out.find("x50      2.5\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("RRSB "), std::string::npos);
    EXPECT_NE(text.out.find("логнорм.   медиана = "), std::string::npos) << text.out;
    EXPECT_EQ(text.out.rfind("величина length, вес number, единица пкс, n 4\n", 0), 0u) << text.out;
    EXPECT_NE(text.out.find("размах   "), std::string::npos) << text.out;
}

TEST(PsdCli, MeasuresCsvGivesFeretAndVolumeWeights)
{
    // Two small particles and one large: by volume the large one holds nearly all the weight.
    const std::string path = writeFile("psd_measures.csv",
        "n,length,width,area,perimeter,ecd,feret_max,feret_min,perimeter_est,circularity,aspect\n"
        "1,2,1,3,6,2,2.5,1.5,6,0.9,0.6\n"
        "2,3,2,5,8,2.5,3.5,2,8,0.9,0.57\n"
        "3,20,18,300,70,20,21,19,66,0.9,0.9\n");
    const CliRun feret = runPsd("--quantity feret --format json " + path);
    ASSERT_EQ(feret.status, 0) << feret.out;
    // feret uses feret_max 2.5, 3.5, 21; the middle particle sits at (2 - 0.5) / 3 = 0.5, so x50
    // is exactly 3.5.
    EXPECT_DOUBLE_EQ(jsonNumber(feret.out, "x50"), 3.5);
    // By volume, the ECDs 2, 2.5, 20 weigh 8, 15.625 and 8000 out of 8023.625. The second particle
    // sits at (8 + 15.625 / 2) / 8023.625, and x50 is interpolated over the 17.5 between ECD 2.5
    // and ECD 20.
    const CliRun volume = runPsd("--quantity ecd --weight volume --format json " + path);
    ASSERT_EQ(volume.status, 0) << volume.out;
    EXPECT_NE(volume.out.find("\"weight\": \"volume\""), std::string::npos);
    // Q of the large one is (8 + 15.625 + 4000) / 8023.625: the median lies just below it.
    EXPECT_NEAR(jsonNumber(volume.out, "x50"),
        2.5 + (0.5 - 15.8125 / 8023.625) / (4023.625 / 8023.625 - 15.8125 / 8023.625) * 17.5, 1e-9);
    // The large particle's share, about 0.501, is below 0.9, so x90 is held at its ECD of 20.
    EXPECT_DOUBLE_EQ(jsonNumber(volume.out, "x90"), 20);
    // A results file has no Feret column.
    const CliRun missing = runPsd("--quantity feret " + writeFile("psd_nf.txt", kResults));
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.out.find("нет столбца"), std::string::npos) << missing.out;
}

TEST(PsdCli, Refusals)
{
    struct Case {
        std::string arguments;
        std::string message;
    };
    const std::string one = writeFile("psd_one.txt", "5 2 9 10 \r\n");
    const std::string same = writeFile("psd_same.txt", "5 2 9 10 \r\n5 2 9 10 \r\n5 2 9 10 \r\n");
    const std::string bad = writeFile("psd_bad.csv", "n,length\n1,abc\n");
    // Each case must fail with status 2 and a message containing its text. The cases are one value
    // or none, three equal values with nothing to fit, a non-numeric length, an unknown quantity
    // or format, --classes together with --log-classes, zero classes, no file, and a missing file.
    const Case cases[] = {
        { one, "не меньше двух значений" },
        { writeFile("psd_empty.txt", ""), "не меньше двух значений" },
        { "--quantity length " + same, "не удаётся подобрать" },
        { bad, "не является числом" },
        { "--quantity volume " + same, "--quantity: нужно length, width, ecd или feret, а не «volume»" },
        { "--format xml " + same, "--format" },
        { "--classes 3 --log-classes 4 " + same, "один раз" },
        { "--classes 0 " + same, "--classes" },
        { "", "нужен один файл результатов" },
        { ::testing::TempDir() + "psd_missing.txt", "psd_missing" },
    };
    for (const Case& c : cases) {
        const CliRun run = runPsd(c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments << "\n" << run.out;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << c.arguments << "\n" << run.out;
    }
}

TEST(PsdCli, SieveTableInEveryFormat)
{
    // At 254 dpi a pixel is 100 um. feret_min 1.5, 2, 19 px = 150, 200, 1900 um; volumes L W^2 with
    // feret_max 2.5, 3.5, 21: 5.625, 14, 7581 (px^3), total 7600.625.
    const std::string path = writeFile("psd_sieves.csv",
        "n,length,width,area,perimeter,ecd,feret_max,feret_min,perimeter_est,circularity,aspect\n"
        "1,2,1,3,6,2,2.5,1.5,6,0.9,0.6\n"
        "2,3,2,5,8,2.5,3.5,2,8,0.9,0.57\n"
        "3,20,18,300,70,20,21,19,66,0.9,0.9\n");
    // The aperture of 150 um passes exactly the smallest particle, whose feret_min is 150, so a
    // width equal to the aperture passes: q0 = 1/3 and q3 = 5.625 / 7600.625. At 199 still only
    // that one passes; at 2000 all three do.
    const CliRun json = runPsd("--mm 254 --format json --sieves 150,199,200,2000 " + path);
    ASSERT_EQ(json.status, 0) << json.out;
    EXPECT_NE(json.out.find("\"sieve_width\": \"feret_min\", \"sieves\": [{\"aperture_um\": 150, \"passing_q0\": "
                            "0.333333333333333, \"passing_q3\": 0.000740070717868596}, {\"aperture_um\": 199, "),
        std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("{\"aperture_um\": 2000, \"passing_q0\": 1, \"passing_q3\": 1}]}\n"), std::string::npos);

    // Alone before the file, --sieves takes the default series; the text gives per cent.
    const CliRun text = runPsd("--mm 254 --sieves " + path);
    ASSERT_EQ(text.status, 0) << text.out;
    EXPECT_NE(text.out.find("ситовой анализ (ширина feret_min, проход, %)"), std::string::npos) << text.out;
    EXPECT_NE(
        text.out.find("         180      33.33       0.07\n         250      66.67       0.26\n"), std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("        2000     100.00     100.00\n"), std::string::npos);

    // The width column (a results file has no Feret diameters): widths 2, 1, 2, 1 px = 200, 100 um.
    const CliRun csv = runPsd("--mm 254 --format csv --sieves=100 " + writeFile("psd_sieve_w.txt", kResults));
    ASSERT_EQ(csv.status, 0) << csv.out;
    // Volumes L W^2: 12, 1, 16, 2; the two 100 um particles hold 3 / 31.
    EXPECT_NE(csv.out.find("\nsieve_width,width\naperture_um,passing_q0,passing_q3\n100,0.5,0.0967741935483871\n"),
        std::string::npos)
        << csv.out;

    struct Case {
        std::string arguments;
        std::string message;
    };
    // Sieves need the resolution from --mm, and the list must be numbers. --sieve-width goes only
    // with --sieves and takes feret_min or width, and feret_min needs the Feret columns of a
    // measures file.
    const Case refusals[] = {
        { "--sieves " + path, "нужно разрешение снимка: укажите --mm DPI" },
        { "--mm 600 --sieves=45,x " + path, "--sieves: нужен список" },
        { "--mm 600 --sieve-width feret_min " + path, "только вместе с --sieves" },
        { "--mm 600 --sieves --sieve-width feret_max " + path, "--sieve-width: нужно feret_min или width" },
        { "--mm 600 --sieves --sieve-width feret_min " + writeFile("psd_sieve_nf.txt", kResults),
            "нет столбцов feret_min и feret_max" },
    };
    for (const Case& c : refusals) {
        const CliRun run = runPsd(c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments << "\n" << run.out;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << c.arguments << "\n" << run.out;
    }
}

TEST(MeasuresCli, FlourAndContoursAddTheExtendedColumns)
{
    const std::string path = ::testing::TempDir() + "measures_discs.bmp";
    const sift::Picture picture = discs();
    // The picture is saved once and read by both flour runs and by contours, so every table
    // describes the same four shapes.
    sift::saveBmp(picture, path);
    const CliRun standard = runCli("flour --background black " + path);
    const CliRun extended = runCli("flour --background black --measures extended " + path);
    ASSERT_EQ(standard.status, 0) << standard.out;
    ASSERT_EQ(extended.status, 0) << extended.out;
    const auto plain = lines(standard.out);
    const auto wide = lines(extended.out);
    // One header line plus one line for each of the four shapes.
    ASSERT_EQ(plain.size(), 5u);
    ASSERT_EQ(wide.size(), plain.size());
    // The extended run keeps the standard columns unchanged and appends six more to every line.
    EXPECT_EQ(wide[0], plain[0] + ",ecd,feret_max,feret_min,perimeter_est,circularity,aspect");
    sift::DisplayOptions display;
    display.backgroundIsBlack = true;
    sift::NullProgress progress;
    // The in-process run with default FlourParams, a black background and extended measures gives
    // the figures the extra columns must hold, in the same particle order.
    const sift::FlourResult core
        = sift::run(sift::FlourParams {}, picture, display, progress, sift::Drawing::None, sift::Measures::Extended);
    for (std::size_t i = 1; i < wide.size(); ++i) {
        EXPECT_EQ(wide[i].substr(0, plain[i].size() + 1), plain[i] + ",");
        double v[6];
        // The six numbers are parsed from just after the standard part of the row. The tolerances
        // are half a unit of the third decimal for sizes and of the fourth decimal for circularity
        // and aspect.
        ASSERT_EQ(std::sscanf(wide[i].c_str() + plain[i].size(), ",%lf,%lf,%lf,%lf,%lf,%lf", &v[0], &v[1], &v[2], &v[3],
                      &v[4], &v[5]),
            6);
        const sift::ShapeMeasures& m = core.shapes[i - 1];
        EXPECT_NEAR(v[0], m.ecd, 0.0005);
        EXPECT_NEAR(v[1], m.feretMax, 0.0005);
        EXPECT_NEAR(v[2], m.feretMin, 0.0005);
        EXPECT_NEAR(v[3], m.perimeter, 0.0005);
        EXPECT_NEAR(v[4], m.circularity, 0.00005);
        EXPECT_NEAR(v[5], m.aspect, 0.00005);
    }
    // The first particle found is the disc of diameter 24: its largest diameter within a pixel.
    double feret = 0;
    // The format skips n, the four integer columns and ecd, then reads feret_max.
    ASSERT_EQ(std::sscanf(wide[1].c_str(), "%*d,%*d,%*d,%*d,%*d,%*f,%lf", &feret), 1);
    EXPECT_NEAR(feret, 24, 1);

    const CliRun contours = runCli(
        "contours --background black --measures extended --out " + ::testing::TempDir() + "measures_k.bmp " + path);
    ASSERT_EQ(contours.status, 0) << contours.out;
    const auto rows = lines(contours.out);
    ASSERT_EQ(rows.size(), wide.size());
    EXPECT_EQ(rows[0], "n,ecd,feret_max,feret_min,perimeter_est,circularity,aspect");
    // contours prints only n and the six extended columns, so from its first comma on each row
    // must equal the tail of the matching flour row.
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].substr(rows[i].find(',')), wide[i].substr(plain[i].size())) << i;
    // Without the option contours prints nothing.
    EXPECT_EQ(runCli("contours --background black --out " + ::testing::TempDir() + "measures_k.bmp " + path).out, "");

    const std::string colour = ::testing::TempDir() + "measures_colour.bmp";
    sift::saveBmp(picture.toBit24(), colour);
    // --measures on a colour picture is refused with status 2, and flour refuses a --measures
    // value other than standard or extended.
    const CliRun refused = runCli("contours --measures extended --out " + ::testing::TempDir() + "k2.bmp " + colour);
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.out.find("применим только к бинарным изображениям"), std::string::npos) << refused.out;
    const CliRun bad = runCli("flour --measures all " + path);
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.out.find("--measures: нужно standard или extended"), std::string::npos) << bad.out;
}

TEST(ReportCli, PdfHoldsTheFiguresPsdPrints)
{
#ifndef SIFTLAB_HAVE_LAB
    GTEST_SKIP() << "siftlab-lab is not built (core-only build): no report";
#endif
    const std::string picture = ::testing::TempDir() + "report_ellipses.bmp";
    // Seed 5 makes the picture of 120 ellipses the same on every run.
    sift::saveBmp(ellipses(5, 120), picture);
    const CliRun measures = runCli("flour --background black --measures extended " + picture);
    ASSERT_EQ(measures.status, 0) << measures.out;
    const std::string csv = writeFile("report_measures.csv", measures.out);
    // psd and report read the same measures CSV at 600 dpi, so the PDF must show the figures psd
    // printed in JSON.
    const CliRun psd = runPsd("--quantity ecd --weight volume --mm 600 --sieves --format json " + csv);
    ASSERT_EQ(psd.status, 0) << psd.out;

    const std::string pdf = ::testing::TempDir() + "report.pdf";
    // An earlier report is removed so that the text checked below comes from this run.
    std::remove(pdf.c_str());
    const CliRun report = runCli("report --sample 'Мука в/с, партия 7' --operator 'Иванова А. П.' --dpi 600 --out "
        + pdf + " --picture " + picture + " " + csv);
    ASSERT_EQ(report.status, 0) << report.out;
    EXPECT_EQ(report.out, "");
    const auto text = pdfText(pdf);
    if (!text)
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the report's text is not checked";
    // Each expected string pairs a label with psd's figure as the report writes it: three decimals
    // with a decimal comma for millimetres, two for span.
    for (const std::string& expected : { std::string("Протокол анализа"), std::string("Мука в/с, партия 7"),
             std::string("Иванова А. П."), std::string("report_ellipses.bmp"), std::string("600 точек на дюйм"),
             "x10 = " + commaFixed(jsonNumber(psd.out, "x10"), 3) + " мм",
             "x50 = " + commaFixed(jsonNumber(psd.out, "x50"), 3) + " мм",
             "x90 = " + commaFixed(jsonNumber(psd.out, "x90"), 3) + " мм",
             "span = " + commaFixed(jsonNumber(psd.out, "span"), 2),
             "медиана " + commaFixed(jsonNumber(psd.out, "median"), 3) + " мм" })
        EXPECT_NE(text->find(expected), std::string::npos) << expected << "\n" << *text;
    // The count may be padded, so the regex allows one or more spaces before it.
    EXPECT_TRUE(
        std::regex_search(*text, std::regex("Частиц подсчитано: +" + std::to_string(int(jsonNumber(psd.out, "n"))))));
    // Each sieve row: aperture, Q0 and Q3 in per cent with one decimal.
    std::size_t at = psd.out.find("\"sieves\": [");
    ASSERT_NE(at, std::string::npos);
    int rows = 0;
    // Each object is cut out up to its closing brace and read with jsonNumber, and the regex
    // allows any run of spaces between the three figures. ++at steps past the current object so
    // that the next search finds the next one; the default series gives 12 rows.
    while ((at = psd.out.find("{\"aperture_um\": ", at)) != std::string::npos) {
        const std::string row = psd.out.substr(at, psd.out.find('}', at) - at);
        const std::string line = std::to_string(int(jsonNumber(row, "aperture_um"))) + " +"
            + commaFixed(100 * jsonNumber(row, "passing_q0"), 1) + " +"
            + commaFixed(100 * jsonNumber(row, "passing_q3"), 1);
        EXPECT_TRUE(std::regex_search(*text, std::regex(line))) << line << "\n" << *text;
        ++at;
        ++rows;
    }
    EXPECT_EQ(rows, 12);

    // A report that cannot be written leaves the old file as it was.
    const std::string before
        = std::string(std::istreambuf_iterator<char>(std::ifstream(pdf, std::ios::binary).rdbuf()), {});
    const CliRun refused = runCli("report --sample A --operator B --out " + pdf + " --dpi 0 " + csv);
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.out.find("--dpi: нужно целое число"), std::string::npos) << refused.out;
    const CliRun noFolder = runCli("report --sample A --operator B --out /nonexistent/r.pdf " + csv);
    EXPECT_EQ(noFolder.status, 2);
    EXPECT_NE(noFolder.out.find("/nonexistent/r.pdf"), std::string::npos) << noFolder.out;
    const CliRun missing = runCli("report --operator B --out " + pdf + " " + csv);
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.out.find("нужен параметр --sample"), std::string::npos) << missing.out;
    // Compared with the bytes saved before the three refused runs.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(std::ifstream(pdf, std::ios::binary).rdbuf()), {}), before);

    // siftlab-cli alone in a folder says what is missing.
    const std::filesystem::path alone = std::filesystem::path(::testing::TempDir()) / "report_alone";
    std::filesystem::create_directories(alone);
    // The copy overwrites any copy left from an earlier run; report run from it must end with
    // status 2 and a message that names siftlab-lab.
    std::filesystem::copy_file(SIFTLAB_CLI, alone / "siftlab-cli", std::filesystem::copy_options::overwrite_existing);
    const std::string command
        = (alone / "siftlab-cli").string() + " report --sample A --operator B --out " + pdf + " " + csv + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    // message is zeroed and fread reads at most 511 bytes, so it stays a terminated C string for
    // the failure output.
    char message[512] = {};
    const std::size_t got = fread(message, 1, sizeof message - 1, pipe);
    const int status = pclose(pipe);
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(std::string(message, got).find("siftlab-lab (её ставят вместе с siftlab-cli"), std::string::npos)
        << message;
}

TEST(PsdCli, ATableWithoutSmallPerimetersSaysTheFineFractionMayBeMissing)
{
    // Perimeters 12, 10, 14: what the default filter 10 leaves; one of 8 and the table says nothing.
    const std::string filtered = writeFile("psd_filtered.txt", "3 2 5 12 \r\n5 3 9 10 \r\n4 2 7 14 \r\n");
    // The note comes with status 0, so the table is still given. For the second file, no line may
    // start with siftlab-cli psd:, which covers any message, not only the note.
    const CliRun noted = runPsd(filtered);
    EXPECT_EQ(noted.status, 0) << noted.out;
    EXPECT_NE(noted.out.find("siftlab-cli psd: в таблице нет частиц с периметром меньше 10 пкс"), std::string::npos)
        << noted.out;
    const CliRun plain = runPsd(writeFile("psd_small.txt", "3 2 5 12 \r\n5 3 9 8 \r\n4 2 7 14 \r\n"));
    EXPECT_EQ(plain.status, 0) << plain.out;
    EXPECT_EQ(plain.out.find("siftlab-cli psd:"), std::string::npos) << plain.out;
}

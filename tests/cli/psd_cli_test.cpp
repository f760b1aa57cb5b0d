#include "analysis/flour_analysis.h"
#include "imaging/picture_io.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct CliRun {
    int status = -1;
    std::string out;
};

CliRun runCli(const std::string& arguments)
{
    CliRun run;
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
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// The number after "key": in a JSON text (the first occurrence).
double jsonNumber(const std::string& json, const std::string& key)
{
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
    sift::Picture p(200, 120, sift::PixelFormat::Bit1);
    const double shapes[][4] = { { 30, 30, 12, 12 }, { 80, 40, 20, 8 }, { 140, 60, 6, 6 }, { 60, 90, 15, 10 } };
    for (const auto& [cx, cy, a, b] : shapes)
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x)
                if ((x - cx) * (x - cx) / (a * a) + (y - cy) * (y - cy) / (b * b) < 1)
                    p.row(y)[x >> 3] |= uint8_t(0x80 >> (x & 7));
    return p;
}

// Four particles of lengths 3, 1, 4, 2 (widths, areas and perimeters beside them).
const char kResults[] = "3 2 5 8 \r\n1 1 1 2 \r\n4 2 7 10 \r\n2 1 3 6 \r\n";

} // namespace

TEST(PsdCli, JsonHasTheKeysAndTheValuesOfTheCurve)
{
    const std::string path = writeFile("psd_four.txt", kResults);
    const CliRun run = runPsd("--quantity length --classes 3 --format json " + path);
    ASSERT_EQ(run.status, 0) << run.out;
    // Keys in the order given, classes last.
    std::size_t at = 0;
    for (const char* key : { "\"quantity\": \"length\"", "\"weight\": \"number\"", "\"unit\": \"px\"", "\"n\": 4",
             "\"x10\"", "\"x16\"", "\"x50\"", "\"x84\"", "\"x90\"", "\"span\"", "\"mean\"", "\"sauter\"",
             "\"rrsb\": {\"x_prime\"", "\"n\"", "\"r2\"", "\"lognormal\": {\"median\"", "\"sigma_ln\"", "\"r2\"",
             "\"classes\": [{\"lower\": 1, \"upper\": 2, \"q\": 0.25, \"Q\": 0.25}" }) {
        const std::size_t next = run.out.find(key, at);
        ASSERT_NE(next, std::string::npos) << key << " in " << run.out;
        at = next;
    }
    EXPECT_EQ(run.out.front(), '{');
    EXPECT_EQ(run.out.substr(run.out.size() - 3), "]}\n");
    EXPECT_DOUBLE_EQ(jsonNumber(run.out, "x10"), 1);
    EXPECT_DOUBLE_EQ(jsonNumber(run.out, "x16"), 1.14);
    EXPECT_DOUBLE_EQ(jsonNumber(run.out, "x50"), 2.5);
    EXPECT_DOUBLE_EQ(jsonNumber(run.out, "x84"), 3.86);
    EXPECT_DOUBLE_EQ(jsonNumber(run.out, "span"), 1.2);
    EXPECT_NEAR(jsonNumber(run.out, "sauter"), 100.0 / 30, 1e-13);
    EXPECT_NEAR(jsonNumber(run.out, "median"), std::exp(std::log(24.0) / 4), 1e-12);
}

TEST(PsdCli, CsvAndTextInMillimetres)
{
    const std::string path = writeFile("psd_four_mm.txt", kResults);
    const CliRun csv = runPsd("--quantity length --mm 254 --classes 3 --format csv " + path);
    ASSERT_EQ(csv.status, 0) << csv.out;
    EXPECT_NE(csv.out.find("quantity,length\nweight,number\nunit,mm\nn,4\nx10,0.1\n"), std::string::npos) << csv.out;
    EXPECT_NE(csv.out.find("\nx50,0.25\n"), std::string::npos);
    EXPECT_NE(csv.out.find("\nlower,upper,q,Q\n0.1,0.2,2.5,0.25\n"), std::string::npos) << csv.out;
    EXPECT_NE(csv.out.find(",0.4,"), std::string::npos);

    const CliRun text = runPsd("--quantity length " + path);
    ASSERT_EQ(text.status, 0) << text.out;
    EXPECT_NE(text.out.find("x50      2.5\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("RRSB "), std::string::npos);
    EXPECT_NE(text.out.find("lognormal "), std::string::npos);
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
    EXPECT_DOUBLE_EQ(jsonNumber(feret.out, "x50"), 3.5);
    const CliRun volume = runPsd("--quantity ecd --weight volume --format json " + path);
    ASSERT_EQ(volume.status, 0) << volume.out;
    EXPECT_NE(volume.out.find("\"weight\": \"volume\""), std::string::npos);
    // Q of the large one is (8 + 15.625 + 4000) / 8023.625: the median lies just below it.
    EXPECT_NEAR(jsonNumber(volume.out, "x50"),
        2.5 + (0.5 - 15.8125 / 8023.625) / (4023.625 / 8023.625 - 15.8125 / 8023.625) * 17.5, 1e-9);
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

TEST(MeasuresCli, FlourAndContoursAddTheExtendedColumns)
{
    const std::string path = ::testing::TempDir() + "measures_discs.bmp";
    const sift::Picture picture = discs();
    sift::saveBmp(picture, path);
    const CliRun standard = runCli("flour --background black " + path);
    const CliRun extended = runCli("flour --background black --measures extended " + path);
    ASSERT_EQ(standard.status, 0) << standard.out;
    ASSERT_EQ(extended.status, 0) << extended.out;
    const auto plain = lines(standard.out);
    const auto wide = lines(extended.out);
    ASSERT_EQ(plain.size(), 5u);
    ASSERT_EQ(wide.size(), plain.size());
    EXPECT_EQ(wide[0], plain[0] + ",ecd,feret_max,feret_min,perimeter_est,circularity,aspect");
    sift::DisplayOptions display;
    display.backgroundIsBlack = true;
    sift::NullProgress progress;
    const sift::FlourResult core
        = sift::run(sift::FlourParams {}, picture, display, progress, sift::Drawing::None, sift::Measures::Extended);
    for (std::size_t i = 1; i < wide.size(); ++i) {
        EXPECT_EQ(wide[i].substr(0, plain[i].size() + 1), plain[i] + ",");
        double v[6];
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
    ASSERT_EQ(std::sscanf(wide[1].c_str(), "%*d,%*d,%*d,%*d,%*d,%*f,%lf", &feret), 1);
    EXPECT_NEAR(feret, 24, 1);

    const CliRun contours = runCli(
        "contours --background black --measures extended --out " + ::testing::TempDir() + "measures_k.bmp " + path);
    ASSERT_EQ(contours.status, 0) << contours.out;
    const auto rows = lines(contours.out);
    ASSERT_EQ(rows.size(), wide.size());
    EXPECT_EQ(rows[0], "n,ecd,feret_max,feret_min,perimeter_est,circularity,aspect");
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].substr(rows[i].find(',')), wide[i].substr(plain[i].size())) << i;
    // Without the option contours prints nothing.
    EXPECT_EQ(runCli("contours --background black --out " + ::testing::TempDir() + "measures_k.bmp " + path).out, "");

    const std::string colour = ::testing::TempDir() + "measures_colour.bmp";
    sift::saveBmp(picture.toBit24(), colour);
    const CliRun refused = runCli("contours --measures extended --out " + ::testing::TempDir() + "k2.bmp " + colour);
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.out.find("применим только к бинарным изображениям"), std::string::npos) << refused.out;
    const CliRun bad = runCli("flour --measures all " + path);
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.out.find("--measures: нужно standard или extended"), std::string::npos) << bad.out;
}

TEST(PsdCli, ATableWithoutSmallPerimetersSaysTheFineFractionMayBeMissing)
{
    // Perimeters 12, 10, 14: what the default filter 10 leaves; one of 8 and the table says nothing.
    const std::string filtered = writeFile("psd_filtered.txt", "3 2 5 12 \r\n5 3 9 10 \r\n4 2 7 14 \r\n");
    const CliRun noted = runPsd(filtered);
    EXPECT_EQ(noted.status, 0) << noted.out;
    EXPECT_NE(noted.out.find("siftlab-cli psd: в таблице нет частиц с периметром меньше 10 пкс"), std::string::npos)
        << noted.out;
    const CliRun plain = runPsd(writeFile("psd_small.txt", "3 2 5 12 \r\n5 3 9 8 \r\n4 2 7 14 \r\n"));
    EXPECT_EQ(plain.status, 0) << plain.out;
    EXPECT_EQ(plain.out.find("siftlab-cli psd:"), std::string::npos) << plain.out;
}

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

struct CliRun {
    int status = -1;
    std::string out;
};

CliRun runPsd(const std::string& arguments)
{
    CliRun run;
    const std::string command = std::string(SIFTLAB_CLI) + " psd " + arguments + " 2>&1";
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
        { "--quantity volume " + same, "--quantity" },
        { "--format xml " + same, "--format" },
        { "--classes 3 --log-classes 4 " + same, "once" },
        { "--classes 0 " + same, "--classes" },
        { "", "expected one" },
        { ::testing::TempDir() + "psd_missing.txt", "psd_missing" },
    };
    for (const Case& c : cases) {
        const CliRun run = runPsd(c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments << "\n" << run.out;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << c.arguments << "\n" << run.out;
    }
}

/*
 * Runs siftlab-cli stats on particle results files and checks the charts it prints. runCli
 * captures the command's merged stdout and stderr as lines, together with its exit code. writeFile
 * puts ad-hoc input into googletest's temporary directory, and block cuts one chart out of those
 * lines by its "# " title. A chart block is read as a title, a "lower,count,bar_height" header,
 * one CSV row per class and then 18 summary lines running from the particle count to the kurtosis;
 * the tests index into that layout. Refused input must exit with 2 and a message prefixed with the
 * command name.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct CliRun {
    // Stays -1 unless the command was started and exited normally.
    int status = -1;
    std::vector<std::string> lines;
};

CliRun runCli(const std::string& arguments)
{
    CliRun run;
    // A run that does not end within a minute is stopped (status 124), so a hang fails the test.
    const std::string command = "timeout 60 " + std::string(SIFTLAB_CLI) + " stats " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::string text;
    char buffer[4096];
    std::size_t got;
    // Reads until the output ends; pclose then waits for the child and returns its wait status.
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, got);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::size_t start = 0;
    // Splits on '\n'. The check after the loop keeps a final line that has no newline, and empty
    // output gives no lines at all.
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        run.lines.push_back(text.substr(start, nl - start));
    if (start < text.size())
        run.lines.push_back(text.substr(start));
    return run;
}

std::string writeFile(const std::string& name, const std::string& text)
{
    // The name is appended directly to TempDir(), and reusing a name overwrites the earlier file.
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

/// The lines of one chart's block, from its title line to the next title (exclusive).
std::vector<std::string> block(const CliRun& run, const std::string& title)
{
    std::vector<std::string> out;
    bool in = false;
    for (const std::string& l : run.lines) {
        // Every "# " line is a title, and collecting turns on only at an exact match, so "по
        // площади" does not also pick up "по площади (светл.)". A title that is absent gives an
        // empty vector.
        if (l.rfind("# ", 0) == 0)
            in = l == "# " + title;
        if (in)
            out.push_back(l);
    }
    return out;
}

TEST(StatsCli, ChartsInOrderWithTablesAndEighteenLines)
{
    const CliRun run = runCli(std::string(SIFTLAB_TEST_DATA) + "/histogram/groats5.txt");
    ASSERT_EQ(run.status, 0);
    std::vector<std::string> titles;
    for (const std::string& l : run.lines)
        if (l.rfind("# ", 0) == 0)
            titles.push_back(l);
    EXPECT_EQ(titles,
        (std::vector<std::string> { "# Распределение по длине", "# Распределение по ширине",
            "# Распределение по периметру", "# Распределение по площади", "# Распределение по площади (светл.)" }));
    for (const std::string& title : titles) {
        const auto lines = block(run, title.substr(2));
        // More than 20 lines means there is at least one class row besides the title, the header
        // and the 18 summary lines.
        ASSERT_GT(lines.size(), 20u);
        EXPECT_EQ(lines[1], "lower,count,bar_height");
        // The counts of the class table add up to the number of particles.
        long total = 0;
        // Class rows run from index 2 through size - 19, the line just before the 18 summary
        // lines, which is what i + 18 < size bounds. A row's count is the field after its first
        // comma.
        for (std::size_t i = 2; i + 18 < lines.size(); ++i) {
            const std::size_t a = lines[i].find(',');
            total += std::stol(lines[i].substr(a + 1));
        }
        EXPECT_EQ(total, 150) << title;
        EXPECT_EQ(lines[lines.size() - 18], "Количество частиц: 150");
        EXPECT_EQ(lines.back().rfind("Эксцесс Ex: ", 0), 0u);
    }
    const CliRun four = runCli(std::string(SIFTLAB_TEST_DATA) + "/histogram/flour4.txt");
    EXPECT_EQ(four.status, 0);
    // flour4 has no light-area chart at all, and its area chart has 9 class rows.
    EXPECT_TRUE(block(four, "Распределение по площади (светл.)").empty());
    EXPECT_EQ(block(four, "Распределение по площади").size(), 2u + 18u + 9u);
}

TEST(StatsCli, WorkedExampleInPixelsAndMillimetres)
{
    // Four particles whose first values are 1, 2, 3 and 4 px, with CRLF line ends.
    const std::string path = writeFile("stats_cli_1234.txt", "1 1 1 1 \r\n2 1 1 1 \r\n3 1 1 1 \r\n4 1 1 1 \r\n");
    CliRun run = runCli(path);
    ASSERT_EQ(run.status, 0);
    auto lines = block(run, "Распределение по длине");
    const std::vector<std::string> table
        = { "# Распределение по длине", "lower,count,bar_height", "1,2,50", "2,1,25", "3,1,25" };
    ASSERT_EQ(lines.size(), 5u + 18u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5), table);
    // The variance 1.25 is the mean squared deviation from 2.5, (2.25 + 0.25 + 0.25 + 2.25) / 4.
    // The standard deviation 1.29 is sqrt(5 / 3), which divides by n - 1 instead.
    EXPECT_EQ(lines[5 + 5], "Дисперсия: 1.25");
    EXPECT_EQ(lines[5 + 6], "Стандартное отклонение: 1.29");
    EXPECT_EQ(lines[5 + 17], "Эксцесс Ex: 1.64");

    // --mm 600 converts at 25.4 / 600 = 0.0423 mm per px. --step 2 widens the classes so that
    // three particles share the first one, and --comma changes the decimal sign of the summary
    // lines.
    run = runCli("--mm 600 --comma --step 2 " + path);
    ASSERT_EQ(run.status, 0);
    lines = block(run, "Распределение по длине");
    ASSERT_EQ(lines.size(), 4u + 18u);
    EXPECT_EQ(lines[2], "0.04,3,75"); // 1 px = 0.042 mm; the table keeps the point
    EXPECT_EQ(lines[4 + 1], "Максимальный размер: 0,17");
    // In mm² the variance is 1.25 × 0.0423² ≈ 0.0022, which rounds to 0 at two places.
    EXPECT_EQ(lines[4 + 5], "Дисперсия: 0");

    run = runCli("--mm 600 --places 4 " + path);
    // With four places the largest size, 4 px, prints as 4 × 0.042333 = 0.1693, and the first
    // class bound as 0.0423.
    EXPECT_EQ(block(run, "Распределение по длине")[5 + 1], "Максимальный размер: 0.1693");
    EXPECT_EQ(block(run, "Распределение по длине")[2], "0.0423,2,50");
}

TEST(StatsCli, BadInputExitsWithTwo)
{
    const std::string empty = writeFile("stats_cli_empty.txt", "");
    const std::string comma = writeFile("stats_cli_comma.txt", "1,5,0 2 3 4 \r\n");
    // Refused in turn: no file, a missing file, an empty file, comma-separated values, a zero
    // --mm, nine places, a zero step and an unknown option.
    const std::string cases[] = { "", "/nonexistent/results.txt", empty, comma, "--mm 0 " + comma,
        "--places 9 " + comma, "--step 0 " + comma, "--bogus " + comma };
    for (const std::string& args : cases) {
        const CliRun run = runCli(args);
        EXPECT_EQ(run.status, 2) << args;
        ASSERT_FALSE(run.lines.empty()) << args;
        EXPECT_EQ(run.lines[0].rfind("siftlab-cli stats: ", 0), 0u) << run.lines[0];
    }
    // The message for the comma-separated file quotes the token it could not read.
    EXPECT_NE(runCli(comma).lines[0].find("«1,5,0»"), std::string::npos);
}

// Values near 1e18 whose class step (32) is below the spacing of doubles there (128): adding the
// step never moved the class boundary. The refusal is one line naming the file, the step and the values.
TEST(StatsCli, AStepThatCannotMoveAClassBoundaryIsRefusedPromptly)
{
    const std::string path
        = writeFile("stats_cli_huge.txt", "1000000000000000000 1 1 1\r\n1000000000000000200 2 2 2\r\n");
    CliRun run = runCli(path);
    EXPECT_EQ(run.status, 2);
    // A single output line means the refusal comes before any chart is printed. The 60-second
    // timeout in runCli turns an endless loop into a failure.
    ASSERT_EQ(run.lines.size(), 1u);
    EXPECT_EQ(run.lines[0],
        "siftlab-cli stats: " + path
            + ": Распределение по длине: Шаг классов 32 пкс слишком мал для значений порядка 1E18: границы классов "
              "не различаются.");
    // A step given by hand near 2e16, where doubles are 4 apart.
    run = runCli(
        "--step 1 " + writeFile("stats_cli_step.txt", "20000000000000000 1 1 1\r\n20000000000000100 2 2 2\r\n"));
    EXPECT_EQ(run.status, 2);
    ASSERT_EQ(run.lines.size(), 1u);
    EXPECT_NE(run.lines[0].find("Шаг классов 1 пкс слишком мал"), std::string::npos) << run.lines[0];
}

TEST(StatsCli, NegativeAndOverlongValuesAreRefusedWithTheLine)
{
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        { "10 2 3 4\r\n-1.7e308 2 3 4\r\n", "Ошибка чтения файла: отрицательный размер -1.7e+308 (строка 2)." },
        { "10 2 3 4\r\n5 2 3 4\r\n6 2 " + std::string(70, '7') + " 4\r\n",
            "Ошибка чтения файла: значение «77777777777777777777…» длиннее 64 знаков (строка 3)." },
    };
    for (const auto& c : cases) {
        // Every case rewrites the same file name.
        const std::string path = writeFile("stats_cli_bad_value.txt", c.text);
        const CliRun run = runCli(path);
        EXPECT_EQ(run.status, 2) << c.text;
        ASSERT_EQ(run.lines.size(), 1u) << c.text;
        // The message gives the value as read, or its first 20 characters and an ellipsis when the
        // value is longer than 64, plus the line number counted from 1.
        EXPECT_EQ(run.lines[0], "siftlab-cli stats: " + c.message);
    }
}

} // namespace

// siftlab-cli batch and merge: one table over many pictures, and joining per-file results files.

#include "cli_companion.h"
#include "cli_options.h"
#include "cli_progress.h"
#include "cli_results.h"
#include "command.h"

#include "analysis/auto_threshold.h"
#include "analysis/batch_run.h"
#include "base/atomic_file.h"
#include "imaging/picture_io.h"
#include "output/particle_table.h"
#include "output/results_reader.h"
#include "output/results_writer.h"

#include <array>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

namespace {

// Runs the batch and merge commands. batch takes its kind from the first argument, gathers options
// into sift::BatchParams, then either runs sift::runBatch over all files at once or, with
// --journal, once per file so each picture's rows stay apart. In both cases the rows become text,
// the CSV goes to stdout, and an optional results file and journal records are written afterwards.
// When --journal is set, each picture gets a results file and an entry in a NUL-separated manifest
// inside a temporary folder, and the companion program is run once per manifest. merge streams
// records from results files in order, renumbering them across files, and flushes the CSV and
// joined results text in chunks.
const char kBatchUsage[]
    = "Использование: siftlab-cli batch flour [--filter F] [--separate] [--jobs N] [--results ФАЙЛ] ФАЙЛЫ...\n"
      "               siftlab-cli batch grain [--level L|--auto M] [--filter F] [--no-auto-contrast] [--light L]\n"
      "                                       [--smooth S] [--separate] [--jobs N] [--results ФАЙЛ] ФАЙЛЫ...\n"
      "               siftlab-cli batch groats [--level L|--auto M] [--inner T] [--filter F] [--no-auto-contrast]\n"
      "                                        [--light L] [--smooth S] [--separate] [--jobs N] [--results ФАЙЛ]\n"
      "                                        ФАЙЛЫ...\n"
      "\n"
      "Ситоскопия нескольких файлов: частицы всех ФАЙЛОВ в одной таблице CSV на стандартном выводе,\n"
      "n,length,width,area,perimeter (groats ещё light_area), в пикселях; номера идут подряд по файлам в\n"
      "их порядке.\n"
      "  flour   чёрно-белые (1 бит) рисунки BMP, всегда на чёрном фоне; другие файлы пропускаются\n"
      "  grain   цветные рисунки BMP и JPEG (4, 8 и 24 бита; другие пропускаются): частица - пиксели\n"
      "          ярче уровня распознавания\n"
      "  groats  как grain, и пиксели частицы ярче внутреннего уровня - светлые (\"Площадь (светл.)\")\n"
      "\n"
      "  --filter F        фильтр по периметру: flour 0..100 (по умолчанию 10), grain и groats 0..1000\n"
      "                    (по умолчанию 20)\n"
      "  --level L         уровень распознавания 0..255 (по умолчанию 45)\n"
      "  --auto M          уровень каждого рисунка по его гистограмме яркости (после автоконтраста и\n"
      "                    освещённости): otsu, triangle или valley; уровень каждого рисунка - на stderr\n"
      "                    (внутренний уровень groats поднимается до уровня + 1, если он не выше)\n"
      "  --inner T         внутренний уровень groats, от L + 1 до 255 (по умолчанию 70)\n"
      "  --no-auto-contrast  без автоконтраста рисунков\n"
      "  --light L         освещённость: осветлить рисунки с силой L 1..100\n"
      "  --smooth S        сглаживание: S проходов 1..10\n"
      "  --separate        разделять соприкасающиеся частицы (по перешейку, который явно уже обеих\n"
      "                    частиц) перед анализом каждого рисунка\n"
      "  --jobs N          сколько рисунков обрабатывать одновременно (по умолчанию по числу ядер, в\n"
      "                    пределах свободной памяти); таблица от N не зависит\n"
      "  --results ФАЙЛ    записать также файл результатов (как \"Сохранить как...\"); пустой, когда\n"
      "                    частиц нет, чтобы результаты по файлам всегда можно было объединить (merge)\n"
      "  --journal         записать каждый рисунок отдельным анализом в журнал анализов (см. siftlab-cli\n"
      "                    journal --help; рисунки с меньше чем двумя частицами не записываются)\n"
      "  --sample ИМЯ      образец для журнала (по умолчанию имя файла рисунка без расширения)\n"
      "  --operator ИМЯ    оператор для журнала\n"
      "  --dpi D           разрешение для журнала, точек на дюйм (по умолчанию из файла рисунка)\n"
      "  --db СОЕДИНЕНИЕ   журнал (см. siftlab-cli journal --help)\n"
      "\n"
      "Код выхода: 0 - есть частицы, 1 - частиц нет, 2 - ошибка в параметрах или файл не читается\n"
      "(строки файлов до него выводятся; в журнал пишутся рисунки до него), или журнал не записан.\n";

const char kMergeUsage[]
    = "Использование: siftlab-cli merge [--results ФАЙЛ] РЕЗУЛЬТАТЫ...\n"
      "\n"
      "Объединяет файлы результатов (по одному на рисунок, как их пишет \"siftlab-cli batch ... --results\")\n"
      "в заданном порядке в одну таблицу и нумерует строки так, как их пронумеровала бы одна обработка\n"
      "тех же рисунков: выводит n,length,width,area,perimeter (и light_area) в CSV, с --results пишет\n"
      "объединённый файл результатов.\n"
      "\n"
      "Код выхода: 0 - есть строки, 1 - строк нет, 2 - файл не читается или не является файлом\n"
      "результатов.\n";

// The text rows of a batch table: number, length, width, area, perimeter (and light area).
std::vector<std::vector<std::string>> textRows(const sift::ParticleRows& rows)
{
    // Each row holds five fields, plus a sixth only when the measure carries a light area, so
    // groats rows are one field wider.
    std::vector<std::vector<std::string>> text;
    for (const sift::ParticleMeasure& m : rows) {
        text.push_back({ std::to_string(m.number), std::to_string(m.length), std::to_string(m.width),
            std::to_string(m.area), std::to_string(m.perimeter) });
        if (m.lightArea)
            text.back().push_back(std::to_string(*m.lightArea));
    }
    return text;
}

// The results file of the table, written as the program's "Сохранить как..." writes it.
std::string resultsFile(const std::vector<std::vector<std::string>>& rows)
{
    // No rows gives empty content, which the results file then holds as an empty file.
    if (rows.empty())
        return {};
    sift::ResultsTable table;
    // The column count comes from the first row; more than five columns means the light-area
    // column is present, which switches the titles.
    table.setColumnCount(int(rows.front().size()));
    table.setParticleTitles(rows.front().size() > 5);
    // Cells are written from row 1 on, so the table needs one row more than the data; 3 particles
    // give 4 rows.
    table.setRowCount(int(rows.size()) + 1);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            table.setCell(int(c), int(r + 1), rows[r][c]);
    return sift::resultsFileContent(table, sift::ResultsFileOptions {});
}

void writeText(const std::string& path, const std::string& text)
{
    sift::writeFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::string csv(const std::vector<std::vector<std::string>>& rows, bool lightColumn)
{
    std::string out = lightColumn ? "n,length,width,area,perimeter,light_area\n" : "n,length,width,area,perimeter\n";
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < row.size(); ++c)
            out += (c ? "," : "") + row[c];
        out += "\n";
    }
    return out;
}

// --journal: what goes to `siftlab-lab journal record` besides the pictures.
struct JournalOptions {
    // Each entry is a single "name=value" argument appended to the companion's command line.
    std::vector<std::string> passed; // --sample, --operator, --db with their values
    // 0 means each picture's own resolution is read from its file.
    int dpi = 0; // 0: each picture's own
};

// The rows one picture gave in a batch run file by file.
struct FileRows {
    // The picture's path, used both in the manifest and to read its resolution.
    std::string file;
    sift::ParticleRows rows;
};

// The batch one file at a time, for the journal, which records each picture alone: the same rows,
// numbered on across the files, as one run over the list (a file that cannot be read ends it).
sift::BatchResult runFileByFile(const std::vector<std::string>& files, const sift::BatchParams& params, int workers,
    const sift::StopToken& token, cli::TerminalProgress& progress, std::vector<FileRows>& perFile)
{
    // Rows from all files, read so far, renumbered to run on from one file to the next.
    sift::BatchResult all;
    for (std::size_t i = 0; i < files.size(); ++i) {
        progress.setFile(i + 1, files.size());
        // Each call covers a single file, so its rows can be kept apart for the journal.
        sift::BatchResult one = sift::runBatch({ files[i] }, params, workers, token, progress);
        for (sift::ParticleMeasure& m : one.rows)
            m.number += std::int64_t(all.rows.size());
        all.rows.insert(all.rows.end(), one.rows.begin(), one.rows.end());
        // A file that does not finish stops the loop; its rows are already in all, so they appear
        // in the table, but they never reach perFile and are not recorded.
        if (one.outcome != sift::BatchOutcome::Done) {
            all.outcome = one.outcome;
            all.error = one.error;
            break;
        }
        // Files without rows are left out of perFile, so they get no results file and no manifest
        // entry.
        if (!one.rows.empty())
            perFile.push_back({ files[i], std::move(one.rows) });
    }
    return all;
}

std::string batchParametersJson(const sift::BatchParams& p)
{
    // flour records only the filter; the other kinds add the level, inner for groats, auto
    // contrast, and light and smooth as null when they are off.
    std::string json = "{\"filter\": " + std::to_string(p.filter);
    if (p.kind != sift::BatchKind::Flour) {
        json += ", \"level\": " + std::to_string(p.level);
        if (p.kind == sift::BatchKind::Groats)
            json += ", \"inner\": " + std::to_string(p.inner);
        json += std::string(", \"auto_contrast\": ") + (p.autoContrast ? "true" : "false");
        json += ", \"light\": " + (p.brighten ? std::to_string(p.light) : std::string("null"));
        json += ", \"smooth\": " + (p.smooth ? std::to_string(p.smoothPasses) : std::string("null"));
    }
    return json + "}";
}

// A private folder in the system's temporary folder, removed with everything in it at the end.
class PrivateFolder {
public:
    PrivateFolder()
    {
        // An unset or empty TMPDIR falls back to /tmp.
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/siftlab-journal-XXXXXX";
        // mkdtemp replaces the XXXXXX in place, so on success pattern holds the created folder's
        // path; on failure the message names only the parent folder.
        if (!mkdtemp(pattern.data()))
            throw cli::UsageError { "не удаётся создать временную папку в " + pattern.substr(0, pattern.rfind('/')) };
        m_path = pattern;
    }
    ~PrivateFolder()
    {
        // Errors during removal are ignored, so the destructor never throws.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    // Copying is deleted so that only one object ever removes the folder.
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// Records each picture's rows as one analysis: a results file per picture and a list of
// "picture, results" pairs (NUL after each field, so any file name passes) in a private temporary
// folder, then one run of `siftlab-lab journal record --manifest`. False when it failed (said).
bool recordInJournal(
    const std::vector<FileRows>& perFile, const sift::BatchParams& params, const JournalOptions& options)
{
    // Nothing to record counts as success.
    if (perFile.empty())
        return true;
    // The folder lives until the function returns, so every results file and manifest outlasts all
    // the companion runs.
    const PrivateFolder folder;
    // One resolution for all, or each picture's own (a batch of one picture per manifest then).
    std::vector<std::pair<int, std::string>> manifests; // dpi, manifest text
    for (std::size_t i = 0; i < perFile.size(); ++i) {
        // Results files are named 1.txt, 2.txt, and so on, in the order of perFile.
        const std::string results = folder.path() + "/" + std::to_string(i + 1) + ".txt";
        writeText(results, resultsFile(textRows(perFile[i].rows)));
        int dpi = options.dpi;
        // With no --dpi, the resolution is read from the picture; a read that throws or gives a
        // negative value becomes 0.
        if (dpi == 0) {
            try {
                dpi = std::max(0, sift::summarizePicture(perFile[i].file).dpiX);
            } catch (const std::exception&) {
                dpi = 0;
            }
        }
        // A NUL follows each field, so a file name with commas, spaces or line breaks still splits
        // correctly.
        std::string pair = perFile[i].file + '\0' + results + '\0';
        // Consecutive pictures with the same resolution share a manifest, and each change starts a
        // new one: resolutions 300, 300, 600, 300 give three manifests.
        if (manifests.empty() || manifests.back().first != dpi)
            manifests.emplace_back(dpi, std::string());
        manifests.back().second += pair;
    }
    static const char* const kinds[] = { "flour", "grain", "groats" };
    const char* kind = params.kind == sift::BatchKind::Flour ? kinds[0]
        : params.kind == sift::BatchKind::Grain              ? kinds[1]
                                                             : kinds[2];
    // One companion run per manifest, with the manifest's resolution and the passed options added
    // after the fixed arguments.
    for (std::size_t m = 0; m < manifests.size(); ++m) {
        const std::string list = folder.path() + "/manifest" + std::to_string(m);
        writeText(list, manifests[m].second);
        std::vector<std::string> args { "journal", "record", "--quiet", "--manifest", list, "--analysis", kind,
            "--params", batchParametersJson(params), "--dpi", std::to_string(manifests[m].first) };
        args.insert(args.end(), options.passed.begin(), options.passed.end());
        // The first run that fails stops the loop, and later manifests are not recorded.
        if (cli::runCompanion(args) != cli::kExitOk) {
            std::cerr << "siftlab-cli batch: журнал анализов не записан полностью.\n";
            return false;
        }
    }
    return true;
}

sift::BatchKind batchKind(const std::vector<std::string>& args)
{
    // The kind must be the first argument; anything else, or no arguments, is a usage error.
    if (!args.empty()) {
        if (args[0] == "flour")
            return sift::BatchKind::Flour;
        if (args[0] == "grain")
            return sift::BatchKind::Grain;
        if (args[0] == "groats")
            return sift::BatchKind::Groats;
    }
    throw cli::UsageError { "нужно batch flour, grain или groats (см. siftlab-cli batch --help)" };
}

int runBatchCommand(const std::vector<std::string>& args)
{
    const sift::BatchKind kind = batchKind(args);
    const bool flour = kind == sift::BatchKind::Flour;
    const bool groats = kind == sift::BatchKind::Groats;
    sift::BatchParams params = sift::defaultBatchParams(kind);
    // --no-auto-contrast is the one option without a value.
    std::vector<std::string> valued;
    bool journal = false;
    // The loop starts after the kind. For flour, --no-auto-contrast is not taken here and goes on
    // with the valued arguments.
    for (auto a = args.begin() + 1; a != args.end(); ++a)
        if (*a == "--no-auto-contrast" && !flour)
            params.autoContrast = false;
        else if (*a == "--separate")
            params.separate = true;
        else if (*a == "--journal")
            journal = true;
        else
            valued.push_back(*a);
    // Level, auto, light and smooth are only known outside flour, and inner only for groats.
    std::vector<std::string> known { "--filter", "--jobs", "--results", "--sample", "--operator", "--dpi", "--db" };
    if (!flour)
        known.insert(known.end(), { "--level", "--auto", "--light", "--smooth" });
    if (groats)
        known.push_back("--inner");
    const cli::ParsedArguments parsed = cli::parseArguments(valued, known);
    int jobs = 0;
    std::string resultsPath;
    std::optional<int> inner;
    JournalOptions journalOptions;
    bool levelGiven = false;
    for (const auto& [name, value] : parsed.options) {
        if (name == "--sample" || name == "--operator" || name == "--db")
            journalOptions.passed.push_back(name + "=" + value); // one argument, whatever the value holds
        else if (name == "--dpi")
            journalOptions.dpi = cli::wholeNumberOption(name, value, 0, 32767);
        else if (name == "--filter")
            params.filter = cli::wholeNumberOption(name, value, sift::BatchParams::kMinFilter,
                flour ? sift::BatchParams::kMaxFlourFilter : sift::BatchParams::kMaxFilter);
        else if (name == "--level") {
            levelGiven = true;
            params.level
                = cli::wholeNumberOption(name, value, sift::BatchParams::kMinLevel, sift::BatchParams::kMaxLevel);
        } else if (name == "--auto") {
            params.autoMethod = cli::autoMethodOption(value);
        } else if (name == "--inner")
            inner = cli::wholeNumberOption(name, value, sift::BatchParams::kMinLevel, sift::BatchParams::kMaxInner);
        else if (name == "--light") {
            params.brighten = true;
            params.light
                = cli::wholeNumberOption(name, value, sift::BatchParams::kMinLight, sift::BatchParams::kMaxLight);
        } else if (name == "--smooth") {
            params.smooth = true;
            params.smoothPasses = cli::wholeNumberOption(
                name, value, sift::BatchParams::kMinSmoothPasses, sift::BatchParams::kMaxSmoothPasses);
        } else if (name == "--jobs")
            jobs = cli::wholeNumberOption(name, value, 1, 1024);
        else
            resultsPath = value;
    }
    // A --dpi of 0 counts as not given, the same as the default.
    if (!journal && (!journalOptions.passed.empty() || journalOptions.dpi))
        throw cli::UsageError { "--sample, --operator, --dpi и --db нужны только с --journal" };
    if (params.autoMethod && levelGiven)
        throw cli::UsageError { "--auto и --level вместе не задаются" };
    // inner is applied only after the loop, so the check below does not depend on the order of
    // --level and --inner.
    if (inner)
        params.inner = *inner;
    // The window keeps the inner level above the recognition level; so does the command line.
    if (groats && params.inner <= params.level) {
        if (inner)
            throw cli::UsageError { "--inner: нужен уровень больше уровня распознавания " + std::to_string(params.level)
                + ", а не «" + std::to_string(params.inner) + "»" };
        params.inner = params.level + 1;
        if (params.inner > sift::BatchParams::kMaxInner)
            throw cli::UsageError { "--level: для groats нужен уровень до 254, а не «255»" };
    }
    if (parsed.files.empty())
        throw cli::UsageError { "не указаны рисунки (см. siftlab-cli batch --help)" };
    const int workers = sift::boundedWorkerCount(jobs, parsed.files.size(), sift::batchWorkingBytes(parsed.files));
    if (journal)
        cli::companionPath(); // before the work: a missing companion is said at once
    sift::StopToken token;
    sift::BatchResult result;
    std::vector<FileRows> perFile;
    {
        cli::TerminalProgress progress("batch " + args[0]);
        // The journal needs each picture's rows on their own, so it takes the file-by-file run.
        if (journal)
            result = runFileByFile(parsed.files, params, workers, token, progress, perFile);
        else
            result = sift::runBatch(parsed.files, params, workers, token, progress,
                [&](std::size_t number, std::size_t count) { progress.setFile(number, count); });
    }
    // The table keeps its columns: the level each picture got goes to stderr.
    if (params.autoMethod)
        cli::reportFileLevels("batch", parsed.files, result.levels, *params.autoMethod, 0, "частиц нет");
    // The CSV is printed before the failure check, so rows from files read before a failing one
    // still reach stdout.
    const std::vector<std::vector<std::string>> rows = textRows(result.rows);
    std::cout << csv(rows, groats) << std::flush;
    const bool failed = result.outcome == sift::BatchOutcome::Failed;
    if (failed)
        std::cerr << "siftlab-cli batch: " << result.error << "\n";
    // The journal is written even after a failed run, which records the pictures read before the
    // failure; a journal failure takes precedence for the exit code.
    if (journal && !recordInJournal(perFile, params, journalOptions))
        return cli::kExitBadInput;
    if (failed)
        return cli::kExitBadInput;
    // The results file is skipped on failure but written on success even with no rows, which
    // leaves it empty.
    if (!resultsPath.empty())
        writeText(resultsPath, resultsFile(rows));
    return rows.empty() ? cli::kExitNothingFound : cli::kExitOk;
}

// A whole number of pixels as the results file holds it (shortest form for anything else).
void appendNumber(std::string& out, double v)
{
    char buffer[32];
    // std::to_chars without a format gives the shortest form that reads back to the same value, so
    // 12.0 prints as "12"; 32 bytes hold any double in that form.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    out.append(buffer, end);
}

// Joins the results files record by record: the CSV goes to stdout and the joined results file into
// its temporary file as the records come, so a file of any size takes a few MB.
int runMerge(const std::vector<std::string>& args)
{
    // --results is the only option; if it is given twice, the last value wins.
    const cli::ParsedArguments parsed = cli::parseArguments(args, { "--results" });
    std::string resultsPath;
    for (const auto& [name, value] : parsed.options)
        resultsPath = value;
    if (parsed.files.empty())
        throw cli::UsageError { "не указаны файлы результатов (см. siftlab-cli merge --help)" };
    // The joined results file is written through AtomicFile and committed only after every input
    // has been read; a throw before that skips the commit.
    std::optional<sift::AtomicFile> results;
    if (!resultsPath.empty())
        results.emplace(resultsPath);

    // Output is written in chunks of about 64 KiB of CSV text, which keeps memory small however
    // many records there are.
    constexpr std::size_t kFlushAt = std::size_t(1) << 16;
    std::string csvText, resultsText;
    long long count = 0;
    // 0 until the first record; after that, every file's first record must match this count.
    int values = 0; // per record, from the first file that has records
    std::array<double, sift::kValueListCount> record {};
    // Writes and clears both buffers together, so stdout and the results file advance in step.
    const auto flush = [&] {
        std::cout << csvText;
        csvText.clear();
        if (results)
            results->write(resultsText);
        resultsText.clear();
    };
    for (const std::string& file : parsed.files) {
        sift::ResultsFileReader reader;
        // The reader's messages name the file only when it cannot be opened.
        const auto failure = [&] {
            const std::string& error = reader.error();
            return cli::UsageError { error.find(file) != std::string::npos ? error : file + ": " + error };
        };
        if (!reader.open(file))
            throw failure();
        bool first = true;
        while (reader.next(record)) {
            // Only each file's first record is compared, so a file whose columns differ from
            // earlier files is rejected at its first record.
            if (first && values != 0 && reader.valuesPerRecord() != values)
                throw cli::UsageError { file + ": столбцы не те, что в файлах перед ним" };
            first = false;
            // The header is set at the first record overall, when csvText is still empty; more
            // than 4 values per record means a light-area column.
            if (values == 0) {
                values = reader.valuesPerRecord();
                csvText = values > 4 ? "n,length,width,area,perimeter,light_area\n" : "n,length,width,area,perimeter\n";
            }
            // Numbers run on across all files, ignoring the numbers the files carried.
            csvText += std::to_string(++count);
            for (int v = 0; v < values; ++v) {
                csvText += ',';
                appendNumber(csvText, record[std::size_t(v)]);
                // In the results text each value is followed by a space, and each record ends with
                // CRLF.
                if (results) {
                    appendNumber(resultsText, record[std::size_t(v)]);
                    resultsText += ' ';
                }
            }
            csvText += '\n';
            if (results)
                resultsText += "\r\n";
            if (csvText.size() >= kFlushAt)
                flush();
        }
        // An error after next returns false means the reader stopped on something other than the
        // end of the file.
        if (!reader.error().empty())
            throw failure();
    }
    // With no records at all, only the five-column header is printed.
    if (count == 0)
        csvText = "n,length,width,area,perimeter\n";
    flush();
    std::cout << std::flush;
    if (results)
        results->commit();
    // An empty merge still commits the results file, then returns the nothing-found code.
    return count == 0 ? cli::kExitNothingFound : cli::kExitOk;
}

// Both registrations run during static initialization, each pairing a command name with its usage
// text and handler.
const cli::CommandRegistration batchRegistration({
    "batch",
    "одна таблица частиц по многим рисункам (мука, зерно, крупа), CSV",
    kBatchUsage,
    runBatchCommand,
});

const cli::CommandRegistration mergeRegistration({
    "merge",
    "объединить файлы результатов по рисункам в одну таблицу с новой нумерацией",
    kMergeUsage,
    runMerge,
});

} // namespace

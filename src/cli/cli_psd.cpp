// siftlab-cli psd: the particle-size distribution of a results file or a measures CSV.

#include "cli_options.h"
#include "command.h"

#include "output/measure_columns.h"
#include "stats/sieve_table.h"
#include "stats/size_distribution.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>
#include <numbers>
#include <optional>
#include <stdexcept>

namespace {

// The usage text printed for --help. It states the defaults the code below applies (quantity ecd,
// weight number, text format) and the exit codes it returns.
const char kUsage[]
    = "Использование: siftlab-cli psd [--quantity length|width|ecd|feret] [--weight number|volume] [--mm DPI]\n"
      "                               [--classes N|--log-classes N] [--sieves [LIST]]\n"
      "                               [--sieve-width feret_min|width] [--format text|csv|json] RESULTS_OR_CSV\n"
      "\n"
      "Выводит гранулометрический состав по одной величине: характерные размеры x10, x16, x50, x84, x90\n"
      "(линейная интерполяция по кумулятивной кривой), размах (x90 - x10) / x50, средний по числу и\n"
      "заутеровский диаметры, приближения RRSB (x', n) и логнормальное (медиана, sigma_ln) с R^2 и таблицу\n"
      "классов (нижняя и верхняя границы, плотность q на единицу размера, накопленная доля Q).\n"
      "\n"
      "RESULTS_OR_CSV - файл результатов (длина, ширина, площадь, периметр частицы) или CSV, который\n"
      "выводит 'siftlab-cli flour --measures extended' (с первой строкой имён столбцов). Если нет ни одной\n"
      "частицы с периметром меньше 10 (так оставляет фильтр муки по умолчанию), в stderr выводится\n"
      "замечание, что мелкая фракция могла быть отброшена.\n"
      "\n"
      "  --quantity Q     length (длина), width (ширина), ecd (диаметр равновеликого круга; по столбцу\n"
      "                   площади файла результатов) или feret (наибольший диаметр Ферета; только CSV с\n"
      "                   расширенными мерами); по умолчанию ecd\n"
      "  --weight W       number (Q0, каждая частица считается один раз) или volume (Q3, вес частицы -\n"
      "                   куб её ecd); по умолчанию number\n"
      "  --mm DPI         размеры в миллиметрах при DPI пикселах на дюйм (по умолчанию пикселы)\n"
      "  --classes N      N классов равной ширины от наименьшего до наибольшего размера\n"
      "  --log-classes N  N классов с равным отношением границ (по умолчанию, N = 20, если все размеры\n"
      "                   больше 0)\n"
      "  --format F       text (по умолчанию), csv или json\n"
      "  --sieves [LIST]  добавить таблицу ситового анализа: долю частиц, проходящих через каждое сито\n"
      "                   (список размеров ячеек в микрометрах через запятую; без него 45, 63, 90, 125,\n"
      "                   180, 250, 355, 500, 710, 1000, 1400, 2000), по числу (Q0) и по объёму (Q3,\n"
      "                   эллипсоид наибольший Ферет x наименьший Ферет x наименьший Ферет); частица\n"
      "                   проходит, если её наименьшая ширина не больше ячейки. Нужен --mm DPI\n"
      "  --sieve-width W  наименьшая ширина: feret_min (по умолчанию, если он есть в CSV) или столбец\n"
      "                   ширины (со столбцом длины как длинной осью)\n"
      "\n"
      "Код выхода: 0 при успехе; 2 при неверных данных, меньше чем двух значениях или если\n"
      "распределение не удаётся подобрать (все размеры равны или ни один не больше 0).\n";

// 15 significant digits: what the sizes hold, without the last bit of a millimetre factor.
std::string number(double v)
{
    // 32 bytes hold the longest 15-digit general form, such as a sign, 15 digits, a point and a
    // three-digit exponent. So to_chars cannot run out of room and written.ptr always marks the
    // end.
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 15);
    return std::string(buffer, written.ptr);
}

// "--sieves" takes its list only when the next argument is one; alone it asks for the default series.
std::vector<std::string> withSieveList(const std::vector<std::string>& args)
{
    // The arguments are rewritten so that parseArguments sees "--sieves=VALUE". For example,
    // "--sieves 45,63 f.csv" becomes "--sieves=45,63 f.csv". In "--sieves f.csv", the path does
    // not parse as a list, so it stays a file and the option becomes "--sieves=default".
    std::vector<std::string> out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--sieves")
            out.push_back(args[i]);
        else if (i + 1 < args.size() && sift::parseSieveList(args[i + 1]))
            out.push_back("--sieves=" + args[++i]);
        else
            out.push_back("--sieves=default");
    }
    return out;
}

// Runs in a fixed order: parse and check options, read the columns, warn about a possible
// perimeter filter, build sizes and weights, build the sieve table, compute the distribution, then
// print it in one of three formats. Bad input of any kind ends as a UsageError, which the usage
// text maps to exit code 2.
int runPsd(const std::vector<std::string>& args)
{
    const cli::ParsedArguments parsed = cli::parseArguments(withSieveList(args),
        { "--quantity", "--weight", "--mm", "--classes", "--log-classes", "--format", "--sieves", "--sieve-width" });
    std::string quantity = "ecd";
    std::string weight = "number";
    std::string format = "text";
    std::optional<int> dpi;
    std::optional<sift::SizeClassing> classing;
    std::optional<std::vector<double>> apertures;
    std::string sieveWidth;
    for (const auto& [name, value] : parsed.options) {
        if (name == "--quantity") {
            if (value != "length" && value != "width" && value != "ecd" && value != "feret")
                throw cli::UsageError { "--quantity: нужно length, width, ecd или feret, а не «" + value + "»" };
            quantity = value;
        } else if (name == "--weight") {
            if (value != "number" && value != "volume")
                throw cli::UsageError { "--weight: нужно number или volume, а не «" + value + "»" };
            weight = value;
        } else if (name == "--format") {
            if (value != "text" && value != "csv" && value != "json")
                throw cli::UsageError { "--format: нужно text, csv или json, а не «" + value + "»" };
            format = value;
        } else if (name == "--sieves") {
            // "default" is the marker left by withSieveList for a bare --sieves. Any other value
            // must parse as a list, else apertures stays empty and the check below rejects it.
            apertures = value == "default" ? sift::kDefaultSieveAperturesUm : sift::parseSieveList(value);
            if (!apertures)
                throw cli::UsageError { "--sieves: нужен список размеров ячеек в микрометрах через запятую, больше "
                                        "нуля (например 45,63,90), а не «"
                    + value + "»" };
        } else if (name == "--sieve-width") {
            if (value != "feret_min" && value != "width")
                throw cli::UsageError { "--sieve-width: нужно feret_min или width, а не «" + value + "»" };
            sieveWidth = value;
        } else if (name == "--mm") {
            dpi = cli::wholeNumberOption(name, value, 1, 32767);
        } else {
            // Only --classes and --log-classes reach this branch. A second one of either is
            // refused, so the classing is never silently replaced.
            if (classing)
                throw cli::UsageError { "укажите --classes или --log-classes один раз" };
            classing = sift::SizeClassing { cli::wholeNumberOption(name, value, 1, 10000), name == "--log-classes" };
        }
    }
    if (parsed.files.size() != 1)
        throw cli::UsageError { "нужен один файл результатов или CSV (см. siftlab-cli psd --help)" };
    const std::string& path = parsed.files[0];
    // The sieve apertures are in micrometres, so pixel sizes can only be compared with them once
    // --mm gives the resolution.
    if (apertures && !dpi)
        throw cli::UsageError { "для ситового анализа нужно разрешение снимка: укажите --mm DPI" };
    if (!apertures && !sieveWidth.empty())
        throw cli::UsageError { "--sieve-width действует только вместе с --sieves" };
    sift::MeasureColumns columns;
    try {
        // A file that cannot be read is reported as a usage error, so it exits with the same code
        // as bad arguments.
        columns = sift::readMeasureColumns(path);
    } catch (const std::runtime_error& e) {
        throw cli::UsageError { e.what() };
    }
    // Neither file says which perimeter filter made it, but a table without a particle of fewer than 10
    // contour points is what the flour analysis's default filter leaves: its x50 then misses the fine
    // fraction, and the user is told where that may come from.
    if (const auto* perimeter = columns.find("perimeter"); perimeter && perimeter->size() >= 2) {
        // At least two perimeters are needed. With fewer, the distribution fails later anyway, and
        // no warning is printed.
        const double least = *std::min_element(perimeter->begin(), perimeter->end());
        if (least >= 10)
            std::cerr << "siftlab-cli psd: в таблице нет частиц с периметром меньше " << least
                      << " пкс: если она получена с фильтром по периметру (siftlab-cli flour --filter, по умолчанию "
                         "10), мелкая фракция отброшена и размеры завышены; для гранулометрического состава "
                         "измеряйте с --filter 0\n";
    }

    // Millimetres per pixel. At 600 DPI the factor is 25.4 / 600 ≈ 0.04233, so a 100-pixel length
    // becomes 4.233 mm. Without --mm the factor is 1 and sizes stay in pixels.
    const double factor = dpi ? 25.4 / *dpi : 1.0;
    // The equivalent circle diameter: the CSV's own column, else from the area.
    std::vector<double> ecd;
    // An ecd column in the file wins over the area column.
    if (const auto* given = columns.find("ecd")) {
        ecd = *given;
    } else if (const auto* area = columns.find("area")) {
        for (const double a : *area)
            ecd.push_back(std::sqrt(4 * std::max(0.0, a) / std::numbers::pi));
    }
    std::vector<double> sizes;
    if (quantity == "ecd")
        sizes = ecd;
    else if (const auto* column = columns.find(quantity == "feret" ? "feret_max" : quantity))
        sizes = *column;
    // A missing column is an error only when the table has rows. An empty table goes on to
    // sizeDistribution, which decides what to do with no values.
    if (sizes.empty() && !columns.values.empty() && !columns.values[0].empty())
        throw cli::UsageError { path + ": нет столбца для величины " + quantity
            + (quantity == "feret" ? " (нужен CSV siftlab-cli flour --measures extended)" : "") };
    // Only the chosen sizes are scaled. The ecd used for volume weights below stays in pixels.
    for (double& x : sizes)
        x *= factor;
    std::vector<double> weights;
    if (weight == "volume") {
        // With length or width chosen and neither ecd nor area present, ecd is empty while sizes
        // is not, and volume weights cannot be formed. Each weight is the cube of that particle's
        // ecd, matching sizes index by index.
        if (ecd.size() != sizes.size())
            throw cli::UsageError { path + ": нет площадей или ecd для объёмных весов" };
        for (const double d : ecd)
            weights.push_back(d * d * d);
    }

    // The sieve table from the least width and the long axis, in micrometres.
    std::vector<sift::SievePassing> sieves;
    if (apertures) {
        // Without --sieve-width, feret_min is used when the file has it, else the width column.
        // The long axis is then feret_max or length to match.
        if (sieveWidth.empty())
            sieveWidth = columns.find("feret_min") ? "feret_min" : "width";
        const auto* widths = columns.find(sieveWidth);
        const auto* lengths = columns.find(sieveWidth == "feret_min" ? "feret_max" : "length");
        if (!widths || !lengths)
            throw cli::UsageError { path + ": нет столбцов "
                + (sieveWidth == "feret_min" ? "feret_min и feret_max" : "width и length") + " для ситового анализа" };
        std::vector<double> w(*widths), l(*lengths);
        // Micrometres per pixel. At 600 DPI this is 25400 / 600 ≈ 42.33, so a 3-pixel width is 127
        // µm. dpi is known to be set here, by the check after parsing.
        const double um = 25400.0 / *dpi;
        for (double& v : w)
            v *= um;
        for (double& v : l)
            v *= um;
        sieves = sift::sieveTable(w, l, *apertures);
    }

    sift::SizeDistribution d;
    try {
        // Without --classes or --log-classes, a default-constructed SizeClassing is used. Errors
        // of the distribution itself are turned into usage errors naming the file.
        d = sift::sizeDistribution(sizes, weights, classing.value_or(sift::SizeClassing {}));
    } catch (const sift::SizeDistributionError& e) {
        throw cli::UsageError { path + ": " + e.what() };
    }
    // Both fits are required, because every format below prints their fields without checking
    // them.
    if (!d.rrsb || !d.lognormal)
        throw cli::UsageError { path
            + ": распределение не удаётся подобрать: нужны хотя бы два разных размера больше нуля." };

    // Every number printed is finite (JSON has no inf or nan): sizes near the double's range
    // overflow the moments.
    bool finite = std::isfinite(d.rrsb->xPrime) && std::isfinite(d.rrsb->n) && std::isfinite(d.rrsb->r2)
        && std::isfinite(d.lognormal->median) && std::isfinite(d.lognormal->sigmaLn) && std::isfinite(d.lognormal->r2);
    // The same finiteness test runs over the characteristic sizes and over every class bound and
    // density. One overflowed value stops the whole output rather than printing inf or nan.
    for (const double v : { d.x10, d.x16, d.x50, d.x84, d.x90, d.span, d.mean, d.sauter })
        finite = finite && std::isfinite(v);
    for (const sift::SizeClass& c : d.classes)
        finite = finite && std::isfinite(c.lower) && std::isfinite(c.upper) && std::isfinite(c.q) && std::isfinite(c.Q);
    if (!finite)
        throw cli::UsageError { path
            + ": распределение не удаётся вычислить: размеры слишком велики для расчёта (переполнение)." };

    const std::string unit = dpi ? "mm" : "px";
    // The eight summary values shared by all three formats, in the order they are printed.
    const std::pair<const char*, double> values[] = { { "x10", d.x10 }, { "x16", d.x16 }, { "x50", d.x50 },
        { "x84", d.x84 }, { "x90", d.x90 }, { "span", d.span }, { "mean", d.mean }, { "sauter", d.sauter } };
    std::string out;
    if (format == "json") {
        // JSON is built by hand. quantity, weight and unit are always among the values checked
        // above, so they need no escaping.
        out = "{\"quantity\": \"" + quantity + "\", \"weight\": \"" + weight + "\", \"unit\": \"" + unit
            + "\", \"n\": " + std::to_string(d.n);
        for (const auto& [name, v] : values)
            out += ", \"" + std::string(name) + "\": " + number(v);
        out += ", \"rrsb\": {\"x_prime\": " + number(d.rrsb->xPrime) + ", \"n\": " + number(d.rrsb->n)
            + ", \"r2\": " + number(d.rrsb->r2) + "}";
        out += ", \"lognormal\": {\"median\": " + number(d.lognormal->median)
            + ", \"sigma_ln\": " + number(d.lognormal->sigmaLn) + ", \"r2\": " + number(d.lognormal->r2) + "}";
        out += ", \"classes\": [";
        for (std::size_t i = 0; i < d.classes.size(); ++i) {
            const sift::SizeClass& c = d.classes[i];
            // A separator is written only before the second and later elements. An empty class
            // list gives "[]".
            out += (i ? ", " : "") + std::string("{\"lower\": ") + number(c.lower) + ", \"upper\": " + number(c.upper)
                + ", \"q\": " + number(c.q) + ", \"Q\": " + number(c.Q) + "}";
        }
        out += "]";
        if (apertures) {
            out += ", \"sieve_width\": \"" + sieveWidth + "\", \"sieves\": [";
            for (std::size_t i = 0; i < sieves.size(); ++i)
                out += (i ? ", " : "") + std::string("{\"aperture_um\": ") + number(sieves[i].apertureUm)
                    + ", \"passing_q0\": " + number(sieves[i].passingQ0)
                    + ", \"passing_q3\": " + number(sieves[i].passingQ3) + "}";
            out += "]";
        }
        out += "}\n";
    } else if (format == "csv") {
        // The CSV holds key,value lines for the summary, then a blank line and the class table
        // with its own header. With --sieves, another blank line and the sieve table follow.
        out = "quantity," + quantity + "\nweight," + weight + "\nunit," + unit + "\nn," + std::to_string(d.n) + "\n";
        for (const auto& [name, v] : values)
            out += std::string(name) + "," + number(v) + "\n";
        out += "rrsb_x_prime," + number(d.rrsb->xPrime) + "\nrrsb_n," + number(d.rrsb->n) + "\nrrsb_r2,"
            + number(d.rrsb->r2) + "\n";
        out += "lognormal_median," + number(d.lognormal->median) + "\nlognormal_sigma_ln,"
            + number(d.lognormal->sigmaLn) + "\nlognormal_r2," + number(d.lognormal->r2) + "\n";
        out += "\nlower,upper,q,Q\n";
        for (const sift::SizeClass& c : d.classes)
            out += number(c.lower) + "," + number(c.upper) + "," + number(c.q) + "," + number(c.Q) + "\n";
        if (apertures) {
            out += "\nsieve_width," + sieveWidth + "\naperture_um,passing_q0,passing_q3\n";
            for (const sift::SievePassing& row : sieves)
                out += number(row.apertureUm) + "," + number(row.passingQ0) + "," + number(row.passingQ3) + "\n";
        }
    } else {
        // The text form is read by people: Russian names, each padded to its column by characters.
        const auto padded = [](const std::string& name, std::size_t width) {
            // Counts UTF-8 characters by skipping continuation bytes (10xxxxxx). "размах" is 12
            // bytes but 6 characters, so padding to 9 adds 3 spaces. A name as long as the width
            // or longer still gets one space.
            std::size_t chars = 0;
            for (const char c : name)
                chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
            return name + std::string(chars < width ? width - chars : 1, ' ');
        };
        const std::pair<const char*, const char*> names[]
            = { { "span", "размах" }, { "mean", "среднее" }, { "sauter", "заутер." } };
        char line[160];
        out = "величина " + quantity + ", вес " + weight + ", единица " + (dpi ? "мм" : "пкс") + ", n "
            + std::to_string(d.n) + "\n";
        for (const auto& [name, v] : values) {
            // Only span, mean and sauter have Russian labels; x10 to x90 are shown under their own
            // names.
            std::string shown = name;
            for (const auto& [key, russian] : names)
                if (shown == key)
                    shown = russian;
            std::snprintf(line, sizeof line, "%.6g\n", v);
            out += padded(shown, 9) + line;
        }
        std::snprintf(line, sizeof line, "x' = %.6g  n = %.6g  R2 = %.6f\n", d.rrsb->xPrime, d.rrsb->n, d.rrsb->r2);
        out += padded("RRSB", 11) + line;
        std::snprintf(line, sizeof line, "медиана = %.6g  sigma_ln = %.6g  R2 = %.6f\n", d.lognormal->median,
            d.lognormal->sigmaLn, d.lognormal->r2);
        out += padded("логнорм.", 11) + line;
        // The header is aligned with the row format "%12.6g %12.6g %12.6g %8.4f": 10 spaces and
        // "от" fill the first 12 columns. Then 11 spaces and "до" fill the separator and the
        // second column. Then 12 spaces and "q", and 8 spaces and "Q", end over the third and
        // fourth numbers.
        out += "\n" + std::string(12 - 2, ' ') + "от" + std::string(13 - 2, ' ') + "до" + std::string(12, ' ') + "q"
            + std::string(8, ' ') + "Q\n";
        for (const sift::SizeClass& c : d.classes) {
            std::snprintf(line, sizeof line, "%12.6g %12.6g %12.6g %8.4f\n", c.lower, c.upper, c.q, c.Q);
            out += line;
        }
        if (apertures) {
            // Column titles padded by characters, as above: Cyrillic letters take two bytes each.
            out += "\nситовой анализ (ширина " + sieveWidth + ", проход, %)\n" + std::string(4, ' ') + "ячейка, мкм"
                + std::string(9, ' ') + "Q0" + std::string(9, ' ') + "Q3\n";
            for (const sift::SievePassing& row : sieves) {
                // The passing fractions are printed as percentages with two decimals.
                std::snprintf(line, sizeof line, "%12g %10.2f %10.2f\n", row.apertureUm, 100 * row.passingQ0,
                    100 * row.passingQ3);
                out += line;
            }
        }
    }
    // All output is assembled first and written in one piece, so a failure above leaves stdout
    // empty.
    std::cout << out << std::flush;
    return cli::kExitOk;
}

// A static object in the anonymous namespace; constructing it registers the command with its name,
// summary, usage and handler.
const cli::CommandRegistration registration({
    "psd",
    "гранулометрический состав (x10..x90, размах, приближения RRSB и логнормальное, классы)",
    kUsage,
    runPsd,
});

} // namespace

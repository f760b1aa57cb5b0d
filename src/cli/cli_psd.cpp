// siftlab-cli psd: the particle-size distribution of a results file or a measures CSV.

#include "cli_options.h"
#include "command.h"

#include "output/measure_columns.h"
#include "stats/sieve_table.h"
#include "stats/size_distribution.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <numbers>
#include <optional>
#include <stdexcept>

namespace {

const char kUsage[]
    = "usage: siftlab-cli psd [--quantity length|width|ecd|feret] [--weight number|volume] [--mm DPI]\n"
      "                       [--classes N|--log-classes N] [--sieves [LIST]] [--sieve-width feret_min|width]\n"
      "                       [--format text|csv|json] RESULTS_OR_CSV\n"
      "\n"
      "Prints the particle-size distribution of one quantity: the characteristic values x10, x16, x50,\n"
      "x84, x90 (linear interpolation on the cumulative curve), the span (x90 - x10) / x50, the number\n"
      "mean and the Sauter diameter, the RRSB (x', n) and log-normal (median, sigma_ln) fits with R^2, and\n"
      "the class table (lower, upper, density q per unit of size, cumulative share Q).\n"
      "\n"
      "RESULTS_OR_CSV is a results file (length, width, area, perimeter per particle) or the CSV that\n"
      "'siftlab-cli flour --measures extended' prints (a header line naming the columns).\n"
      "\n"
      "  --quantity Q     length, width, ecd (equivalent circle diameter; from the area column of a\n"
      "                   results file) or feret (largest Feret diameter; CSV with extended measures\n"
      "                   only); default ecd\n"
      "  --weight W       number (Q0, every particle counts once) or volume (Q3, each particle weighs\n"
      "                   its ecd cubed); default number\n"
      "  --mm DPI         sizes in millimetres at DPI pixels per inch (default: pixels)\n"
      "  --classes N      N classes of equal width from the smallest to the largest size\n"
      "  --log-classes N  N classes of equal ratio (the default, with N = 20, when every size is above 0)\n"
      "  --format F       text (default), csv or json\n"
      "  --sieves [LIST]  add the sieve-equivalent table: the share of the particles passing each\n"
      "                   aperture (a comma-separated list in micrometres; without one 45, 63, 90,\n"
      "                   125, 180, 250, 355, 500, 710, 1000, 1400, 2000) by number (Q0) and by\n"
      "                   volume (Q3, an ellipsoid of max Feret x min Feret x min Feret); a particle\n"
      "                   passes when its least width is at most the aperture. Needs --mm DPI\n"
      "  --sieve-width W  the least width: feret_min (the default when the CSV has it) or the width\n"
      "                   column (with the length column as the long axis)\n"
      "\n"
      "Exit status: 0 on success; 2 on bad input, for fewer than two values, or when no distribution can\n"
      "be fitted (all sizes equal or none above 0).\n";

// 15 significant digits: what the sizes hold, without the last bit of a millimetre factor.
std::string number(double v)
{
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 15);
    return std::string(buffer, written.ptr);
}

// "--sieves" takes its list only when the next argument is one; alone it asks for the default series.
std::vector<std::string> withSieveList(const std::vector<std::string>& args)
{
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
            if (classing)
                throw cli::UsageError { "укажите --classes или --log-classes один раз" };
            classing = sift::SizeClassing { cli::wholeNumberOption(name, value, 1, 10000), name == "--log-classes" };
        }
    }
    if (parsed.files.size() != 1)
        throw cli::UsageError { "нужен один файл результатов или CSV (см. siftlab-cli psd --help)" };
    const std::string& path = parsed.files[0];
    if (apertures && !dpi)
        throw cli::UsageError { "для ситового анализа нужно разрешение снимка: укажите --mm DPI" };
    if (!apertures && !sieveWidth.empty())
        throw cli::UsageError { "--sieve-width действует только вместе с --sieves" };
    sift::MeasureColumns columns;
    try {
        columns = sift::readMeasureColumns(path);
    } catch (const std::runtime_error& e) {
        throw cli::UsageError { e.what() };
    }

    const double factor = dpi ? 25.4 / *dpi : 1.0;
    // The equivalent circle diameter: the CSV's own column, else from the area.
    std::vector<double> ecd;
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
    if (sizes.empty() && !columns.values.empty() && !columns.values[0].empty())
        throw cli::UsageError { path + ": нет столбца для величины " + quantity
            + (quantity == "feret" ? " (нужен CSV siftlab-cli flour --measures extended)" : "") };
    for (double& x : sizes)
        x *= factor;
    std::vector<double> weights;
    if (weight == "volume") {
        if (ecd.size() != sizes.size())
            throw cli::UsageError { path + ": нет площадей или ecd для объёмных весов" };
        for (const double d : ecd)
            weights.push_back(d * d * d);
    }

    // The sieve table from the least width and the long axis, in micrometres.
    std::vector<sift::SievePassing> sieves;
    if (apertures) {
        if (sieveWidth.empty())
            sieveWidth = columns.find("feret_min") ? "feret_min" : "width";
        const auto* widths = columns.find(sieveWidth);
        const auto* lengths = columns.find(sieveWidth == "feret_min" ? "feret_max" : "length");
        if (!widths || !lengths)
            throw cli::UsageError { path + ": нет столбцов "
                + (sieveWidth == "feret_min" ? "feret_min и feret_max" : "width и length") + " для ситового анализа" };
        std::vector<double> w(*widths), l(*lengths);
        const double um = 25400.0 / *dpi;
        for (double& v : w)
            v *= um;
        for (double& v : l)
            v *= um;
        sieves = sift::sieveTable(w, l, *apertures);
    }

    sift::SizeDistribution d;
    try {
        d = sift::sizeDistribution(sizes, weights, classing.value_or(sift::SizeClassing {}));
    } catch (const sift::SizeDistributionError& e) {
        throw cli::UsageError { path + ": " + e.what() };
    }
    if (!d.rrsb || !d.lognormal)
        throw cli::UsageError { path
            + ": распределение не удаётся подобрать: нужны хотя бы два разных размера больше нуля." };

    const std::string unit = dpi ? "mm" : "px";
    const std::pair<const char*, double> values[] = { { "x10", d.x10 }, { "x16", d.x16 }, { "x50", d.x50 },
        { "x84", d.x84 }, { "x90", d.x90 }, { "span", d.span }, { "mean", d.mean }, { "sauter", d.sauter } };
    std::string out;
    if (format == "json") {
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
        char line[160];
        out = "quantity " + quantity + ", weight " + weight + ", unit " + unit + ", n " + std::to_string(d.n) + "\n";
        for (const auto& [name, v] : values) {
            std::snprintf(line, sizeof line, "%-8s %.6g\n", name, v);
            out += line;
        }
        std::snprintf(
            line, sizeof line, "RRSB       x' = %.6g  n = %.6g  R2 = %.6f\n", d.rrsb->xPrime, d.rrsb->n, d.rrsb->r2);
        out += line;
        std::snprintf(line, sizeof line, "lognormal  median = %.6g  sigma_ln = %.6g  R2 = %.6f\n", d.lognormal->median,
            d.lognormal->sigmaLn, d.lognormal->r2);
        out += line;
        std::snprintf(line, sizeof line, "\n%12s %12s %12s %8s\n", "lower", "upper", "q", "Q");
        out += line;
        for (const sift::SizeClass& c : d.classes) {
            std::snprintf(line, sizeof line, "%12.6g %12.6g %12.6g %8.4f\n", c.lower, c.upper, c.q, c.Q);
            out += line;
        }
        if (apertures) {
            out += "\nsieves (width " + sieveWidth + ", passing %)\n";
            std::snprintf(line, sizeof line, "%12s %10s %10s\n", "aperture_um", "Q0", "Q3");
            out += line;
            for (const sift::SievePassing& row : sieves) {
                std::snprintf(line, sizeof line, "%12g %10.2f %10.2f\n", row.apertureUm, 100 * row.passingQ0,
                    100 * row.passingQ3);
                out += line;
            }
        }
    }
    std::cout << out << std::flush;
    return cli::kExitOk;
}

const cli::CommandRegistration registration({
    "psd",
    "particle-size distribution (x10..x90, span, RRSB and log-normal fits, classes)",
    kUsage,
    runPsd,
});

} // namespace

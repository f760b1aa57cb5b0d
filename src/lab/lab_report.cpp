// siftlab-lab report: the analysis report of a results file or measures CSV as a one-page PDF.

#include "lab_command.h"

#include "imaging/picture_io.h"
#include "output/measure_columns.h"
#include "report/report_page.h"
#include "stats/analysis_report.h"

#include <QDateTime>
#include <QGuiApplication>

#include <charconv>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>

namespace lab {

const char kReportUsage[]
    = "usage: siftlab-cli report --sample NAME --operator NAME --out FILE.pdf [--picture FILE] [--dpi DPI]\n"
      "                          [--sieves LIST] [--analysis TEXT] [--parameters TEXT] RESULTS_OR_CSV\n"
      "\n"
      "Writes the analysis report (\"Протокол анализа\"), one A4 page in Russian: the sample, date and\n"
      "time, operator, picture file and its thumbnail, resolution, analysis and parameters, the number\n"
      "of particles, x10/x50/x90 and span of the equivalent diameter by volume (the figures of\n"
      "'siftlab-cli psd --quantity ecd --weight volume --mm DPI'), the sieve-equivalent table (as\n"
      "'psd --sieves'), the Q3 curve with its log-normal fit, a length histogram and a signature line.\n"
      "The PDF replaces FILE.pdf as a whole or not at all.\n"
      "\n"
      "  --sample NAME      the sample's name (required)\n"
      "  --operator NAME    who made the analysis (required)\n"
      "  --out FILE.pdf     where to write the report (required)\n"
      "  --picture FILE     the analysed picture (BMP or JPEG): its name and a thumbnail on the page,\n"
      "                     and its resolution when --dpi is not given\n"
      "  --dpi DPI          the resolution of the picture; without it and without a resolution in the\n"
      "                     picture file 600 is taken and the report says so\n"
      "  --sieves LIST      the apertures in micrometres (default 45, 63, 90, 125, 180, 250, 355, 500,\n"
      "                     710, 1000, 1400, 2000)\n"
      "  --analysis TEXT    the analysis's name, e.g. \"Ситоскопия муки\"\n"
      "  --parameters TEXT  its parameters, e.g. \"фильтр по периметру 10\"\n"
      "\n"
      "Exit status: 0 on success; 2 on bad input or when the file cannot be written.\n";

namespace {

std::map<std::string, std::string> parseOptions(const std::vector<std::string>& args, std::vector<std::string>& files)
{
    static const char* const known[]
        = { "--sample", "--operator", "--out", "--picture", "--dpi", "--sieves", "--analysis", "--parameters" };
    std::map<std::string, std::string> options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            files.push_back(arg);
            continue;
        }
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        if (std::find(std::begin(known), std::end(known), name) == std::end(known))
            throw UsageError { "неизвестный параметр «" + name + "»" };
        std::string value;
        if (equals != std::string::npos)
            value = arg.substr(equals + 1);
        else if (i + 1 < args.size())
            value = args[++i];
        else
            throw UsageError { name + ": не указано значение" };
        if (options.count(name))
            throw UsageError { name + " указан дважды" };
        options[name] = value;
    }
    return options;
}

} // namespace

int runReport(int argc, char** argv, const std::vector<std::string>& args)
{
    std::vector<std::string> files;
    auto options = parseOptions(args, files);
    for (const char* required : { "--sample", "--operator", "--out" })
        if (options[required].empty())
            throw UsageError { std::string("нужен параметр ") + required + " (см. siftlab-cli report --help)" };
    if (files.size() != 1)
        throw UsageError { "нужен один файл результатов или CSV (см. siftlab-cli report --help)" };

    sift::AnalysisReport report;
    report.sample = options["--sample"];
    report.operatorName = options["--operator"];
    report.resultsPath = files[0];
    report.picturePath = options["--picture"];
    report.analysis = options["--analysis"];
    report.parameters = options["--parameters"];

    std::vector<double> apertures = sift::kDefaultSieveAperturesUm;
    if (!options["--sieves"].empty()) {
        const auto list = sift::parseSieveList(options["--sieves"]);
        if (!list)
            throw UsageError { "--sieves: нужен список размеров ячеек в микрометрах через запятую, больше нуля "
                               "(например 45,63,90), а не «"
                + options["--sieves"] + "»" };
        apertures = *list;
    }
    std::optional<int> dpi;
    if (const std::string& text = options["--dpi"]; !text.empty()) {
        int value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > 32767)
            throw UsageError { "--dpi: нужно целое число от 1 до 32767, а не «" + text + "»" };
        dpi = value;
    }

    sift::Picture picture;
    if (!report.picturePath.empty()) {
        picture = sift::loadPicture(report.picturePath); // ImageError names the file
        if (!dpi && picture.dpiX() > 0)
            dpi = picture.dpiX();
    }
    report.dpi = dpi.value_or(600);
    report.dpiAssumed = !dpi;

    const sift::MeasureColumns columns = sift::readMeasureColumns(files[0]);
    try {
        sift::makeAnalysisReport(report, columns, apertures);
    } catch (const std::exception& e) {
        throw UsageError { files[0] + ": " + e.what() };
    }

    // Drawing text needs a QGuiApplication; the offscreen platform needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's warnings (no XDG_RUNTIME_DIR on a server, ...) are not the command's output.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::cerr << message.toLocal8Bit().constData() << "\n";
    });
    QGuiApplication application(argc, argv);
    report.dateTime = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm").toStdString();
    const QString error
        = report::writeReportPdf(QString::fromLocal8Bit(options["--out"]), report, report::reportThumbnail(picture));
    if (!error.isEmpty())
        throw UsageError { error.toStdString() };
    return kExitOk;
}

} // namespace lab

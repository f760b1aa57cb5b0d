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

// Help text for the report command. main prints it exactly as it stands whenever "--help" appears
// anywhere after the command name.
const char kReportUsage[]
    = "Использование: siftlab-cli report --sample ИМЯ --operator ИМЯ --out ФАЙЛ.pdf [--picture ФАЙЛ] [--dpi DPI]\n"
      "                                  [--sieves СПИСОК] [--analysis ТЕКСТ] [--parameters ТЕКСТ] RESULTS_OR_CSV\n"
      "\n"
      "Записывает протокол анализа (\"Протокол анализа\") - одну страницу A4: образец, дата и время,\n"
      "оператор, файл рисунка и его миниатюра, разрешение, анализ и его параметры, число частиц, x10/x50/x90\n"
      "и размах эквивалентного диаметра по объёму (величины 'siftlab-cli psd --quantity ecd --weight volume\n"
      "--mm DPI'), таблица ситового анализа (как 'psd --sieves'), кривая Q3 с логнормальным приближением,\n"
      "гистограмма длин и строка для подписи. PDF заменяет ФАЙЛ.pdf целиком или не заменяет вовсе.\n"
      "\n"
      "  --sample ИМЯ        название образца (обязательно)\n"
      "  --operator ИМЯ      кто выполнил анализ (обязательно)\n"
      "  --out ФАЙЛ.pdf      куда записать протокол (обязательно)\n"
      "  --picture ФАЙЛ      анализированный рисунок (BMP или JPEG): его имя и миниатюра на странице и его\n"
      "                      разрешение, если --dpi не задан\n"
      "  --dpi DPI           разрешение рисунка; без него и без разрешения в файле рисунка берётся 600, и\n"
      "                      протокол говорит об этом\n"
      "  --sieves СПИСОК     размеры ячеек сит в микрометрах (по умолчанию 45, 63, 90, 125, 180, 250, 355,\n"
      "                      500, 710, 1000, 1400, 2000)\n"
      "  --analysis ТЕКСТ    название анализа, например \"Ситоскопия муки\"\n"
      "  --parameters ТЕКСТ  его параметры, например \"фильтр по периметру 10\"\n"
      "\n"
      "Код выхода: 0 при успехе; 2 при неверных данных или если файл не удаётся записать.\n";

namespace {

// Sorts each argument into a file or one of the eight known options. An option's value follows "="
// in the same argument or is the next argument, so "--dpi=300" and "--dpi 300" are the same.
// Anything not starting with "--", including "-x" and "-", is a file. An unknown name, a missing
// value or a repeated option throws UsageError. A bare "--" is not a known name, so it throws too.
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
        // When there is no "=", substr(0, npos) keeps the whole argument as the name.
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

// Checks every argument, loads the picture, reads the columns and builds the analysis before any
// Qt application exists, so bad input fails without starting Qt. Every failure here leaves as
// UsageError or another exception for main to report. The PDF is drawn only at the end.
int runReport(int argc, char** argv, const std::vector<std::string>& args)
{
    std::vector<std::string> files;
    auto options = parseOptions(args, files);
    // operator[] inserts an empty string for a missing key, so an absent option and "--sample="
    // are rejected alike. Later lookups of optional names also just yield empty strings.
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
        // An empty optional means the list text was rejected. The default apertures are replaced
        // only by a list that parsed.
        if (!list)
            throw UsageError { "--sieves: нужен список размеров ячеек в микрометрах через запятую, больше нуля "
                               "(например 45,63,90), а не «"
                + options["--sieves"] + "»" };
        apertures = *list;
    }
    std::optional<int> dpi;
    if (const std::string& text = options["--dpi"]; !text.empty()) {
        int value = 0;
        // from_chars accepts no sign, spaces or trailing text: "300dpi" fails the end check and
        // "0" fails the range check.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > 32767)
            throw UsageError { "--dpi: нужно целое число от 1 до 32767, а не «" + text + "»" };
        dpi = value;
    }

    sift::Picture picture;
    if (!report.picturePath.empty()) {
        picture = sift::loadPicture(report.picturePath); // ImageError names the file
        // An explicit --dpi wins. Otherwise only the picture's horizontal resolution is used, and
        // a value of 0 or less counts as none.
        if (!dpi && picture.dpiX() > 0)
            dpi = picture.dpiX();
    }
    report.dpi = dpi.value_or(600);
    // With neither source the page prints 600 and marks it as assumed by default.
    report.dpiAssumed = !dpi;

    const sift::MeasureColumns columns = sift::readMeasureColumns(files[0]);
    // Only errors from building the analysis are prefixed with the data file's name. Errors from
    // readMeasureColumns pass through unchanged.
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
        // Debug, info and warning messages are dropped silently. Only critical and fatal ones
        // reach stderr.
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::cerr << message.toLocal8Bit().constData() << "\n";
    });
    // Constructed after the platform variable is set, because Qt picks its platform here. The
    // application lives until return, covering the PDF drawing.
    QGuiApplication application(argc, argv);
    report.dateTime = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm").toStdString();
    // An empty string means the PDF was written; any other text is the error, which becomes a
    // UsageError.
    const QString error
        = report::writeReportPdf(QString::fromLocal8Bit(options["--out"]), report, report::reportThumbnail(picture));
    if (!error.isEmpty())
        throw UsageError { error.toStdString() };
    return kExitOk;
}

} // namespace lab

// siftlab-cli export: writes a results table in one of the export formats, byte for byte what
// the export window writes for the same table.

#include "cli_options.h"
#include "command.h"

#include "analysis/binarization.h"
#include "analysis/flour_analysis.h"
#include "base/atomic_file.h"
#include "imaging/background.h"
#include "imaging/picture_io.h"
#include "output/export_writer.h"
#include "output/particle_table.h"
#include "output/results_file_rows.h"
#include "output/units.h"

#include <cmath>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kUsage[]
    = "Использование: siftlab-cli export --format dif|rtf|txt|prn|csv [--comma|--point] [--ppi N]\n"
      "                                  [--mm DPI [--places K]] IN OUT\n"
      "\n"
      "Экспортирует таблицу результатов в OUT в выбранном формате (Windows-1251, CSV в UTF-8; концы строк\n"
      "CR LF) точно так, как пишет её окно экспорта.\n"
      "\n"
      "IN - файл результатов (строка на частицу: длина, ширина, площадь, периметр и, для крупы, площадь\n"
      "светлой части; десятичный разделитель - точка) или рисунок (BMP, JPEG, PNG, TIFF), который\n"
      "анализируется как мука с параметрами по умолчанию. Файл результатов становится таблицей с номерами\n"
      "частиц 1, 2, ... в столбце 0; файл с дробными числами считается записанным в миллиметрах, иначе в\n"
      "целых пикселах. Значения в миллиметрах пишутся с выбранным ниже разделителем во всех форматах.\n"
      "\n"
      "  --format F   dif, rtf, txt (через табуляцию), prn (постоянная ширина) или csv (строка заголовков\n"
      "               с единицами; поля через ';' при --comma, через ',' при --point)\n"
      "  --comma      десятичная запятая в значениях в миллиметрах (по умолчанию)\n"
      "  --point      десятичная точка в значениях в миллиметрах\n"
      "  --ppi N      пикселов экрана на дюйм для границ ячеек RTF (по умолчанию 96)\n"
      "  --mm DPI     перед экспортом перевести таблицу из пикселов в миллиметры при разрешении DPI\n"
      "               (1..32767)\n"
      "  --places K   знаков после запятой в коэффициентах пересчёта, 1..10 (по умолчанию 4; нужен --mm)\n";

// No particle in the picture: nothing is written and the command ends with kExitNothingFound.
struct NothingFound {
    std::string message;
};

struct Arguments {
    std::optional<sift::ExportFormat> format;
    bool decimalComma = true;
    int ppi = 96;
    std::optional<int> mmDpi;
    std::optional<int> places;
    std::vector<std::string> files;
};

Arguments parseArguments(const std::vector<std::string>& args)
{
    Arguments a;
    bool onlyFiles = false; // after "--"
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (onlyFiles || arg == "--") {
            if (onlyFiles)
                a.files.push_back(arg);
            onlyFiles = true;
            continue;
        }
        const auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size())
                throw cli::UsageError { arg + ": не указано значение" };
            return args[++i];
        };
        if (arg == "--format") {
            const std::string& f = value();
            if (f == "dif")
                a.format = sift::ExportFormat::Dif;
            else if (f == "rtf")
                a.format = sift::ExportFormat::Rtf;
            else if (f == "txt")
                a.format = sift::ExportFormat::Txt;
            else if (f == "prn")
                a.format = sift::ExportFormat::Prn;
            else if (f == "csv")
                a.format = sift::ExportFormat::Csv;
            else
                throw cli::UsageError { "неизвестный формат «" + f + "» (dif, rtf, txt, prn или csv)" };
        } else if (arg == "--comma") {
            a.decimalComma = true;
        } else if (arg == "--point") {
            a.decimalComma = false;
        } else if (arg == "--ppi") {
            a.ppi = cli::wholeNumberOption(arg, value(), 1, 10000);
        } else if (arg == "--mm") {
            a.mmDpi = cli::wholeNumberOption(arg, value(), 1, 32767);
        } else if (arg == "--places") {
            a.places = cli::wholeNumberOption(arg, value(), 1, 10);
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw cli::UsageError { "неизвестный параметр «" + arg + "»" };
        } else {
            a.files.push_back(arg);
        }
    }
    if (!a.format)
        throw cli::UsageError { "не указан параметр --format" };
    if (a.places && !a.mmDpi)
        throw cli::UsageError { "--places требует --mm" };
    if (a.files.size() != 2)
        throw cli::UsageError { "нужны файлы IN и OUT (см. siftlab-cli export --help)" };
    return a;
}

// The road of a picture through the windows with every default: the background is detected on
// the picture as loaded, a picture that is not 1-bit is binarized with the default brightness
// window, then the flour analysis runs with the default perimeter filter. The table is in pixels.
sift::ResultsTable tableFromPicture(
    const std::vector<uint8_t>& bytes, sift::PictureFileFormat format, const std::string& name, bool& unitsArePixels)
{
    sift::Picture picture = sift::decodePicture(bytes.data(), bytes.size(), format);
    sift::DisplayOptions display;
    display.backgroundIsBlack = sift::detectBackground(picture, picture.width(), picture.height()).isBlack();
    sift::NullProgress progress;
    if (picture.format() != sift::PixelFormat::Bit1)
        picture = sift::run(sift::BinarizationParams {}, picture, progress).picture;
    sift::FlourResult result = sift::run(sift::FlourParams {}, picture, display, progress, sift::Drawing::None);
    switch (result.outcome) {
    case sift::AnalysisOutcome::Done:
        break;
    case sift::AnalysisOutcome::NothingFound:
        throw NothingFound { name + ": " + sift::kNoObjectsMessage };
    case sift::AnalysisOutcome::NoResources:
        throw std::runtime_error(name + ": " + sift::kNoResourcesMessage);
    case sift::AnalysisOutcome::Cancelled:
        throw std::runtime_error(name + ": анализ прерван");
    }
    unitsArePixels = true;
    return sift::particleResultsTable(result.particles);
}

// The picture format the first bytes of the file show; Unknown for anything else, an unreadable
// file included (its reader then says why).
sift::PictureFileFormat signatureOf(const std::string& path)
{
    // Never waits: a FIFO is not opened for reading (its reader then refuses it).
    struct stat info { };
    const int fd = sift::openForReading(path, info);
    if (fd < 0)
        return sift::PictureFileFormat::Unknown;
    uint8_t head[8] = {};
    const ssize_t n = ::read(fd, head, sizeof head);
    ::close(fd);
    return sift::formatFromSignature(head, n > 0 ? std::size_t(n) : 0);
}

// The export replaces OUT whole or leaves it as it was.
void writeRows(const Arguments& a, sift::ExportRows& rows, bool unitsArePixels)
{
    sift::NullProgress progress;
    sift::writeFileAtomically(a.files[1], [&](std::ostream& file) {
        sift::writeExport(file, rows, *a.format, { unitsArePixels, a.decimalComma, a.ppi }, progress);
    });
}

int exportTable(const std::vector<std::string>& args)
{
    const Arguments a = parseArguments(args);
    const std::string& in = a.files[0];

    // The table's millimetre values carry the chosen separator, as on a system whose own
    // separator it is: the RTF writes cells as they stand, the other formats convert anyway.
    const char separator = a.decimalComma ? ',' : '.';
    // The first bytes tell a picture from a results file; each is read by its own reader, so
    // that a results file gets the results file's messages and limits.
    const sift::PictureFileFormat pictureFormat = signatureOf(in);
    if (pictureFormat != sift::PictureFileFormat::Unknown) {
        bool unitsArePixels = true;
        sift::ResultsTable table = tableFromPicture(sift::readFileBytes(in), pictureFormat, in, unitsArePixels);
        if (a.mmDpi) {
            if (!sift::hasMeasurements(table))
                throw cli::UsageError { in + ": нет данных для перевода в миллиметры" };
            sift::convertToMillimetres(table, { *a.mmDpi, a.places.value_or(4) }, separator);
            unitsArePixels = false;
        }
        sift::TableRows rows(table);
        writeRows(a, rows, unitsArePixels);
        return cli::kExitOk;
    }

    // A results file is read record by record, checked whole before anything is written and
    // streamed into the export: its size does not matter.
    sift::ResultsFileRows rows(separator);
    if (!rows.open(in))
        throw cli::UsageError { rows.error() };
    if (!rows.scan())
        throw cli::UsageError { in + ": " + rows.error() };
    // As the statistics refuse it: an empty export would only replace a good file by nothing.
    if (rows.dataRowCount() == 0)
        throw cli::UsageError { "Файл " + in + " не содержит результатов измерений." };
    bool unitsArePixels = rows.unitsArePixels();
    if (a.mmDpi) {
        if (!unitsArePixels)
            throw cli::UsageError { in + ": значения уже в миллиметрах, а для --mm нужны целые пикселы" };
        rows.convertToMillimetres({ *a.mmDpi, a.places.value_or(4) });
        unitsArePixels = false;
    }
    writeRows(a, rows, unitsArePixels);
    return cli::kExitOk;
}

int runExport(const std::vector<std::string>& args)
{
    try {
        return exportTable(args);
    } catch (const NothingFound& e) {
        std::cerr << "siftlab-cli export: " << e.message << "\n";
        return cli::kExitNothingFound;
    }
}

const cli::CommandRegistration registration({
    "export",
    "экспорт таблицы результатов в DIF, RTF, текст через табуляцию, текст постоянной ширины или CSV",
    kUsage,
    runExport,
});

} // namespace

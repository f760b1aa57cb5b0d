// siftlab-cli scan: one picture from a scanner into a BMP file, for unattended acquisition.

#include "cli_options.h"
#include "cli_progress.h"
#include "command.h"

#ifdef SIFTLAB_HAVE_SANE
#include "acquisition/scanned_image.h"
#include "acquisition/scanner_manager.h"
#include "acquisition/scanner_source.h"
#endif

#include <iostream>
#include <optional>
#include <stdexcept>

namespace {

const char kUsage[]
    = "Использование: siftlab-cli scan [--device NAME] [--mode lineart|gray|palette|color] [--dpi 300|600|1200|2400] "
      "OUT.bmp\n"
      "\n"
      "Получает один рисунок со сканера (через SANE) и записывает его в OUT как несжатый BMP с глубиной\n"
      "цвета сканирования и его разрешением в заголовке (пикселов на метр).\n"
      "\n"
      "  --device NAME   устройство SANE (как его называет \"scanimage -L\"); по умолчанию первое найденное\n"
      "  --mode M        lineart: 1 бит; gray: 8 бит, оттенки серого; palette: 8 бит, цвета с палитрой;\n"
      "                  color: 24 бит (по умолчанию режим самого устройства)\n"
      "  --dpi D         300, 600, 1200 или 2400 (по умолчанию разрешение самого устройства)\n"
      "\n"
      "При успехе выводит \"OUT WIDTHxHEIGHT BITS bit DPI dpi\". Код выхода: 0, если рисунок записан; 1,\n"
      "если сканирование отменено или устройство ничего не передало; 2 при неверных данных, отсутствии\n"
      "устройства или ошибке записи.\n";

#ifdef SIFTLAB_HAVE_SANE

// Both the American and British spellings are accepted for gray and colour.
sift::scan::ScanMode modeOption(const std::string& text)
{
    if (text == "lineart")
        return sift::scan::ScanMode::Lineart;
    if (text == "gray" || text == "grey")
        return sift::scan::ScanMode::Gray;
    if (text == "palette")
        return sift::scan::ScanMode::Palette;
    if (text == "color" || text == "colour")
        return sift::scan::ScanMode::Color;
    throw cli::UsageError { "--mode: ожидается lineart, gray, palette или color, а не «" + text + "»" };
}

double dpiOption(const std::string& text)
{
    // Only the four listed texts pass, so stod always sees a plain whole number. "300.0" or " 300"
    // is refused.
    for (const char* allowed : { "300", "600", "1200", "2400" })
        if (text == allowed)
            return std::stod(text);
    throw cli::UsageError { "--dpi: ожидается 300, 600, 1200 или 2400, а не «" + text + "»" };
}

/// The message for a failed write, as the program shows it.
const char* writeMessage(int result)
{
    // Known negative codes get their own message. Any other code, including unknown ones, gets the
    // cancellation message.
    switch (result) {
    case sift::scan::kWriteBadName:
        return "Ошибка при сохранении файла: имя задано неверно или доступ к файлу запрещён.";
    case sift::scan::kWriteBadFormat:
        return "Ошибка при сохранении файла: изображение не может быть сохранено в этом формате.";
    case sift::scan::kWriteDiskFull:
        return "Файл не записан. Нет места на диске.";
    default:
        return "Сохранение в файл отменено пользователем.";
    }
}

// Options are parsed and checked before the scanner is touched. The manager must answer and list
// at least one device, the source is opened and configured, and only after a successful
// acquisition is the file written.
int runScan(const std::vector<std::string>& args)
{
    const cli::ParsedArguments parsed = cli::parseArguments(args, { "--device", "--mode", "--dpi" });
    std::string device;
    std::optional<sift::scan::ScanMode> mode;
    std::optional<double> dpi;
    for (const auto& [name, value] : parsed.options) {
        if (name == "--device")
            device = value;
        else if (name == "--mode")
            mode = modeOption(value);
        else
            dpi = dpiOption(value);
    }
    if (parsed.files.size() != 1)
        throw cli::UsageError { "нужен один выходной файл OUT.bmp (см. siftlab-cli scan --help)" };
    const std::string& out = parsed.files[0];

    sift::scan::ScannerManager manager;
    if (!manager.answered() || manager.devices().empty())
        throw std::runtime_error("Сканер не найден: SANE не нашёл ни одного устройства.");
    sift::scan::ScannerSource source(manager);
    // Without --device the default device is opened, else the named one; either failure ends the
    // run.
    if (device.empty() ? !source.openDefault("") : !source.open(device))
        throw std::runtime_error("Не удалось открыть сканер " + (device.empty() ? "по умолчанию" : device) + ".");
    // No options window is shown, so the scan runs unattended.
    source.setShowOptionsWindow(false);
    // An unset mode or resolution is passed on unchanged.
    source.setMode(mode);
    source.setResolution(dpi);

    // Nothing here ever requests a stop, since the command line cannot interrupt a scan.
    sift::scan::ScanStop stop;
    sift::scan::AcquireResult result;
    {
        cli::TerminalProgress progress("Сканирование");
        result = source.acquire(progress, stop);
    }
    switch (result.status) {
    case sift::scan::AcquireResult::Status::Done:
        break;
    case sift::scan::AcquireResult::Status::Cancelled:
        std::cerr << "siftlab-cli scan: сканирование отменено.\n";
        // A cancelled scan is not an error: it exits with kExitNothingFound rather than throwing.
        return cli::kExitNothingFound;
    case sift::scan::AcquireResult::Status::Failed:
        throw std::runtime_error(result.message);
    }
    const int written = sift::scan::writeScannedImage(result.image, out);
    // A negative result is a write failure, reported with the file name and the message for that
    // code.
    if (written < 0)
        throw std::runtime_error(out + ": " + writeMessage(written));
    std::cout << out << " " << result.image.width() << "x" << result.image.height() << " " << result.image.bitCount()
              << " bit " << result.image.dpi() << " dpi\n";
    return cli::kExitOk;
}

#else

// Without SANE, the command still exists and its help is still shown, but any run fails with this
// message.
int runScan(const std::vector<std::string>&)
{
    throw std::runtime_error("Эта сборка не поддерживает сканеры: программа собрана без SANE.");
}

#endif

const cli::CommandRegistration registration({
    "scan",
    "рисунок со сканера (SANE) в файл BMP",
    kUsage,
    runScan,
});

} // namespace

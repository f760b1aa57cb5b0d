// siftlab-cli adjust, effect and filter: the picture adjustment commands of the image windows, the
// adjustment window and the filter window, from a file to a file.

#include "cli_options.h"
#include "cli_progress.h"
#include "command.h"

#include "imaging/colour_commands.h"
#include "imaging/effects.h"
#include "imaging/linear_filter.h"
#include "imaging/median_filter.h"
#include "imaging/picture_io.h"

#include <algorithm>
#include <array>
#include <iostream>
#include <optional>

namespace {

// The flags listed in this help text are the same ones as in the flags array of runAdjust, whose
// order selects the operation.
const char kAdjustUsage[]
    = "Использование: siftlab-cli adjust --invert|--autocontrast|--equalize|--level-background IN OUT\n"
      "\n"
      "Изменяет рисунок IN, как это делают цветовые команды окна изображения, и записывает его в OUT (JPEG,\n"
      "если имя OUT оканчивается на .jpg или .jpeg, иначе BMP).\n"
      "\n"
      "  --invert            каждый канал становится 255 - значение (рисунки 1, 4, 8 и 24 бит; 4 и 8 бит\n"
      "                      сначала переводятся в 24; 1-битный рисунок остаётся 1-битным)\n"
      "  --autocontrast      растягивает диапазон яркостей рисунка min..max до 0..255, одинаково для\n"
      "                      каждого канала (4, 8, 24 бит)\n"
      "  --equalize          растягивает собственный диапазон каждого канала до 0..255 (4, 8, 24 бит)\n"
      "  --level-background  пикселы темнее медианы яркости получают эту яркость (4 и 8 бит сначала\n"
      "                      переводятся в 24)\n"
      "\n"
      "Рисунок одной яркости (autocontrast) или с каналом одного значения (equalize) записывается без\n"
      "изменений, с замечанием в stderr.\n"
      "\n"
      "Код выхода: 0, если OUT записан; 2 при неверных данных или рисунке не той глубины цвета.\n";

// Each effect flag here takes one whole-number value, and the flag names match the options table
// in runEffect.
const char kEffectUsage[]
    = "Использование: siftlab-cli effect --contrast P|--brightness P|--saturation P|--illumination P|--smooth P|\n"
      "                                  --partial-invert P IN OUT\n"
      "\n"
      "Применяет к рисунку IN один эффект окна настройки изображения (4 и 8 бит переводятся в 24) и\n"
      "записывает его в OUT (JPEG, если имя OUT оканчивается на .jpg или .jpeg, иначе BMP).\n"
      "\n"
      "  --contrast P        контрастность, -100..100\n"
      "  --brightness P      яркость, -100..100\n"
      "  --saturation P      насыщенность, -100..100 (-100 делает рисунок серым)\n"
      "  --illumination P    освещённость, -100..100\n"
      "  --smooth P          сглаживание: 0..100 проходов среднего по четырём соседям\n"
      "  --partial-invert P  частичная инверсия, 0..255: инвертируются пикселы с яркостью >= 255 - P\n"
      "\n"
      "Код выхода: 0, если OUT записан; 2 при неверных данных или 1-битном рисунке.\n";

// A median level L gives a window of 2L + 1 pixels, so levels 1 to 4 give the widths 3 to 9 listed
// below.
const char kFilterUsage[]
    = "Использование: siftlab-cli filter --median 1..4|--linear 1..10 IN OUT\n"
      "\n"
      "Фильтрует рисунок IN, как окно фильтрации, и записывает его в OUT (JPEG, если имя OUT оканчивается\n"
      "на .jpg или .jpeg, иначе BMP).\n"
      "\n"
      "  --median L   медианный фильтр с окном 2L + 1 пикселов (3, 5, 7, 9); 1-битный рисунок фильтруется\n"
      "               как двухуровневый и остаётся 1-битным, остальные записываются в 24 бит\n"
      "  --linear N   N проходов взвешенного среднего 3 x 3 (24 бит)\n"
      "\n"
      "Рисунок меньше окна фильтра записывается без изменений, с замечанием в stderr.\n"
      "\n"
      "Код выхода: 0, если OUT записан; 2 при неверных данных.\n";

// The format follows the output name's extension: a JPEG extension gives JPEG, and every other
// name is written as BMP.
void savePicture(const sift::Picture& picture, const std::string& path)
{
    if (sift::formatFromExtension(path) == sift::PictureFileFormat::Jpeg)
        sift::saveJpeg(picture, path, 90);
    else
        sift::saveBmp(picture, path);
}

// The two file arguments; a picture that is empty is refused.
std::pair<std::string, std::string> inOut(const std::vector<std::string>& files, const char* command)
{
    // Exactly two plain arguments are needed, taken in order as input and output; any other count
    // is a usage error that points to the command's help.
    if (files.size() != 2)
        throw cli::UsageError { std::string("нужны файлы IN и OUT (см. siftlab-cli ") + command + " --help)" };
    return { files[0], files[1] };
}

// An empty picture is refused right after loading, before any command runs on it.
sift::Picture loadNonEmpty(const std::string& path)
{
    sift::Picture picture = sift::loadPicture(path);
    if (picture.empty())
        throw cli::UsageError { path + ": изображение пустое" };
    return picture;
}

// Turns an outcome into the exit status: refusals are bad input, pictures left alone get a note.
void checkOutcome(sift::AdjustOutcome outcome, const std::string& in, const char* command)
{
    // Refusals throw UsageError, so nothing is written. The three left-alone outcomes print a note
    // to stderr and return, and the caller then saves the unchanged picture.
    switch (outcome) {
    case sift::AdjustOutcome::Done:
    case sift::AdjustOutcome::Cancelled: // the command line never stops a run
        return;
    case sift::AdjustOutcome::EmptyPicture:
        throw cli::UsageError { in + ": изображение пустое" };
    case sift::AdjustOutcome::NotColour:
        throw cli::UsageError { in + ": " + sift::kNotColourMessage };
    case sift::AdjustOutcome::SingleBrightness:
        std::cerr << "siftlab-cli " << command << ": " << in
                  << ": у изображения одна яркость, записано без изменений\n";
        return;
    case sift::AdjustOutcome::ZeroDivisor:
        std::cerr << "siftlab-cli " << command << ": " << in
                  << ": в одном из каналов одно значение, записано без изменений\n";
        return;
    case sift::AdjustOutcome::TooSmall:
        std::cerr << "siftlab-cli " << command << ": " << in
                  << ": изображение меньше окна фильтра, записано без изменений\n";
        return;
    }
}

int runAdjust(const std::vector<std::string>& args)
{
    // The index of the matched flag in this array is the case number in the switch below: 0 for
    // invert, 1 for autocontrast, 2 for equalize and 3 for level background.
    const std::array<std::string, 4> flags = { "--invert", "--autocontrast", "--equalize", "--level-background" };
    std::optional<std::size_t> chosen;
    std::vector<std::string> files;
    for (const std::string& arg : args) {
        const auto it = std::find(flags.begin(), flags.end(), arg);
        if (it != flags.end()) {
            // A second operation flag is refused, even when it repeats the first one.
            if (chosen)
                throw cli::UsageError {
                    "укажите только один из параметров --invert, --autocontrast, --equalize, --level-background"
                };
            chosen = std::size_t(it - flags.begin());
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw cli::UsageError { "неизвестный параметр «" + arg + "»" };
        } else {
            files.push_back(arg);
        }
    }
    // The operation flag is checked before the file count, so a missing operation is reported even
    // when the files are wrong too.
    if (!chosen)
        throw cli::UsageError { "нужен один из параметров --invert, --autocontrast, --equalize, --level-background" };
    const auto [in, out] = inOut(files, "adjust");
    sift::Picture picture = loadNonEmpty(in);
    sift::AdjustResult result;
    // The first three operations are called on the loaded picture at its own depth.
    switch (*chosen) {
    case 0:
        result = sift::invertPicture(picture);
        break;
    case 1:
        result = sift::autocontrast(picture);
        break;
    case 2:
        result = sift::equalize(picture);
        break;
    default:
        // A 4- or 8-bit colour picture is made 24-bit first, as --autocontrast and --equalize do.
        if (picture.format() == sift::PixelFormat::Bit4 || picture.format() == sift::PixelFormat::Bit8)
            sift::convertPalettedToBit24(picture);
        result = sift::levelBackground(picture);
        break;
    }
    checkOutcome(result.outcome, in, "adjust");
    // The picture is written even when the outcome left it unchanged.
    savePicture(picture, out);
    return cli::kExitOk;
}

int runEffect(const std::vector<std::string>& args)
{
    const std::array<std::pair<const char*, sift::Effect>, 6> options = { {
        { "--contrast", sift::Effect::Contrast },
        { "--brightness", sift::Effect::Brightness },
        { "--saturation", sift::Effect::Saturation },
        { "--illumination", sift::Effect::Illumination },
        { "--smooth", sift::Effect::Smoothing },
        { "--partial-invert", sift::Effect::PartialInversion },
    } };
    std::vector<std::string> known;
    for (const auto& o : options)
        known.emplace_back(o.first);
    const cli::ParsedArguments parsed = cli::parseArguments(args, known);
    // Only one effect is allowed per run; zero effects or several are a usage error.
    if (parsed.options.size() != 1)
        throw cli::UsageError { "нужен ровно один эффект (см. siftlab-cli effect --help)" };
    const auto& [name, text] = parsed.options[0];
    const auto it = std::find_if(options.begin(), options.end(), [&](const auto& o) { return name == o.first; });
    const sift::Effect effect = it->second;
    // The accepted range depends on the chosen effect, because the bounds come from effectMinimum
    // and effectMaximum for that effect.
    const int value = cli::wholeNumberOption(name, text, sift::effectMinimum(effect), sift::effectMaximum(effect));
    const auto [in, out] = inOut(parsed.files, "effect");

    sift::Picture picture = loadNonEmpty(in);
    // 4- and 8-bit pictures become 24-bit before the effect. Other depths, including 1-bit, reach
    // applyEffect as they are, and its outcome decides whether they are refused.
    if (picture.format() == sift::PixelFormat::Bit4 || picture.format() == sift::PixelFormat::Bit8)
        sift::convertPalettedToBit24(picture);
    sift::AdjustResult result;
    {
        cli::TerminalProgress progress("Эффект");
        result = sift::applyEffect(picture, effect, value, progress);
    }
    checkOutcome(result.outcome, in, "effect");
    savePicture(picture, out);
    return cli::kExitOk;
}

int runFilter(const std::vector<std::string>& args)
{
    const cli::ParsedArguments parsed = cli::parseArguments(args, { "--median", "--linear" });
    if (parsed.options.size() != 1)
        throw cli::UsageError { "нужен ровно один из параметров --median и --linear" };
    const auto& [name, text] = parsed.options[0];
    // Any option name other than --median selects the linear filter.
    const bool median = name == "--median";
    // Each filter checks its level against its own pair of constants; the median level sets the
    // window width, and the linear level counts passes.
    const int level = median
        ? cli::wholeNumberOption(name, text, sift::kMedianFilterMinLevel, sift::kMedianFilterMaxLevel)
        : cli::wholeNumberOption(name, text, sift::kLinearFilterMinLevel, sift::kLinearFilterMaxLevel);
    const auto [in, out] = inOut(parsed.files, "filter");

    sift::Picture picture = loadNonEmpty(in);
    sift::AdjustResult result;
    {
        cli::TerminalProgress progress(median ? "Медианный фильтр" : "Линейный фильтр");
        // Both filters change the picture in place and report an outcome. A picture smaller than
        // the window comes back as TooSmall and is then saved unchanged.
        result = median ? sift::medianFilter(picture, level, progress) : sift::linearFilter(picture, level, progress);
    }
    checkOutcome(result.outcome, in, "filter");
    savePicture(picture, out);
    return cli::kExitOk;
}

// Each registration is a namespace-scope object, built during the program's static initialisation.
// It carries the command's name, one-line summary, help text and handler.
const cli::CommandRegistration adjustRegistration({
    "adjust",
    "инверсия, автоконтраст, выравнивание каналов или фона рисунка",
    kAdjustUsage,
    runAdjust,
});

const cli::CommandRegistration effectRegistration({
    "effect",
    "один эффект настройки изображения (контрастность, яркость, ...)",
    kEffectUsage,
    runEffect,
});

const cli::CommandRegistration filterRegistration({
    "filter",
    "сглаживание рисунка медианным или линейным фильтром",
    kFilterUsage,
    runFilter,
});

} // namespace

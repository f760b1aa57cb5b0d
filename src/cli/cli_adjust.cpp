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

const char kAdjustUsage[]
    = "usage: siftlab-cli adjust --invert|--autocontrast|--equalize|--level-background IN OUT\n"
      "\n"
      "Changes the picture IN as the image window's colour commands do and writes it to OUT (a JPEG when\n"
      "OUT ends in .jpg or .jpeg, else a BMP).\n"
      "\n"
      "  --invert            every channel becomes 255 - value (1-, 4-, 8- and 24-bit pictures; 4 and 8\n"
      "                      bits are converted to 24 first; a 1-bit picture stays 1-bit)\n"
      "  --autocontrast      stretches the brightness range min..max of the picture to 0..255, applied to\n"
      "                      each channel (4, 8, 24 bits)\n"
      "  --equalize          stretches each channel's own range to 0..255 (4, 8, 24 bits)\n"
      "  --level-background  pixels darker than the median brightness get that brightness (24 bits)\n"
      "\n"
      "A picture of one brightness (autocontrast) or with a channel of one value (equalize) is written\n"
      "unchanged, with a note on stderr.\n"
      "\n"
      "Exit status: 0 when OUT was written, 2 on bad input or a picture of the wrong depth.\n";

const char kEffectUsage[]
    = "usage: siftlab-cli effect --contrast P|--brightness P|--saturation P|--illumination P|--smooth P|\n"
      "                          --partial-invert P IN OUT\n"
      "\n"
      "Applies one effect of the adjustment window to the picture IN (4 and 8 bits are converted to 24)\n"
      "and writes it to OUT (a JPEG when OUT ends in .jpg or .jpeg, else a BMP).\n"
      "\n"
      "  --contrast P        -100..100\n"
      "  --brightness P      -100..100\n"
      "  --saturation P      -100..100 (-100 makes the picture grey)\n"
      "  --illumination P    -100..100\n"
      "  --smooth P          0..100 passes of the four-neighbour mean\n"
      "  --partial-invert P  0..255: pixels with brightness >= 255 - P are inverted\n"
      "\n"
      "Exit status: 0 when OUT was written, 2 on bad input or a 1-bit picture.\n";

const char kFilterUsage[]
    = "usage: siftlab-cli filter --median 1..4|--linear 1..10 IN OUT\n"
      "\n"
      "Filters the picture IN as the filter window does and writes it to OUT (a JPEG when OUT ends in\n"
      ".jpg or .jpeg, else a BMP).\n"
      "\n"
      "  --median L   median filter with a window of 2L + 1 pixels (3, 5, 7, 9); a 1-bit picture is\n"
      "               filtered as a two-level one and stays 1-bit, others are written in 24 bits\n"
      "  --linear N   N passes of the weighted 3 x 3 average (24 bits)\n"
      "\n"
      "A picture smaller than the window is written unchanged, with a note on stderr.\n"
      "\n"
      "Exit status: 0 when OUT was written, 2 on bad input.\n";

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
    if (files.size() != 2)
        throw cli::UsageError { std::string("нужны файлы IN и OUT (см. siftlab-cli ") + command + " --help)" };
    return { files[0], files[1] };
}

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
    const std::array<std::string, 4> flags = { "--invert", "--autocontrast", "--equalize", "--level-background" };
    std::optional<std::size_t> chosen;
    std::vector<std::string> files;
    for (const std::string& arg : args) {
        const auto it = std::find(flags.begin(), flags.end(), arg);
        if (it != flags.end()) {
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
    if (!chosen)
        throw cli::UsageError { "нужен один из параметров --invert, --autocontrast, --equalize, --level-background" };
    const auto [in, out] = inOut(files, "adjust");
    sift::Picture picture = loadNonEmpty(in);
    sift::AdjustResult result;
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
        result = sift::levelBackground(picture);
        break;
    }
    checkOutcome(result.outcome, in, "adjust");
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
    if (parsed.options.size() != 1)
        throw cli::UsageError { "нужен ровно один эффект (см. siftlab-cli effect --help)" };
    const auto& [name, text] = parsed.options[0];
    const auto it = std::find_if(options.begin(), options.end(), [&](const auto& o) { return name == o.first; });
    const sift::Effect effect = it->second;
    const int value = cli::wholeNumberOption(name, text, sift::effectMinimum(effect), sift::effectMaximum(effect));
    const auto [in, out] = inOut(parsed.files, "effect");

    sift::Picture picture = loadNonEmpty(in);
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
    const bool median = name == "--median";
    const int level = median
        ? cli::wholeNumberOption(name, text, sift::kMedianFilterMinLevel, sift::kMedianFilterMaxLevel)
        : cli::wholeNumberOption(name, text, sift::kLinearFilterMinLevel, sift::kLinearFilterMaxLevel);
    const auto [in, out] = inOut(parsed.files, "filter");

    sift::Picture picture = loadNonEmpty(in);
    sift::AdjustResult result;
    {
        cli::TerminalProgress progress(median ? "Медианный фильтр" : "Линейный фильтр");
        result = median ? sift::medianFilter(picture, level, progress) : sift::linearFilter(picture, level, progress);
    }
    checkOutcome(result.outcome, in, "filter");
    savePicture(picture, out);
    return cli::kExitOk;
}

const cli::CommandRegistration adjustRegistration({
    "adjust",
    "invert, autocontrast, equalize or level the background of a picture",
    kAdjustUsage,
    runAdjust,
});

const cli::CommandRegistration effectRegistration({
    "effect",
    "apply one adjustment effect (contrast, brightness, ...) to a picture",
    kEffectUsage,
    runEffect,
});

const cli::CommandRegistration filterRegistration({
    "filter",
    "smooth a picture with the median or the linear filter",
    kFilterUsage,
    runFilter,
});

} // namespace

// Benchmark of the whole flour run in the window against `siftlab-cli flour` on the same picture.
//
//   bench_flour_window_bench [--small] [--repeats N] [--phases]
//
// Generates a 9900 x 14000 1-bit picture (1200 dpi A4) with about 1.36 million particles (one small
// blob in nearly every cell of a 10-pixel grid; --small: 2400 x 3500), writes it as BMP into a
// temporary folder, then per repeat:
//   cli     `siftlab-cli flour IN.bmp > /dev/null` in a child process: load, analysis, CSV out
//           (and once more with --images DIR, which also draws and writes both pictures, as the
//           window draws them);
//   window  the real main window (offscreen), the picture already open: the flour window's preview
//           from the click to the table filled, both pictures set and the windows repainted.
// Reported: the best wall time of each over the repeats and their ratio. --phases instead times the
// parts of a run in this process (engine, pictures, extended measures, table text, label positions), the best of the
// repeats.

#include "flour_analysis_window.h"
#include "main_window.h"
#include "picture_window.h"
#include "program_launcher.h"
#include "results_table_model.h"
#include "results_window.h"
#include "startup.h"
#include "workspace.h"

#include "analysis/flour_analysis.h"
#include "imaging/picture.h"
#include "imaging/picture_io.h"
#include "output/particle_table.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

using namespace siftlab;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void setBit(sift::Picture& p, int x, int y)
{
    p.row(y)[x >> 3] |= uint8_t(0x80 >> (x & 7));
}

// White blobs on black, one in 98 % of the cells of a 10-pixel grid: a filled rectangle of 3..7 by
// 3..7 pixels with a random corner cut off, clear of its cell's edge so blobs never touch.
sift::Picture makePicture(int width, int height, uint32_t seed)
{
    sift::Picture p(width, height, sift::PixelFormat::Bit1);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> side(3, 7);
    std::uniform_int_distribution<int> percent(0, 99);
    constexpr int kCell = 10;
    for (int cy = 0; cy + kCell <= height; cy += kCell)
        for (int cx = 0; cx + kCell <= width; cx += kCell) {
            if (percent(rng) < 2)
                continue;
            const int w = side(rng);
            const int h = side(rng);
            const int x0 = cx + 1 + int(rng() % unsigned(kCell - 1 - w));
            const int y0 = cy + 1 + int(rng() % unsigned(kCell - 1 - h));
            const bool cut = percent(rng) < 50;
            for (int y = y0; y < y0 + h; ++y)
                for (int x = x0; x < x0 + w; ++x)
                    if (!(cut && x == x0 && y == y0))
                        setBit(p, x, y);
        }
    return p;
}

double runCli(const std::string& picturePath, const std::string& imagesDir = {})
{
    std::string command = std::string("'") + SIFTLAB_CLI + "' flour '" + picturePath + "'";
    if (!imagesDir.empty())
        command += " --images '" + imagesDir + "'";
    command += " > /dev/null";
    const auto start = Clock::now();
    const int status = std::system(command.c_str());
    const double seconds = secondsSince(start);
    if (status != 0) {
        std::fprintf(stderr, "siftlab-cli failed (%d)\n", status);
        std::exit(1);
    }
    return seconds;
}

double runWindow(MainWindow& main, int& rows)
{
    Workspace& ws = main.workspace();
    FlourAnalysisWindow window(main, &main);
    window.show();
    QApplication::processEvents();
    const auto start = Clock::now();
    window.runPreview();
    // What the user sees: the document windows repainted with the new pictures and rows.
    for (QWidget* w : { static_cast<QWidget*>(ws.resultsWindow), static_cast<QWidget*>(ws.lengthWindow),
             static_cast<QWidget*>(ws.numberWindow) })
        w->repaint();
    QApplication::processEvents();
    const double seconds = secondsSince(start);
    rows = ws.resultsWindow->model().table().rowCount();
    window.cancel();
    return seconds;
}

// The parts of a window run timed one by one in this process: the engine without and with its
// pictures and extended measures, the table text and the label positions from the rows.
void timePhases(const sift::Picture& picture, int repeats)
{
    sift::NullProgress progress;
    const sift::DisplayOptions options;
    for (const auto& [drawing, measures, name] :
        { std::tuple { sift::Drawing::None, sift::Measures::Standard, "engine" },
            std::tuple { sift::Drawing::Pictures, sift::Measures::Standard, "engine + pictures" },
            std::tuple { sift::Drawing::None, sift::Measures::Extended, "engine + extended" },
            std::tuple { sift::Drawing::Pictures, sift::Measures::Extended, "engine + pictures + extended" } }) {
        sift::FlourResult result;
        double best = 1e30;
        for (int r = 0; r < repeats; ++r) {
            result = {};
            const auto begin = Clock::now();
            result = sift::run({}, picture, options, progress, drawing, measures);
            best = std::min(best, secondsSince(begin));
        }
        std::printf("%-30s %.3f s\n", name, best);
        auto start = Clock::now();
        if (drawing == sift::Drawing::None && measures == sift::Measures::Standard) {
            start = Clock::now();
            const sift::ResultsTable table = sift::particleResultsTable(result.particles);
            std::printf("%-30s %.3f s\n", "table text", secondsSince(start));
            start = Clock::now();
            {
                sift::ResultsTable empty;
                empty.setRowCount(int(result.particles.size()) + 1);
                std::printf("%-30s %.3f s\n", "  of which the empty cells", secondsSince(start));
            }
            start = Clock::now();
            const sift::LabelPositions labels = sift::labelPositions(result.particles);
            std::printf("%-30s %.3f s\n", "label positions", secondsSince(start));
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    bool small = false;
    bool phases = false;
    int repeats = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--small")
            small = true;
        else if (a == "--phases")
            phases = true;
        else if (a == "--repeats" && i + 1 < argc)
            repeats = std::max(1, std::atoi(argv[++i]));
    }
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    const int width = small ? 2400 : 9900;
    const int height = small ? 3500 : 14000;
    const std::string picturePath = dir.filePath(QStringLiteral("flour.bmp")).toStdString();
    std::printf("generating %d x %d 1-bit picture ...\n", width, height);
    {
        const sift::Picture picture = makePicture(width, height, 7);
        if (phases) {
            timePhases(picture, repeats);
            return 0;
        }
        sift::saveBmp(picture, picturePath);
    }

    QApplication app(argc, argv);
    ProgramLauncher::setProgramFolder(dir.path());
    {
        QFile ini(dir.filePath(QStringLiteral("siftlab.INI")));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[main]\nShowLogoScreen=False\n");
    }
    std::unique_ptr<MainWindow> main = startSiftlab();
    if (!main->openPictureFile(QString::fromStdString(picturePath))) {
        std::fprintf(stderr, "cannot open %s\n", picturePath.c_str());
        return 1;
    }

    double bestCli = 1e30;
    double bestCliImages = 1e30;
    double bestWindow = 1e30;
    int rows = 0;
    const std::string imagesDir = dir.filePath(QStringLiteral("images")).toStdString();
    for (int r = 0; r < repeats; ++r) {
        const double cli = runCli(picturePath);
        const double cliImages = runCli(picturePath, imagesDir);
        const double window = runWindow(*main, rows);
        std::printf("repeat %d: cli %.3f s, cli --images %.3f s, window %.3f s\n", r + 1, cli, cliImages, window);
        std::fflush(stdout);
        bestCli = std::min(bestCli, cli);
        bestCliImages = std::min(bestCliImages, cliImages);
        bestWindow = std::min(bestWindow, window);
    }
    std::printf("table rows %d (particles %d)\n", rows, rows - 1);
    std::printf(
        "best: cli %.3f s, cli --images %.3f s, window %.3f s; window / cli = %.2f, window / cli --images = %.2f\n",
        bestCli, bestCliImages, bestWindow, bestWindow / bestCli, bestWindow / bestCliImages);
    main.reset();
    ProgramLauncher::setProgramFolder(QString());
    return 0;
}

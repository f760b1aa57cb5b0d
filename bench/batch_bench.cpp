// Benchmark of the runs over many files: the flour batch and the bran evaluation with 1 and 2
// workers, on generated pictures written to a temporary folder.
//
//   bench_batch_bench [FILES [W H]]   (default 16 pictures of 2400 x 3500)
//
// Flour: 1-bit pictures with about 10 000 random particles each. Bran: the same pictures as 24-bit
// BMPs, a 4 x 4 grid. Reported: the best elapsed time of three runs for each worker count, the
// speed-up, and whether the tables of the runs are identical.

#include "analysis/batch_run.h"
#include "analysis/bran_evaluation.h"
#include "imaging/picture_io.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace {

using namespace sift;
namespace fs = std::filesystem;

Picture flourPicture(std::mt19937& rng, int w, int h)
{
    Picture p(w, h, PixelFormat::Bit1);
    std::uniform_int_distribution<int> px(2, w - 20), py(2, h - 20), side(1, 9);
    for (int k = 0; k < w * h / 800; ++k) {
        const int x0 = px(rng), y0 = py(rng), sw = side(rng), sh = side(rng);
        for (int y = y0; y < y0 + sh; ++y)
            for (int x = x0; x < x0 + sw; ++x)
                p.row(y)[x >> 3] |= uint8_t(0x80 >> (x & 7));
    }
    return p;
}

template <class Run> double best(Run&& run)
{
    double bestSeconds = 1e30;
    for (int i = 0; i < 3; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        bestSeconds
            = std::min(bestSeconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return bestSeconds;
}

} // namespace

int main(int argc, char** argv)
{
    const int files = argc > 1 ? std::atoi(argv[1]) : 16;
    const int w = argc > 3 ? std::atoi(argv[2]) : 2400;
    const int h = argc > 3 ? std::atoi(argv[3]) : 3500;
    const fs::path dir = fs::temp_directory_path() / ("batch_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::mt19937 rng(1);
    std::vector<std::string> binary, colour;
    for (int i = 0; i < files; ++i) {
        const Picture p = flourPicture(rng, w, h);
        binary.push_back((dir / std::string("f").append(std::to_string(i)).append(".bmp")).string());
        saveBmp(p, binary.back());
        colour.push_back((dir / std::string("c").append(std::to_string(i)).append(".bmp")).string());
        saveBmp(p.toBit24(), colour.back());
    }
    StopToken token;
    NullProgress none;
    std::printf("%d pictures of %d x %d, %u cores\n", files, w, h, std::thread::hardware_concurrency());

    BatchResult flour1, flour2;
    const double f1 = best([&] { flour1 = runBatch(binary, BatchParams {}, 1, token, none); });
    const double f2 = best([&] { flour2 = runBatch(binary, BatchParams {}, 2, token, none); });
    std::printf("flour batch: 1 worker %.3f s, 2 workers %.3f s, speed-up %.2f, %zu rows, identical %s\n", f1, f2,
        f1 / f2, flour1.rows.size(), flour1.rows == flour2.rows ? "yes" : "NO");

    BranParams bran;
    bran.columns = bran.rows = 4;
    BranRunResult bran1, bran2;
    const double b1 = best([&] { bran1 = runBranEvaluation(colour, bran, '.', 1, token, none); });
    const double b2 = best([&] { bran2 = runBranEvaluation(colour, bran, '.', 2, token, none); });
    std::printf("bran evaluation: 1 worker %.3f s, 2 workers %.3f s, speed-up %.2f, identical %s\n", b1, b2, b1 / b2,
        bran1.rows == bran2.rows ? "yes" : "NO");
    fs::remove_all(dir);
    return 0;
}

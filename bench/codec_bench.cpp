// Picture codec throughput on generated files in /tmp (kept in the page cache by a first read):
//  - a 9900 x 14000 24-bit BMP and a 1-bit one through loadPicture, in MB/s of file data;
//  - a photo-like JPEG through loadPicture against `djpeg` (libjpeg-turbo-progs) on the same
//    file in the same run.
// Usage: bench_codec_bench [--runs N] [--keep]

#include "imaging/picture_io.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace sift;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

struct Timing {
    double best;
    double median;
};

// Best and median time of `runs` calls of f.
Timing timeRuns(int runs, const std::function<double()>& f)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(f());
    std::sort(times.begin(), times.end());
    return { times.front(), times[times.size() / 2] };
}

double timed(const std::function<void()>& f)
{
    const auto t0 = Clock::now();
    f();
    return seconds(Clock::now() - t0);
}

// A scan-like picture: a light background with darker rounded grains and some noise.
Picture scanLike(int width, int height)
{
    Picture p(width, height, PixelFormat::Bit24);
    uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = p.row(y);
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int cx = x % 97 - 48, cy = y % 89 - 44;
            const bool grain = cx * cx + cy * cy < 900 + int((x / 97 + y / 89) % 7) * 60;
            const int n = int(noise >> 28) - 8;
            const int base = grain ? 90 + (cx + cy) / 3 : 215 - (x + y) % 23;
            row[3 * x] = uint8_t(std::clamp(base - 25 + n, 0, 255));
            row[3 * x + 1] = uint8_t(std::clamp(base - 5 + n, 0, 255));
            row[3 * x + 2] = uint8_t(std::clamp(base + 10 + n, 0, 255));
        }
    }
    p.setDpi(600, 600);
    return p;
}

void warm(const std::string& path)
{
    const std::vector<uint8_t> bytes = readFileBytes(path);
    if (bytes.empty())
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
}

// Wall time of one run of `djpeg -outfile /dev/null file`; negative when djpeg is missing.
double runDjpeg(const std::string& file)
{
    const auto t0 = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execlp("djpeg", "djpeg", "-outfile", "/dev/null", file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return seconds(Clock::now() - t0);
}

void reportRead(const char* what, const std::string& path, int runs, double targetMBs)
{
    warm(path);
    const double bytes = double(std::filesystem::file_size(path));
    const Timing t = timeRuns(runs, [&] { return timed([&] { loadPicture(path); }); });
    const double rate = bytes / t.median / 1e6;
    std::printf("%-18s %6.1f MB file: median %7.1f ms (best %7.1f)  %6.0f MB/s  (target >= %.0f MB/s: %s)\n", what,
        bytes / 1e6, t.median * 1e3, t.best * 1e3, rate, targetMBs, rate >= targetMBs ? "met" : "NOT met");
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 5;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--keep")
            keep = true;
    }
    const std::string dir = "/tmp/siftlab_codec_bench_" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    const std::string bmp24 = dir + "/scan24.bmp", bmp1 = dir + "/scan1.bmp", jpeg = dir + "/photo.jpg";

    std::printf("generating 9900 x 14000 inputs in %s ...\n", dir.c_str());
    {
        const Picture picture = scanLike(9900, 14000);
        saveBmp(picture, bmp24);
        saveBmp(picture.toBit1(), bmp1);
        saveJpeg(picture, jpeg, 90);
    }

    reportRead("BMP 24-bit read", bmp24, runs, 1000);
    reportRead("BMP 1-bit read", bmp1, runs, 500);

    warm(jpeg);
    // Alternate the two so that both see the same machine load.
    std::vector<double> ours, theirs;
    for (int i = 0; i < runs; ++i) {
        ours.push_back(timed([&] { loadPicture(jpeg); }));
        theirs.push_back(runDjpeg(jpeg));
    }
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    const double mb = double(std::filesystem::file_size(jpeg)) / 1e6;
    if (theirs.front() < 0) {
        std::printf("JPEG decode %.1f MB: median %.1f ms; djpeg not found (install libjpeg-turbo-progs)\n", mb,
            ours[ours.size() / 2] * 1e3);
    } else {
        const double a = ours[ours.size() / 2], b = theirs[theirs.size() / 2];
        std::printf("JPEG decode %6.1f MB file: median %7.1f ms (best %7.1f); djpeg median %7.1f ms (best %7.1f); "
                    "ratio %.2f  (target <= 1.20: %s)\n",
            mb, a * 1e3, ours.front() * 1e3, b * 1e3, theirs.front() * 1e3, a / b, a / b <= 1.2 ? "met" : "NOT met");
    }
    if (!keep)
        std::filesystem::remove_all(dir);
    return 0;
}

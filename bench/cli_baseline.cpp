// A minimal pipeline of the same job as `siftlab-cli grain|groats|flour`, written plainly: read the
// BMP, threshold it, label its 8-connected particles, print one CSV line per particle. It is the
// yardstick of bench_cli_ratio_bench, which runs it beside siftlab-cli so that the ratio of the
// whole-process times can be watched without a third-party image library.
//
//   bench_cli_baseline grain|groats|flour IN.bmp [THRESHOLD]
//
// grain and groats: a 24-bit picture, particle pixels are those with (B + G + R) / 3 > THRESHOLD
// (default 45, a black background); flour: a 1-bit picture, particle pixels are the white ones.
// Labelling is the classic two passes over the mask with a union-find of provisional labels; each
// particle gets its area and bounding box. Printed: "n,area,left,top,width,height".
//
// Deliberately plain: stdio, one buffer per row of the file, no memory tricks. It links nothing but
// the C++ runtime, so its process start is that of any small C++ program.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "bench_cli_baseline: %s\n", what);
    std::exit(2);
}

uint32_t u32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

struct Mask {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> cells; // 1 for a particle pixel
};

// Reads an uncompressed 1- or 24-bit BMP and thresholds it row by row into the mask.
Mask readMask(const char* path, bool colour, int threshold)
{
    std::FILE* f = std::fopen(path, "rb");
    if (!f)
        fail("cannot open the picture");
    uint8_t header[54];
    if (std::fread(header, 1, sizeof header, f) != sizeof header || header[0] != 'B' || header[1] != 'M')
        fail("not a BMP");
    const uint32_t dataOffset = u32(header + 10);
    const int32_t width = int32_t(u32(header + 18));
    const int32_t rawHeight = int32_t(u32(header + 22));
    const int bits = header[28] | header[29] << 8;
    if (width <= 0 || rawHeight == 0 || u32(header + 30) != 0 || bits != (colour ? 24 : 1))
        fail("unexpected BMP layout");
    const bool bottomUp = rawHeight > 0;
    const int height = bottomUp ? rawHeight : -rawHeight;
    // The 1-bit palette: which index is white.
    int whiteIndex = 1;
    if (!colour) {
        uint8_t palette[8];
        if (std::fseek(f, 14 + long(u32(header + 14)), SEEK_SET) != 0 || std::fread(palette, 1, 8, f) != 8)
            fail("truncated palette");
        whiteIndex = palette[0] + palette[1] + palette[2] > palette[4] + palette[5] + palette[6] ? 0 : 1;
    }
    const std::size_t stride = (std::size_t(width) * std::size_t(bits) + 31) / 32 * 4;
    if (std::fseek(f, long(dataOffset), SEEK_SET) != 0)
        fail("truncated BMP");
    Mask mask;
    mask.width = width;
    mask.height = height;
    mask.cells.assign(std::size_t(width) * std::size_t(height), 0);
    std::vector<uint8_t> row(stride);
    for (int r = 0; r < height; ++r) {
        if (std::fread(row.data(), 1, stride, f) != stride)
            fail("truncated pixel data");
        const int y = bottomUp ? height - 1 - r : r;
        uint8_t* out = mask.cells.data() + std::size_t(y) * std::size_t(width);
        if (colour) {
            for (int x = 0; x < width; ++x) {
                const uint8_t* px = row.data() + 3 * std::size_t(x);
                out[x] = (px[0] + px[1] + px[2]) / 3 > threshold;
            }
        } else {
            for (int x = 0; x < width; ++x)
                out[x] = ((row[std::size_t(x >> 3)] >> (7 - (x & 7))) & 1) == whiteIndex;
        }
    }
    std::fclose(f);
    return mask;
}

int32_t findRoot(std::vector<int32_t>& parent, int32_t a)
{
    while (parent[std::size_t(a)] != a) {
        parent[std::size_t(a)] = parent[std::size_t(parent[std::size_t(a)])];
        a = parent[std::size_t(a)];
    }
    return a;
}

void unite(std::vector<int32_t>& parent, int32_t a, int32_t b)
{
    a = findRoot(parent, a);
    b = findRoot(parent, b);
    if (a < b)
        parent[std::size_t(b)] = a;
    else if (b < a)
        parent[std::size_t(a)] = b;
}

struct Particle {
    int64_t area = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
};

// Two-pass 8-connected labelling; particles in the order of their first pixel in raster order.
std::vector<Particle> label(const Mask& mask)
{
    const int w = mask.width;
    const int h = mask.height;
    std::vector<int32_t> labels(std::size_t(w) * std::size_t(h), 0);
    std::vector<int32_t> parent { 0 };
    for (int y = 0; y < h; ++y) {
        const uint8_t* m = mask.cells.data() + std::size_t(y) * std::size_t(w);
        int32_t* l = labels.data() + std::size_t(y) * std::size_t(w);
        const int32_t* up = y > 0 ? l - w : nullptr;
        for (int x = 0; x < w; ++x) {
            if (!m[x])
                continue;
            int32_t found = 0;
            const int32_t neighbours[4] = { x > 0 ? l[x - 1] : 0, up && x > 0 ? up[x - 1] : 0, up ? up[x] : 0,
                up && x + 1 < w ? up[x + 1] : 0 };
            for (int32_t n : neighbours) {
                if (!n)
                    continue;
                if (!found)
                    found = n;
                else if (n != found)
                    unite(parent, found, n);
            }
            if (!found) {
                found = int32_t(parent.size());
                parent.push_back(found);
            }
            l[x] = found;
        }
    }
    std::vector<int32_t> index(parent.size(), -1);
    std::vector<Particle> particles;
    for (int y = 0; y < h; ++y) {
        const int32_t* l = labels.data() + std::size_t(y) * std::size_t(w);
        for (int x = 0; x < w; ++x) {
            if (!l[x])
                continue;
            const int32_t root = findRoot(parent, l[x]);
            int32_t& i = index[std::size_t(root)];
            if (i < 0) {
                i = int32_t(particles.size());
                particles.push_back({ 0, x, y, x, y });
            }
            Particle& p = particles[std::size_t(i)];
            ++p.area;
            p.left = std::min(p.left, x);
            p.right = std::max(p.right, x);
            p.bottom = y;
        }
    }
    return particles;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4)
        fail("usage: bench_cli_baseline grain|groats|flour IN.bmp [THRESHOLD]");
    const std::string command = argv[1];
    if (command != "grain" && command != "groats" && command != "flour")
        fail("the command is grain, groats or flour");
    const bool colour = command != "flour";
    const int threshold = argc == 4 ? std::atoi(argv[3]) : 45;
    const Mask mask = readMask(argv[2], colour, threshold);
    const std::vector<Particle> particles = label(mask);
    std::string csv = "n,area,left,top,width,height\n";
    char line[96];
    for (std::size_t i = 0; i < particles.size(); ++i) {
        const Particle& p = particles[i];
        std::snprintf(line, sizeof line, "%zu,%lld,%d,%d,%d,%d\n", i + 1, static_cast<long long>(p.area), p.left, p.top,
            p.right - p.left + 1, p.bottom - p.top + 1);
        csv += line;
    }
    std::fwrite(csv.data(), 1, csv.size(), stdout);
    return 0;
}

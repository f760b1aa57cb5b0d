/*
 * Runs the scanner code against SANE's test backend through the configuration folder chosen by
 * testing_sane. The tests cover device listing and default choice, modes and resolutions reaching
 * the scanned image, lineart polarity, three-pass against one-pass colour, choices kept across
 * closing, the device's option list, progress reports and stopping a transfer. Most tests build
 * their own ScannerManager and ScannerSource, open the default device and scan with acquire, or
 * call prepare, set device options and then transfer. One test runs in a separate process because
 * the library reads its folder once per process.
 */
#include "acquisition/sane_test_env.h"

#include "acquisition/scanner_manager.h"
#include "acquisition/scanner_source.h"
#include "imaging/picture_io.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>

using namespace sift;
using namespace sift::scan;

namespace {

class ScannerTest : public ::testing::Test {
protected:
    // Set before every test so that the first ScannerManager of the process finds the two test
    // devices.
    void SetUp() override { testing_sane::useConfig("devices"); }
};

/// Records what the transfer reported and can stop it at a chosen step.
class RecordingProgress : public Progress {
public:
    void begin(long max) override
    {
        ++begins;
        this->max = max;
    }
    bool step(long position) override
    {
        ++steps;
        last = position;
        // onStep receives the number of steps so far; returning false asks the transfer to stop.
        if (onStep)
            return onStep(steps);
        return true;
    }
    void end() override { ++ends; }

    std::function<bool(int)> onStep;
    int begins = 0;
    int steps = 0;
    int ends = 0;
    long max = -1;
    long last = -1;
};

int optionIndex(const ScannerSource& source, const std::string& name)
{
    for (const DeviceOption& option : source.options())
        if (option.name == name)
            return option.index;
    // -1 when the device has no option of that name.
    return -1;
}

// The test backend's picture is 8 x 6 mm (tests/data/sane/devices/test.conf).
int expectedPixels(double millimetres, double dpi)
{
    // Truncated: 8 mm at 600 dpi is 188.97 and gives 188; callers allow one pixel either way.
    return int(millimetres / 25.4 * dpi);
}

AcquireResult scanOnce(std::optional<ScanMode> mode, std::optional<double> dpi, const std::string& picture = "")
{
    ScannerManager manager;
    ScannerSource source(manager);
    // An empty name opens the first device.
    EXPECT_TRUE(source.openDefault(""));
    source.setMode(mode);
    source.setResolution(dpi);
    // The test picture is chosen only when a name is given; otherwise the backend's own picture is
    // scanned.
    if (!picture.empty()) {
        EXPECT_TRUE(source.setOption(optionIndex(source, "test-picture"), picture));
    }
    NullProgress progress;
    ScanStop stop;
    return source.acquire(progress, stop);
}

} // namespace

TEST_F(ScannerTest, ManagerListsTheTestDevicesAndRemembersTheDefault)
{
    EXPECT_TRUE(scannersAvailable());
    ScannerManager manager;
    ASSERT_TRUE(manager.answered());
    const auto devices = manager.devices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].name, "test:0");
    EXPECT_EQ(devices[1].name, "test:1");
    EXPECT_EQ(devices[0].displayName(), "Noname frontend-tester");
    EXPECT_EQ(manager.defaultDevice("test:1")->name, "test:1");
    // An unknown or empty name falls back to the first device.
    EXPECT_EQ(manager.defaultDevice("gone:7")->name, "test:0");
    EXPECT_EQ(manager.defaultDevice("")->name, "test:0");

    ScannerSource source(manager);
    ASSERT_TRUE(source.openDefault("test:1"));
    EXPECT_EQ(source.deviceName(), "test:1");
    source.close();
    EXPECT_FALSE(source.isOpen());
    // The display name stays readable after the device is closed.
    EXPECT_EQ(source.sourceName(), "Noname frontend-tester"); // still there after closing
    EXPECT_FALSE(source.open("nonexistent:9"));
}

TEST(ScannerNoDevice, NothingAvailableAndNothingOpens)
{
    // The library reads its configuration folder once per process: the check runs in a fresh one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            testing_sane::useConfig("none");
            ScannerManager manager;
            ScannerSource source(manager);
            NullProgress progress;
            ScanStop stop;
            const bool nothing = !scannersAvailable() && manager.answered() && manager.devices().empty()
                && !source.openDefault("") && source.acquire(progress, stop).status == AcquireResult::Status::Failed;
            std::exit(nothing ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ScannerTest, ModesAndResolutionsReachTheDevice)
{
    struct Case {
        std::optional<ScanMode> mode;
        std::optional<double> dpi;
        int bits;
        int dpiOut;
    };
    // Each case pairs a requested mode and dpi with the bit count and dpi the image must come back
    // with.
    const Case cases[] = {
        { ScanMode::Color, 600.0, 24, 600 }, { ScanMode::Lineart, 300.0, 1, 300 }, { ScanMode::Gray, 1200.0, 8, 1200 },
        { ScanMode::Palette, 300.0, 8, 300 }, { ScanMode::Color, 2400.0, 24, 2400 },
        { ScanMode::Color, 400.0, 24, 400 }, // not one of the usual four: the device takes it
        { std::nullopt, std::nullopt, 24, 400 }, // the device's own mode and resolution
        { ScanMode::Gray, 5000.0, 8, 2400 }, // beyond the device: its nearest value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bits " << c.bits << " dpi " << c.dpiOut);
        const AcquireResult result = scanOnce(c.mode, c.dpi);
        ASSERT_EQ(result.status, AcquireResult::Status::Done) << result.message;
        const ScannedImage& image = result.image;
        EXPECT_EQ(image.bitCount(), c.bits);
        EXPECT_EQ(image.dpi(), c.dpiOut);
        // Pixels per metre follow the final dpi: 600 gives 23622.
        EXPECT_EQ(image.pelsPerMetreY(), std::lround(c.dpiOut / 0.0254));
        EXPECT_EQ(image.pelsPerMetreX(), image.pelsPerMetreY());
        EXPECT_NEAR(image.width(), expectedPixels(8, c.dpiOut), 1);
        EXPECT_NEAR(image.height(), expectedPixels(6, c.dpiOut), 1);
        const Picture picture = image.toPicture();
        EXPECT_EQ(picture.dpiY(), c.dpiOut);
        EXPECT_EQ(picture.width(), image.width());
    }
}

TEST_F(ScannerTest, LineartBitsAreOneForWhite)
{
    const AcquireResult black = scanOnce(ScanMode::Lineart, 100.0, "Solid black");
    const AcquireResult white = scanOnce(ScanMode::Lineart, 100.0, "Solid white");
    ASSERT_EQ(black.status, AcquireResult::Status::Done);
    ASSERT_EQ(white.status, AcquireResult::Status::Done);
    const Picture& b = black.image.picture();
    const Picture& w = white.image.picture();
    ASSERT_EQ(b.format(), PixelFormat::Bit1);
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            ASSERT_EQ(b.colourAt(x, y), makeColour(0, 0, 0)) << x << "," << y;
            ASSERT_EQ(w.colourAt(x, y), makeColour(255, 255, 255)) << x << "," << y;
            // Pixel x sits in byte x / 8 at bit 7 - x % 8, most significant first; a stored 1 is
            // white, the opposite of the device's lineart bits.
            ASSERT_EQ(w.row(y)[x / 8] >> (7 - x % 8) & 1, 1);
        }
}

TEST_F(ScannerTest, ThreePassColourGivesTheSamePictureAsOnePass)
{
    const AcquireResult onePass = scanOnce(ScanMode::Color, 150.0);
    ScannerManager manager;
    ScannerSource source(manager);
    ASSERT_TRUE(source.openDefault(""));
    source.setMode(ScanMode::Color);
    source.setResolution(150.0);
    ASSERT_TRUE(source.prepare());
    // The three-pass option is set on the prepared device and the scan is started with transfer.
    ASSERT_TRUE(source.setOption(optionIndex(source, "three-pass"), 1.0));
    NullProgress progress;
    ScanStop stop;
    const AcquireResult threePass = source.transfer(progress, stop);
    ASSERT_EQ(onePass.status, AcquireResult::Status::Done);
    ASSERT_EQ(threePass.status, AcquireResult::Status::Done) << threePass.message;
    // Both ways must give exactly the same pixels.
    EXPECT_EQ(threePass.image.picture(), onePass.image.picture());
}

TEST_F(ScannerTest, ChoicesSurviveClosingUntilTheScan)
{
    ScannerManager manager;
    ScannerSource source(manager);
    ASSERT_TRUE(source.openDefault(""));
    source.setMode(ScanMode::Lineart);
    source.setResolution(600.0);
    // Closed before scanning: acquire still scans in lineart at 600 dpi, and afterwards the source
    // is again closed.
    source.close();
    NullProgress progress;
    ScanStop stop;
    const AcquireResult result = source.acquire(progress, stop);
    ASSERT_EQ(result.status, AcquireResult::Status::Done);
    EXPECT_EQ(result.image.bitCount(), 1);
    EXPECT_EQ(result.image.dpi(), 600);
    EXPECT_FALSE(source.isOpen());
}

TEST_F(ScannerTest, OptionsListTheDeviceChoices)
{
    ScannerManager manager;
    ScannerSource source(manager);
    ASSERT_TRUE(source.openDefault(""));
    source.setResolution(600.0);
    ASSERT_TRUE(source.prepare());
    bool sawMode = false;
    bool sawResolution = false;
    for (const DeviceOption& option : source.options()) {
        if (option.name == "mode") {
            sawMode = true;
            EXPECT_EQ(option.kind, DeviceOption::Kind::String);
            EXPECT_EQ(option.texts, (std::vector<std::string> { "Gray", "Color" }));
            // The mode is reported as a string option with its list of choices and the current
            // choice, here Color.
            EXPECT_EQ(option.text, "Color");
        }
        if (option.name == "resolution") {
            sawResolution = true;
            EXPECT_EQ(option.kind, DeviceOption::Kind::Fixed);
            EXPECT_EQ(option.unit, "dpi");
            EXPECT_EQ(option.minimum, 1.0);
            EXPECT_EQ(option.maximum, 2400.0);
            EXPECT_EQ(option.number, 600.0);
        }
    }
    EXPECT_TRUE(sawMode);
    EXPECT_TRUE(sawResolution);
    // Any value within 1..2400 is accepted, not only the usual steps.
    EXPECT_TRUE(source.setOption(optionIndex(source, "resolution"), 333.0));
    EXPECT_EQ(source.currentResolution(), 333.0);
    // A mode not in the device's list is refused.
    EXPECT_FALSE(source.setOption(optionIndex(source, "mode"), std::string("Infrared")));
}

TEST_F(ScannerTest, ProgressRunsOverTheBytesOfTheTransfer)
{
    ScannerManager manager;
    ScannerSource source(manager);
    ASSERT_TRUE(source.openDefault(""));
    source.setMode(ScanMode::Gray);
    source.setResolution(300.0);
    RecordingProgress progress;
    ScanStop stop;
    const AcquireResult result = source.acquire(progress, stop);
    ASSERT_EQ(result.status, AcquireResult::Status::Done);
    EXPECT_EQ(progress.begins, 1);
    EXPECT_EQ(progress.ends, 1);
    EXPECT_GT(progress.steps, 0);
    // In 8-bit gray one pixel is one byte, so width times height is the byte count of the
    // transfer.
    EXPECT_EQ(progress.max, long(result.image.picture().width()) * result.image.height());
    // The last step reports the whole count.
    EXPECT_EQ(progress.last, progress.max);

    // Without indicators nothing is reported, and the scan is the same.
    source.setShowProgress(false);
    RecordingProgress hidden;
    // Without indicators begin, step and end are never called.
    const AcquireResult again = source.acquire(hidden, stop);
    ASSERT_EQ(again.status, AcquireResult::Status::Done);
    EXPECT_EQ(hidden.begins + hidden.steps + hidden.ends, 0);
    EXPECT_EQ(again.image.picture(), result.image.picture());
}

TEST_F(ScannerTest, StopEndsTheTransferFromAnyThread)
{
    struct Case {
        const char* how;
        // The step at which the stop happens, and whether another thread or the progress itself
        // asks for it.
        int stopAtStep; // 0: before the transfer starts
        bool fromOtherThread;
        bool refuseStep;
    };
    const Case cases[] = {
        { "stopped before the start", 0, false, false },
        { "stopped by another thread mid-transfer", 3, true, false },
        { "progress asks to stop", 2, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ScannerManager manager;
        ScannerSource source(manager);
        ASSERT_TRUE(source.openDefault(""));
        source.setMode(ScanMode::Color);
        source.setResolution(600.0);
        ASSERT_TRUE(source.prepare());
        // Small reads, so the transfer takes many steps.
        ASSERT_TRUE(source.setOption(optionIndex(source, "read-limit"), 1.0));
        ASSERT_TRUE(source.setOption(optionIndex(source, "read-limit-size"), 512.0));
        ScanStop stop;
        RecordingProgress progress;
        // A stop requested before the transfer ends it before any step.
        if (c.stopAtStep == 0)
            stop.requestStop();
        progress.onStep = [&](int step) {
            if (step != c.stopAtStep)
                return true;
            if (c.refuseStep)
                return false;
            // The thread is joined before the step returns, so the stop is already set when the
            // transfer goes on.
            std::thread other([&] { stop.requestStop(); }); // as Esc does from the window's thread
            other.join();
            return true;
        };
        const AcquireResult result = source.transfer(progress, stop);
        // A stopped transfer gives no image and leaves the device closed.
        EXPECT_EQ(result.status, AcquireResult::Status::Cancelled);
        EXPECT_TRUE(result.image.empty());
        EXPECT_FALSE(source.isOpen());
        if (c.stopAtStep > 0) {
            // The transfer ends right after the step at which the stop came.
            EXPECT_EQ(progress.steps, c.stopAtStep);
        }

        // The device scans again after a stop.
        stop.reset();
        NullProgress quiet;
        EXPECT_EQ(source.acquire(quiet, stop).status, AcquireResult::Status::Done);
    }
}

/*
 * Tests that applying stored display options reads the [options] section of an INI file, maps each
 * entry onto DisplayOptions, keeps the default for any entry that is missing or does not convert,
 * applies a background override, and writes the resulting section back. Each test gets its own
 * empty temporary directory, so nothing carries over between tests apart from what a test writes
 * itself. The last test checks the byte order that colourToPixelBytes produces.
 */
#include "settings/display_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace sift;
namespace fs = std::filesystem;

namespace {

// Each instance makes a fresh directory under /tmp and removes it with everything in it on
// destruction, so every test starts with no INI file.
class TempIni {
public:
    TempIni()
    {
        // mkdtemp fills in the trailing XXXXXX in place, so the pattern has to be a writable array
        // rather than a string literal.
        char pattern[] = "/tmp/siftlab-options-XXXXXX";
        m_dir = ::mkdtemp(pattern);
    }
    ~TempIni() { fs::remove_all(m_dir); }
    // The file under this name exists only after write() or the code under test creates it.
    std::string path() const { return m_dir + "/siftlab.INI"; }
    // Binary mode keeps line endings byte for byte, and the temporary stream is flushed and closed
    // at the end of the statement.
    void write(const std::string& text) const { std::ofstream(path(), std::ios::binary) << text; }
    std::string read() const
    {
        std::ifstream in(path(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    std::string m_dir;
};

} // namespace

TEST(DisplayOptions, MissingFileGivesDefaultsAndWritesTheSection)
{
    TempIni ini;
    // With no file, the defaults apply and the whole section is written. Comparing the full text
    // checks both the key order and the True/False spelling.
    const AppliedDisplayOptions applied
        = applyStoredDisplayOptions(SettingsStore(ini.path()), BackgroundOverride::None);
    EXPECT_EQ(applied.writeError, "");
    EXPECT_EQ(applied.options, DisplayOptions {});
    EXPECT_EQ(applied.options.darkFillColour, 255u);
    EXPECT_EQ(applied.options.lightFillColour, 65535u);
    EXPECT_EQ(ini.read(),
        "[options]\nBLogo_Checked=True\nBFon_Checked=False\nRBBlack_Checked=True\nRBWhite_Checked=False\n"
        "CFill1_Selected=255\nCFill2_Selected=65535\nCLine_Selected=0\nCText_Selected=0\n");
}

TEST(DisplayOptions, StoredValuesAreMappedAndBadValuesSkipped)
{
    TempIni ini;
    // The input mixes a foreign [main] section, valid values, a word where a colour number
    // belongs, a negative colour and a boolean that is neither True nor False.
    ini.write("[main]\nShowLogoScreen=False\n\n[options]\nBFon_Checked=True\nRBBlack_Checked=False\n"
              "RBWhite_Checked=True\nCFill1_Selected=16711680\nCFill2_Selected=blue\nCLine_Selected=-16777201\n"
              "CText_Selected=33023\nBLogo_Checked=maybe\n");
    const AppliedDisplayOptions applied
        = applyStoredDisplayOptions(SettingsStore(ini.path()), BackgroundOverride::None);
    DisplayOptions expected;
    expected.darkFillColour = 16711680; // blue
    expected.lightFillColour = 65535; // "blue" does not convert: default kept
    expected.lineColour = 0; // a system colour code is no RGB value: default kept
    expected.textColour = 33023;
    expected.transparentText = true;
    expected.backgroundIsBlack = false;
    EXPECT_EQ(applied.options, expected);
    const std::string text = ini.read();
    EXPECT_NE(text.find("ShowLogoScreen=False"), std::string::npos); // other sections survive
    // What is written back is what was applied, so each rejected entry is replaced by its default.
    EXPECT_NE(text.find("CFill2_Selected=65535"), std::string::npos); // written back as taken
    EXPECT_NE(text.find("BLogo_Checked=True"), std::string::npos);
}

TEST(DisplayOptions, BackgroundOverridesRewriteTheRadioButtons)
{
    struct Case {
        bool black, white;
        BackgroundOverride override;
        bool expectBlack, expectWhite;
    };
    // Each row gives the stored black/white pair and an override, then the pair expected
    // afterwards.
    const Case cases[] = {
        { true, false, BackgroundOverride::None, true, false },
        { true, false, BackgroundOverride::Light, false, true },
        { false, true, BackgroundOverride::Dark, true, false },
        { true, false, BackgroundOverride::Opposite, false, true },
        { false, true, BackgroundOverride::Opposite, true, false },
        // Inconsistent stored pair: Opposite derives RBWhite from the new RBBlack.
        { false, false, BackgroundOverride::Opposite, true, false },
    };
    for (const Case& c : cases) {
        StoredDisplayOptions s;
        s.blackChecked = c.black;
        s.whiteChecked = c.white;
        const StoredDisplayOptions r = withBackgroundOverride(s, c.override);
        EXPECT_EQ(r.blackChecked, c.expectBlack);
        EXPECT_EQ(r.whiteChecked, c.expectWhite);
        // backgroundIsBlack follows the black radio button of the overridden pair.
        EXPECT_EQ(displayOptionsFrom(r).backgroundIsBlack, c.expectBlack);
    }
}

TEST(DisplayOptions, DetectedBackgroundIsStoredForTheOptionsDialog)
{
    TempIni ini;
    // One store serves several calls, so each call must see what the previous one wrote to the
    // file.
    const SettingsStore store(ini.path());
    EXPECT_FALSE(applyStoredDisplayOptions(store, BackgroundOverride::Light).options.backgroundIsBlack);
    // The next plain application keeps the stored choice.
    EXPECT_FALSE(applyStoredDisplayOptions(store, BackgroundOverride::None).options.backgroundIsBlack);
    EXPECT_EQ(store.readValue("options", "RBWhite_Checked"), "True");
    // Opposite turns the stored white background back to black and stores that choice too.
    EXPECT_TRUE(applyStoredDisplayOptions(store, BackgroundOverride::Opposite).options.backgroundIsBlack);
    EXPECT_EQ(store.readValue("options", "RBBlack_Checked"), "True");
}

TEST(DisplayOptions, UnwritableFileIsReportedAndValuesStillApply)
{
    // The parent folder does not exist, so the write-back can only fail.
    const SettingsStore store("/nonexistent-folder-for-siftlab/siftlab.INI");
    const AppliedDisplayOptions applied = applyStoredDisplayOptions(store, BackgroundOverride::Dark);
    // The error names the file, while the returned options still carry the Dark override.
    EXPECT_NE(applied.writeError.find("/nonexistent-folder-for-siftlab/siftlab.INI"), std::string::npos);
    EXPECT_TRUE(applied.options.backgroundIsBlack);
}

TEST(DisplayOptions, ColourToPixelBytesIsBlueGreenRed)
{
    // The low byte of the colour comes out last: 0x123456 gives 12 34 56, so red at 255 fills only
    // the third byte.
    EXPECT_EQ(colourToPixelBytes(0x00123456), (std::array<uint8_t, 3> { 0x12, 0x34, 0x56 }));
    EXPECT_EQ(colourToPixelBytes(255), (std::array<uint8_t, 3> { 0, 0, 255 })); // red
    EXPECT_EQ(colourToPixelBytes(65535), (std::array<uint8_t, 3> { 0, 255, 255 })); // yellow
}

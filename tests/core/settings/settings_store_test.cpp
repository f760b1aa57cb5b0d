#include "settings/ini_file.h"
#include "settings/settings_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace sift;
namespace fs = std::filesystem;

namespace {

class TempDir {
public:
    TempDir()
    {
        char pattern[] = "/tmp/siftlab-settings-XXXXXX";
        m_path = ::mkdtemp(pattern);
    }
    ~TempDir() { fs::remove_all(m_path); }
    std::string file(const std::string& name) const { return (fs::path(m_path) / name).string(); }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(SettingsStore, WritesASectionInTheStoredLayout)
{
    TempDir dir;
    SettingsStore store(dir.file("siftlab.INI"));
    WindowPlacement placement;
    placement.normPos = { 10, 20, 410, 320 };
    const std::vector<SettingsEntry> entries = {
        { "E2_Text", "10" },
        { "TB2_Position", "10" },
        { "UD2_Position", "10" },
        { "CBAuto_Checked", iniBool(true) },
        { "GB2_Hint", "Установить уровень сглаживания от 1 до 4." },
    };
    EXPECT_EQ(store.writeSection("flour", &placement, entries), "");
    EXPECT_EQ(readAll(store.path()),
        "[flour]\n"
        "FormVersion=0\n"
        "Flags=0\n"
        "ShowCmd=1\n"
        "PixelsPerInch=96\n"
        "MinMaxPos=-1,-1,-1,-1\n"
        "NormPos=10,20,410,320\n"
        "Visible=0\n"
        "E2_Text=10\n"
        "TB2_Position=10\n"
        "UD2_Position=10\n"
        "CBAuto_Checked=True\n"
        "GB2_Hint=Установить уровень сглаживания от 1 до 4.\n");

    const auto back = store.readPlacement("FLOUR");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->normPos, placement.normPos);
    EXPECT_EQ(store.readValue("flour", "e2_text"), "10");
}

TEST(SettingsStore, WritingOneSectionKeepsEverythingElse)
{
    TempDir dir;
    const std::string path = dir.file("siftlab.INI");
    std::ofstream(path, std::ios::binary) << "; kept comment\r\n[main]\r\nShowLogoScreen=False\r\nOther=x\r\n\r\n"
                                             "[options]\r\nBFon_Checked=True\r\n";
    SettingsStore store(path);
    EXPECT_EQ(store.writeSection("main", nullptr, { { "ShowLogoScreen", "True" }, { "New_Key", "1" } }), "");
    EXPECT_EQ(store.writeSection("jpg", nullptr, { { "E2_Text", "25" } }), "");
    EXPECT_EQ(readAll(path),
        "; kept comment\n[main]\nShowLogoScreen=True\nOther=x\nNew_Key=1\n\n[options]\nBFon_Checked=True\n"
        "\n[jpg]\nE2_Text=25\n");
}

TEST(SettingsStore, MissingKeysAndBadValuesAreReported)
{
    TempDir dir;
    SettingsStore store(dir.file("absent.INI"));
    EXPECT_FALSE(store.readValue("main", "ShowLogoScreen").has_value());
    EXPECT_TRUE(store.readSection("main", { "A", "B" }).empty());
    EXPECT_FALSE(store.readPlacement("main").has_value());

    struct Case {
        const char* text;
        std::optional<int> integer;
        std::optional<bool> boolean;
    };
    const Case cases[] = {
        { "35", 35, true },
        { " -1 ", -1, true },
        { "+7", 7, true },
        { "0", 0, false },
        { "True", std::nullopt, true },
        { "false", std::nullopt, false },
        { "", std::nullopt, std::nullopt },
        { "12a", std::nullopt, std::nullopt },
        { "99999999999", std::nullopt, std::nullopt },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseIniInt(c.text), c.integer) << c.text;
        EXPECT_EQ(parseIniBool(c.text), c.boolean) << c.text;
    }
}

TEST(SettingsStore, AnUnwritableFileGivesAnErrorNamingIt)
{
    const std::string path = "/nonexistent-folder-for-siftlab/siftlab.INI";
    SettingsStore store(path);
    const std::string error = store.writeSection("main", nullptr, { { "ShowLogoScreen", "True" } });
    EXPECT_NE(error.find(path), std::string::npos) << error;
}

TEST(SettingsStore, DefaultPathFollowsXdgConfigHome)
{
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old ? old : "";
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(SettingsStore::defaultPath(), "/tmp/cfg/siftlab.INI");
    ::setenv("XDG_CONFIG_HOME", "", 1);
    ::setenv("HOME", "/home/u", 1);
    EXPECT_EQ(SettingsStore::defaultPath(), "/home/u/.config/siftlab.INI");
    ::setenv("HOME", home.c_str(), 1);
    if (old)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

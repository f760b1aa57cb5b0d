/*
 * Tests SettingsStore against real files in a fresh temporary directory for each test. It writes
 * one section of an INI file while every other byte, section and line ending stays as it was, and
 * it reads keys and sections without regard to case. It refuses to write read-only, unreadable,
 * FIFO or oversized files, writes through symbolic links, and rereads a file that changed on disk.
 * The default path comes from the XDG_CONFIG_HOME and HOME variables. The file ends with the
 * integer and boolean parsers and the lab-settings helpers built on the store.
 */
#include "base/atomic_file.h"
#include "settings/ini_file.h"
#include "settings/lab_settings.h"
#include "settings/settings_store.h"
#include "stats/sieve_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sift;
namespace fs = std::filesystem;

namespace {

// Creates a unique directory with mkdtemp and deletes it recursively on destruction. The
// directory-entry counts below rely on it starting empty.
class TempDir {
public:
    TempDir()
    {
        char pattern[] = "/tmp/siftlab-settings-XXXXXX";
        m_path = ::mkdtemp(pattern);
    }
    ~TempDir() { fs::remove_all(m_path); }
    // Joins a file name onto the directory, whether or not the file exists yet.
    std::string file(const std::string& name) const { return (fs::path(m_path) / name).string(); }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// Reads the whole file as raw bytes, so CR LF and a missing final newline are compared exactly.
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
    // The file does not exist yet, so the first writeSection creates it.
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
    // An empty string means success. Given a placement, the window keys with their fixed values
    // come first, then the entries in the order passed.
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

    // Both lookups ignore case: FLOUR and e2_text find the section and key that were written as
    // flour and E2_Text.
    const auto back = store.readPlacement("FLOUR");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->normPos, placement.normPos);
    EXPECT_EQ(store.readValue("flour", "e2_text"), "10");
}

TEST(SettingsStore, WritingOneSectionKeepsEverythingElse)
{
    TempDir dir;
    const std::string path = dir.file("siftlab.INI");
    // The file starts with a comment before any section and uses CR LF throughout.
    std::ofstream(path, std::ios::binary) << "; kept comment\r\n[main]\r\nShowLogoScreen=False\r\nOther=x\r\n\r\n"
                                             "[options]\r\nBFon_Checked=True\r\n";
    SettingsStore store(path);
    // An existing key is replaced in its own line, and a new key goes at the end of its section,
    // before the blank line. A new section is appended after a blank separator.
    EXPECT_EQ(store.writeSection("main", nullptr, { { "ShowLogoScreen", "True" }, { "New_Key", "1" } }), "");
    EXPECT_EQ(store.writeSection("jpg", nullptr, { { "E2_Text", "25" } }), "");
    // CR LF stays, also on the changed and the new lines.
    EXPECT_EQ(readAll(path),
        "; kept comment\r\n[main]\r\nShowLogoScreen=True\r\nOther=x\r\nNew_Key=1\r\n\r\n[options]\r\n"
        "BFon_Checked=True\r\n\r\n[jpg]\r\nE2_Text=25\r\n");
}

TEST(SettingsStore, LinesTheProgramDoesNotChangeKeepTheirBytes)
{
    // Untouched, any text comes back as it was.
    for (const std::string& text : { std::string("[a]\r\nk = v \r\n\r\n;c\n[b]\nx=1"), std::string("=\n[\n]]\r\r\n"),
             std::string("no end"), std::string("\n\n[main]  ; note\r\n  Key  =  1\t\r\n") })
        EXPECT_EQ(IniFile::parse(text).serialize(), text);

    TempDir dir;
    const std::string path = dir.file("siftlab.INI");
    const std::string other = "[Other Program]\r\nkey = v\r\n  spaced=  x  \r\n; comment = kept\r\n\r\n";
    // The [main] section uses LF and has no final newline.
    std::ofstream(path, std::ios::binary) << other << "[main]\nShowLogoScreen = False\nKept = 1\nLast=3";
    SettingsStore store(path);
    // Kept, given as " 1", counts as equal to the stored 1, so its spaced line stays as it is.
    // Only ShowLogoScreen is rewritten as key=value. Last=3 gains its LF before New=4 is appended.
    EXPECT_EQ(
        store.writeSection("main", nullptr, { { "ShowLogoScreen", "True" }, { "Kept", " 1" }, { "New", "4" } }), "");
    EXPECT_EQ(readAll(path), other + "[main]\nShowLogoScreen=True\nKept = 1\nLast=3\nNew=4\n");
}

TEST(SettingsStore, AReadOnlyFileIsNeitherReplacedNorWritten)
{
    TempDir dir;
    const std::string path = dir.file("siftlab.INI");
    std::ofstream(path, std::ios::binary) << "[main]\r\nShowLogoScreen=False\r\n";
    // Mode 0444 makes the file read-only for everyone.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    SettingsStore store(path);
    // The read-only state is reported by problem() as soon as the store is built, while reading
    // still works.
    EXPECT_EQ(store.problem(), "Файл настроек " + path + " доступен только для чтения: настройки не будут сохранены.");
    EXPECT_EQ(store.readValue("main", "ShowLogoScreen"), "False");
    // The write returns no error, yet afterwards both the bytes and the 0444 mode are as they
    // were, so the file was neither rewritten nor replaced.
    EXPECT_EQ(store.writeSection("main", nullptr, { { "ShowLogoScreen", "True" } }), "");
    EXPECT_EQ(readAll(path), "[main]\r\nShowLogoScreen=False\r\n");
    struct stat st { };
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
}

TEST(SettingsStore, AnUnreadableFileIsNeverWritten)
{
    TempDir dir;
    // The child may run as another user, so the directory stays open to all. The final entry count
    // then shows that no temporary file was left behind.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    const std::string path = dir.file("siftlab.INI");
    const std::string text = "[main]\nShowLogoScreen=False\n[Other]\nx=1\n";
    std::ofstream(path, std::ios::binary) << text;
    // Mode 0 leaves the file readable only to root.
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    // root reads any file: the store runs in a child that has given up root.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // When running as root, the child switches to another user first. Every failed check exits
        // with its own code, so the parent's exit status tells which one failed.
        if (::geteuid() == 0 && ::setuid(65534) != 0)
            ::_exit(10);
        SettingsStore store(path);
        const std::string problem = store.problem();
        // rfind with position 0 is a prefix test: the message must begin with this text.
        if (problem.rfind("Не удаётся прочитать файл настроек " + path + ": " + sift::systemReason(EACCES), 0) != 0)
            ::_exit(11);
        if (store.readValue("main", "ShowLogoScreen"))
            ::_exit(12);
        // Nothing is returned as an error here, because the problem is already available through
        // problem(), and the file must stay untouched.
        if (!store.writeSection("options", nullptr, { { "BFon_Checked", "True" } }).empty())
            ::_exit(13);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Read permission is restored so that the parent can compare the bytes.
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    EXPECT_EQ(readAll(path), text);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(SettingsStore, ALinkedFileIsWrittenThroughTheLinkAndAChangeOnDiskIsSeen)
{
    TempDir dir;
    const std::string real = dir.file("real.INI");
    const std::string link = dir.file("siftlab.INI");
    std::ofstream(real, std::ios::binary) << "[main]\nA=1\n";
    fs::create_symlink(real, link);
    SettingsStore store(link);
    EXPECT_EQ(store.writeSection("main", nullptr, { { "A", "2" } }), "");
    // The link is still a link: the write went to its target instead of replacing the link with a
    // regular file.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readAll(real), "[main]\nA=2\n");
    // Another program writes the file: the next use reads it again instead of writing an old copy.
    std::ofstream(real, std::ios::binary) << "[main]\nA=2\n[theirs]\nB=3\n";
    // The outside change must survive: the new store reads the target again and only replaces A in
    // it.
    EXPECT_EQ(SettingsStore(link).writeSection("main", nullptr, { { "A", "5" } }), "");
    EXPECT_EQ(readAll(real), "[main]\nA=5\n[theirs]\nB=3\n");
    // Only real.INI and the link remain, with no temporary or backup file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST(SettingsStore, MissingKeysAndBadValuesAreReported)
{
    TempDir dir;
    // An absent file gives no value, an empty section and no placement, without any error.
    SettingsStore store(dir.file("absent.INI"));
    EXPECT_FALSE(store.readValue("main", "ShowLogoScreen").has_value());
    EXPECT_TRUE(store.readSection("main", { "A", "B" }).empty());
    EXPECT_FALSE(store.readPlacement("main").has_value());

    struct Case {
        const char* text;
        std::optional<int> integer;
        std::optional<bool> boolean;
    };
    // parseIniInt accepts surrounding spaces and a plus sign but rejects trailing letters and
    // values beyond int range. parseIniBool accepts True or False in any case and any integer,
    // with 0 meaning false.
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
    // The message names the path and ends with the system reason for ENOENT and a full stop.
    EXPECT_EQ(error, "Не удаётся записать файл настроек " + path + ": " + sift::systemReason(ENOENT) + ".");
}

TEST(SettingsStore, DefaultPathFollowsXdgConfigHome)
{
    // Both variables are saved and restored at the end so that later tests see the environment
    // unchanged.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old ? old : "";
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    // When XDG_CONFIG_HOME is set, the file lies directly in it.
    EXPECT_EQ(SettingsStore::defaultPath(), "/tmp/cfg/siftlab.INI");
    ::setenv("XDG_CONFIG_HOME", "", 1);
    ::setenv("HOME", "/home/u", 1);
    // An empty XDG_CONFIG_HOME falls back to HOME/.config.
    EXPECT_EQ(SettingsStore::defaultPath(), "/home/u/.config/siftlab.INI");
    ::setenv("HOME", home.c_str(), 1);
    if (old)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

TEST(SettingsStore, AFifoOrAnOversizedFileIsNeitherWaitedForNorRead)
{
    TempDir dir;
    // A FIFO: opening it for reading would wait for a writer for ever.
    const std::string fifo = dir.file("fifo.INI");
    // A FIFO can be opened for reading only when a writer exists, so the store has to check the
    // file type before opening it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    {
        SettingsStore store(fifo);
        EXPECT_FALSE(store.readValue("main", "ShowLogoScreen"));
        EXPECT_NE(store.problem().find("это не обычный файл"), std::string::npos) << store.problem();
        // The refused write returns no error, and the path afterwards is still a FIFO.
        EXPECT_EQ(store.writeSection("main", nullptr, { { "ShowLogoScreen", "False" } }), "");
    }
    struct stat st { };
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // Over the limit: defaults, a message, and the file stays byte for byte.
    const std::string big = dir.file("big.INI");
    std::string text = "[main]\nShowLogoScreen=False\n[junk]\n";
    // Lines are appended until the text exceeds kMaxSettingsFileBytes. Using the current size in
    // each key keeps every key unique.
    while (text.size() <= kMaxSettingsFileBytes)
        text += "k" + std::to_string(text.size()) + "=0123456789012345678901234567890123456789\n";
    std::ofstream(big, std::ios::binary) << text;
    SettingsStore store(big);
    EXPECT_FALSE(store.readValue("main", "ShowLogoScreen"));
    EXPECT_NE(store.problem().find("слишком велик"), std::string::npos) << store.problem();
    // The oversized file is not rewritten, and the next check confirms it is unchanged byte for
    // byte.
    EXPECT_EQ(store.writeSection("main", nullptr, { { "ShowLogoScreen", "True" } }), "");
    EXPECT_EQ(readAll(big), text);
}

TEST(LabSettings, SieveSeriesAndOperatorRoundTrip)
{
    TempDir dir;
    SettingsStore store(dir.file("siftlab.INI"));
    // Nothing stored, or a value that does not parse: the default series.
    EXPECT_EQ(storedSieveApertures(store), kDefaultSieveAperturesUm);
    EXPECT_EQ(storedOperator(store), "");
    // The second item is not a number, so the whole list is rejected and the default series is
    // returned.
    EXPECT_EQ(store.writeSection("lab", nullptr, { { "SieveApertures", "45, сорок" } }), "");
    EXPECT_EQ(storedSieveApertures(store), kDefaultSieveAperturesUm);

    EXPECT_EQ(storeSieveApertures(store, { 63, 125, 250.5 }), "");
    // CR and LF each become a space, which keeps the value on one line. That is why the name shows
    // two spaces.
    EXPECT_EQ(storeOperator(store, "Иванова\r\nА. П."), "");
    // The apertures are joined with a comma and a space, and 250.5 is written without trailing
    // zeros.
    EXPECT_EQ(readAll(store.path()), "[lab]\nSieveApertures=63, 125, 250.5\nOperator=Иванова  А. П.\n");
    // This is called before new stores are made on the same path, so the values below come from
    // the file as written.
    SettingsStore::forgetLoadedFiles();
    EXPECT_EQ(storedSieveApertures(SettingsStore(store.path())), (std::vector<double> { 63, 125, 250.5 }));
    EXPECT_EQ(storedOperator(SettingsStore(store.path())), "Иванова  А. П.");
}

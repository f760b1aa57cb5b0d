// The journal of analyses: schema and queries on SQLite (and on PostgreSQL when
// SIFTLAB_TEST_PG names a server, as tests/journal/postgres_run.sh does), concurrent writer
// processes, a writer killed mid-transaction, and the command line.

#include "journal/journal.h"
#include "journal_process.h"

#include "output/results_reader.h"
#include "stats/size_distribution.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using journal::Analysis;
using journal::Journal;
using journal::ParticleRow;

namespace {

// Creates a unique directory with mkdtemp, which fills in the XXXXXX of the pattern in place, and
// removes it with everything in it on destruction.
struct TempDir {
    fs::path path;
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "journal-test-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(path); }
};

// Builds count pseudo-random particles from seed, the same ones for the same seed. The length lies
// in 2..400, the width is half the length but at least 1, the area is a second draw times 3, and
// the perimeter is three times the length. lightArea is set only when light is true.
std::vector<ParticleRow> someParticles(std::size_t count, unsigned seed, bool light = false)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> size(2, 400);
    std::vector<ParticleRow> rows(count);
    for (ParticleRow& p : rows) {
        p.length = size(random);
        p.width = std::max(1.0, p.length / 2);
        p.area = size(random) * 3;
        p.perimeter = 3 * p.length;
        if (light)
            p.lightArea = p.area / 4;
    }
    return rows;
}

// An analysis with fixed text fields, for tests that compare what comes back. Figures such as n
// and x50 stay unset until journal::describe or the test fills them.
Analysis anAnalysis(const QString& sample, const QDateTime& time, int dpi = 600)
{
    Analysis a;
    a.time = time;
    a.sample = sample;
    a.operatorName = QStringLiteral("Иванова");
    a.picturePath = QStringLiteral("/data/scans/мука 1.bmp");
    a.pictureSha256 = QString(64, QLatin1Char('a'));
    a.analysis = QStringLiteral("flour");
    a.parametersJson = QStringLiteral("{\"filter\": 10}");
    a.dpi = dpi;
    return a;
}

// The same tests on each database the journal speaks to.
class JournalBackend : public ::testing::TestWithParam<const char*> {
protected:
    // The postgres parameter needs SIFTLAB_TEST_PG and is skipped without it. SQLite uses a new
    // file in this test's own temporary folder.
    void SetUp() override
    {
        if (std::string(GetParam()) == "postgres") {
            const char* server = std::getenv("SIFTLAB_TEST_PG");
            if (!server || !*server)
                GTEST_SKIP() << "PostgreSQL: SIFTLAB_TEST_PG is not set (tests/journal/postgres_run.sh sets it)";
            m_connection = QString::fromUtf8(server);
            // The server keeps its data between tests, so existing analyses are removed first.
            dropAll(); // the server lives for the whole run: each test starts from an empty journal
        } else {
            m_connection = QString::fromStdString((m_dir.path / "journal.sqlite").string());
        }
    }
    void dropAll()
    {
        // Through the journal's own connection string: remove every analysis and the version row, so
        // that the next open migrates a fresh schema.
        Journal j(m_connection);
        // Removes analyses one by one through the public interface, using the ids that list
        // returns.
        for (const Analysis& a : j.list())
            j.remove(a.id);
    }

    TempDir m_dir;
    QString m_connection;
};

// Covers the whole record, find, particles, list, samples and remove cycle on one journal.
TEST_P(JournalBackend, RecordsListsFiltersAndDeletes)
{
    Journal j(m_connection);
    EXPECT_EQ(j.schemaVersion(), Journal::kSchemaVersion);
    const QDateTime t0(QDate(2026, 3, 1), QTime(8, 0), QTimeZone::utc());
    // A name with quotes, a comma and Cyrillic goes in and out as it is.
    const QString odd = QStringLiteral("Мука в/с \"Макфа\", партия 'Б'; DROP TABLE analyses;--");
    const auto light = someParticles(50, 1, true);
    Analysis a1 = anAnalysis(odd, t0);
    journal::describe(a1, light);
    // a2 is never described and has dpi 0. Its rrsbXPrime is explicitly empty.
    Analysis a2 = anAnalysis(QStringLiteral("Крупа"), t0.addDays(1), 0);
    a2.rrsbXPrime = std::nullopt; // a fit that could not be made stays empty
    const auto plain = someParticles(30, 2);
    Analysis a3 = anAnalysis(odd, t0.addDays(2));
    journal::describe(a3, plain);
    // Ids grow in the order of recording.
    const qint64 id1 = j.record(a1, light);
    const qint64 id2 = j.record(a2, plain);
    const qint64 id3 = j.record(a3, plain);
    EXPECT_LT(id1, id2);
    EXPECT_LT(id2, id3);

    const std::optional<Analysis> back = j.find(id1);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->sample, odd);
    EXPECT_EQ(back->operatorName, a1.operatorName);
    EXPECT_EQ(back->picturePath, a1.picturePath);
    EXPECT_EQ(back->parametersJson, a1.parametersJson);
    // The UTC time comes back equal to what was stored.
    EXPECT_EQ(back->time, t0);
    EXPECT_EQ(back->dpi, 600);
    EXPECT_EQ(back->unit, QStringLiteral("mm"));
    EXPECT_EQ(back->n, 50);
    EXPECT_EQ(back->x50, a1.x50); // doubles go in and out exactly
    EXPECT_EQ(back->lognormalSigmaLn, a1.lognormalSigmaLn);
    EXPECT_FALSE(j.find(id2)->rrsbXPrime);
    // An id never given out yields an empty optional.
    EXPECT_FALSE(j.find(id3 + 100));

    // Particle rows come back in the order they were recorded.
    const std::vector<ParticleRow> rows = j.particles(id1);
    ASSERT_EQ(rows.size(), light.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].area, light[i].area);
        EXPECT_EQ(rows[i].lightArea, light[i].lightArea);
    }
    // Rows recorded without a light area read back with no lightArea.
    EXPECT_FALSE(j.particles(id2).front().lightArea);

    // Newest first; the sample filter compares whole names; dates: from included, to excluded.
    auto ids = [](const std::vector<Analysis>& list) {
        std::vector<qint64> out;
        for (const Analysis& a : list)
            out.push_back(a.id);
        return out;
    };
    // The default order is newest first by time.
    EXPECT_EQ(ids(j.list()), (std::vector<qint64> { id3, id2, id1 }));
    journal::Filter bySample;
    bySample.sample = odd;
    bySample.oldestFirst = true;
    EXPECT_EQ(ids(j.list(bySample)), (std::vector<qint64> { id1, id3 }));
    // A name that is only the start of a stored sample matches nothing.
    bySample.sample = QStringLiteral("Мука");
    EXPECT_TRUE(j.list(bySample).empty());
    journal::Filter byDate;
    // From t0+1 day to t0+2 days takes a2 at exactly the start, and excludes a3 at exactly the
    // end.
    byDate.from = t0.addDays(1);
    byDate.to = t0.addDays(2);
    EXPECT_EQ(ids(j.list(byDate)), (std::vector<qint64> { id2 }));
    // Each sample name appears once, and Крупа sorts before the odd name.
    EXPECT_EQ(j.samples(), (std::vector<QString> { QStringLiteral("Крупа"), odd }));

    // Removing succeeds once. The second call reports false, and the particles go with the
    // analysis.
    EXPECT_TRUE(j.remove(id1));
    EXPECT_FALSE(j.remove(id1));
    EXPECT_FALSE(j.find(id1));
    EXPECT_TRUE(j.particles(id1).empty());
    EXPECT_EQ(j.list().size(), 2u);
}

// Reopening keeps the data, while a schema version above kSchemaVersion makes the constructor
// throw JournalError with a message.
TEST_P(JournalBackend, ReopeningKeepsTheJournalAndANewerSchemaIsRefused)
{
    {
        Journal j(m_connection);
        Analysis a = anAnalysis(QStringLiteral("s"), QDateTime::currentDateTimeUtc());
        j.record(a, someParticles(3, 3));
    }
    EXPECT_EQ(Journal(m_connection).list().size(), 1u);
    // A journal written by a later program is left alone, with a message saying so. The version is
    // changed through a journal kept open, which then sets it back.
    Journal keeper(m_connection);
    QSqlQuery q(QSqlDatabase::database(keeper.connectionName(), false));
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE schema_version SET version = %1").arg(Journal::kSchemaVersion + 1)));
    try {
        Journal j(m_connection);
        ADD_FAILURE() << "a newer schema was opened";
    } catch (const journal::JournalError& e) {
        EXPECT_NE(std::string(e.what()).find("новее этой программы"), std::string::npos) << e.what();
    }
    // The version is set back so the final reopen, and any later use of the file, succeeds.
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE schema_version SET version = %1").arg(Journal::kSchemaVersion)));
    EXPECT_EQ(Journal(m_connection).list().size(), 1u);
}

// The name generator gives the instances readable names, SQLite and Postgres.
INSTANTIATE_TEST_SUITE_P(Backends, JournalBackend, ::testing::Values("sqlite", "postgres"),
    [](const auto& info) { return std::string(info.param) == "sqlite" ? "SQLite" : "Postgres"; });

// In CSV output, a field holding a comma, quotes or a newline is quoted with its quotes doubled.
// The time is written with milliseconds and Z, and unset fits are empty fields.
TEST(JournalFigures, CsvQuotesFieldsAndKeepsEmptyFits)
{
    Analysis a
        = anAnalysis(QStringLiteral("a,\"b\"\nc"), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 6), QTimeZone::utc()));
    a.id = 7;
    a.n = 2;
    a.x50 = 0.125;
    const std::string csv = journal::analysesCsv({ a });
    EXPECT_NE(csv.find("7,2026-01-02T03:04:05.006Z,\"a,\"\"b\"\"\nc\",Иванова,"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",\"{\"\"filter\"\": 10}\",600,px,2,0,0.125,0,0,,,,,,\n"), std::string::npos) << csv;
}

// A NaN in one row makes record throw, and the list stays empty, so none of the analysis is kept.
TEST(JournalFigures, RefusesNonFiniteParticlesAndKeepsNothing)
{
    TempDir dir;
    Journal j(QString::fromStdString((dir.path / "j.sqlite").string()));
    auto rows = someParticles(10, 4);
    rows[5].area = std::nan("");
    Analysis a = anAnalysis(QStringLiteral("s"), {});
    EXPECT_THROW(j.record(a, rows), journal::JournalError);
    EXPECT_TRUE(j.list().empty());
}

// ---------------------------------------------------------------------------------------------
// Several programs at once.

std::size_t countRows(const QString& connection, const char* sql)
{
    // The Journal is opened first, so the database is migrated before a second, plain connection
    // reads it.
    Journal j(connection); // migrated, WAL
    const QString name = QStringLiteral("count");
    std::size_t n = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(connection);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QString::fromLatin1(sql)));
        if (q.next())
            n = q.value(0).toULongLong();
    }
    QSqlDatabase::removeDatabase(name);
    return n;
}

// Four processes write 200 analyses of 40 particles each, with the writer index as both seed and
// sample suffix. Every row must arrive: 800 analyses, 4 samples and 32 000 particles.
TEST(JournalConcurrency, FourWriterProcessesRecordAll800Analyses)
{
    TempDir dir;
    const std::string db = (dir.path / "shared.sqlite").string();
    std::vector<pid_t> writers;
    for (int w = 0; w < 4; ++w)
        writers.push_back(testproc::spawnSelf({ "--writer", db, "200", "40", std::to_string(w) }));
    for (const pid_t pid : writers)
        EXPECT_EQ(testproc::waitExit(pid), 0);
    const QString connection = QString::fromStdString(db);
    EXPECT_EQ(countRows(connection, "SELECT COUNT(*) FROM analyses"), 800u);
    EXPECT_EQ(countRows(connection, "SELECT COUNT(DISTINCT sample) FROM analyses"), 4u);
    EXPECT_EQ(countRows(connection, "SELECT COUNT(*) FROM particles"), 800u * 40);
    for (int w = 0; w < 4; ++w) {
        journal::Filter f;
        f.sample = QStringLiteral("writer %1").arg(w);
        EXPECT_EQ(Journal(connection).list(f).size(), 200u);
    }
}

// A writer asked for a million analyses is killed with SIGKILL while running. Every stored
// analysis must then have exactly n particle rows, the file must pass integrity_check, and a new
// record must succeed at once.
TEST(JournalConcurrency, AWriterKilledMidTransactionLeavesTheJournalWhole)
{
    TempDir dir;
    const std::string db = (dir.path / "killed.sqlite").string();
    const QString connection = QString::fromStdString(db);
    // Analyses of 100 000 particles take a good part of a second each, so a kill at a random moment
    // after the first one lands inside a transaction almost always.
    const pid_t writer = testproc::spawnSelf({ "--writer", db, "1000000", "100000", "9" });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Polls every 20 ms until the file exists and holds one analysis, or 60 seconds pass.
    while ((!fs::exists(db) || countRows(connection, "SELECT COUNT(*) FROM analyses") < 1)
        && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // An extra 50 to 349 ms, random, so the kill lands at varying points in the write.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::random_device {}() % 300 + 50));
    kill(writer, SIGKILL);
    int status = 0;
    waitpid(writer, &status, 0);
    // Confirms the writer ended by the signal and not by exiting.
    ASSERT_TRUE(WIFSIGNALED(status));

    // Counts analyses whose n disagrees with their particle rows; a half-written analysis would
    // show up here.
    EXPECT_EQ(countRows(connection,
                  "SELECT COUNT(*) FROM analyses WHERE n <> (SELECT COUNT(*) FROM particles "
                  "WHERE analysis_id = analyses.id)"),
        0u);
    const std::size_t before = countRows(connection, "SELECT COUNT(*) FROM analyses");
    EXPECT_GE(before, 1u);
    {
        Journal j(connection);
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        raw.setDatabaseName(connection);
        ASSERT_TRUE(raw.open());
        QSqlQuery q(raw);
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA integrity_check")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("ok"));
        // The query is finished and the connection closed before the scope ends, so removeDatabase
        // later finds nothing in use.
        q.finish();
        raw.close();
        // And it takes new analyses at once (no lock left behind).
        Analysis a = anAnalysis(QStringLiteral("after"), {});
        journal::describe(a, someParticles(5, 5));
        j.record(a, someParticles(5, 5));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    // The new analysis adds exactly one row to those that survived the kill.
    EXPECT_EQ(countRows(connection, "SELECT COUNT(*) FROM analyses"), before + 1);
}

// ---------------------------------------------------------------------------------------------
// The command line: siftlab-cli runs siftlab-lab from its own folder.

struct Outcome {
    // Exit status as waitExit returns it, -1 when killed or not started, plus the captured stdout
    // and stderr text.
    int status = -1;
    std::string out;
    std::string err;
};

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs program with its output sent to out.txt and err.txt in dir, truncated on each run, then
// reads both back.
Outcome runProgram(const std::string& program, const std::vector<std::string>& args, const fs::path& dir)
{
    const fs::path out = dir / "out.txt";
    const fs::path err = dir / "err.txt";
    Outcome r;
    r.status = testproc::waitExit(testproc::spawn(program, args, out.string(), err.string()));
    r.out = readAll(out);
    r.err = readAll(err);
    return r;
}

Outcome cli(const std::vector<std::string>& args, const fs::path& dir)
{
    return runProgram(SIFTLAB_CLI, args, dir);
}

// The value after "name" at the start of a line of text output.
std::string field(const std::string& text, const std::string& name)
{
    const std::size_t at = text.find("\n" + name + " ");
    if (at == std::string::npos)
        return {};
    const std::size_t start = text.find_first_not_of(' ', at + name.size() + 1);
    return text.substr(start, text.find('\n', start) - start);
}

// A 300-particle results file is recorded with record, and x10, x50, x90 and the span printed by
// show must equal those of psd at 600 dpi. list filters by sample or date, export writes the
// filtered CSV, and errors exit with 1 or 2.
TEST(JournalCommandLine, RecordedFiguresAreThoseOfPsdAndListShowExportFindThem)
{
    TempDir dir;
    const std::string db = (dir.path / "j.sqlite").string();
    // A results file of 300 particles: length width area perimeter, CR LF.
    std::string results;
    // Values are written as integers, space-separated with a trailing space, one particle per CR
    // LF line.
    for (const ParticleRow& p : someParticles(300, 7))
        results += std::to_string(int(p.length)) + " " + std::to_string(int(p.width)) + " "
            + std::to_string(int(p.area)) + " " + std::to_string(int(p.perimeter)) + " \r\n";
    const fs::path file = dir.path / "r.txt";
    std::ofstream(file, std::ios::binary) << results;

    const Outcome recorded = cli({ "journal", "record", "--db", db, "--dpi", "600", "--sample", "Мука 1", "--operator",
                                     "Петров", "--analysis", "flour", file.string() },
        dir.path);
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    // The first analysis in a new journal prints id 1.
    EXPECT_EQ(recorded.out, "1\n");
    const Outcome psd = cli({ "psd", "--mm", "600", file.string() }, dir.path);
    ASSERT_EQ(psd.status, 0) << psd.err;
    const Outcome shown = cli({ "journal", "show", "1", "--db", db }, dir.path);
    ASSERT_EQ(shown.status, 0) << shown.err;
    for (const char* name : { "x10", "x50", "x90", "размах" }) {
        SCOPED_TRACE(name);
        const std::string expected = field("\n" + psd.out, name);
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(field(shown.out, name), expected);
    }
    EXPECT_EQ(field(shown.out, "n"), "300");
    EXPECT_EQ(field(shown.out, "образец"), "Мука 1");

    // A second analysis for another sample gets id 2, which the export filter must keep apart.
    cli({ "journal", "record", "--db", db, "--sample", "Крупа", file.string() }, dir.path);
    const Outcome listed = cli({ "journal", "list", "--db", db, "--sample", "Мука 1" }, dir.path);
    EXPECT_EQ(listed.status, 0);
    EXPECT_NE(listed.out.find("Мука 1"), std::string::npos);
    EXPECT_EQ(listed.out.find("Крупа"), std::string::npos);
    // A date range holding no analyses exits with 1.
    EXPECT_EQ(cli({ "journal", "list", "--db", db, "--from", "2000-01-01", "--to", "2000-12-31" }, dir.path).status, 1);

    const fs::path csv = dir.path / "export.csv";
    EXPECT_EQ(cli({ "journal", "export", "--db", db, "--sample", "Крупа", "--csv", csv.string() }, dir.path).status, 0);
    const std::string exported = readAll(csv);
    EXPECT_EQ(exported.rfind("id,time,sample,", 0), 0u);
    EXPECT_NE(exported.find("\n2,"), std::string::npos);
    EXPECT_EQ(exported.find("\n1,"), std::string::npos);

    // An unknown id exits with 1. A date not in the ГГГГ-ММ-ДД form is a usage error and exits
    // with 2.
    const Outcome missing = cli({ "journal", "show", "9", "--db", db }, dir.path);
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("siftlab-cli journal: анализа 9 нет"), std::string::npos) << missing.err;
    const Outcome bad = cli({ "journal", "list", "--db", db, "--from", "вчера" }, dir.path);
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("ГГГГ-ММ-ДД"), std::string::npos) << bad.err;
}

// A copy of the command in a folder without siftlab-lab exits with 2, naming the path where it
// looked.
TEST(JournalCommandLine, WithoutTheCompanionTheCommandSaysSo)
{
    TempDir dir;
    const fs::path alone = dir.path / "siftlab-cli";
    fs::copy_file(SIFTLAB_CLI, alone);
    const Outcome r = runProgram(alone.string(), { "journal", "list" }, dir.path);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("нет программы " + (dir.path / "siftlab-lab").string()), std::string::npos) << r.err;
}

// The odd name has quotes, $(x) and a newline. It reaches the command as a single argument, and
// the analysis stores it as its path and stem. "--operator=--help" is taken as a value and not as
// an option.
TEST(JournalCommandLine, BatchRecordsEachPictureWhateverItsName)
{
    TempDir dir;
    const std::string db = (dir.path / "j.sqlite").string();
    const fs::path odd = dir.path / "мука 'a' \"b\" $(x)\n.bmp";
    const fs::path plain = dir.path / "second.bmp";
    fs::copy_file(fs::path(SIFTLAB_SAMPLES) / "flour_bin.bmp", odd);
    fs::copy_file(fs::path(SIFTLAB_SAMPLES) / "flour_bin.bmp", plain);
    const Outcome without = cli({ "batch", "flour", odd.string(), plain.string() }, dir.path);
    const fs::path tmp = dir.path / "tmp";
    fs::create_directory(tmp);
    // An empty TMPDIR is set only for the journaling run, so the check at the end can see that its
    // temporary files were removed.
    setenv("TMPDIR", tmp.c_str(), 1);
    const Outcome with = cli({ "batch", "flour", "--journal", "--db", db, "--operator=--help", "--dpi", "1200",
                                 odd.string(), plain.string() },
        dir.path);
    unsetenv("TMPDIR");
    ASSERT_EQ(with.status, 0) << with.err;
    // Journaling does not change the table printed.
    EXPECT_EQ(with.out, without.out); // the table is the same
    Journal j(QString::fromStdString(db));
    journal::Filter oldestFirst;
    oldestFirst.oldestFirst = true;
    const std::vector<Analysis> all = j.list(oldestFirst);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].picturePath.toStdString(), odd.string());
    EXPECT_EQ(all[0].sample.toStdString(), odd.stem().string());
    EXPECT_EQ(all[0].operatorName, QStringLiteral("--help"));
    EXPECT_EQ(all[0].dpi, 1200);
    EXPECT_EQ(all[0].analysis, QStringLiteral("flour"));
    // Both pictures are copies of one file, so the first analysis's digest equals the digest of
    // the second copy.
    EXPECT_EQ(all[0].pictureSha256, journal::fileSha256(QString::fromStdString(plain.string())));
    EXPECT_EQ(all[0].pictureSha256.size(), 64);
    // Both pictures are the same: each analysis holds that picture's rows only.
    EXPECT_EQ(all[0].n, all[1].n);
    // One output line is not a particle, and the remaining lines equal the two analyses' particle
    // counts together.
    const std::size_t lines = std::count(with.out.begin(), with.out.end(), '\n') - 1;
    EXPECT_EQ(std::size_t(all[0].n + all[1].n), lines);
    // The temporary results files and their list are gone.
    EXPECT_TRUE(fs::is_empty(tmp));
}

} // namespace

// The writer process of the concurrency tests: DB COUNT PARTICLES WRITER.
int writerMain(char** argv)
{
    // Arguments: argv[2] is the journal, argv[3] the number of analyses, argv[4] the particles in
    // each, and argv[5] the writer index. The index seeds the rows and names the sample.
    Journal j(QString::fromUtf8(argv[2]));
    const int count = std::atoi(argv[3]);
    const std::size_t particles = std::size_t(std::atoll(argv[4]));
    const int writer = std::atoi(argv[5]);
    const std::vector<ParticleRow> rows = someParticles(particles, unsigned(writer));
    Analysis base = anAnalysis(QStringLiteral("writer %1").arg(writer), {});
    journal::describe(base, rows);
    // Records the same rows count times, each analysis a copy of base with its time cleared.
    for (int i = 0; i < count; ++i) {
        Analysis a = base;
        a.time = {};
        j.record(a, rows);
    }
    return 0;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // With exactly the writer arguments, the program acts as a writer instead of running tests. An
    // exception prints its message and exits with 1, which the concurrency tests see through
    // waitExit.
    if (argc == 6 && std::string(argv[1]) == "--writer") {
        try {
            return writerMain(argv);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "writer: %s\n", e.what());
            return 1;
        }
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

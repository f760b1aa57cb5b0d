#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace journal {

/// Thrown by the journal; the message is for the user (Russian).
class JournalError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// One particle of an analysis, in pixels as the results file holds it.
struct ParticleRow {
    double length = 0;
    double width = 0;
    double area = 0;
    double perimeter = 0;
    std::optional<double> lightArea; ///< groats only
};

/// One analysis in the journal. The figures describe the distribution of the equivalent circle
/// diameters (from the areas), by number, as `siftlab-cli psd --mm DPI` gives them: in millimetres
/// when dpi is above 0, else in pixels (unit "mm" or "px").
struct Analysis {
    qint64 id = 0; ///< given by the journal
    QDateTime time; ///< UTC, to the millisecond
    QString sample;
    QString operatorName;
    QString picturePath;
    QString pictureSha256; ///< lower-case hex, empty when the picture could not be read
    QString analysis; ///< e.g. "flour", "grain", "groats"
    QString parametersJson; ///< the analysis parameters as a JSON object
    int dpi = 0;
    QString unit = QStringLiteral("px");
    qint64 n = 0;
    double x10 = 0, x50 = 0, x90 = 0, span = 0;
    std::optional<double> rrsbXPrime, rrsbN, rrsbR2;
    std::optional<double> lognormalMedian, lognormalSigmaLn, lognormalR2;
};

/// The figures a trend can follow, with their column names.
struct Figure {
    const char* column;
    const char* caption;
};
const std::vector<Figure>& trendFigures();
/// The value of the figure named column in a, empty when the analysis has none.
std::optional<double> figureValue(const Analysis& a, std::string_view column);

/// Which analyses list() returns: all by default; sample compares whole names; from/to bound the
/// time (from included, to excluded) when valid. Newest first unless oldestFirst.
struct Filter {
    QString sample;
    QDateTime from;
    QDateTime to;
    bool oldestFirst = false;
    int limit = 0; ///< 0: no limit
};

/// Fills the figures of a (n, x10, x50, x90, span, fits, unit) from the particles at a.dpi with the
/// core's size distribution of the equivalent circle diameters. Throws JournalError when the
/// particles give no distribution (fewer than two).
void describe(Analysis& a, const std::vector<ParticleRow>& particles);

/// The particles of a results file's text (pixels). Throws JournalError with the reader's message.
std::vector<ParticleRow> particlesOfResults(std::string_view text);

/// The SHA-256 of a file in lower-case hex, empty when it cannot be read.
QString fileSha256(const QString& path);

/// Where the journal lies when no connection string is given: $XDG_DATA_HOME/siftlab/journal.sqlite
/// (~/.local/share/siftlab/journal.sqlite).
QString defaultJournalPath();

/// The connection string in force: SIFTLAB_JOURNAL from the environment, else the default file.
QString defaultConnection();

/// A journal of analyses over Qt SQL. The connection string is a file path (SQLite, driver QSQLITE;
/// "sqlite:" may precede it) or a "postgresql://user:password@host:port/database" address (driver
/// QPSQL; host may be a socket folder given as ?host=/path). Opening creates the schema or migrates it
/// to kSchemaVersion. SQLite journals run in WAL mode with a busy timeout, so several programs may
/// write at once; every write is one transaction.
///
/// One Journal is one connection, for the thread that made it.
class Journal {
public:
    static constexpr int kSchemaVersion = 1;

    explicit Journal(const QString& connection = defaultConnection());
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    bool isPostgres() const { return m_postgres; }
    /// The Qt SQL connection's name (QSqlDatabase::database(name)), for tests and tools.
    const QString& connectionName() const { return m_name; }
    int schemaVersion();

    /// Records a and its particles in one transaction and returns the new id (also set in a). A time
    /// left invalid is taken as now.
    qint64 record(Analysis& a, const std::vector<ParticleRow>& particles);
    std::vector<Analysis> list(const Filter& filter = {});
    std::optional<Analysis> find(qint64 id);
    std::vector<ParticleRow> particles(qint64 id);
    /// Deletes the analysis and its particles; false when there was none.
    bool remove(qint64 id);
    /// The sample names in use, sorted.
    std::vector<QString> samples();

private:
    void migrate();
    void begin();
    void commit();
    void rollback();

    QString m_name;
    bool m_postgres = false;
};

/// The trend of one figure: the analyses that have it, oldest first, with the Shewhart chart's centre
/// line and ±3 sigma limits (sift::controlLimits) over them.
struct Trend {
    std::vector<QDateTime> times;
    std::vector<double> values;
    std::vector<qint64> ids;
    double mean = 0, sigma = 0, lower = 0, upper = 0;
    std::vector<std::size_t> outside; ///< indices of the points beyond a limit
};
Trend trendOf(std::vector<Analysis> analyses, std::string_view column);
/// The trend as CSV: "id,time,<column>,mean,lower,upper" and a line per point.
std::string trendCsv(const Trend& trend, std::string_view column);

/// The analyses as CSV (a header line, one line per analysis, UTF-8, RFC 4180 quoting).
std::string analysesCsv(const std::vector<Analysis>& list);

} // namespace journal

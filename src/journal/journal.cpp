/*
 * Keeps a journal of particle-size analyses in SQLite or PostgreSQL through Qt SQL. A Journal
 * opens its own uniquely named connection, applies dialect settings and migrates the schema under
 * a lock. It then records an analysis row together with its particle rows, and lists, finds and
 * removes analyses. Every method looks the connection up again by m_name, and each write runs
 * between begin and commit, with rollback and a rethrow on any exception. Free functions derive an
 * analysis's figures from particle areas, read particle rows from results text, build a
 * control-chart trend over one figure column and export analyses and trends as CSV.
 */
#include "journal/journal.h"

#include "output/results_reader.h"
#include "stats/control_chart.h"
#include "stats/size_distribution.h"

#include <QAtomicInteger>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>
#include <QVariant>

#include <charconv>
#include <cmath>
#include <numbers>

namespace journal {

namespace {

// The analyses' columns after id, in the order of the INSERT and of every SELECT.
const char kColumns[] = "recorded_at, sample, operator, picture_path, picture_sha256, analysis, parameters, dpi, "
                        "unit, n, x10, x50, x90, span, rrsb_x_prime, rrsb_n, rrsb_r2, lognormal_median, "
                        "lognormal_sigma_ln, lognormal_r2";

// Times are stored as text, ISO 8601 in UTC to the millisecond, so that they sort and compare as
// text in both SQLite and PostgreSQL.
QString timeText(const QDateTime& time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

// Text columns are NOT NULL: a null QString goes in as empty text.
QVariant textValue(const QString& s)
{
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

QVariant optionalValue(const std::optional<double>& v)
{
    // A missing value is bound as a typed null double, so the driver writes SQL NULL into a DOUBLE
    // PRECISION column.
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Double));
}

std::optional<double> optionalOf(const QVariant& v)
{
    // A SQL NULL reads back as nullopt, so an absent fit stays absent after a round trip.
    if (v.isNull())
        return std::nullopt;
    return v.toDouble();
}

[[noreturn]] void fail(const QString& what, const QSqlError& error)
{
    // The message is the journal prefix, then what failed, then the driver's own error text.
    throw JournalError(
        (QStringLiteral("Журнал анализов: ") + what + QStringLiteral(": ") + error.text()).toStdString());
}

void run(QSqlQuery& q, const QString& sql)
{
    if (!q.exec(sql))
        fail(QStringLiteral("запрос не выполнен"), q.lastError());
}

void run(QSqlQuery& q)
{
    if (!q.exec())
        fail(QStringLiteral("запрос не выполнен"), q.lastError());
}

Analysis analysisOf(const QSqlQuery& q)
{
    Analysis a;
    // Column 0 is id and columns 1 to 20 follow kColumns in order, so any change to kColumns must
    // be mirrored here.
    a.id = q.value(0).toLongLong();
    a.time = QDateTime::fromString(q.value(1).toString(), Qt::ISODateWithMs);
    // The stored text is always UTC, so the spec is set to UTC whatever the parse produced; text
    // that does not parse leaves an invalid time.
    a.time.setTimeSpec(Qt::UTC);
    a.sample = q.value(2).toString();
    a.operatorName = q.value(3).toString();
    a.picturePath = q.value(4).toString();
    a.pictureSha256 = q.value(5).toString();
    a.analysis = q.value(6).toString();
    a.parametersJson = q.value(7).toString();
    a.dpi = q.value(8).toInt();
    a.unit = q.value(9).toString();
    a.n = q.value(10).toLongLong();
    a.x10 = q.value(11).toDouble();
    a.x50 = q.value(12).toDouble();
    a.x90 = q.value(13).toDouble();
    a.span = q.value(14).toDouble();
    a.rrsbXPrime = optionalOf(q.value(15));
    a.rrsbN = optionalOf(q.value(16));
    a.rrsbR2 = optionalOf(q.value(17));
    a.lognormalMedian = optionalOf(q.value(18));
    a.lognormalSigmaLn = optionalOf(q.value(19));
    a.lognormalR2 = optionalOf(q.value(20));
    return a;
}

// Shortest text that reads back as the same double.
void appendNumber(std::string& out, double v)
{
    char buffer[32];
    // to_chars writes the shortest round-trip form with a '.' regardless of locale, so 0.1 becomes
    // "0.1" and the text is valid in SQL and CSV. 32 characters are enough for any double.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, v);
    out.append(buffer, written.ptr);
}

// The schema steps: step i takes the journal from version i to i + 1. Each is run in one
// transaction with the version update; the dialects differ only in the key column.
std::vector<QString> migrationStep(int from, bool postgres)
{
    // In SQLite, INTEGER PRIMARY KEY becomes the rowid and is assigned automatically; BIGSERIAL
    // does the same in PostgreSQL.
    const QString key = postgres ? QStringLiteral("BIGSERIAL PRIMARY KEY") : QStringLiteral("INTEGER PRIMARY KEY");
    const QString real = QStringLiteral("DOUBLE PRECISION");
    switch (from) {
    // Step 0 creates both tables. The sample/time index serves list's filter on sample with time
    // order, and the time index serves its time range. The cascade in SQLite works only with
    // foreign_keys on, which the constructor sets.
    case 0:
        return {
            QStringLiteral("CREATE TABLE analyses (id %1, recorded_at TEXT NOT NULL, sample TEXT NOT NULL, "
                           "operator TEXT NOT NULL, picture_path TEXT NOT NULL, picture_sha256 TEXT NOT NULL, "
                           "analysis TEXT NOT NULL, parameters TEXT NOT NULL, dpi INTEGER NOT NULL, unit TEXT NOT "
                           "NULL, n BIGINT NOT NULL, x10 %2, x50 %2, x90 %2, span %2, rrsb_x_prime %2, rrsb_n %2, "
                           "rrsb_r2 %2, lognormal_median %2, lognormal_sigma_ln %2, lognormal_r2 %2)")
                .arg(key, real),
            QStringLiteral("CREATE INDEX analyses_sample_time ON analyses (sample, recorded_at)"),
            QStringLiteral("CREATE INDEX analyses_time ON analyses (recorded_at)"),
            // SQLite keeps the particles clustered by their key (no rowid and no second index to
            // fill): an analysis's rows are appended in key order and read back in one range.
            QStringLiteral("CREATE TABLE particles (analysis_id BIGINT NOT NULL REFERENCES analyses (id) ON DELETE "
                           "CASCADE, number INTEGER NOT NULL, length %1 NOT NULL, width %1 NOT NULL, area %1 NOT "
                           "NULL, perimeter %1 NOT NULL, light_area %1, PRIMARY KEY (analysis_id, number))%2")
                .arg(real, postgres ? QString() : QStringLiteral(" WITHOUT ROWID")),
        };
    // Versions without a step return no statements; migrate asks only for versions below
    // kSchemaVersion.
    default:
        return {};
    }
}

} // namespace

const std::vector<Figure>& trendFigures()
{
    // Each pair is a column name and its display label; the names match figureValue's cases. The
    // R² columns are not offered.
    static const std::vector<Figure> figures {
        { "x50", "x50" },
        { "x10", "x10" },
        { "x90", "x90" },
        { "span", "span" },
        { "n", "Число частиц" },
        { "rrsb_x_prime", "RRSB x'" },
        { "rrsb_n", "RRSB n" },
        { "lognormal_median", "Логнорм. медиана" },
        { "lognormal_sigma_ln", "Логнорм. sigma_ln" },
    };
    return figures;
}

std::optional<double> figureValue(const Analysis& a, std::string_view column)
{
    // An unknown column, including the R² ones, gives nullopt, so trendOf over such a column
    // collects no points.
    if (column == "x50")
        return a.x50;
    if (column == "x10")
        return a.x10;
    if (column == "x90")
        return a.x90;
    if (column == "span")
        return a.span;
    if (column == "n")
        return double(a.n);
    if (column == "rrsb_x_prime")
        return a.rrsbXPrime;
    if (column == "rrsb_n")
        return a.rrsbN;
    if (column == "lognormal_median")
        return a.lognormalMedian;
    if (column == "lognormal_sigma_ln")
        return a.lognormalSigmaLn;
    return std::nullopt;
}

void describe(Analysis& a, const std::vector<ParticleRow>& particles)
{
    // The equivalent circle diameter of each particle, as psd computes it from the area column.
    const double factor = a.dpi > 0 ? 25.4 / a.dpi : 1.0;
    // The factor is millimetres per pixel, and with no dpi the sizes stay in pixels. For example,
    // an area of 100 px² at 600 dpi gives sqrt(400 / π) = 11.28 px, times 0.04233, which is 0.478
    // mm.
    std::vector<double> sizes;
    sizes.reserve(particles.size());
    for (const ParticleRow& p : particles)
        sizes.push_back(std::sqrt(4 * std::max(0.0, p.area) / std::numbers::pi) * factor);
    sift::SizeDistribution d;
    try {
        // Default options and classing are used; a computation error is rethrown as JournalError
        // with the same text.
        d = sift::sizeDistribution(sizes, {}, sift::SizeClassing {});
    } catch (const sift::SizeDistributionError& e) {
        throw JournalError(e.what());
    }
    a.unit = a.dpi > 0 ? QStringLiteral("mm") : QStringLiteral("px");
    a.n = qint64(d.n);
    a.x10 = d.x10;
    a.x50 = d.x50;
    a.x90 = d.x90;
    a.span = d.span;
    // Every fit field is cleared first, so a reused Analysis keeps no values from an earlier fit
    // that is now absent.
    a.rrsbXPrime = a.rrsbN = a.rrsbR2 = std::nullopt;
    a.lognormalMedian = a.lognormalSigmaLn = a.lognormalR2 = std::nullopt;
    if (d.rrsb) {
        a.rrsbXPrime = d.rrsb->xPrime;
        a.rrsbN = d.rrsb->n;
        a.rrsbR2 = d.rrsb->r2;
    }
    if (d.lognormal) {
        a.lognormalMedian = d.lognormal->median;
        a.lognormalSigmaLn = d.lognormal->sigmaLn;
        a.lognormalR2 = d.lognormal->r2;
    }
}

std::vector<ParticleRow> particlesOfResults(std::string_view text)
{
    sift::ResultsContent content;
    const sift::ReadResult read = sift::parseResults(text, content);
    if (!read.ok)
        throw JournalError(read.error);
    // Lists 0 to 3 are length, width, area and perimeter; the light area is read only when a
    // record has more than four values.
    std::vector<ParticleRow> rows(content.recordCount());
    const bool light = content.valuesPerRecord() > 4;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].length = content.values[0][i];
        rows[i].width = content.values[1][i];
        rows[i].area = content.values[2][i];
        rows[i].perimeter = content.values[3][i];
        if (light)
            rows[i].lightArea = content.values[4][i];
    }
    return rows;
}

QString fileSha256(const QString& path)
{
    QFile file(path);
    // An empty path or a file that cannot be opened gives an empty hash instead of an exception.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData reads the whole file and returns false if a read fails; that case also gives an
    // empty string.
    if (!hash.addData(&file))
        return {};
    // The result is 64 lowercase hexadecimal characters.
    return QString::fromLatin1(hash.result().toHex());
}

QString defaultJournalPath()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules require, and
    // ~/.local/share is used instead.
    if (data.isEmpty() || !QDir::isAbsolutePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/siftlab/journal.sqlite");
}

QString defaultConnection()
{
    // A non-empty SIFTLAB_JOURNAL overrides the default SQLite file.
    const QString given = qEnvironmentVariable("SIFTLAB_JOURNAL");
    return given.isEmpty() ? defaultJournalPath() : given;
}

Journal::Journal(const QString& connection)
{
    static QAtomicInteger<quint64> counter;
    // The atomic counter gives each Journal its own connection name, such as siftlab-journal-0 and
    // then siftlab-journal-1, so several can be open at once.
    m_name = QStringLiteral("siftlab-journal-%1").arg(counter.fetchAndAddRelaxed(1));
    // Only these two URL schemes select PostgreSQL. Any other text is a SQLite path, optionally
    // prefixed with "sqlite:".
    m_postgres
        = connection.startsWith(QLatin1String("postgresql://")) || connection.startsWith(QLatin1String("postgres://"));
    QSqlDatabase db;
    if (m_postgres) {
        const QUrl url(connection);
        if (!url.isValid())
            throw JournalError("Журнал анализов: неверный адрес сервера PostgreSQL.");
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        QString host = url.host();
        const QUrlQuery query(url);
        // A host query item overrides the URL's host, so a server can be named with ?host=... when
        // the URL's authority has none.
        if (query.hasQueryItem(QStringLiteral("host")))
            host = query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded);
        db.setHostName(host);
        if (url.port() > 0)
            db.setPort(url.port());
        // The database name is the URL path without its leading slash: "/lab" gives "lab".
        db.setDatabaseName(url.path().mid(1));
        // Percent-encoded characters in the user name and password are decoded before they reach
        // the driver.
        db.setUserName(url.userName(QUrl::FullyDecoded));
        db.setPassword(url.password(QUrl::FullyDecoded));
    } else {
        QString path = connection;
        if (path.startsWith(QLatin1String("sqlite:")))
            path = path.mid(7);
        if (path.isEmpty())
            path = defaultJournalPath();
        const QFileInfo info(path);
        // mkpath also succeeds when the folder already exists.
        if (!QDir().mkpath(info.absolutePath()))
            throw JournalError(
                ("Журнал анализов: не удаётся создать папку " + info.absolutePath() + QStringLiteral("."))
                    .toStdString());
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        // Other programs may be writing: wait for them up to 30 s rather than fail.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
    }
    if (!db.isValid()) {
        // Every QSqlDatabase copy must be released before removeDatabase, so the handle is reset
        // first; the same pattern repeats below.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw JournalError(std::string("Журнал анализов: нет драйвера Qt SQL ") + (m_postgres ? "QPSQL" : "QSQLITE")
            + " (пакет libqt6sql6-" + (m_postgres ? "psql" : "sqlite") + ").");
    }
    if (!db.open()) {
        const QSqlError error = db.lastError();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        fail(QStringLiteral("не удаётся открыть %1").arg(connection), error);
    }
    try {
        if (m_postgres) {
            QSqlQuery q(db);
            // "relation already exists, skipping" and the like are no news for the user.
            run(q, QStringLiteral("SET client_min_messages TO WARNING"));
        } else {
            QSqlQuery q(db);
            // WAL lets readers go on while one program writes; NORMAL synchronisation is safe with WAL
            // (a crash loses at most the last transactions, never the file's integrity).
            run(q, QStringLiteral("PRAGMA journal_mode=WAL"));
            run(q, QStringLiteral("PRAGMA synchronous=NORMAL"));
            // SQLite turns foreign keys on per connection, so REFERENCES and ON DELETE CASCADE
            // hold only with this setting.
            run(q, QStringLiteral("PRAGMA foreign_keys=ON"));
        }
        migrate();
    } catch (...) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw;
    }
}

Journal::~Journal()
{
    {
        // Passing false looks up the existing connection without reopening it.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

void Journal::begin()
{
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    // SQLite: take the write lock at once, so that the busy timeout applies to the whole transaction
    // (a deferred one that later needs to write could fail at once on a busy snapshot).
    run(q, m_postgres ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
}

void Journal::commit()
{
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    run(q, QStringLiteral("COMMIT"));
}

void Journal::rollback()
{
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    // The result is ignored because rollback runs inside catch blocks, where the original
    // exception must propagate.
    q.exec(QStringLiteral("ROLLBACK"));
}

int Journal::schemaVersion()
{
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    // A missing table or an empty one reads as version 0.
    if (!q.exec(QStringLiteral("SELECT version FROM schema_version")) || !q.next())
        return 0;
    return q.value(0).toInt();
}

void Journal::migrate()
{
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    QSqlQuery q(db);
    begin();
    try {
        if (m_postgres)
            // One program at a time creates or migrates the schema (the number is the journal's own).
            run(q, QStringLiteral("SELECT pg_advisory_xact_lock(5151201)"));
        // The version table holds a single row; it is created inside the transaction, so a failed
        // first migration leaves no trace in PostgreSQL.
        run(q, QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)"));
        run(q, QStringLiteral("SELECT version FROM schema_version"));
        int version = 0;
        if (q.next())
            version = q.value(0).toInt();
        else
            run(q, QStringLiteral("INSERT INTO schema_version (version) VALUES (0)"));
        // finish releases the SELECT's result before q runs the statements that follow.
        q.finish();
        // A journal written by a newer program is refused rather than changed.
        if (version > kSchemaVersion)
            throw JournalError(
                ("Журнал анализов: версия схемы " + QString::number(version) + QStringLiteral(" новее этой программы (")
                    + QString::number(kSchemaVersion) + QStringLiteral("); обновите программу."))
                    .toStdString());
        // Starting at version 0 with kSchemaVersion 1, step 0 runs and then the row is set to 1.
        // All steps share one transaction, so a failed step leaves the version unchanged.
        for (; version < kSchemaVersion; ++version) {
            for (const QString& statement : migrationStep(version, m_postgres))
                run(q, statement);
            run(q, QStringLiteral("UPDATE schema_version SET version = %1").arg(version + 1));
        }
        commit();
    } catch (...) {
        rollback();
        throw;
    }
}

qint64 Journal::record(Analysis& a, const std::vector<ParticleRow>& particles)
{
    // An unset time becomes the current time. Either way the time is converted to UTC and written
    // back into the caller's Analysis.
    if (!a.time.isValid())
        a.time = QDateTime::currentDateTimeUtc();
    a.time = a.time.toUTC();
    // Particle numbers are formatted into SQL text, where infinity or NaN would not be valid
    // numbers, so they are refused before anything is written.
    for (const ParticleRow& p : particles)
        if (!std::isfinite(p.length) || !std::isfinite(p.width) || !std::isfinite(p.area) || !std::isfinite(p.perimeter)
            || (p.lightArea && !std::isfinite(*p.lightArea)))
            throw JournalError("Журнал анализов: в таблице частиц есть нечисловое значение.");
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    begin();
    try {
        QSqlQuery q(db);
        // RETURNING id hands back the new key as a result row in both dialects, which next() then
        // reads.
        q.prepare(QStringLiteral("INSERT INTO analyses (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                 "?, ?, ?, ?) RETURNING id")
                      .arg(QLatin1String(kColumns)));
        // Values are bound in kColumns order. An empty parameter text is stored as "{}", and an
        // absent fit is stored as NULL.
        const QVariant values[] = { timeText(a.time), textValue(a.sample), textValue(a.operatorName),
            textValue(a.picturePath), textValue(a.pictureSha256), textValue(a.analysis),
            a.parametersJson.isEmpty() ? QStringLiteral("{}") : a.parametersJson, a.dpi, textValue(a.unit),
            QVariant(a.n), a.x10, a.x50, a.x90, a.span, optionalValue(a.rrsbXPrime), optionalValue(a.rrsbN),
            optionalValue(a.rrsbR2), optionalValue(a.lognormalMedian), optionalValue(a.lognormalSigmaLn),
            optionalValue(a.lognormalR2) };
        for (const QVariant& v : values)
            q.addBindValue(v);
        run(q);
        if (!q.next())
            fail(QStringLiteral("нет номера записи"), q.lastError());
        const qint64 id = q.value(0).toLongLong();
        // The insert's result is released so that q can run the particle statements.
        q.finish();
        // The particles go in as multi-row statements of numbers we format ourselves (finite doubles
        // only, checked above): one statement per 1000 rows instead of 200 000 bound statements.
        const std::string head = "INSERT INTO particles (analysis_id, number, length, width, area, perimeter, "
                                 "light_area) VALUES ";
        constexpr std::size_t kChunk = 1000;
        std::string sql;
        // Particles go in chunks: 2500 of them make statements of 1000, 1000 and 500 rows. The
        // particle number is i + 1 and continues across chunks, so for analysis 7 the first row
        // reads (7,1,...,NULL) when it has no light area.
        for (std::size_t start = 0; start < particles.size(); start += kChunk) {
            sql = head;
            const std::size_t end = std::min(particles.size(), start + kChunk);
            for (std::size_t i = start; i < end; ++i) {
                const ParticleRow& p = particles[i];
                sql += i == start ? "(" : ",(";
                sql += std::to_string(id);
                sql += ',';
                sql += std::to_string(i + 1);
                for (const double v : { p.length, p.width, p.area, p.perimeter }) {
                    sql += ',';
                    appendNumber(sql, v);
                }
                sql += ',';
                if (p.lightArea)
                    appendNumber(sql, *p.lightArea);
                else
                    sql += "NULL";
                sql += ')';
            }
            // The statement is pure ASCII (digits, signs, commas and keywords), so Latin-1
            // conversion is exact.
            run(q, QString::fromLatin1(sql));
        }
        commit();
        // a.id is set only after the commit. On any failure, rollback removes the analysis row
        // together with its particles.
        a.id = id;
        return id;
    } catch (...) {
        rollback();
        throw;
    }
}

std::vector<Analysis> Journal::list(const Filter& filter)
{
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    q.setForwardOnly(true);
    // "WHERE 1 = 1" lets each filter be appended uniformly as " AND ...".
    QString sql = QStringLiteral("SELECT id, %1 FROM analyses WHERE 1 = 1").arg(QLatin1String(kColumns));
    QVariantList binds;
    if (!filter.sample.isEmpty()) {
        sql += QStringLiteral(" AND sample = ?");
        binds << filter.sample;
    }
    if (filter.from.isValid()) {
        sql += QStringLiteral(" AND recorded_at >= ?");
        binds << timeText(filter.from);
    }
    if (filter.to.isValid()) {
        // The range is half-open, [from, to), and because the times are UTC text, the comparison
        // is textual.
        sql += QStringLiteral(" AND recorded_at < ?");
        binds << timeText(filter.to);
    }
    // id breaks ties between equal times, so the order is the same on every call.
    sql += filter.oldestFirst ? QStringLiteral(" ORDER BY recorded_at, id")
                              : QStringLiteral(" ORDER BY recorded_at DESC, id DESC");
    // A limit of 0 or less means no limit. The limit is formatted into the SQL as an integer
    // rather than bound.
    if (filter.limit > 0)
        sql += QStringLiteral(" LIMIT %1").arg(filter.limit);
    q.prepare(sql);
    for (const QVariant& v : binds)
        q.addBindValue(v);
    run(q);
    std::vector<Analysis> out;
    while (q.next())
        out.push_back(analysisOf(q));
    return out;
}

std::optional<Analysis> Journal::find(qint64 id)
{
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    q.prepare(QStringLiteral("SELECT id, %1 FROM analyses WHERE id = ?").arg(QLatin1String(kColumns)));
    q.addBindValue(id);
    run(q);
    if (!q.next())
        return std::nullopt;
    return analysisOf(q);
}

std::vector<ParticleRow> Journal::particles(qint64 id)
{
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    q.setForwardOnly(true);
    // Ordering by number restores the order in which the particles were recorded.
    q.prepare(QStringLiteral("SELECT length, width, area, perimeter, light_area FROM particles WHERE analysis_id = ? "
                             "ORDER BY number"));
    q.addBindValue(id);
    run(q);
    std::vector<ParticleRow> rows;
    while (q.next()) {
        ParticleRow p;
        p.length = q.value(0).toDouble();
        p.width = q.value(1).toDouble();
        p.area = q.value(2).toDouble();
        p.perimeter = q.value(3).toDouble();
        // A NULL light area reads back as nullopt.
        p.lightArea = optionalOf(q.value(4));
        rows.push_back(p);
    }
    return rows;
}

bool Journal::remove(qint64 id)
{
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    begin();
    try {
        // Particles are deleted explicitly first, so removal does not depend on the cascade being
        // active.
        q.prepare(QStringLiteral("DELETE FROM particles WHERE analysis_id = ?"));
        q.addBindValue(id);
        run(q);
        q.prepare(QStringLiteral("DELETE FROM analyses WHERE id = ?"));
        q.addBindValue(id);
        run(q);
        // The count comes from the analyses DELETE. An unknown id gives false, and the empty
        // transaction is still committed.
        const bool removed = q.numRowsAffected() > 0;
        commit();
        return removed;
    } catch (...) {
        rollback();
        throw;
    }
}

std::vector<QString> Journal::samples()
{
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    q.setForwardOnly(true);
    // Sample is NOT NULL, so an unnamed sample appears here as an empty string.
    run(q, QStringLiteral("SELECT DISTINCT sample FROM analyses ORDER BY sample"));
    std::vector<QString> out;
    while (q.next())
        out.push_back(q.value(0).toString());
    return out;
}

namespace {

std::string csvField(const QString& text)
{
    std::string s = text.toStdString();
    // A field is quoted only when it contains a comma, a quote, CR or LF, and inner quotes are
    // doubled: a"b,c becomes "a""b,c".
    if (s.find_first_of(",\"\r\n") == std::string::npos)
        return s;
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + '"';
}

std::string csvNumber(const std::optional<double>& v)
{
    std::string out;
    // An absent value leaves the CSV field empty.
    if (v)
        appendNumber(out, *v);
    return out;
}

} // namespace

std::string analysesCsv(const std::vector<Analysis>& list)
{
    std::string out = "id,time,sample,operator,picture,sha256,analysis,parameters,dpi,unit,n,x10,x50,x90,span,"
                      "rrsb_x_prime,rrsb_n,rrsb_r2,lognormal_median,lognormal_sigma_ln,lognormal_r2\n";
    for (const Analysis& a : list) {
        out += std::to_string(a.id) + ',' + timeText(a.time).toStdString() + ',' + csvField(a.sample) + ','
            + csvField(a.operatorName) + ',' + csvField(a.picturePath) + ',' + a.pictureSha256.toStdString() + ','
            + csvField(a.analysis) + ',' + csvField(a.parametersJson) + ',' + std::to_string(a.dpi) + ','
            + a.unit.toStdString() + ',' + std::to_string(a.n);
        // The ten numeric columns follow the header's order, and each absent fit gives an empty
        // field.
        for (const std::optional<double> v : { std::optional<double>(a.x10), std::optional<double>(a.x50),
                 std::optional<double>(a.x90), std::optional<double>(a.span), a.rrsbXPrime, a.rrsbN, a.rrsbR2,
                 a.lognormalMedian, a.lognormalSigmaLn, a.lognormalR2 })
            out += ',' + csvNumber(v);
        out += '\n';
    }
    return out;
}

Trend trendOf(std::vector<Analysis> analyses, std::string_view column)
{
    // The list arrives by value, so sorting does not touch the caller's copy. Equal times are
    // ordered by id.
    std::stable_sort(analyses.begin(), analyses.end(),
        [](const Analysis& a, const Analysis& b) { return a.time < b.time || (a.time == b.time && a.id < b.id); });
    Trend t;
    for (const Analysis& a : analyses)
        if (const std::optional<double> v = figureValue(a, column)) {
            t.times.push_back(a.time);
            t.values.push_back(*v);
            t.ids.push_back(a.id);
        }
    // The limits come from the collected values alone, in the sorted order.
    const sift::ControlLimits limits = sift::controlLimits(t.values);
    t.mean = limits.mean;
    t.sigma = limits.sigma;
    t.lower = limits.lower;
    t.upper = limits.upper;
    t.outside = limits.outside;
    return t;
}

std::string trendCsv(const Trend& trend, std::string_view column)
{
    // For x50 the header is "id,time,x50,mean,lower,upper", and every row repeats the same mean
    // and limits.
    std::string out = "id,time," + std::string(column) + ",mean,lower,upper\n";
    for (std::size_t i = 0; i < trend.values.size(); ++i) {
        out += std::to_string(trend.ids[i]) + ',' + timeText(trend.times[i]).toStdString() + ',';
        appendNumber(out, trend.values[i]);
        for (const double v : { trend.mean, trend.lower, trend.upper }) {
            out += ',';
            appendNumber(out, v);
        }
        out += '\n';
    }
    return out;
}

} // namespace journal

// siftlab-lab journal: the journal of analyses from the command line.

#include "lab_command.h"

#include "base/atomic_file.h"
#include "journal/journal.h"
#include "output/results_reader.h"

#include <QDate>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTimeZone>

#include <charconv>
#include <cstdio>
#include <iostream>

namespace lab {

const char kJournalUsage[]
    = "Использование: siftlab-cli journal list [--sample ОБРАЗЕЦ] [--from ДАТА] [--to ДАТА] [--db СОЕДИНЕНИЕ]\n"
      "               siftlab-cli journal show N [--particles] [--db СОЕДИНЕНИЕ]\n"
      "               siftlab-cli journal export [--sample ОБРАЗЕЦ] [--from ДАТА] [--to ДАТА] --csv ФАЙЛ\n"
      "               siftlab-cli journal record [--sample ОБРАЗЕЦ] [--operator ИМЯ] [--picture РИСУНОК]\n"
      "                                          [--analysis ВИД] [--params JSON] [--dpi D] [--quiet]\n"
      "                                          РЕЗУЛЬТАТЫ\n"
      "               siftlab-cli journal record --manifest ФАЙЛ [--sample ...] [--operator ...] ...\n"
      "               siftlab-cli journal delete N\n"
      "\n"
      "Журнал анализов: по строке на анализ (время, образец, оператор, рисунок и его SHA-256, вид анализа,\n"
      "параметры, разрешение, число частиц, x10/x50/x90, span, подгонки RRSB и логнормальная) и таблица\n"
      "его частиц. Величины - распределение эквивалентных диаметров по числу частиц, как их даёт\n"
      "\"siftlab-cli psd --mm D\": в мм при известном разрешении, иначе в пикселях.\n"
      "\n"
      "  list     анализы, новые сверху; --from и --to (ГГГГ-ММ-ДД, --to включительно) ограничивают дату\n"
      "  show N   анализ N целиком; с --particles ещё его частицы в CSV\n"
      "  export   анализы в файл CSV (UTF-8), старые сверху; записывается целиком или не записывается\n"
      "  record   записать файл результатов (в пикселах) как анализ и вывести его номер; --dpi D - разрешение,\n"
      "           точек на дюйм (0 - неизвестно); --manifest ФАЙЛ - много анализов за раз: в ФАЙЛЕ пары\n"
      "           \"рисунок, файл результатов\", каждое поле кончается нулевым байтом (так пишет batch)\n"
      "  delete N удалить анализ N с его частицами\n"
      "\n"
      "  --db СОЕДИНЕНИЕ  файл SQLite или postgresql://пользователь:пароль@сервер:порт/база (по умолчанию\n"
      "                   переменная SIFTLAB_JOURNAL, иначе $XDG_DATA_HOME/siftlab/journal.sqlite)\n"
      "\n"
      "Код выхода: 0 - готово, 1 - анализов не найдено (list, export, show), 2 - ошибка.\n";

namespace {

QString text(const std::string& s)
{
    return QString::fromStdString(s);
}

QDateTime dateOption(const std::string& name, const std::string& value, bool end)
{
    const QDate date = QDate::fromString(text(value), Qt::ISODate);
    if (!date.isValid())
        throw UsageError { name + ": нужна дата ГГГГ-ММ-ДД, а не «" + value + "»" };
    // Dates are the user's local days.
    return QDateTime(end ? date.addDays(1) : date, QTime(0, 0), Qt::LocalTime);
}

qint64 idArgument(const Arguments& parsed)
{
    if (parsed.plain.size() != 1)
        throw UsageError { "нужен один номер анализа" };
    qint64 id = 0;
    const std::string& s = parsed.plain[0];
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), id);
    if (error != std::errc() || end != s.data() + s.size() || id < 1)
        throw UsageError { "номер анализа - целое число больше 0, а не «" + s + "»" };
    return id;
}

std::string figure(const std::optional<double>& v)
{
    if (!v)
        return "-";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6g", *v);
    return buffer;
}

std::string localTime(const QDateTime& t)
{
    return t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

journal::Filter filterOf(const Arguments& parsed)
{
    journal::Filter filter;
    filter.sample = text(parsed.value("--sample"));
    if (parsed.has("--from"))
        filter.from = dateOption("--from", parsed.value("--from"), false);
    if (parsed.has("--to"))
        filter.to = dateOption("--to", parsed.value("--to"), true);
    return filter;
}

int list(const std::vector<std::string>& args)
{
    const Arguments parsed = parseArguments(args, { "--db", "--sample", "--from", "--to" });
    if (!parsed.plain.empty())
        throw UsageError { "лишний аргумент «" + parsed.plain[0] + "»" };
    journal::Journal j(text(parsed.value("--db", journal::defaultConnection().toStdString())));
    const std::vector<journal::Analysis> all = j.list(filterOf(parsed));
    // Padded by characters, not bytes, so that Cyrillic names keep the columns straight.
    auto row = [](const QStringList& cells) {
        static const int widths[] = { 6, 19, 20, 8, 8, 4, 10, 10, 10, 8 };
        QString line;
        for (int c = 0; c < cells.size(); ++c) {
            const bool left = c == 1 || c == 2 || c == 3;
            line += (c ? QStringLiteral("  ") : QString())
                + (left ? cells[c].leftJustified(widths[c]) : cells[c].rightJustified(widths[c]));
        }
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        return line.toStdString() + "\n";
    };
    std::string out = row({ QStringLiteral("N"), QStringLiteral("время"), QStringLiteral("образец"),
        QStringLiteral("анализ"), QStringLiteral("частиц"), QStringLiteral("ед."), QStringLiteral("x10"),
        QStringLiteral("x50"), QStringLiteral("x90"), QStringLiteral("размах") });
    for (const journal::Analysis& a : all)
        out += row({ QString::number(a.id), QString::fromStdString(localTime(a.time)), a.sample, a.analysis,
            QString::number(a.n), a.unit, QString::number(a.x10, 'g', 5), QString::number(a.x50, 'g', 5),
            QString::number(a.x90, 'g', 5), QString::number(a.span, 'f', 4) });
    std::cout << out << std::flush;
    return all.empty() ? kExitNothingFound : kExitOk;
}

int show(const std::vector<std::string>& args)
{
    const Arguments parsed = parseArguments(args, { "--db" }, { "--particles" });
    const qint64 id = idArgument(parsed);
    journal::Journal j(text(parsed.value("--db", journal::defaultConnection().toStdString())));
    const std::optional<journal::Analysis> found = j.find(id);
    if (!found) {
        std::cerr << programName() << " journal: анализа " << id << " нет в журнале.\n";
        return kExitNothingFound;
    }
    const journal::Analysis& a = *found;
    // Label and value per line; the labels padded to 11 columns.
    const std::pair<const char*, std::string> lines[] = {
        { "N", std::to_string(a.id) },
        { "время", localTime(a.time) },
        { "образец", a.sample.toStdString() },
        { "оператор", a.operatorName.toStdString() },
        { "рисунок", a.picturePath.toStdString() },
        { "sha256", a.pictureSha256.toStdString() },
        { "анализ", a.analysis.toStdString() },
        { "параметры", a.parametersJson.toStdString() },
        { "dpi", std::to_string(a.dpi) },
        { "единицы", a.unit.toStdString() },
        { "n", std::to_string(a.n) },
        { "x10", figure(a.x10) },
        { "x50", figure(a.x50) },
        { "x90", figure(a.x90) },
        { "размах", figure(a.span) },
        { "RRSB", "x' = " + figure(a.rrsbXPrime) + "  n = " + figure(a.rrsbN) + "  R2 = " + figure(a.rrsbR2) },
        { "логнорм.",
            "медиана = " + figure(a.lognormalMedian) + "  sigma_ln = " + figure(a.lognormalSigmaLn)
                + "  R2 = " + figure(a.lognormalR2) },
    };
    std::string out;
    for (const auto& [label, value] : lines) {
        const QString name = QString::fromUtf8(label);
        out.append(label).append(std::size_t(std::max<qsizetype>(1, 11 - name.size())), ' ');
        out.append(value).push_back('\n');
    }
    if (parsed.flag("--particles")) {
        const std::vector<journal::ParticleRow> rows = j.particles(id);
        const bool light = !rows.empty() && rows.front().lightArea;
        out += light ? "\nn,length,width,area,perimeter,light_area\n" : "\nn,length,width,area,perimeter\n";
        std::size_t number = 0;
        for (const journal::ParticleRow& p : rows) {
            out.append(std::to_string(++number));
            for (const std::optional<double> v : { std::optional<double>(p.length), std::optional<double>(p.width),
                     std::optional<double>(p.area), std::optional<double>(p.perimeter), p.lightArea })
                if (v || light)
                    out.append(",").append(figure(v));
            out.push_back('\n');
        }
    }
    std::cout << out << std::flush;
    return kExitOk;
}

int exportCsv(const std::vector<std::string>& args)
{
    const Arguments parsed = parseArguments(args, { "--db", "--sample", "--from", "--to", "--csv" });
    if (!parsed.plain.empty())
        throw UsageError { "лишний аргумент «" + parsed.plain[0] + "»" };
    const std::string path = parsed.value("--csv");
    if (path.empty())
        throw UsageError { "нужен --csv ФАЙЛ" };
    journal::Journal j(text(parsed.value("--db", journal::defaultConnection().toStdString())));
    journal::Filter filter = filterOf(parsed);
    filter.oldestFirst = true;
    const std::vector<journal::Analysis> all = j.list(filter);
    sift::AtomicFile file(path);
    file.write(journal::analysesCsv(all));
    file.commit();
    return all.empty() ? kExitNothingFound : kExitOk;
}

int dpiOption(const Arguments& parsed)
{
    if (!parsed.has("--dpi"))
        return 0;
    const std::string s = parsed.value("--dpi");
    int dpi = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), dpi);
    if (error != std::errc() || end != s.data() + s.size() || dpi < 0 || dpi > 32767)
        throw UsageError { "--dpi: нужно целое число 0..32767, а не «" + s + "»" };
    return dpi;
}

// The pairs of a manifest: picture, results file; every field ends with a NUL byte, so that any
// file name passes.
std::vector<std::pair<std::string, std::string>> manifestPairs(const std::string& path)
{
    std::string content;
    std::string error;
    if (!sift::readWholeFile(path, content, error))
        throw UsageError { error };
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t end; (end = content.find('\0', start)) != std::string::npos; start = end + 1)
        fields.push_back(content.substr(start, end - start));
    if (start != content.size() || fields.size() % 2 != 0)
        throw UsageError { path + ": список не из пар «рисунок, результаты» с нулевым байтом после каждого поля" };
    std::vector<std::pair<std::string, std::string>> pairs;
    for (std::size_t i = 0; i < fields.size(); i += 2)
        pairs.emplace_back(fields[i], fields[i + 1]);
    return pairs;
}

int record(const std::vector<std::string>& args)
{
    const Arguments parsed = parseArguments(args,
        { "--db", "--sample", "--operator", "--picture", "--analysis", "--params", "--dpi", "--manifest" },
        { "--quiet" });
    journal::Analysis base;
    base.sample = text(parsed.value("--sample"));
    base.operatorName = text(parsed.value("--operator"));
    base.analysis = text(parsed.value("--analysis"));
    base.parametersJson = text(parsed.value("--params", "{}"));
    QJsonParseError jsonError;
    if (!QJsonDocument::fromJson(base.parametersJson.toUtf8(), &jsonError).isObject())
        throw UsageError { "--params: нужен объект JSON ({...})" };
    base.dpi = dpiOption(parsed);

    std::vector<std::pair<std::string, std::string>> pairs;
    if (parsed.has("--manifest")) {
        if (!parsed.plain.empty() || parsed.has("--picture"))
            throw UsageError { "с --manifest рисунки и результаты берутся из списка" };
        pairs = manifestPairs(parsed.value("--manifest"));
    } else {
        if (parsed.plain.size() != 1)
            throw UsageError { "нужен один файл результатов" };
        pairs.emplace_back(parsed.value("--picture"), parsed.plain[0]);
    }
    journal::Journal j(text(parsed.value("--db", journal::defaultConnection().toStdString())));
    for (const auto& [picture, results] : pairs) {
        std::string content;
        std::string error;
        if (!sift::readWholeFile(results, content, error))
            throw UsageError { error };
        const std::vector<journal::ParticleRow> particles = journal::particlesOfResults(content);
        journal::Analysis a = base;
        a.time = {};
        if (!picture.empty()) {
            const QString path = text(picture);
            a.picturePath = QFileInfo(path).absoluteFilePath();
            a.pictureSha256 = journal::fileSha256(path);
            if (a.sample.isEmpty())
                a.sample = QFileInfo(path).completeBaseName();
        }
        if (particles.size() < 2) {
            std::cerr << programName() << " journal: " << (picture.empty() ? results : picture)
                      << ": меньше двух частиц, в журнал не записан.\n";
            continue;
        }
        journal::describe(a, particles);
        j.record(a, particles);
        if (!parsed.flag("--quiet"))
            std::cout << a.id << "\n";
    }
    std::cout << std::flush;
    return kExitOk;
}

int remove(const std::vector<std::string>& args)
{
    const Arguments parsed = parseArguments(args, { "--db" });
    const qint64 id = idArgument(parsed);
    journal::Journal j(text(parsed.value("--db", journal::defaultConnection().toStdString())));
    if (!j.remove(id)) {
        std::cerr << programName() << " journal: анализа " << id << " нет в журнале.\n";
        return kExitNothingFound;
    }
    return kExitOk;
}

} // namespace

int runJournal(const std::vector<std::string>& args)
{
    if (args.empty())
        throw UsageError { "нужно list, show, export, record или delete (см. siftlab-cli journal --help)" };
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    try {
        if (args[0] == "list")
            return list(rest);
        if (args[0] == "show")
            return show(rest);
        if (args[0] == "export")
            return exportCsv(rest);
        if (args[0] == "record")
            return record(rest);
        if (args[0] == "delete")
            return remove(rest);
    } catch (const journal::JournalError& e) {
        std::cerr << programName() << " journal: " << e.what() << "\n";
        return kExitBadInput;
    }
    throw UsageError { "нужно list, show, export, record или delete, а не «" + args[0] + "»" };
}

} // namespace lab

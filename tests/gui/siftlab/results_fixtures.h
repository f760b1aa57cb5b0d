#pragma once

// Pieces of the results output tests: results tables to put into ResultsWindow, a message sink
// that answers questions as told, and a recorder in place of starting other programs.

#include "main_window.h"
#include "program_launcher.h"
#include "results_table_model.h"
#include "results_window.h"
#include "widgets/messages.h"

#include "gui_test_registry.h"

#include "output/results_table.h"

#include <QList>
#include <QString>

#include <vector>

/// A single-picture table in pixels: one row per particle (length, width, area, perimeter and,
/// for groats, the light area), numbered from 1.
inline sift::ResultsTable pixelTable(const std::vector<std::vector<int>>& rows, bool groats = false)
{
    sift::ResultsTable t;
    t.setParticleTitles(groats);
    t.setRowCount(int(rows.size()) + 1);
    for (int r = 0; r < int(rows.size()); ++r) {
        t.setCell(0, r + 1, std::to_string(r + 1));
        for (int c = 0; c < int(rows[std::size_t(r)].size()); ++c)
            t.setCell(c + 1, r + 1, std::to_string(rows[std::size_t(r)][std::size_t(c)]));
    }
    return t;
}

/// A bran evaluation table: "Файл" in cell (0, 0), a file name in column 0.
inline sift::ResultsTable branTable()
{
    sift::ResultsTable t;
    t.setRowCount(3);
    const char* titles[] = { "Файл", "Частиц", "Доля", "Площадь", "Уровень" };
    for (int c = 0; c < 5; ++c)
        t.setCell(c, 0, titles[c]);
    const char* rows[2][5] = { { "мука1.bmp", "120", "15", "3000", "40" }, { "мука2.bmp", "80", "9", "2100", "41" } };
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 5; ++c)
            t.setCell(c, r + 1, rows[r][c]);
    return t;
}

/// Puts a table into ResultsWindow; the table holds pixels, as after an analysis.
inline void showResults(MainWindow& main, const sift::ResultsTable& table)
{
    main.workspace().resultsWindow->model().update([&](sift::ResultsTable& t) { t = table; });
    main.workspace().UnitsArePixels = true;
}

inline const sift::ResultsTable& shownResults(MainWindow& main)
{
    return main.workspace().resultsWindow->model().table();
}

/// Records every message box; questions get the answer set in `answer`.
class AnsweringLog {
public:
    struct Entry {
        widgets::Messages::Kind kind;
        QString caption;
        QString text;
    };
    AnsweringLog()
    {
        widgets::Messages::setSink([this](widgets::Messages::Kind kind, const QString& caption, const QString& text) {
            entries.append({ kind, caption, text });
            return answer;
        });
    }
    ~AnsweringLog() { widgets::Messages::setSink({}); }
    QString last() const { return entries.isEmpty() ? QString() : entries.last().text; }

    bool answer = true;
    QList<Entry> entries;
};

/// Records the programs that would be started and the files that would be opened; the result
/// of each call is set in `succeeds`.
class LaunchLog {
public:
    LaunchLog()
    {
        ProgramLauncher::setStarter([this](const QString& path) {
            started.append(path);
            return succeeds;
        });
        ProgramLauncher::setOpener([this](const QString& path) {
            opened.append(path);
            return succeeds;
        });
    }
    ~LaunchLog()
    {
        ProgramLauncher::setStarter({});
        ProgramLauncher::setOpener({});
    }

    bool succeeds = true;
    QStringList started;
    QStringList opened;
};

/// Registers the test class with the system locale Russian (decimal comma, as on the machines
/// the program is written for), set before the application reads it.
#define RESULTS_TEST_MAIN(TestClass)                                                                                   \
    GUI_TEST_RUNNER(TestClass, qputenv("LC_ALL", "ru_RU.UTF-8"); QApplication app(argc, argv);)

/*
 * Turns an analysis's particle rows into the text cells of a ResultsTable whose row 0 holds the
 * titles set by setParticleTitles.
 */
#include "output/particle_table.h"

#include <algorithm>
#include <string>

namespace sift {

ResultsTable particleResultsTable(const ParticleRows& rows, ParticleTableOptions options)
{
    ResultsTable table;
    if (rows.empty() && !options.titlesWhenEmpty)
        return table;
    // The light-area column is chosen for the whole table, so rows without a light area get an
    // empty sixth cell.
    const bool light = options.lightColumn
        || std::any_of(rows.begin(), rows.end(), [](const ParticleMeasure& m) { return m.lightArea; });
    table.setParticleTitles(light);
    // With titlesWhenEmpty and no rows, the table is returned exactly as setParticleTitles left
    // it.
    if (rows.empty())
        return table;
    // Row 0 is the title row, so particle i lands in row i + 1.
    table.setRowCount(int(rows.size()) + 1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ParticleMeasure& m = rows[i];
        const int row = int(i) + 1;
        table.setCell(0, row, std::to_string(m.number));
        table.setCell(1, row, std::to_string(m.length));
        table.setCell(2, row, std::to_string(m.width));
        table.setCell(3, row, std::to_string(m.area));
        table.setCell(4, row, std::to_string(m.perimeter));
        if (m.lightArea)
            table.setCell(5, row, std::to_string(*m.lightArea));
    }
    return table;
}

} // namespace sift

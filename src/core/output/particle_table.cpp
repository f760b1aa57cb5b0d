#include "output/particle_table.h"

#include <string>

namespace sift {

ResultsTable particleTable(const std::vector<ParticleRow>& rows, bool lightColumn)
{
    ResultsTable table;
    table.setParticleTitles(lightColumn);
    if (rows.empty())
        return table;
    table.setRowCount(int(rows.size()) + 1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ParticleRow& r = rows[i];
        const int row = int(i) + 1;
        table.setCell(0, row, std::to_string(row));
        table.setCell(1, row, std::to_string(r.length));
        table.setCell(2, row, std::to_string(r.width));
        table.setCell(3, row, std::to_string(r.area));
        table.setCell(4, row, std::to_string(r.perimeter));
        if (lightColumn)
            table.setCell(5, row, std::to_string(r.lightArea));
    }
    return table;
}

} // namespace sift

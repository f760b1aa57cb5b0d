#include "output/particle_table.h"

#include <algorithm>
#include <string>
#include <utility>

namespace sift {

ResultsTable particleResultsTable(ParticleRows rows, ParticleTableOptions options)
{
    ResultsTable table;
    if (rows.empty() && !options.titlesWhenEmpty)
        return table;
    const bool light = options.lightColumn
        || std::any_of(rows.begin(), rows.end(), [](const ParticleMeasure& m) { return m.lightArea; });
    if (rows.empty()) {
        table.setParticleTitles(light);
        return table;
    }
    table.setParticleRows(std::move(rows), light);
    return table;
}

} // namespace sift

#pragma once
// The dashboard's files (page, script, style, the charting library), built into the executable so the collector
// serves them without any file beside it and the page loads nothing from elsewhere.
#include <cstddef>
#include <string_view>

namespace collector {

struct EmbeddedFile {
    std::string_view Name;
    const unsigned char* Data;
    std::size_t Size;
};

// The file of that name ("index.html", "vendor/chart.umd.js"), or null.
const EmbeddedFile* FindDashboardFile(std::string_view name);

}  // namespace collector

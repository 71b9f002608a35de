# tarrowick-stats: HTTP (cpp-httplib), SQLite and PostgreSQL (libpqxx), the dashboard's files built in.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(PQXX REQUIRED IMPORTED_TARGET libpqxx)
find_package(SQLite3 REQUIRED)

set(TRW_DASHBOARD_DIR ${CMAKE_SOURCE_DIR}/src/collector/dashboard)
set(TRW_DASHBOARD_FILES index.html dashboard.js dashboard.css vendor/chart.umd.js vendor/chart.js-LICENSE.md)
list(TRANSFORM TRW_DASHBOARD_FILES PREPEND ${TRW_DASHBOARD_DIR}/ OUTPUT_VARIABLE TRW_DASHBOARD_PATHS)
set(TRW_DASHBOARD_CPP ${CMAKE_BINARY_DIR}/generated/DashboardFiles.cpp)
string(REPLACE ";" "\\;" TRW_DASHBOARD_LIST "${TRW_DASHBOARD_FILES}")
add_custom_command(OUTPUT ${TRW_DASHBOARD_CPP}
    COMMAND ${CMAKE_COMMAND} -DOUT=${TRW_DASHBOARD_CPP} -DBASE=${TRW_DASHBOARD_DIR} "-DFILES=${TRW_DASHBOARD_LIST}"
        -DHEADER=collector/DashboardFiles.h -DNAMESPACE=collector -DFUNCTION=FindDashboardFile
        -P ${CMAKE_SOURCE_DIR}/cmake/Embed.cmake
    DEPENDS ${TRW_DASHBOARD_PATHS} ${CMAKE_SOURCE_DIR}/cmake/Embed.cmake
    COMMENT "Building the dashboard's files into the collector")

file(GLOB TRW_COLLECTOR_SOURCES CONFIGURE_DEPENDS src/collector/*.cpp)
list(FILTER TRW_COLLECTOR_SOURCES EXCLUDE REGEX "/main\\.cpp$")
# Everything but main(), so the tests link the same code.
add_library(trw_collector STATIC ${TRW_COLLECTOR_SOURCES} ${TRW_DASHBOARD_CPP})
target_link_libraries(trw_collector PUBLIC trw_format PkgConfig::HTTPLIB PkgConfig::PQXX SQLite::SQLite3 pthread)
trw_warnings(trw_collector)

add_executable(tarrowick-stats src/collector/main.cpp)
target_link_libraries(tarrowick-stats PRIVATE trw_collector)
trw_warnings(tarrowick-stats)

/*
 * Holds the migrations as data, each step written in both SQL dialects under one version number.
 * To change the schema, append an entry with a higher version: a database that has passed a
 * version skips its entry, so an edit to an old one would not reach it.
 */
#include "collector/Schema.h"

namespace collector {

const std::vector<Migration>& Schema::Migrations() {
    // Built once, at the first call, so the returned reference stays valid.
    static const std::vector<Migration> migrations = {
        {1,
         "CREATE TABLE game_records ("
         " id INTEGER PRIMARY KEY,"
         " received_ms BIGINT NOT NULL,"
         " game TEXT NOT NULL,"
         " score BIGINT NOT NULL,"
         " sliced BIGINT NOT NULL,"
         " max_combo BIGINT NOT NULL,"
         " end_reason TEXT NOT NULL,"
         " duration_sec BIGINT NOT NULL,"
         " platform TEXT NOT NULL,"
         " lang TEXT NOT NULL,"
         " build TEXT NOT NULL);"
         "CREATE INDEX game_records_received_ms ON game_records (received_ms);",
         "CREATE TABLE game_records ("
         " id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
         " received_ms BIGINT NOT NULL,"
         " game TEXT NOT NULL,"
         " score BIGINT NOT NULL,"
         " sliced BIGINT NOT NULL,"
         " max_combo BIGINT NOT NULL,"
         " end_reason TEXT NOT NULL,"
         " duration_sec BIGINT NOT NULL,"
         " platform TEXT NOT NULL,"
         " lang TEXT NOT NULL,"
         " build TEXT NOT NULL);"
         "CREATE INDEX game_records_received_ms ON game_records (received_ms);"},
    };
    return migrations;
}

int Schema::NewestVersion() {
    // Relies on the list being non-empty and in ascending order.
    return Migrations().back().Version;
}

}  // namespace collector

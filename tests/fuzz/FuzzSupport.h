#pragma once
// What the fuzz targets share: a scratch folder of the process's own, and the log kept quiet (every input is
// refused with a line; printing them would slow the fuzzer down a hundredfold).
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"

namespace fuzz {

inline const std::filesystem::path& Scratch() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("trw-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        eng::Log::SetSink([](eng::LogLevel, std::string_view) {});
        return d;
    }();
    return dir;
}

inline void WriteFile(const std::filesystem::path& file, const uint8_t* data, size_t size) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace fuzz

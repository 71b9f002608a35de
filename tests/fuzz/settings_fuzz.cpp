// The settings store reading a file of any content, then saving and reading back what it kept: it never crashes,
// and what it saved reads back the same.
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "engine/core/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = fuzz::Scratch() / "settings.json";
    fuzz::WriteFile(file, data, size);
    eng::Settings::Open(file.string());
    const int best = eng::Settings::GetInt("TRW_Best", -1);
    const float vol = eng::Settings::GetFloat("TRW_Vol", -1.f);
    if (!eng::Settings::Save()) return 0;
    eng::Settings::Open(file.string());
    if (eng::Settings::GetInt("TRW_Best", -1) != best || eng::Settings::GetFloat("TRW_Vol", -1.f) != vol) std::abort();
    return 0;
}

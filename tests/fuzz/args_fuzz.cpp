// Command lines of any content (arguments split at NUL bytes) parsed with the game's options.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/core/Args.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Scratch();
    std::vector<std::string> words(1);
    for (size_t i = 0; i < size && words.size() < 64; ++i) {
        if (data[i] == 0)
            words.emplace_back();
        else
            words.back() += static_cast<char>(data[i]);
    }
    eng::Args args;
    args.Declare({"--shot", "FILE", ""});
    args.Declare({"-trwtest", "", ""});
    args.Declare({"--selftest", "NAME", ""});
    args.Declare({"--exit-when-done", "", ""});
    args.Declare({"--stats-endpoint", "URL", ""});
    args.Declare({"--fixed-step", "", ""});
    if (args.Parse(words) == eng::Args::Result::Ok) {
        for (const char* name : {"--settings", "--shot", "--selftest", "--stats-endpoint"})
            if (auto v = args.Value(name); v && v->empty()) __builtin_trap();  // a value is never empty
        args.Usage("tarrowick");
    }
    return 0;
}

#pragma once
// Command line: a table of known options, each a flag or an option with one value. The engine declares its own
// (--headless, --window WxH, --frames N, --settings FILE, --help); the application adds its options before parsing.
// Anything unknown makes Parse fail, so a typo is never silently ignored; so does an option without its value (none
// given, an empty one, or the next option where the value should be).
#include <optional>
#include <string>
#include <vector>

namespace eng {

class Args {
public:
    struct Option {
        std::string name;       // as typed: "--frames", "-check"
        std::string valueName;  // empty for a flag
        std::string help;
    };
    enum class Result { Ok, Help, Error };

    Args();
    void Declare(Option option);
    // Parses argv; on Error, Message() tells what was wrong.
    Result Parse(int argc, const char* const* argv);
    Result Parse(const std::vector<std::string>& arguments);

    bool Has(const std::string& name) const;
    std::optional<std::string> Value(const std::string& name) const;
    const std::vector<std::string>& Raw() const { return _raw; }
    const std::string& Message() const { return _message; }
    std::string Usage(const std::string& program) const;

    // The engine's own options, read after a successful parse.
    bool Headless() const { return Has("--headless"); }
    int Frames() const { return _frames; }  // 0: run until the window closes
    int WindowWidth() const { return _width; }
    int WindowHeight() const { return _height; }

    // The arguments of this process, as the platform loop parsed them (empty before).
    static const Args& Current();
    static void SetCurrent(const Args& args);

private:
    const Option* FindOption(const std::string& name) const;
    std::vector<Option> _options;
    std::vector<std::pair<std::string, std::string>> _given;
    std::vector<std::string> _raw;
    std::string _message;
    int _frames = 0;
    int _width = 540;
    int _height = 960;
};

}  // namespace eng

/*
 * Matches the command line against a table of declared options and keeps the accepted ones, in
 * order, as name and value pairs that Has and Value search. Parse first checks every word against
 * the table, and only then turns the frame count and window size into numbers. Options must
 * therefore be declared before Parse. One process-wide copy is kept for code that has no Args at
 * hand.
 */
#include "engine/core/Args.h"

#include <charconv>

#include "engine/core/AppInfo.h"

namespace eng {
namespace {
// Succeeds only if the whole text is a number: "12x" stops at the x and fails, as do an empty
// text, a leading space or plus sign, and a value too large for int. A minus sign is accepted, so
// callers check the range themselves.
bool ParseInt(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// "--settings=x" names the option --settings.
std::string OptionName(const std::string& word) {
    const size_t eq = word.find('=');
    return word.rfind("--", 0) == 0 && eq != std::string::npos ? word.substr(0, eq) : word;
}

// Built at the first call rather than at program start, so the constructor reads the application's
// info only then.
Args& CurrentArgs() {
    static Args args;
    return args;
}
}  // namespace

// The help text takes the folder name as it is now, so App::SetInfo must come before an Args is
// made.
Args::Args() {
    Declare({"--help", "", "print this help and exit"});
    Declare({"--headless", "", "no window: offscreen rendering and a silent audio device"});
    Declare({"--window", "WxH", "window size in screen units (default 540x960)"});
    Declare({"--frames", "N", "quit after N frames"});
    Declare({"--settings", "FILE",
             "settings file (default $XDG_DATA_HOME/" + App::Info().DataFolderName + "/settings.json)"});
}

// Declaring a name again replaces the old entry in its place, so the help keeps its order and
// FindOption never meets duplicates.
void Args::Declare(Option option) {
    for (auto& o : _options)
        if (o.name == option.name) {
            o = std::move(option);
            return;
        }
    _options.push_back(std::move(option));
}

// The pointer leads into _options, so a later Declare may leave it dangling.
const Args::Option* Args::FindOption(const std::string& name) const {
    for (const auto& o : _options)
        if (o.name == name) return &o;
    return nullptr;
}

Args::Result Args::Parse(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return Parse(arguments);
}

Args::Result Args::Parse(const std::vector<std::string>& arguments) {
    _raw = arguments;
    _given.clear();
    _message.clear();
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::string value;
        bool inlineValue = false;
        // Only words starting with "--" are split, at the first '=': "--settings=a=b" has the
        // value "a=b", while "-check=x" is looked up whole.
        if (const size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            inlineValue = true;
        }
        const Option* option = FindOption(name);
        if (!option) {
            _message = "unknown option: " + arguments[i];
            return Result::Error;
        }
        if (option->valueName.empty()) {
            if (inlineValue) {
                _message = name + " takes no value";
                return Result::Error;
            }
        } else {
            // The next word is the value, unless there is none or it is itself an option ("--settings --headless"
            // is a forgotten file name, not a file called --headless). An empty value is never meant either.
            if (!inlineValue) {
                // Only declared options are refused as a value, so "--frames -5" takes "-5" here
                // and fails the range check below.
                if (i + 1 < arguments.size() && !FindOption(OptionName(arguments[i + 1])))
                    value = arguments[++i];
                else
                    value.clear();
            }
            if (value.empty()) {
                _message = name + " needs a value (" + option->valueName + ")";
                return Result::Error;
            }
        }
        _given.emplace_back(name, value);
    }
    // Comes before the numbers are checked, so "--help --frames abc" still gives help; an unknown
    // option has already failed above.
    if (Has("--help")) return Result::Help;
    if (auto frames = Value("--frames")) {
        if (!ParseInt(*frames, _frames) || _frames < 0) {
            _message = "--frames needs a whole number >= 0, not " + *frames;
            return Result::Error;
        }
    }
    if (auto window = Value("--window")) {
        // Splits at the first x: "540x960x2" leaves "960x2" for the height, which ParseInt
        // refuses. Both sizes go through locals, so a bad height does not leave a new width
        // behind.
        const size_t x = window->find('x');
        int w = 0, h = 0;
        if (x == std::string::npos || !ParseInt(window->substr(0, x), w) || !ParseInt(window->substr(x + 1), h) ||
            w <= 0 || h <= 0 || w > 16384 || h > 16384) {
            _message = "--window needs WIDTHxHEIGHT, for example 540x960, not " + *window;
            return Result::Error;
        }
        _width = w;
        _height = h;
    }
    return Result::Ok;
}

bool Args::Has(const std::string& name) const {
    for (const auto& [n, v] : _given)
        if (n == name) return true;
    return false;
}

// A flag that was given yields an empty string, one that was not yields nothing.
std::optional<std::string> Args::Value(const std::string& name) const {
    std::optional<std::string> found;
    for (const auto& [n, v] : _given)
        if (n == name) found = v;  // the last one given wins
    return found;
}

std::string Args::Usage(const std::string& program) const {
    std::string text = "usage: " + program + " [options]\n\noptions:\n";
    for (const auto& o : _options) {
        // Pads the left column to 26 characters, so the 12 of "  --frames N" get 14 spaces; longer
        // ones get two spaces and push their help text right.
        std::string left = "  " + o.name + (o.valueName.empty() ? "" : " " + o.valueName);
        if (left.size() < 26)
            left.resize(26, ' ');
        else
            left += "  ";
        text += left + o.help + "\n";
    }
    return text;
}

const Args& Args::Current() {
    return CurrentArgs();
}
void Args::SetCurrent(const Args& args) {
    CurrentArgs() = args;
}

}  // namespace eng

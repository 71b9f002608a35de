/*
 * Parses JSON text into a tree while counting what it reads, and gives up at the first thing past
 * a limit. The size check comes before any parsing; after that the parser reports each token to
 * BoundedSax, which checks it and only then hands it to the library's tree builder. A handler that
 * returns false stops the parse. The reason travels back in message, and a failed parse leaves out
 * null.
 */
#include "engine/core/BoundedJson.h"

#include <vector>

namespace eng {
namespace {

using nlohmann::json;

// The standard tree builder, stopped as soon as the text goes beyond a limit.
class BoundedSax : public nlohmann::detail::json_sax_dom_parser<json> {
public:
    BoundedSax(json& j, const JsonLimits& limits) : json_sax_dom_parser(j, false), _limits(limits) {}

    // These handlers hide the base's methods, which are not virtual; they are reached because
    // sax_parse is given a BoundedSax pointer.
    bool start_object(std::size_t n) { return Open() && json_sax_dom_parser::start_object(n); }
    bool start_array(std::size_t n) { return Open() && json_sax_dom_parser::start_array(n); }
    bool end_object() {
        _counts.pop_back();
        return json_sax_dom_parser::end_object();
    }
    bool end_array() {
        _counts.pop_back();
        return json_sax_dom_parser::end_array();
    }
    bool key(string_t& k) { return Text(k) && json_sax_dom_parser::key(k); }
    bool string(string_t& s) { return Value() && Text(s) && json_sax_dom_parser::string(s); }
    bool null() { return Value() && json_sax_dom_parser::null(); }
    bool boolean(bool v) { return Value() && json_sax_dom_parser::boolean(v); }
    bool number_integer(number_integer_t v) { return Value() && json_sax_dom_parser::number_integer(v); }
    bool number_unsigned(number_unsigned_t v) { return Value() && json_sax_dom_parser::number_unsigned(v); }
    bool number_float(number_float_t v, const string_t& s) {
        return Value() && json_sax_dom_parser::number_float(v, s);
    }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& ex) {
        if (message.empty()) message = ex.what();
        return false;
    }

    std::string message;

private:
    bool Fail(std::string why) {
        message = std::move(why);
        return false;
    }
    // Each value counts towards the container it is in.
    bool Value() {
        // The root value is in no container and is not counted. With MaxElements 2, the third
        // value of [1,2,3] raises the count to 3 and is refused.
        if (!_counts.empty() && ++_counts.back() > _limits.MaxElements)
            return Fail("more than " + std::to_string(_limits.MaxElements) + " elements in one array or object");
        return true;
    }
    bool Open() {
        if (!Value()) return false;
        // _counts has one entry per open container, so its size is the depth: with MaxDepth 32 the
        // 33rd nested container is refused.
        if (static_cast<int>(_counts.size()) >= _limits.MaxDepth)
            return Fail("nested deeper than " + std::to_string(_limits.MaxDepth) + " levels");
        _counts.push_back(0);
        return true;
    }
    bool Text(const string_t& s) {
        if (s.size() > _limits.MaxStringBytes)
            return Fail("a string longer than " + std::to_string(_limits.MaxStringBytes) + " bytes");
        return true;
    }

    const JsonLimits& _limits;
    std::vector<size_t> _counts;  // values so far in each open container
};

}  // namespace

bool ParseBoundedJson(std::string_view text, const JsonLimits& limits, json& out, std::string& error) {
    out = json();
    if (text.size() > limits.MaxBytes) {
        error = "larger than " + std::to_string(limits.MaxBytes) + " bytes";
        return false;
    }
    BoundedSax sax(out, limits);
    if (!json::sax_parse(text.begin(), text.end(), &sax, nlohmann::detail::input_format_t::json, true)) {
        error = sax.message.empty() ? std::string("not valid JSON") : sax.message;
        // The builder fills out as it goes, so the part made before the stop is dropped.
        out = json();
        return false;
    }
    return true;
}

}  // namespace eng

/*
 * Builds a node tree from JSON text in two stages: the text is parsed under limits and its nodes
 * counted, and only then does a Builder walk the tree and create anything. BuildNode handles one
 * object, adding its RectTransform, geometry and components, and calls itself for the children,
 * handing down the font and the path used in log lines. The small readers (Bool, Number, Vec2,
 * Color and the like) check a value's kind and write to the target only on success, so a refused
 * value leaves the default standing and the build goes on.
 */
#include "engine/ui/UiLayout.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/core/BoundedJson.h"

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace eng {

namespace {

using nlohmann::json;

// What a layout may be: each node is two levels of JSON (its object and its children's array), so 48 levels allow
// some 24 levels of nodes, more than any screen needs and little enough that building it cannot exhaust the stack.
constexpr JsonLimits Limits{1u << 20, 48, 4096, 4096};

// Nodes in the tree, counted before any is made (the depth is already bounded).
size_t CountNodes(const json& j) {
    // The value itself counts as one, whatever its kind. Children that are not objects are left
    // out, as BuildNode makes no node for them: a root with two child objects and a stray number
    // counts 3.
    size_t n = 1;
    if (j.is_object() && j.contains("children") && j["children"].is_array())
        for (const json& child : j["children"])
            if (child.is_object()) n += CountNodes(child);
    return n;
}

// Carries the scene and the log origin through the recursion. The Build methods for components
// share one pattern: add the component, then go through its object's keys, writing known ones into
// its fields and warning about the rest.
class Builder {
public:
    Builder(Scene& scene, std::string origin) : _scene(scene), _origin(std::move(origin)) {}

    // Makes the node before its children, since they need it as parent. Font and path come from
    // the parent and are extended here for the subtree. A bad value is logged and skipped, so the
    // node is still made and returned.
    Node* BuildNode(const json& j, Node* parent, const std::shared_ptr<Font>& inheritedFont,
                    const std::string& parentPath) {
        std::string name = "Node";
        if (j.contains("name")) {
            // The node's own path is not known until the name is settled, so a bad name is
            // reported under the parent's path with "?" in its place, and the node stays "Node".
            if (j["name"].is_string())
                name = j["name"].get<std::string>();
            else
                Error(parentPath + "/?", "name", "must be a string");
        }
        // The root's path is its bare name; a child "Title" of "Main" gets "Main/Title".
        const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        Node* node = _scene.CreateNode(name, parent);
        auto* rect = node->AddComponent<RectTransform>();

        // A copy of the shared pointer, so a font set on this node reaches its subtree but not its
        // siblings.
        std::shared_ptr<Font> font = inheritedFont;
        // Only remembered during the key loop. The json type yields keys in sorted order, so
        // "children" arrives before "font"; building the children at once would hand them the
        // inherited font instead of this node's own.
        const json* children = nullptr;
        bool active = true;
        // Geometry keys are gathered here rather than written to the RectTransform, because the
        // landscape geometry needs the finished portrait values as its starting point.
        RectGeometry portrait;
        for (const auto& [key, value] : j.items()) {
            if (key == "name")
                continue;
            else if (key == "active")
                Bool(path, key, value, active);
            else if (Geometry(path, key, value, portrait))
                continue;
            else if (key == "safeArea")
                Bool(path, key, value, rect->SafeArea);
            else if (key == "rotation") {
                // The number becomes the z angle, with x and y set to 0; a refused value leaves
                // the node's rotation untouched.
                float degrees = 0.f;
                if (Number(path, key, value, degrees)) node->SetLocalEulerAngles({0.f, 0.f, degrees});
            } else if (key == "font")
                LoadFont(path, key, value, font);
            else if (key == "children") {
                if (value.is_array())
                    children = &value;
                else
                    Error(path, key, "must be an array of nodes");
            } else if (key != "canvas" && key != "group" && key != "image" && key != "text" && key != "button" &&
                       key != "slider" && key != "landscape") {
                // The keys excluded by the condition above are read after the loop, so a new
                // component key has to be added there too or it will be reported as unknown.
                Warning(path, key);
            }
        }
        // The landscape geometry starts from the portrait one; the "landscape" object says what differs.
        RectGeometry landscape = portrait;
        // With no "landscape" object both geometries are equal. If the node has size [200, 50] and
        // landscape gives only a position, the landscape size is still [200, 50].
        if (const json* l = Object(j, "landscape", path))
            for (const auto& [key, value] : l->items())
                if (!Geometry(path + " landscape", key, value, landscape)) Warning(path + " landscape", key);
        rect->SetLayoutGeometry(portrait, landscape);
        rect->ApplyLayoutGeometry(false);
        // Components in a fixed order, whatever the order of the keys.
        if (const json* c = Object(j, "canvas", path)) BuildCanvas(*c, node, path);
        if (const json* c = Object(j, "group", path)) BuildGroup(*c, node, path);
        if (const json* c = Object(j, "image", path)) BuildImage(*c, node, path);
        if (const json* c = Object(j, "slider", path)) BuildSlider(*c, node, path);
        // Does not go through Object, because a plain string is also valid here and Object would
        // report it as an error.
        if (j.contains("text")) {
            const json& t = j["text"];
            if (t.is_string() || t.is_object())
                BuildText(t, node, font, path);
            else
                Error(path, "text", "must be a string or an object");
        }
        if (const json* c = Object(j, "button", path)) BuildButton(*c, node, path);

        // By now the font is final. Children are created in array order, and a bad element costs
        // one error line without stopping its siblings.
        if (children)
            for (const json& child : *children) {
                if (child.is_object())
                    BuildNode(child, node, font, path);
                else
                    Error(path, "children", "holds something that is not a node object");
            }
        if (!active) node->SetActive(false);
        return node;
    }

private:
    void Error(const std::string& path, const std::string& key, const std::string& what) {
        Log::Error("UI layout " + _origin + ": " + path + ": \"" + key + "\" " + what);
    }
    void Warning(const std::string& path, const std::string& key) {
        Log::Warning("UI layout " + _origin + ": " + path + ": unknown key \"" + key + "\" ignored");
    }

    // Null means either that the key is absent, which is silent, or that its value is of the wrong
    // kind, which is logged; callers skip the component in both cases. The pointer refers into j
    // and is good only as long as j lives unchanged.
    const json* Object(const json& j, const char* key, const std::string& path) {
        if (!j.contains(key)) return nullptr;
        if (j[key].is_object()) return &j[key];
        Error(path, key, "must be an object");
        return nullptr;
    }

    // The keys of a rectangle's geometry; false when the key is not one of them.
    bool Geometry(const std::string& path, const std::string& key, const json& v, RectGeometry& g) {
        // True means that the key is a geometry key, not that its value was accepted. A malformed
        // "size" is logged by Vec2 and still returns true, which keeps the caller from also
        // warning about an unknown key.
        if (key == "anchorMin")
            Vec2(path, key, v, g.AnchorMin);
        else if (key == "anchorMax")
            Vec2(path, key, v, g.AnchorMax);
        else if (key == "anchor") {
            // AnchorMax is copied only after a good read; otherwise a bad value would collapse it
            // onto the old AnchorMin. In sorted order "anchor" comes before "anchorMax" and
            // "anchorMin", so those two override it when given together.
            if (Vec2(path, key, v, g.AnchorMin)) g.AnchorMax = g.AnchorMin;
        } else if (key == "pivot")
            Vec2(path, key, v, g.Pivot);
        else if (key == "size")
            Vec2(path, key, v, g.SizeDelta);
        else if (key == "position")
            Vec2(path, key, v, g.AnchoredPosition);
        else if (key == "scale")
            Scale(path, v, g.Scale);
        else
            return false;
        return true;
    }

    // Like the other readers, leaves out untouched on failure, so the caller's default holds. The
    // result matters just to callers with a further step to take.
    bool Bool(const std::string& path, const std::string& key, const json& v, bool& out) {
        if (!v.is_boolean()) {
            Error(path, key, "must be true or false");
            return false;
        }
        out = v.get<bool>();
        return true;
    }
    // Takes integers and fractions alike and checks no range, so limits such as 0 to 1 are not
    // enforced at this point.
    bool Number(const std::string& path, const std::string& key, const json& v, float& out) {
        if (!v.is_number()) {
            Error(path, key, "must be a number");
            return false;
        }
        out = v.get<float>();
        return true;
    }
    bool Int(const std::string& path, const std::string& key, const json& v, int& out) {
        if (!v.is_number()) {
            Error(path, key, "must be a whole number");
            return false;
        }
        // Fractions are accepted and rounded to nearest, halves away from zero: 23.6 gives 24 and
        // 2.5 gives 3.
        out = static_cast<int>(std::lround(v.get<double>()));
        return true;
    }
    bool Vec2(const std::string& path, const std::string& key, const json& v, glm::vec2& out) {
        // Both elements are checked before either is written, so a pair like [10, "a"] cannot
        // leave out half changed. The size test also has to come before the indexing.
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
            Error(path, key, "must be two numbers [x, y]");
            return false;
        }
        out = {v[0].get<float>(), v[1].get<float>()};
        return true;
    }
    // Takes no key because "scale" is the one key that leads here. With two numbers z becomes 1,
    // so [2, 3] gives (2, 3, 1).
    void Scale(const std::string& path, const json& v, glm::vec3& out) {
        const bool ok = v.is_array() && (v.size() == 2 || v.size() == 3) &&
                        std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_number(); });
        if (!ok) {
            Error(path, "scale", "must be [x, y] or [x, y, z]");
            return;
        }
        out = {v[0].get<float>(), v[1].get<float>(), v.size() == 3 ? v[2].get<float>() : 1.f};
    }
    bool Color(const std::string& path, const std::string& key, const json& v, glm::vec4& out) {
        if (v.is_array() && (v.size() == 3 || v.size() == 4) &&
            std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_number(); })) {
            // Three numbers mean an opaque colour. Array values are stored as given, without
            // clamping to 0..1.
            out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() == 4 ? v[3].get<float>() : 1.f};
            return true;
        }
        if (v.is_string()) {
            const std::string s = v.get<std::string>();
            // The search starts at 1 to pass over the '#'. Checking the digits first matters
            // because stoi throws on text it cannot convert and would stop at a bad second digit
            // without complaint.
            const bool hex = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                             s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
            if (hex) {
                // The index counts from the '#', so the pairs start at 1, 3, 5 and 7. "#FF8000"
                // gives 255, 128 and 0, that is (1, 0.502, 0), and alpha 1 as there is no fourth
                // pair.
                const auto channel = [&](size_t i) {
                    return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.f;
                };
                out = {channel(1), channel(3), channel(5), s.size() == 9 ? channel(7) : 1.f};
                return true;
            }
        }
        Error(path, key, "must be [r, g, b], [r, g, b, a] or \"#RRGGBB\" / \"#RRGGBBAA\"");
        return false;
    }
    void LoadFont(const std::string& path, const std::string& key, const json& v, std::shared_ptr<Font>& out) {
        if (!v.is_string()) {
            Error(path, key, "must be a font asset path");
            return;
        }
        // The inherited font is replaced even when the load yields none, so the subtree does not
        // fall back to it. A value that is not a string returns earlier and keeps the inherited
        // font.
        out = Font::Load(v.get<std::string>());  // a missing font is logged by the loader and leaves none
    }
    // Maps a string to the enumerator whose number is its index in names. The array must therefore
    // list the names in the enum's order, starting from 0 and without gaps; reordering either one
    // alone would silently change what layouts mean. The match is exact, including case.
    template <class Enum, size_t N>
    bool Choice(const std::string& path, const std::string& key, const json& v, const char* const (&names)[N],
                Enum& out) {
        if (v.is_string()) {
            const std::string s = v.get<std::string>();
            for (size_t i = 0; i < N; ++i)
                if (s == names[i]) {
                    out = static_cast<Enum>(i);
                    return true;
                }
        }
        // Reached by an unknown string as well as by a value of another kind. The message lists
        // the accepted names, taken from the same array, so the two cannot drift apart.
        std::string list;
        for (size_t i = 0; i < N; ++i) list += (i ? ", " : "") + std::string(names[i]);
        Error(path, key, "must be one of " + list);
        return false;
    }

    void BuildCanvas(const json& j, Node* node, const std::string& path) {
        auto* canvas = node->AddComponent<Canvas>();
        // Positions stand for enum values: "world" is stored as value 1 of the render mode,
        // "expand" as value 0 of the scale mode.
        static const char* const Modes[] = {"screen", "world"};
        static const char* const Scales[] = {"expand", "matchWidthOrHeight"};
        for (const auto& [key, v] : j.items()) {
            const std::string where = path + " canvas";
            if (key == "renderMode")
                Choice(where, key, v, Modes, canvas->RenderMode);
            else if (key == "referenceResolution")
                Vec2(where, key, v, canvas->ReferenceResolution);
            else if (key == "landscapeReferenceResolution")
                Vec2(where, key, v, canvas->LandscapeReferenceResolution);
            else if (key == "scaleMode")
                Choice(where, key, v, Scales, canvas->ScaleMode);
            else if (key == "match")
                Number(where, key, v, canvas->Match);
            else if (key == "sortingOrder")
                Int(where, key, v, canvas->SortingOrder);
            else
                Warning(where, key);
        }
    }
    // Keys left out keep the values the component was created with, here and in the other
    // component builders.
    void BuildGroup(const json& j, Node* node, const std::string& path) {
        auto* group = node->AddComponent<CanvasGroup>();
        for (const auto& [key, v] : j.items()) {
            const std::string where = path + " group";
            if (key == "alpha")
                Number(where, key, v, group->Alpha);
            else if (key == "interactable")
                Bool(where, key, v, group->Interactable);
            else if (key == "blocksRaycasts")
                Bool(where, key, v, group->BlocksRaycasts);
            else
                Warning(where, key);
        }
    }
    void BuildImage(const json& j, Node* node, const std::string& path) {
        auto* image = node->AddComponent<Image>();
        for (const auto& [key, v] : j.items()) {
            const std::string where = path + " image";
            if (key == "color")
                Color(where, key, v, image->Color);
            else if (key == "radius")
                Number(where, key, v, image->CornerRadius);
            else if (key == "bottomColor") {
                image->BottomColor = image->Color;
                Color(where, key, v, image->BottomColor);
                image->Gradient = true;
            } else if (key == "raycastTarget")
                Bool(where, key, v, image->RaycastTarget);
            else
                Warning(where, key);
        }
    }
    void BuildSlider(const json& j, Node* node, const std::string& path) {
        auto* slider = node->AddComponent<Slider>();
        for (const auto& [key, v] : j.items()) {
            const std::string where = path + " slider";
            // The value is handed over by a method call, not written to a field, so the number is
            // read into a local first. On a bad value the call is skipped and the slider keeps
            // what it had.
            float value = 0.f;
            if (key == "value") {
                if (Number(where, key, v, value)) slider->SetValueWithoutNotify(value);
            } else if (key == "interactable")
                Bool(where, key, v, slider->Interactable);
            else if (key == "color")
                Color(where, key, v, slider->Color);
            else if (key == "fillColor")
                Color(where, key, v, slider->FillColor);
            else if (key == "handleColor")
                Color(where, key, v, slider->HandleColor);
            else if (key == "handleSize")
                Number(where, key, v, slider->HandleSize);
            else if (key == "trackHeight")
                Number(where, key, v, slider->TrackHeight);
            else if (key == "raycastTarget")
                Bool(where, key, v, slider->RaycastTarget);
            else
                Warning(where, key);
        }
    }
    // The font is taken by value: the text's own "font" key replaces this copy alone, and the
    // children of the node still get the node's font.
    void BuildText(const json& j, Node* node, std::shared_ptr<Font> font, const std::string& path) {
        auto* text = node->AddComponent<Text>();
        // The short form sets the string and the inherited font; everything else keeps its
        // default.
        if (j.is_string()) {
            text->SetText(j.get<std::string>());
            text->Font = font;
            return;
        }
        // Row by row, so the index is row * 3 + column: "MiddleRight" is 1 * 3 + 2 = 5. The order
        // has to match the Alignment enum, as Choice casts the index.
        static const char* const Alignments[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                 "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                 "LowerLeft",  "LowerCenter",  "LowerRight"};
        static const char* const Horizontal[] = {"wrap", "overflow"};
        static const char* const Vertical[] = {"truncate", "overflow"};
        for (const auto& [key, v] : j.items()) {
            const std::string where = path + " text";
            if (key == "value") {
                if (v.is_string())
                    text->SetText(v.get<std::string>());
                else
                    Error(where, key, "must be a string");
            } else if (key == "fontSize")
                Int(where, key, v, text->FontSize);
            else if (key == "color")
                Color(where, key, v, text->Color);
            else if (key == "alignment")
                Choice(where, key, v, Alignments, text->Alignment);
            else if (key == "horizontalOverflow")
                Choice(where, key, v, Horizontal, text->HorizontalOverflow);
            else if (key == "verticalOverflow")
                Choice(where, key, v, Vertical, text->VerticalOverflow);
            else if (key == "lineSpacing")
                Number(where, key, v, text->LineSpacing);
            else if (key == "raycastTarget")
                Bool(where, key, v, text->RaycastTarget);
            else if (key == "outlineWidth")
                Number(where, key, v, text->OutlineWidth);
            else if (key == "outlineColor")
                Color(where, key, v, text->OutlineColor);
            else if (key == "font")
                LoadFont(where, key, v, font);
            else
                Warning(where, key);
        }
        // Assigned once the keys are read, so it is the text's own font if one was given and the
        // inherited one otherwise. It is null when neither exists.
        text->Font = font;
    }
    void BuildButton(const json& j, Node* node, const std::string& path) {
        auto* button = node->AddComponent<Button>();
        for (const auto& [key, v] : j.items()) {
            const std::string where = path + " button";
            if (key == "interactable")
                Bool(where, key, v, button->Interactable);
            else if (key == "normalColor")
                Color(where, key, v, button->NormalColor);
            else if (key == "pressedColor")
                Color(where, key, v, button->PressedColor);
            else if (key == "disabledColor")
                Color(where, key, v, button->DisabledColor);
            else
                Warning(where, key);
        }
    }

    // A reference, so the scene must outlive the Builder; Build keeps its Builder as a local for
    // one call.
    Scene& _scene;
    std::string _origin;
};

}  // namespace

Node* UiLayout::Load(Scene& scene, std::string_view path, Node* parent) {
    // Resolve turns the asset path into a file name, and an empty result means not found. That
    // file name then serves as the origin, so later log lines name the actual file.
    const std::string file = Assets::Resolve(path, {".json"});
    if (file.empty()) {
        Log::Error("UI layout not found: " + std::string(path) + " (.json)");
        return nullptr;
    }
    std::string error;
    const auto text = Assets::ReadBytes(file, &error);
    if (!text) {
        Log::Error("UI layout could not be read: " + file + " (" + error + ")");
        return nullptr;
    }
    return Build(scene, *text, file, parent);
}

Node* UiLayout::Build(Scene& scene, std::string_view text, std::string_view origin, Node* parent) {
    json root;
    std::string error;
    // This and the next two checks run before any node is created, so a refused layout leaves the
    // scene as it was.
    if (!ParseBoundedJson(text, Limits, root, error)) {
        Log::Error("UI layout " + std::string(origin) + " is refused: " + error);
        return nullptr;
    }
    // Exactly MaxNodes nodes still pass. The count may run before the check for an object, since
    // CountNodes returns 1 for a root of another kind.
    if (const size_t nodes = CountNodes(root); nodes > MaxNodes) {
        Log::Error("UI layout " + std::string(origin) + " is refused: more than " + std::to_string(MaxNodes) +
                   " nodes");
        return nullptr;
    }
    if (!root.is_object()) {
        Log::Error("UI layout " + std::string(origin) + " must hold one node object");
        return nullptr;
    }
    Builder builder(scene, std::string(origin));
    // The root starts with no inherited font, so texts have one only if a "font" key on the way
    // down supplies it. The canvas lookup that follows asks the root node alone; a canvas further
    // down is not told to follow the orientation here.
    Node* built = builder.BuildNode(root, parent, nullptr, "");
    // A window that is already in landscape gets the landscape layout from the first frame on.
    if (Canvas* canvas = built ? built->GetComponent<Canvas>() : nullptr) canvas->FollowOrientation();
    return built;
}

}  // namespace eng

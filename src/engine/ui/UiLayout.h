#pragma once
// UiLayout: builds a tree of UI nodes from a JSON layout file ("Scenes/Main" is assets/Scenes/Main.json).
//
// The file holds one node object, the root (usually a canvas). Every key is optional; a node object may hold:
//   "name"        string, the node's name (the game finds widgets by it); default "Node"
//   "active"      bool, default true; an inactive node is built with its children and then switched off
//   "anchorMin", "anchorMax", "pivot", "size", "position"    [x, y]: the RectTransform's AnchorMin, AnchorMax,
//                 Pivot, SizeDelta and AnchoredPosition (defaults: anchors and pivot 0.5, size 100 x 100, 0 0)
//   "anchor"      [x, y]: both anchors at once
//   "scale"       [x, y] or [x, y, z]: LocalScale;  "rotation": degrees about z
//   "safeArea"    bool: laid out inside the screen's safe area (RectTransform::SafeArea), for nodes whose parent
//                 spans the window
//   "landscape"   {"anchorMin", "anchorMax", "anchor", "pivot", "size", "position", "scale"}: the geometry while the
//                 canvas is in landscape (Canvas::LandscapeReferenceResolution); keys left out keep the node's own
//   "font"        asset path of the font for every text in this subtree (a text's own "font" wins)
//   "canvas"      {"renderMode": "screen" | "world", "referenceResolution": [w, h],
//                 "landscapeReferenceResolution": [w, h], "scaleMode": "expand" | "matchWidthOrHeight",
//                 "match": 0..1, "sortingOrder": int}
//   "group"       {"alpha": 0..1, "interactable": bool, "blocksRaycasts": bool}            (CanvasGroup)
//   "image"       {"color": colour, "radius": corner radius, "raycastTarget": bool}         (Image)
//   "text"        a string, or {"value": string, "fontSize": int, "color": colour, "alignment": "UpperLeft" ...
//                 "LowerRight", "horizontalOverflow": "wrap" | "overflow", "verticalOverflow": "truncate" |
//                 "overflow", "lineSpacing": number, "raycastTarget": bool, "outlineWidth": number,
//                 "outlineColor": colour, "font": path}                                    (Text)
//   "button"      {"interactable": bool, "normalColor", "pressedColor", "disabledColor": colour}   (Button)
//   "slider"      {"value": 0..1, "interactable": bool, "color" (track), "fillColor", "handleColor": colour,
//                 "handleSize": number}                                                    (Slider)
//   "children"    array of node objects, drawn in order (later ones over earlier ones)
// Colours are [r, g, b] or [r, g, b, a] from 0 to 1, or "#RRGGBB" / "#RRGGBBAA". Every node gets a RectTransform.
//
// Errors never stop the build of what is sound: a file that is missing or is not JSON builds nothing (null, with
// an error line naming the file and, for bad JSON, where it went wrong); a value of the wrong kind is skipped with
// an error line naming the node's path and the key; an unknown key gets a warning (a typo shows at once).
#include <cstddef>
#include <string>
#include <string_view>

namespace eng {

class Node;
class Scene;

class UiLayout {
public:
    // Loads an asset by path without extension; the root is made under parent (null: a scene root).
    static Node* Load(Scene& scene, std::string_view path, Node* parent = nullptr);
    // Builds from JSON text; origin names the source in log lines.
    // A layout beyond the limits (nesting, nodes, string lengths, elements of one array, 1 MB of text) is
    // refused whole with an error line, as a missing one is.
    static Node* Build(Scene& scene, std::string_view json, std::string_view origin, Node* parent = nullptr);
    static constexpr size_t MaxNodes = 2000;
};

}  // namespace eng

#pragma once
// BackgroundLines: the two large, faint, warm lines of text that stand in the sky behind the play, on a
// world-space canvas between the mist and the flying objects. This class makes the canvas and the lines and works
// out their placement for a view; the controller keeps them and refills or re-places them.
#include <memory>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace eng {
class Canvas;
class Font;
class Node;
class Scene;
class Text;
}  // namespace eng

namespace trw {

class BackgroundLines {
public:
    static constexpr int SortingOrder = -90;
    static constexpr float Z = 4.2f;
    static constexpr float CanvasScale = 0.01f;  // 100 canvas units make one world unit
    static constexpr int StartFontSize = 110;
    static constexpr glm::vec2 LineSize{2000.f, 200.f};
    static constexpr glm::vec4 LineColor{0.92f, 0.78f, 0.45f, 0.3f};
    static constexpr float UpperHeight = 0.62f;  // of the half-height, above the view's centre
    static constexpr float LowerHeight = 0.36f;
    // The widest a line may be drawn, as a share of the visible width; a longer line is drawn smaller.
    static constexpr float MaxWidthShare = 0.9f;

    // "BgLinesCanvas" at the scene root: a world canvas with the sorting order above, drawn for the camera on
    // cameraNode (the main camera when null).
    static eng::Canvas* MakeCanvas(eng::Scene& scene, eng::Node* cameraNode);
    // One line under parent: a centred, non-wrapping, unclipped text of 2000 x 200 canvas units around the
    // parent's centre, not hit by the pointer.
    static eng::Text* MakeLine(eng::Node* parent, const std::string& name, std::shared_ptr<eng::Font> font);

    // The font size for a view half-height o: o / 5 · 110 to the nearest integer, halves to the even one.
    static int FontSizeFor(float o);
    // The canvas size for a view (the visible area plus a world unit on every side), in canvas units.
    static glm::vec2 CanvasSizeFor(float o, float a);

    // Places a line for a view of half-height o and aspect a: heightShare · o world units above the centre, font
    // size FontSizeFor(o), and drawn no wider than MaxWidthShare of the visible width.
    static void Place(eng::Text& line, float o, float a, float heightShare);

    BackgroundLines() = delete;
};

}  // namespace trw

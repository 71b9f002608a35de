/*
 * Maps a pointer position to a value between 0 and 1 and draws the track, fill and handle from
 * that value. BeginDrag must come first, since DragTo ignores points outside a drag; both go
 * through SetValue, so dragging notifies listeners just as code does.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBatch.h"

namespace eng {

namespace {
float Clamp01(float v) {
    // NaN is caught first because clamp would let it through, and as it never equals itself,
    // SetValue would notify on every call.
    return std::isnan(v) ? 0.f : std::clamp(v, 0.f, 1.f);
}
}  // namespace

void Slider::SetValue(float value) {
    const float v = Clamp01(value);
    if (v == _value) return;
    // Stored before the event, so a listener that reads Value sees the new one.
    _value = v;
    OnValueChanged.Invoke(v);
}

void Slider::SetValueWithoutNotify(float value) {
    _value = Clamp01(value);
}

void Slider::BeginDrag(glm::vec2 point) {
    _dragging = true;
    DragTo(point);
}

void Slider::DragTo(glm::vec2 point) {
    if (!_dragging) return;
    const RectTransform* rt = RectTransform::Of(GetNode());
    if (!rt) return;
    const glm::mat4 m = rt->WorldMatrix();
    const UiRect rect = rt->LocalRect();
    // The point in the slider's own space (the plane's affine map inverted).
    const glm::vec2 ax(m[0]), ay(m[1]), origin(m[3]);
    const float det = ax.x * ay.y - ax.y * ay.x;
    if (std::fabs(det) < 1e-12f || rect.Size().x <= 0.f) return;
    const glm::vec2 d = point - origin;
    const float localX = (d.x * ay.y - d.y * ay.x) / det;
    // With a rectangle from -100 to 100, a local x of 50 gives 150 / 200 = 0.75; points beyond the
    // ends are clamped by SetValue.
    SetValue((localX - rect.Min.x) / rect.Size().x);
}

void Slider::Emit(UiBatch& batch, const glm::mat4& matrix, const UiRect& rect, const glm::vec4& tint) {
    const glm::vec2 size = rect.Size();
    if (size.x <= 0.f || size.y <= 0.f) return;
    const float track = TrackHeight > 0.f ? std::min(TrackHeight, size.y) : size.y;
    const float mid = rect.Center().y;
    const UiRect bar{{rect.Min.x, mid - track * 0.5f}, {rect.Max.x, mid + track * 0.5f}};
    const float radius = track * 0.5f;
    batch.AddRect(matrix, bar, Color * tint, radius);
    const float x = rect.Min.x + size.x * _value;
    if (_value > 0.f) batch.AddRect(matrix, {bar.Min, {x, bar.Max.y}}, FillColor * tint, radius);
    const float handle = HandleSize > 0.f ? HandleSize : track * 1.6f;
    const glm::vec2 centre(x, mid);
    batch.AddRect(matrix, {centre - handle * 0.5f, centre + handle * 0.5f}, HandleColor * tint, handle * 0.5f);
}

}  // namespace eng

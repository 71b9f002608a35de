#include "engine/ui/DistanceField.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng {

namespace {
constexpr float Far = 1e20f;
}

void DistanceField::Transform1D(const float* f, int n, float* d) {
    // The lower envelope of the parabolas (q - p)^2 + f(p): v holds their apexes, z the boundaries between them.
    _v.resize(static_cast<size_t>(n));
    _z.resize(static_cast<size_t>(n) + 1);
    const auto at = [](float value, int p) { return value + static_cast<float>(p) * static_cast<float>(p); };
    size_t k = 0;
    _v[0] = 0;
    _z[0] = -std::numeric_limits<float>::infinity();
    _z[1] = std::numeric_limits<float>::infinity();
    for (int q = 1; q < n; ++q) {
        float s = (at(f[q], q) - at(f[_v[k]], _v[k])) / static_cast<float>(2 * (q - _v[k]));
        while (s <= _z[k]) {  // never past k = 0, whose boundary is minus infinity
            --k;
            s = (at(f[q], q) - at(f[_v[k]], _v[k])) / static_cast<float>(2 * (q - _v[k]));
        }
        ++k;
        _v[k] = q;
        _z[k] = s;
        _z[k + 1] = std::numeric_limits<float>::infinity();
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (_z[k + 1] < static_cast<float>(q)) ++k;
        const int p = _v[k];
        d[q] = static_cast<float>((q - p) * (q - p)) + f[p];
    }
}

void DistanceField::Transform(std::vector<float>& grid, int width, int height) {
    const int longest = std::max(width, height);
    _f.resize(static_cast<size_t>(longest));
    _d.resize(static_cast<size_t>(longest));
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) _f[static_cast<size_t>(y)] = grid[static_cast<size_t>(y) * width + x];
        Transform1D(_f.data(), height, _d.data());
        for (int y = 0; y < height; ++y) grid[static_cast<size_t>(y) * width + x] = _d[static_cast<size_t>(y)];
    }
    for (int y = 0; y < height; ++y) {
        float* row = &grid[static_cast<size_t>(y) * width];
        std::copy(row, row + width, _f.begin());
        Transform1D(_f.data(), width, row);
    }
}

void DistanceField::Build(const uint8_t* coverage, int fineWidth, int fineHeight, int factor, float spread,
                          uint8_t onEdge, uint8_t* out) {
    const size_t count = static_cast<size_t>(fineWidth) * static_cast<size_t>(fineHeight);
    _outside.resize(count);
    _inside.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const bool in = coverage[i] >= 128;
        _outside[i] = in ? 0.f : Far;  // distance from an outside pixel to the nearest inside one
        _inside[i] = in ? Far : 0.f;
    }
    Transform(_outside, fineWidth, fineHeight);
    Transform(_inside, fineWidth, fineHeight);

    const int width = fineWidth / factor, height = fineHeight / factor;
    const float perTexel = 1.f / static_cast<float>(factor);
    const float scale = static_cast<float>(onEdge) / spread;
    const float samples = static_cast<float>(factor * factor);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float sum = 0.f;
            for (int fy = y * factor; fy < (y + 1) * factor; ++fy)
                for (int fx = x * factor; fx < (x + 1) * factor; ++fx) {
                    const size_t i = static_cast<size_t>(fy) * fineWidth + fx;
                    // The outline runs half a fine pixel beyond the last pixel of a side.
                    sum += _outside[i] > 0.f ? -(std::sqrt(_outside[i]) - 0.5f) : std::sqrt(_inside[i]) - 0.5f;
                }
            const float distance = sum / samples * perTexel;
            const float value = static_cast<float>(onEdge) + distance * scale;
            out[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(std::clamp(value, 0.f, 255.f) + 0.5f);
        }
}

}  // namespace eng

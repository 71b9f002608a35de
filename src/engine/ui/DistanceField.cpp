#include "engine/ui/DistanceField.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng {

namespace {
constexpr float Far = 1e20f;
}

void DistanceField::Transform1D(const float* f, int n, float* d) {
    // The lower envelope of the parabolas (q - p)^2 + f(p): v holds their apexes, h their f(p) + p^2, z the
    // boundaries between them.
    if (_halfInverse.size() < static_cast<size_t>(n)) {
        _halfInverse.resize(static_cast<size_t>(n));
        for (int i = 1; i < n; ++i) _halfInverse[static_cast<size_t>(i)] = 0.5f / static_cast<float>(i);
        _v.resize(static_cast<size_t>(n));
        _h.resize(static_cast<size_t>(n));
        _z.resize(static_cast<size_t>(n) + 1);
    }
    int* v = _v.data();
    float* h = _h.data();
    float* z = _z.data();
    const float* half = _halfInverse.data();
    int k = 0;
    v[0] = 0;
    h[0] = f[0];
    z[0] = -std::numeric_limits<float>::infinity();
    z[1] = std::numeric_limits<float>::infinity();
    for (int q = 1; q < n; ++q) {
        const float fq = f[q] + static_cast<float>(q) * static_cast<float>(q);
        float s = (fq - h[k]) * half[q - v[k]];
        while (s <= z[k]) {  // never past k = 0, whose boundary is minus infinity
            --k;
            s = (fq - h[k]) * half[q - v[k]];
        }
        ++k;
        v[k] = q;
        h[k] = fq;
        z[k] = s;
        z[k + 1] = std::numeric_limits<float>::infinity();
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < static_cast<float>(q)) ++k;
        const int p = v[k];
        d[q] = static_cast<float>((q - p) * (q - p)) + f[p];
    }
}

void DistanceField::Transform(std::vector<float>& grid, int width, int height) {
    const int longest = std::max(width, height);
    _f.resize(static_cast<size_t>(longest));
    _d.resize(static_cast<size_t>(longest));
    for (int x = 0; x < width; ++x) {
        bool any = false;
        for (int y = 0; y < height; ++y) {
            _f[static_cast<size_t>(y)] = grid[static_cast<size_t>(y) * width + x];
            any = any || _f[static_cast<size_t>(y)] < Far;
        }
        if (!any) continue;  // a column with no source stays far everywhere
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
    // One transform: the distance of every fine pixel to the nearest inside pixel on the outline (an inside pixel
    // with an outside neighbour). Outside pixels are that far from the inside, less half a pixel to the outline;
    // inside pixels that far from the outline's inner row, plus the half pixel beyond it.
    const size_t count = static_cast<size_t>(fineWidth) * static_cast<size_t>(fineHeight);
    _grid.resize(count);
    const auto in = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < fineWidth && y < fineHeight &&
               coverage[static_cast<size_t>(y) * fineWidth + x] >= 128;
    };
    for (int y = 0; y < fineHeight; ++y)
        for (int x = 0; x < fineWidth; ++x) {
            const bool edge = in(x, y) && !(in(x - 1, y) && in(x + 1, y) && in(x, y - 1) && in(x, y + 1));
            _grid[static_cast<size_t>(y) * fineWidth + x] = edge ? 0.f : Far;
        }
    Transform(_grid, fineWidth, fineHeight);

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
                    const uint8_t c = coverage[i];
                    if (c > 0 && c < 255) {
                        // A pixel the outline crosses: its coverage tells how far its centre is from it.
                        sum += static_cast<float>(c) / 255.f - 0.5f;
                    } else {
                        const float d = std::sqrt(_grid[i]);
                        sum += c >= 128 ? d + 0.5f : 0.5f - d;
                    }
                }
            const float distance = sum / samples * perTexel;
            const float value = static_cast<float>(onEdge) + distance * scale;
            out[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(std::clamp(value, 0.f, 255.f) + 0.5f);
        }
}

}  // namespace eng

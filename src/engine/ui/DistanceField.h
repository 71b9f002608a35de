#pragma once
// DistanceField: turns a sharp coverage bitmap into a signed distance field at a lower resolution.
//
// stb_truetype rasterises any outline (quadratic TrueType and cubic OpenType/CFF curves alike); its own distance
// field code only understands quadratic curves, so the CFF outlines of CJK fonts come out broken. Instead the
// glyph is rasterised `factor` times finer than the atlas and split into inside and outside at half coverage; the
// exact Euclidean distance transform (Felzenszwalb and Huttenlocher's lower envelope of parabolas, linear in the
// pixel count) gives every fine pixel its distance to the outline's inner row of pixels, and pixels the outline
// crosses take their distance from their antialiased coverage instead, which places the outline to a fraction of a
// fine pixel. Each atlas texel takes the mean signed distance of the factor x factor fine pixels it covers, in
// atlas texels:
//     value = OnEdge + distance * (OnEdge / spread), clamped to 0..255 (inside high, 128 on the outline).
#include <cstdint>
#include <vector>

namespace eng {

class DistanceField {
public:
    // coverage: fineWidth x fineHeight, rows top first, 0..255. fineWidth and fineHeight must be multiples of
    // factor; out receives (fineWidth / factor) x (fineHeight / factor) values, rows top first.
    void Build(const uint8_t* coverage, int fineWidth, int fineHeight, int factor, float spread, uint8_t onEdge,
               uint8_t* out);

private:
    void Transform(std::vector<float>& grid, int width, int height);
    void Transform1D(const float* f, int n, float* d);

    std::vector<float> _grid;  // squared distances on the fine grid
    std::vector<float> _f, _d, _z, _h, _halfInverse;
    std::vector<int> _v;
};

}  // namespace eng

// The one translation unit that compiles stb_vorbis (OGG Vorbis decoding of audio clips). Clips are decoded from
// memory, so the stdio entry points are left out.
#define STB_VORBIS_NO_STDIO
// Samples are turned into 16-bit integers by a plain conversion (then clamped), not the bit trick that overflows
// a signed integer on the garbage a damaged stream decodes to.
#define STB_VORBIS_NO_FAST_SCALED_FLOAT
#include <stb_vorbis.h>

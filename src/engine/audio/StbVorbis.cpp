// The one translation unit that compiles stb_vorbis (OGG Vorbis decoding of audio clips). Clips are decoded from
// memory, so the stdio entry points are left out.
#define STB_VORBIS_NO_STDIO
#include <stb_vorbis.h>

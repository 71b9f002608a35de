// The one translation unit that compiles stb_truetype and stb_rect_pack (fonts and the glyph atlas).
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

// The one place where the stb image decoder and PNG writer are compiled (other modules include the headers only).
// Only PNG is shipped, so only the PNG decoder is compiled: no other format's code is reachable from a file.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>

// Picture bytes of any content, decoded as a loaded picture is.
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "engine/render/Texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Scratch();
    std::string error;
    eng::Texture::Decode(std::string_view(reinterpret_cast<const char*>(data), size), false, &error);
    return 0;
}

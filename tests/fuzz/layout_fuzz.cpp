// A UI layout of any content built into a scene: refused or built, never a crash, and a bounded tree.
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "engine/core/Scene.h"
#include "engine/ui/UiLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Scratch();
    eng::Scene scene;
    eng::UiLayout::Build(scene, std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json");
    return 0;
}

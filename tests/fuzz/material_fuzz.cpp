// A material template of any content, loaded the way the game loads one (by asset path, from the data folder).
#include <cstdint>

#include "FuzzSupport.h"
#include "engine/core/Paths.h"
#include "engine/render/Material.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        eng::Paths::SetDataFolder((fuzz::Scratch() / "assets").string());
        return true;
    }();
    (void)ready;
    fuzz::WriteFile(fuzz::Scratch() / "assets" / "Materials" / "T.json", data, size);
    eng::Material::Load("Materials/T");
    return 0;
}

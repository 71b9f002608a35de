#pragma once
// Shader::Program: one compiled GL program and the locations of the uniforms every shader shares (renderer side).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Shader.h"

namespace eng {

struct Shader::Program {
    // The texture unit of u_MainTexArray (u_MainTex is on unit 0).
    static constexpr int ArrayUnit = 1;

    unsigned id = 0;
    int viewProj = -1, mainTexST = -1;
    int mainTexArray = -1;
    int mainTex = -1, color = -1, smoothness = -1, metallic = -1, cutoff = -1, emission = -1, alphaMode = -1;
    int ambient = -1, lightCount = -1, lightDir = -1, lightColor = -1;
    int cameraPos = -1, cameraForward = -1, orthographic = -1;
    uint64_t frameStamp = 0;  // the frame whose camera and lights are set

    // Location of a material property's uniform, looked up once per name.
    int Location(std::string_view name);

private:
    std::vector<std::pair<std::string, int>> _custom;
};

}  // namespace eng

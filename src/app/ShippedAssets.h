#pragma once
// The manifest of the assets this build ships, written by the build (cmake/AssetManifest.cmake).
#include <span>

#include "engine/assets/Assets.h"

std::span<const eng::Assets::ManifestEntry> ShippedAssets();

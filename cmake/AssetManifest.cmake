# Writes the manifest of the shipped assets: a C++ source listing every file of FOLDER by its path inside it with
# its SHA-256. The game checks each asset against it before any decoder reads the file. Run at build time:
#   cmake -DFOLDER=<the assets as shipped> -DOUTPUT=<source to write> -P AssetManifest.cmake
# The source is rewritten only when the list changes, so an unchanged build does not relink the game.
if(NOT FOLDER OR NOT OUTPUT)
    message(FATAL_ERROR "AssetManifest.cmake needs -DFOLDER=... and -DOUTPUT=...")
endif()
file(GLOB_RECURSE files RELATIVE ${FOLDER} LIST_DIRECTORIES false ${FOLDER}/*)
list(SORT files)
set(entries "")
set(count 0)
foreach(rel ${files})
    if(rel MATCHES "[\"\\\\]")
        message(FATAL_ERROR "asset path with a quote or backslash: ${rel}")
    endif()
    file(SHA256 ${FOLDER}/${rel} hash)
    string(APPEND entries "    {\"${rel}\", \"${hash}\"},\n")
    math(EXPR count "${count} + 1")
endforeach()
if(count EQUAL 0)
    message(FATAL_ERROR "no assets in ${FOLDER}")
endif()
set(text "// Written by cmake/AssetManifest.cmake at build time: the shipped assets and their SHA-256.
#include \"app/ShippedAssets.h\"

namespace {
constexpr eng::Assets::ManifestEntry Entries[] = {
${entries}};
}  // namespace

std::span<const eng::Assets::ManifestEntry> ShippedAssets() {
    return Entries;
}
")
set(old "")
if(EXISTS ${OUTPUT})
    file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL text)
    file(WRITE ${OUTPUT} "${text}")
    message(STATUS "Asset manifest: ${count} files")
endif()

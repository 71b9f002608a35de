# The game font, "Fonts/CJKFont": made at build time by cutting every character of the string table (plus ASCII)
# out of Debian's Noto Sans CJK, so it always covers the texts the game shows in its three languages and stays
# small enough for the web download. It lands in the assets folder beside the executable; copy_assets only adds
# files there, so it never removes it. Its licence (assets/Fonts/LICENSE) comes with the copied assets.
#
# The dump tool's target is declared further down the root list; targets in DEPENDS and in generator expressions
# are resolved when the build files are written, so naming it here is fine.
file(GLOB TRW_FONT_DUMP_SOURCES ${CMAKE_SOURCE_DIR}/tools/strings-dump/*.cpp)
if(NOT TRW_FONT_DUMP_SOURCES)
    message(WARNING "tools/strings-dump is missing: the game font is not made")
    return()
endif()

set(TRW_FONT_PYTHON /usr/bin/python3 CACHE FILEPATH "Python with fontTools for the font subset (Debian's python3-fonttools)")
set(TRW_FONT_SOURCE /usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc CACHE FILEPATH
    "Noto Sans CJK collection the game font is cut from (Debian's fonts-noto-cjk)")
set(TRW_FONT_FACE 2 CACHE STRING "Face of the collection: 2 is the simplified Chinese (SC) face")

# Beside the executable, where copy_assets puts the other assets (generator expressions are not allowed in a
# custom command's output here, so the folder is worked out the way CMake places the executable).
get_target_property(TRW_FONT_EXE_DIR tarrowick RUNTIME_OUTPUT_DIRECTORY)
if(NOT TRW_FONT_EXE_DIR)
    set(TRW_FONT_EXE_DIR ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
endif()
if(NOT TRW_FONT_EXE_DIR)
    set(TRW_FONT_EXE_DIR ${CMAKE_CURRENT_BINARY_DIR})
endif()
set(TRW_FONT_OUTPUT ${TRW_FONT_EXE_DIR}/assets/Fonts/CJKFont.otf)
# A cross build (Emscripten) runs the dump through its emulator (node).
set(TRW_FONT_RUNNER "")
if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
    list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " TRW_FONT_RUNNER)
endif()

# The scene layouts' own literal captions join the string table's texts.
file(GLOB TRW_FONT_LAYOUTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/Scenes/*.json)

add_custom_command(
    OUTPUT ${TRW_FONT_OUTPUT}
    COMMAND bash ${CMAKE_SOURCE_DIR}/tools/font/make_font.sh "${TRW_FONT_RUNNER}" $<TARGET_FILE:trw_strings_dump>
            ${TRW_FONT_PYTHON} ${TRW_FONT_SOURCE} ${TRW_FONT_FACE} ${TRW_FONT_OUTPUT} ${TRW_FONT_LAYOUTS}
    DEPENDS trw_strings_dump ${CMAKE_SOURCE_DIR}/tools/font/make_font.sh ${TRW_FONT_SOURCE} ${TRW_FONT_LAYOUTS}
    COMMENT "Cutting the game font out of Noto Sans CJK"
    VERBATIM)
add_custom_target(trw_font ALL DEPENDS ${TRW_FONT_OUTPUT})
add_dependencies(tarrowick trw_font)

# Every glyph of the font, baked once here so the game reads them instead of making them while it runs (see
# engine/ui/Font.h). The web page goes without: it makes them a few a frame, and keeps its first download small.
if(NOT EMSCRIPTEN)
    set(TRW_GLYPHS_OUTPUT ${TRW_FONT_EXE_DIR}/assets/Fonts/CJKFont.glyphs)
    add_custom_command(
        OUTPUT ${TRW_GLYPHS_OUTPUT}
        COMMAND trw_bake_glyphs ${TRW_FONT_OUTPUT} ${TRW_GLYPHS_OUTPUT}
        DEPENDS trw_bake_glyphs ${TRW_FONT_OUTPUT}
        COMMENT "Baking the glyphs of the game font"
        VERBATIM)
    add_custom_target(trw_glyphs ALL DEPENDS ${TRW_GLYPHS_OUTPUT})
    # The font's own target makes the font first (a file dependency alone would let this target cut it again).
    add_dependencies(trw_glyphs trw_font)
    add_dependencies(tarrowick trw_glyphs)
endif()

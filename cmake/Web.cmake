# The web build (Emscripten): the browser backend, and the page the game is served in.
#
# build/web/ holds what the build makes:
#   index.html, page.js, page.css, sw.js, manifest.webmanifest   the page (web/page/)
#   tarrowick.js, tarrowick.wasm       the game
#   tarrowick.data, tarrowick.data.js  every asset needed before the title screen, preloaded into /assets
#   assets/, Deferred.txt              the assets, and the list of those fetched after the first frame (the music)
# and build/web/dist/ what a web server publishes: those files under hashed names, with their icons and their
# gzip and brotli copies (web/make-dist.mjs).
#
# The music stays out of the package so the first frame never waits for it.

# Optimised links run Emscripten's JS optimiser, which needs Debian's acorn on NODE_PATH; every executable made
# from here on (the game, the build-time string dump) links through this launcher.
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
# Build-time tools run under node, whose own fetch() cannot load a wasm by file path: the tools carry their wasm
# inside their script instead. The game keeps its separate, streamed wasm.
add_link_options("$<$<NOT:$<STREQUAL:$<TARGET_PROPERTY:NAME>,tarrowick>>:-sSINGLE_FILE=1>")

file(GLOB_RECURSE ENG_WEB_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/engine/platform/web/*.cpp)
add_library(eng_web STATIC ${ENG_WEB_SOURCES})
target_link_libraries(eng_web PUBLIC eng)
trw_warnings(eng_web)
target_link_options(eng_web INTERFACE
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sFETCH=1 -lopenal
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
    -sENVIRONMENT=web
    # The asset package is made apart from the link (file_packager), so the file system and the run-dependency
    # calls it uses are kept; FS also lets the page read the results file and screenshots.
    -sFORCE_FILESYSTEM=1
    "-sEXPORTED_RUNTIME_METHODS=['FS','addRunDependency','removeRunDependency','FS_createPath','FS_createDataFile']")

set(TRW_WEB_PACKAGER /usr/share/emscripten/tools/file_packager.py CACHE FILEPATH "Emscripten's asset packager")

# Copies the page next to the game and packs the assets (all but the music) once the game's assets and font are
# in place beside it.
function(trw_web_page target)
    set(out $<TARGET_FILE_DIR:${target}>)
    file(GLOB page_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/page/*)
    add_custom_target(trw_web_page ALL
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${page_files} ${out}
        COMMAND bash ${CMAKE_SOURCE_DIR}/web/package-assets.sh ${TRW_WEB_PACKAGER} ${out}
        DEPENDS ${page_files} ${CMAKE_SOURCE_DIR}/web/package-assets.sh
        COMMENT "Packing the web page's assets"
        VERBATIM)
    add_dependencies(trw_web_page copy_assets)
    if(TARGET trw_font)
        add_dependencies(trw_web_page trw_font)
    endif()
    add_dependencies(${target} trw_web_page)

    # The publishable folder, made anew after every build (compressed copies of unchanged files are kept).
    add_custom_target(trw_web_dist ALL
        COMMAND node ${CMAKE_SOURCE_DIR}/web/make-dist.mjs ${out}
        COMMENT "Making the publishable folder dist/"
        VERBATIM)
    add_dependencies(trw_web_dist ${target} trw_web_page)
endfunction()

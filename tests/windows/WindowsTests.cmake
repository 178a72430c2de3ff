# The Windows build's tests run under Wine on the build machine: every test
# program through the wrapper wine-run, which this file makes for the build.
# The prefix is made once by the first test (fixture wine_prefix) and its
# server stopped after the last.

find_program(TARVEX_WINE NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(TARVEX_WINE NAMES wine64 wine REQUIRED)
get_filename_component(tarvex_wine_dir ${TARVEX_WINE} DIRECTORY)
find_program(TARVEX_WINESERVER NAMES wineserver PATHS ${tarvex_wine_dir} NO_DEFAULT_PATH REQUIRED)

set(TARVEX_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "The Wine prefix the Windows tests run in")
# Qt's DLLs, then MinGW's runtime (libstdc++, libgcc_s, winpthread).
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE tarvex_libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libwinpthread-1.dll
                OUTPUT_VARIABLE tarvex_winpthread OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(tarvex_gcc_dlls ${tarvex_libstdcxx} DIRECTORY)
get_filename_component(tarvex_pthread_dlls ${tarvex_winpthread} REALPATH)
get_filename_component(tarvex_pthread_dlls ${tarvex_pthread_dlls} DIRECTORY)
set(TARVEX_WINEPATH "${QT6_INSTALL_PREFIX}/bin;${tarvex_gcc_dlls};${tarvex_pthread_dlls}")

# The fonts the Linux tests see, in the one folder Qt's offscreen platform
# reads on Windows.
set(TARVEX_FONT_DIR ${CMAKE_BINARY_DIR}/fonts)
file(MAKE_DIRECTORY ${TARVEX_FONT_DIR})
file(GLOB tarvex_fonts /usr/share/fonts/truetype/dejavu/*.ttf /usr/share/fonts/truetype/wqy/*.ttc)
foreach(font IN LISTS tarvex_fonts)
    get_filename_component(font_name ${font} NAME)
    file(CREATE_LINK ${font} ${TARVEX_FONT_DIR}/${font_name} SYMBOLIC)
endforeach()

set(tarvex_wine_run ${CMAKE_BINARY_DIR}/wine-run)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${tarvex_wine_run} @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE)
# Every add_test(... COMMAND target) after this runs the target through it.
set(CMAKE_CROSSCOMPILING_EMULATOR ${tarvex_wine_run})

add_test(NAME windows_prefix COMMAND ${tarvex_wine_run} cmd /c exit 0)
set_tests_properties(windows_prefix PROPERTIES LABELS windows FIXTURES_SETUP wine_prefix TIMEOUT 180)
add_test(NAME windows_server_stop COMMAND ${tarvex_wine_run} --server-stop)
set_tests_properties(windows_server_stop PROPERTIES LABELS windows FIXTURES_CLEANUP wine_prefix)

# End to end in the test LAN: the Windows programs under Wine in txhost
# against the Linux build's simulators (root only; skipped otherwise, and
# when TARVEX_LINUX_BIN does not name the Linux test build's bin folder).
# Wine needs the LAN's default route to have a gateway (the scripts give
# it one on the LAN's own link).
option(TARVEX_WINDOWS_E2E "Run the Windows programs end to end in the test LAN (label windows)" ON)
set(TARVEX_LINUX_BIN "" CACHE PATH "bin/ of the Linux test build (tarvex-sim, e2e_ctl_client)")
if(NOT TARVEX_WINDOWS_E2E)
    return()
endif()
set(tarvex_lan_env "TARVEX_LAN_WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix-lan")
add_test(NAME e2e_windows_ctl
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e_windows_ctl.sh "${TARVEX_LINUX_BIN}" ${CMAKE_BINARY_DIR}/bin
                 ${tarvex_wine_run})
add_test(NAME e2e_windows_window
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e_windows_window.sh "${TARVEX_LINUX_BIN}" ${CMAKE_BINARY_DIR}/bin
                 ${tarvex_wine_run})
set_tests_properties(e2e_windows_ctl e2e_windows_window PROPERTIES LABELS windows SKIP_RETURN_CODE 77 TIMEOUT 600
                     RUN_SERIAL TRUE RESOURCE_LOCK tarvex_netlan ENVIRONMENT "${tarvex_lan_env}")

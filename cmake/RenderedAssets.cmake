# tarvex_qrc_svgs(QRC PREFIX_VAR SVGS_VAR): the prefix of QRC and the SVG
# files it lists, relative to its folder.
function(tarvex_qrc_svgs qrc prefix_var svgs_var)
    file(READ ${qrc} qrc_text)
    string(REGEX MATCH "prefix=\"([^\"]*)\"" unused "${qrc_text}")
    set(${prefix_var} ${CMAKE_MATCH_1} PARENT_SCOPE)
    string(REGEX MATCHALL "<file>[^<]+\\.svg</file>" entries "${qrc_text}")
    set(svgs)
    foreach(entry IN LISTS entries)
        string(REGEX REPLACE "</?file>" "" svg "${entry}")
        list(APPEND svgs ${svg})
    endforeach()
    set(${svgs_var} ${svgs} PARENT_SCOPE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${qrc})
endfunction()

# tarvex_render_assets(TARGET QRC OUT_DIR): every SVG file that QRC lists,
# rendered with rsvg-convert at ratio 1 (NAME.png) and 2 (NAME@2x.png) into
# OUT_DIR and compiled into TARGET as the resource of the same name, under
# the same prefix, for builds without Qt Svg.
function(tarvex_render_assets target qrc out_dir)
    get_filename_component(qrc_dir ${qrc} DIRECTORY)
    get_filename_component(qrc_name ${qrc} NAME_WE)
    tarvex_qrc_svgs(${qrc} prefix svgs)
    set(pngs)
    foreach(svg IN LISTS svgs)
        get_filename_component(name ${svg} NAME_WE)
        foreach(ratio 1 2)
            if(ratio EQUAL 1)
                set(png ${name}.png)
            else()
                set(png ${name}@${ratio}x.png)
            endif()
            add_custom_command(
                OUTPUT ${out_dir}/${png}
                COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
                COMMAND ${TARVEX_RSVG_CONVERT} --zoom ${ratio} --output ${out_dir}/${png} ${qrc_dir}/${svg}
                DEPENDS ${qrc_dir}/${svg}
                COMMENT "Rendering ${png}"
                VERBATIM)
            list(APPEND pngs ${out_dir}/${png})
        endforeach()
    endforeach()
    qt_add_resources(${target} ${qrc_name} PREFIX ${prefix} BASE ${out_dir} FILES ${pngs})
endfunction()

# tarvex_render_drawn_assets(TARGET QRC OUT_DIR RENDERER RESOURCE PREFIX):
# every SVG file that QRC lists, rendered by the build's own Qt Svg program
# RENDERER (--pixels INPUT.svg OUTPUT) at its drawn size and ratio 1 into
# OUT_DIR/NAME.pixels, compiled uncompressed into TARGET as RESOURCE under
# PREFIX.
function(tarvex_render_drawn_assets target qrc out_dir renderer resource prefix)
    get_filename_component(qrc_dir ${qrc} DIRECTORY)
    tarvex_qrc_svgs(${qrc} unused svgs)
    set(outputs)
    foreach(svg IN LISTS svgs)
        get_filename_component(name ${svg} NAME_WE)
        add_custom_command(
            OUTPUT ${out_dir}/${name}.pixels
            COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
            COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
                    $<TARGET_FILE:${renderer}> --pixels ${qrc_dir}/${svg} ${out_dir}/${name}.pixels
            DEPENDS ${renderer} ${qrc_dir}/${svg}
            COMMENT "Rendering ${name}.pixels"
            VERBATIM)
        list(APPEND outputs ${out_dir}/${name}.pixels)
    endforeach()
    qt_add_resources(${target} ${resource} PREFIX ${prefix} BASE ${out_dir} FILES ${outputs}
                     OPTIONS -no-compress)
endfunction()

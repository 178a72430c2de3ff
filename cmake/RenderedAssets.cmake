# tarvex_render_assets(TARGET QRC OUT_DIR): every SVG file that QRC lists,
# rendered with rsvg-convert at ratio 1 (NAME.png) and 2 (NAME@2x.png) into
# OUT_DIR and compiled into TARGET as the resource of the same name, under
# the same prefix, for builds without Qt Svg.
function(tarvex_render_assets target qrc out_dir)
    get_filename_component(qrc_dir ${qrc} DIRECTORY)
    get_filename_component(qrc_name ${qrc} NAME_WE)
    file(READ ${qrc} qrc_text)
    string(REGEX MATCH "prefix=\"([^\"]*)\"" unused "${qrc_text}")
    set(prefix ${CMAKE_MATCH_1})
    string(REGEX MATCHALL "<file>[^<]+\\.svg</file>" entries "${qrc_text}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${qrc})
    set(pngs)
    foreach(entry IN LISTS entries)
        string(REGEX REPLACE "</?file>" "" svg "${entry}")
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

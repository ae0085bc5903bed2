# The Qt plugins that the program loads at run time: no linker and no dependency scan sees them.

# The plugins, relative to Qt's plugin folder, each with the packages to try in turn; the first file that exists counts.
set(TOLVANE_RUNTIME_PLUGINS
    platforms/libqxcb.so
    iconengines/libqsvgicon.so
    imageformats/libqsvg.so
    "multimedia/libffmpegmediaplugin.so|multimedia/libgstreamermediaplugin.so"
)

# Packages that hold such plugins in every supported release, named whatever the build machine has.
set(TOLVANE_RUNTIME_PACKAGES qt6-qpa-plugins libqt6svg6)

# Sets <variable> to the Debian packages that hold the program's run-time plugins: the fixed ones and those that own
# the plugin files on this machine (which names the packages of the release being built for).
function(tolvane_runtime_plugin_packages variable)
    set(packages ${TOLVANE_RUNTIME_PACKAGES})
    find_program(TOLVANE_DPKG_QUERY dpkg-query)
    set(pluginDirectory "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}")
    foreach(choices IN LISTS TOLVANE_RUNTIME_PLUGINS)
        string(REPLACE "|" ";" choices "${choices}")
        foreach(plugin IN LISTS choices)
            if(NOT EXISTS "${pluginDirectory}/${plugin}" OR NOT TOLVANE_DPKG_QUERY)
                continue()
            endif()
            execute_process(COMMAND "${TOLVANE_DPKG_QUERY}" --search "${pluginDirectory}/${plugin}"
                OUTPUT_VARIABLE owner RESULT_VARIABLE result ERROR_QUIET)
            if(result EQUAL 0 AND owner MATCHES "^([^:, ]+)")
                list(APPEND packages "${CMAKE_MATCH_1}")
            endif()
            break()
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES packages)
    set(${variable} ${packages} PARENT_SCOPE)
endfunction()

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

# Sets <variable> to the package that holds <file>, or to nothing.
function(tolvane_owning_package variable file)
    set(${variable} "" PARENT_SCOPE)
    find_program(TOLVANE_DPKG_QUERY dpkg-query)
    if(TOLVANE_DPKG_QUERY AND EXISTS "${file}")
        execute_process(COMMAND "${TOLVANE_DPKG_QUERY}" --search "${file}"
            OUTPUT_VARIABLE owner RESULT_VARIABLE result ERROR_QUIET)
        if(result EQUAL 0 AND owner MATCHES "^([^:, ]+)")
            set(${variable} "${CMAKE_MATCH_1}" PARENT_SCOPE)
        endif()
    endif()
endfunction()

# Sets <variable> to the Debian packages that hold the program's run-time plugins: the fixed ones and those that own
# the plugin files on this machine (which names the packages of the release being built for). A package that also
# holds a Qt library the program links is left to the dependency scan, which gives its version too.
function(tolvane_runtime_plugin_packages variable)
    set(linked "")
    foreach(module Core DBus Gui Multimedia Network Widgets)
        get_target_property(library Qt6::${module} LOCATION)
        tolvane_owning_package(owner "${library}")
        list(APPEND linked ${owner})
    endforeach()

    set(packages ${TOLVANE_RUNTIME_PACKAGES})
    set(pluginDirectory "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}")
    foreach(choices IN LISTS TOLVANE_RUNTIME_PLUGINS)
        string(REPLACE "|" ";" choices "${choices}")
        foreach(plugin IN LISTS choices)
            if(EXISTS "${pluginDirectory}/${plugin}")
                tolvane_owning_package(owner "${pluginDirectory}/${plugin}")
                if(owner AND NOT owner IN_LIST linked)
                    list(APPEND packages ${owner})
                endif()
                break()
            endif()
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES packages)
    set(${variable} ${packages} PARENT_SCOPE)
endfunction()

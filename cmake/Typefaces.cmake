# The typefaces are compiled into the program from the copies that the system's packages provide.

set(TOLVANE_FONT_DIRS /usr/share/fonts /usr/local/share/fonts CACHE STRING "Where the typefaces are looked for")

# Sets <variable> to the files of the named typefaces, each known to the resource system as <name>.ttf whether it is
# TrueType or OpenType. Stops if one is missing.
function(tolvane_find_typefaces variable)
    set(files "")
    foreach(name IN LISTS ARGN)
        list(TRANSFORM TOLVANE_FONT_DIRS APPEND "/${name}.[ot]tf" OUTPUT_VARIABLE patterns)
        file(GLOB_RECURSE found ${patterns})
        if(NOT found)
            message(FATAL_ERROR "The typeface ${name} is missing.\n"
                "Install Inter and JetBrains Mono, or add their folders to -DTOLVANE_FONT_DIRS.")
        endif()
        list(GET found 0 file)
        set_source_files_properties("${file}" PROPERTIES QT_RESOURCE_ALIAS ${name}.ttf)
        list(APPEND files "${file}")
    endforeach()
    # The licences folder names them too.
    set_property(GLOBAL APPEND PROPERTY TOLVANE_TYPEFACE_FILES ${files})
    set(${variable} ${files} PARENT_SCOPE)
endfunction()

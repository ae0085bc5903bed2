# fastText's language-identification model is compiled into the program, but is not part of the source tree.

set(TOLVANE_LANGUAGE_MODEL "" CACHE FILEPATH "A copy of lid.176.ftz; if empty, the one that scripts/fetch-model keeps")

# Sets <variable> to the path of the model, or stops if there is no file with the right checksum.
function(tolvane_find_language_model variable)
    if(TOLVANE_LANGUAGE_MODEL)
        set(model "${TOLVANE_LANGUAGE_MODEL}")
    elseif(NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
        set(model "$ENV{XDG_CACHE_HOME}/tolvane/lid.176.ftz")
    else()
        set(model "$ENV{HOME}/.cache/tolvane/lid.176.ftz")
    endif()
    set(remedy "Run scripts/fetch-model, or point -DTOLVANE_LANGUAGE_MODEL at a copy of fastText's lid.176.ftz.")

    if(NOT EXISTS "${model}" OR IS_DIRECTORY "${model}")
        message(FATAL_ERROR "The language model is missing: ${model}\n${remedy}")
    endif()
    file(STRINGS "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/language-model.sha256" expected)
    file(SHA256 "${model}" actual)
    if(NOT actual STREQUAL expected)
        message(FATAL_ERROR "${model} is not the language model: its SHA-256 is ${actual}, not ${expected}.\n${remedy}")
    endif()

    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${model}")
    set(${variable} "${model}" PARENT_SCOPE)
endfunction()

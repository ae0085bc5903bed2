# The kinds of target that the project is made of.

# tolvane_add_library(<name> SOURCES <file>... [PUBLIC <library>...] [PRIVATE <library>...])
#
# The static library of one folder of src/, linked as Tolvane::<name>.
function(tolvane_add_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;PUBLIC;PRIVATE")
    set(target tolvane_${name})
    add_library(${target} STATIC ${arg_SOURCES})
    add_library(Tolvane::${name} ALIAS ${target})
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src" "${PROJECT_BINARY_DIR}/generated")
    target_compile_definitions(${target} PRIVATE
        QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY QT_NO_URL_CAST_FROM_STRING)
    target_link_libraries(${target} PUBLIC ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
endfunction()

# tolvane_add_probe(<name> LIBRARIES <library>...)
#
# A small program, built from <name>.cpp, that tests start when they need a process of its own.
function(tolvane_add_probe name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LIBRARIES")
    add_executable(${name} ${name}.cpp)
    target_link_libraries(${name} PRIVATE ${arg_LIBRARIES})
endfunction()

# tolvane_add_test(<name> LIBRARIES <library>... [PROBE <probe>] [LAUNCHER <command>] [RESOURCE_LOCK <lock>]
#                  [FUNCTIONS <function>...])
#
# A Qt Test program built from tst_<name>.cpp. It finds its probe under the macro PROBE_PATH. With FUNCTIONS, each
# test function is a test of its own, <name>.<function>, so that a long walk through a desktop gets its own time limit.
function(tolvane_add_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "PROBE;LAUNCHER;RESOURCE_LOCK" "LIBRARIES;FUNCTIONS")
    set(target tst_${name})
    add_executable(${target} ${target}.cpp)
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
    target_link_libraries(${target} PRIVATE Tolvane::testing ${arg_LIBRARIES})
    if(arg_PROBE)
        add_dependencies(${target} ${arg_PROBE})
        target_compile_definitions(${target} PRIVATE "PROBE_PATH=\"$<TARGET_FILE:${arg_PROBE}>\"")
    endif()
    set(tests)
    if(arg_FUNCTIONS)
        foreach(function IN LISTS arg_FUNCTIONS)
            add_test(NAME ${name}.${function} COMMAND ${arg_LAUNCHER} $<TARGET_FILE:${target}> ${function})
            list(APPEND tests ${name}.${function})
        endforeach()
    else()
        add_test(NAME ${name} COMMAND ${arg_LAUNCHER} $<TARGET_FILE:${target}>)
        set(tests ${name})
    endif()
    set_tests_properties(${tests} PROPERTIES TIMEOUT 300)
    if(arg_RESOURCE_LOCK)
        set_tests_properties(${tests} PROPERTIES RESOURCE_LOCK ${arg_RESOURCE_LOCK})
    endif()
endfunction()

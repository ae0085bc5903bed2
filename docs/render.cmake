# Turns one page of the manual into HTML: cmake -DTOOL= -DSOURCE_DIR= -DPAGE= -DPAGES= -DOUTPUT= -DVERSION= -P this.

execute_process(
    COMMAND "${TOOL}" --extension table --extension autolink --to html "${SOURCE_DIR}/${PAGE}.md"
    OUTPUT_VARIABLE body
    RESULT_VARIABLE failed
)
if(failed)
    message(FATAL_ERROR "cmark-gfm could not read ${PAGE}.md")
endif()

# The sources link to one another as Markdown, which a forge shows too; the manual links to the pages.
string(REGEX REPLACE "href=\"([a-z0-9-]+)\\.md" "href=\"\\1.html" body "${body}")

function(titleOf page result)
    file(STRINGS "${SOURCE_DIR}/${page}.md" heading REGEX "^# " LIMIT_COUNT 1)
    string(REGEX REPLACE "^# +" "" heading "${heading}")
    set(${result} "${heading}" PARENT_SCOPE)
endfunction()

titleOf("${PAGE}" TITLE)
string(REPLACE "," ";" pages "${PAGES}")
list(FIND pages "${PAGE}" position)
list(LENGTH pages count)

set(NAVIGATION "")
if(position GREATER 0)
    math(EXPR previous "${position} - 1")
    list(GET pages ${previous} name)
    titleOf("${name}" heading)
    string(APPEND NAVIGATION "<a rel=\"prev\" href=\"${name}.html\">← ${heading}</a>")
endif()
math(EXPR next "${position} + 1")
if(next LESS count)
    list(GET pages ${next} name)
    titleOf("${name}" heading)
    string(APPEND NAVIGATION "<a rel=\"next\" href=\"${name}.html\">${heading} →</a>")
endif()

set(BODY "${body}")
configure_file("${SOURCE_DIR}/page.html.in" "${OUTPUT}" @ONLY)

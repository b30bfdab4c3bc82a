cmake_minimum_required(VERSION 3.21)
# The core library stays free of widgets: no object of it includes a header
# of Qt Widgets or Print Support, even one it does not use, and the library
# references no symbol that Qt Widgets defines. Run by ctest with
# -DBUILD=<build folder> -DNINJA=<ninja> -DNM=<nm> -DCORE=<libkorvanel_core.a>
# -DWIDGETS=<libQt6Widgets.so>.
execute_process(COMMAND "${NINJA}" -C "${BUILD}" -t deps
                OUTPUT_VARIABLE deps RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "ninja -t deps failed: ${result}")
endif()
string(REPLACE "\n" ";" lines "${deps}")
set(object "")
set(objects 0)
set(offenders "")
foreach(line IN LISTS lines)
    if(line MATCHES "^([^ ].*): #deps")
        set(object "${CMAKE_MATCH_1}")
        if(object MATCHES "korvanel_core\\.dir/")
            math(EXPR objects "${objects} + 1")
        endif()
    elseif(object MATCHES "korvanel_core\\.dir/" AND line MATCHES "/(QtWidgets|QtPrintSupport)/")
        string(STRIP "${line}" header)
        list(APPEND offenders "${object}: ${header}")
    endif()
endforeach()
if(objects EQUAL 0)
    message(FATAL_ERROR "no object of the core library found in the build's dependency log")
endif()
if(offenders)
    list(REMOVE_DUPLICATES offenders)
    string(REPLACE ";" "\n  " offenders "${offenders}")
    message(FATAL_ERROR "the core library includes widget headers:\n  ${offenders}")
endif()

# Symbols the core library leaves undefined that Qt Widgets defines.
execute_process(
    COMMAND bash -c "comm -12 <(\"$0\" -u \"$1\" | awk '{print $2}' | sort -u) <(\"$0\" -D --defined-only \"$2\" | awk '{sub(/@.*/, \"\", $3); print $3}' | sort -u)"
            "${NM}" "${CORE}" "${WIDGETS}"
    OUTPUT_VARIABLE used RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "reading the symbols failed: ${result}")
endif()
string(STRIP "${used}" used)
if(used)
    message(FATAL_ERROR "the core library uses Qt Widgets symbols:\n  ${used}")
endif()
message(STATUS "core library: ${objects} objects, no widget header, no widget symbol")

# Every folder below src/ builds two static libraries:
#   <area>     logic: QtCore and QtGui only, widget headers are a build error
#   <area>_ui  dialogs and windows: the units whose file names start with "f"
#              followed by a capital letter, and the widget helpers in the
#              area's widgets/ folder
# The application (src/app) sits on top of all of them.
#
# kv_add_area(<area> [USES <logic libs>] [UI_USES <ui libs>] [LIBS <extra libs>])
set(KV_NOWIDGETS_DIR "${CMAKE_SOURCE_DIR}/cmake/nowidgets")

function(kv_add_area area)
    cmake_parse_arguments(ARG "" "" "USES;UI_USES;LIBS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    set(logic_sources "")
    set(ui_sources "")
    foreach(file IN LISTS sources)
        get_filename_component(name "${file}" NAME)
        if(name MATCHES "^f[A-Z]" OR file MATCHES "/widgets/")
            list(APPEND ui_sources "${file}")
        else()
            list(APPEND logic_sources "${file}")
        endif()
    endforeach()

    add_library(${area} STATIC ${logic_sources})
    # AUTOMOC only rescans when a known input changes; naming the globbed
    # files makes it notice a header that was just added.
    set_property(TARGET ${area} APPEND PROPERTY AUTOGEN_TARGET_DEPENDS ${logic_sources})
    target_include_directories(${area} BEFORE PRIVATE "${KV_NOWIDGETS_DIR}")
    target_include_directories(${area} PUBLIC "${CMAKE_SOURCE_DIR}/src")
    target_link_libraries(${area} PUBLIC Qt6::Core Qt6::Gui ${ARG_USES} ${ARG_LIBS})

    if(ui_sources)
        add_library(${area}_ui STATIC ${ui_sources})
        set_property(TARGET ${area}_ui APPEND PROPERTY AUTOGEN_TARGET_DEPENDS ${ui_sources})
        target_link_libraries(${area}_ui PUBLIC ${area} Qt6::Widgets Qt6::PrintSupport ${ARG_UI_USES})
    endif()
endfunction()

# The program: the main window as a library (the window tests link it) and the executable.
find_package(Qt6 REQUIRED COMPONENTS Widgets)

add_library(orvalis_main STATIC uMain.h uMain.cpp uMain.ui)
set_target_properties(orvalis_main PROPERTIES AUTOMOC ON AUTOUIC ON)
target_include_directories(orvalis_main PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(orvalis_main PUBLIC orvalis_ui PRIVATE orvalis_warnings)
if(TARGET orvalis_digest)
  target_link_libraries(orvalis_main PUBLIC orvalis_digest)
else()
  # The window needs only the catalogue's and the engine's headers until the engine exists.
  target_link_libraries(orvalis_main PUBLIC orvalis_exception)
endif()

set(_orvalis_resources "")
if(EXISTS ${PROJECT_SOURCE_DIR}/packaging/orvalis.qrc)
  set(_orvalis_resources ${PROJECT_SOURCE_DIR}/packaging/orvalis.qrc)
endif()
add_executable(orvalis Orvalis.cpp ${_orvalis_resources})
set_target_properties(orvalis PROPERTIES AUTORCC ON)
target_link_libraries(orvalis PRIVATE orvalis_main orvalis_warnings)

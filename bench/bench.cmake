# digest-bench: measures and cross-checks the engine; built with the rest, never installed.
# The tool and its built-in callback modes need no Qt. A mode that does (the window's own
# callback) lives in a source file of its own that registers itself, added with
#   target_sources(digest-bench PRIVATE WindowCallbackMode.cpp)
#   target_link_libraries(digest-bench PRIVATE <the window's targets>)
add_executable(digest-bench
  digest-bench.cpp
  CallbackModes.h
  CallbackModes.cpp
)
target_link_libraries(digest-bench PRIVATE orvalis_digest orvalis_warnings)

if(TARGET orvalis_main)
  target_sources(digest-bench PRIVATE WindowCallbackMode.cpp)
  target_link_libraries(digest-bench PRIVATE orvalis_main)
endif()

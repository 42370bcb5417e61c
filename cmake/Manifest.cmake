# Embeds one of the application manifests of res/ in a Windows executable:
#   target_manifest(<target> ELEVATED)    setup.exe and whatever starts it in
#                                         its place: administrator, DPI aware
#   target_manifest(<target> AS_INVOKER)  tools that run with the caller's rights
# See res/elevated.rc for what the manifests declare and why.
function(target_manifest target level)
  if(NOT WIN32)
    return()
  endif()
  if(level STREQUAL "ELEVATED")
    set(rc ${CMAKE_SOURCE_DIR}/res/elevated.rc)
    set(manifest ${CMAKE_SOURCE_DIR}/res/elevated.manifest)
  elseif(level STREQUAL "AS_INVOKER")
    set(rc ${CMAKE_SOURCE_DIR}/res/asinvoker.rc)
    set(manifest ${CMAKE_SOURCE_DIR}/res/asinvoker.manifest)
  else()
    message(FATAL_ERROR "target_manifest(${target} ${level}): ELEVATED or AS_INVOKER")
  endif()
  target_sources(${target} PRIVATE ${rc})
  # windres does not report the file it embeds as a dependency.
  set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS ${manifest})
endfunction()

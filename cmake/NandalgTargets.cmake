# Helpers shared by the tests, the runner and the benchmarks.

# nandalg_link_module(target): the module's objects, its signature block, the host's link
# to it and the platform behind them.
function(nandalg_link_module target)
  if(TARGET nand_module)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:nand_module> $<TARGET_OBJECTS:nand_signature>
                                      $<TARGET_OBJECTS:nand_module_link>)
  endif()
  target_include_directories(${target} PRIVATE ${NANDALG_MODULE_INCLUDES})
  target_link_libraries(${target} PRIVATE nand_platform)
endfunction()

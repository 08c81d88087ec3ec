# The load module's build settings and its two records.
#
# The identity, which also names the main process: 8 upper-case hexadecimal digits.
set(NANDALG_LM_IDENTITY "4E414E44" CACHE STRING "Load-module identity: 8 upper-case hexadecimal digits")
if(NOT NANDALG_LM_IDENTITY MATCHES "^[0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F]$")
  message(FATAL_ERROR "NANDALG_LM_IDENTITY must be 8 upper-case hexadecimal digits, not '${NANDALG_LM_IDENTITY}'")
endif()
target_compile_definitions(nand_platform PRIVATE NANDALG_LM_IDENTITY="${NANDALG_LM_IDENTITY}")

# The host's side of the signal exchange reaches into the module's classes (their type
# information, under the sanitizers), so it comes only with the module.
set(NANDALG_LINK_SOURCES ${CMAKE_SOURCE_DIR}/platform/host/ModuleLink.cpp ${CMAKE_SOURCE_DIR}/platform/sim/LoadModule.cpp)
get_target_property(_nandalg_platform_sources nand_platform SOURCES)
list(REMOVE_ITEM _nandalg_platform_sources ${NANDALG_LINK_SOURCES})
set_property(TARGET nand_platform PROPERTY SOURCES ${_nandalg_platform_sources})

if(NOT TARGET nand_module)
  return()
endif()
target_compile_definitions(nand_module PRIVATE NANDALG_LM_IDENTITY="${NANDALG_LM_IDENTITY}")

# The signature block digests the module's other objects, so its source is compiled on
# its own, after them: out of the module's object library, into one of its own.
set(NANDALG_SIGNATURE_SOURCE ${CMAKE_SOURCE_DIR}/shell/AlgoSignature.cpp)
get_target_property(_nandalg_module_sources nand_module SOURCES)
list(REMOVE_ITEM _nandalg_module_sources ${NANDALG_SIGNATURE_SOURCE})
set_property(TARGET nand_module PROPERTY SOURCES ${_nandalg_module_sources})

set(_nandalg_sig_dir ${CMAKE_BINARY_DIR}/signature)
set(_nandalg_sig_list ${_nandalg_sig_dir}/objects.txt)
set(_nandalg_sig_header ${_nandalg_sig_dir}/AlgoSignatureDigest.h)
file(GENERATE OUTPUT ${_nandalg_sig_list} CONTENT "$<JOIN:$<TARGET_OBJECTS:nand_module>,\n>\n")
add_custom_command(
  OUTPUT ${_nandalg_sig_header}
  COMMAND ${CMAKE_COMMAND} -DOBJECT_LIST=${_nandalg_sig_list} -DOUTPUT=${_nandalg_sig_header}
          -P ${CMAKE_SOURCE_DIR}/cmake/AlgoSignatureDigest.cmake
  DEPENDS $<TARGET_OBJECTS:nand_module> ${_nandalg_sig_list} ${CMAKE_SOURCE_DIR}/cmake/AlgoSignatureDigest.cmake
  COMMENT "Digesting the load module's objects into its signature"
  VERBATIM)
add_custom_target(nand_signature_digest DEPENDS ${_nandalg_sig_header})

add_library(nand_signature OBJECT ${NANDALG_SIGNATURE_SOURCE} ${_nandalg_sig_header})
add_dependencies(nand_signature nand_signature_digest)
target_include_directories(nand_signature PRIVATE ${NANDALG_MODULE_INCLUDES} ${_nandalg_sig_dir})
target_compile_options(nand_signature PRIVATE ${NANDALG_WARNINGS})

add_library(nand_module_link OBJECT ${NANDALG_LINK_SOURCES})
target_include_directories(nand_module_link PRIVATE ${CMAKE_SOURCE_DIR}/platform ${CMAKE_SOURCE_DIR}/include)
target_compile_options(nand_module_link PRIVATE ${NANDALG_WARNINGS})
set(NANDALG_SIGNATURE_HEADER ${_nandalg_sig_header})

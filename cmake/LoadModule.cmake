# The load module's build settings: its identity, which also names its main process.
set(NANDALG_LM_IDENTITY "4E414E44" CACHE STRING "Load-module identity: 8 upper-case hexadecimal digits")
if(NOT NANDALG_LM_IDENTITY MATCHES "^[0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F]$")
  message(FATAL_ERROR "NANDALG_LM_IDENTITY must be 8 upper-case hexadecimal digits, not '${NANDALG_LM_IDENTITY}'")
endif()
target_compile_definitions(nand_platform PRIVATE NANDALG_LM_IDENTITY="${NANDALG_LM_IDENTITY}")

# Reads the load module's two records back from a built binary with the toolchain's
# objcopy and checks every field; then compares them, with the fields that differ by
# build masked (own address, compiler, build date, signature), with what the other
# builds beside this one wrote.
#
# cmake -DBINARY= -DOBJCOPY= -DNM= -DIDENTITY= -DPOINTER_BYTES= -DCOMPILER_VERSION=
#       -DDIGEST_HEADER= -DWORK= -DMASKED= -DOTHERS= -P CheckRecords.cmake
# MASKED: where this build's masked records go; OTHERS: a glob for the other builds' ones.
cmake_minimum_required(VERSION 3.20)

set(failures "")
macro(check what actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    list(APPEND failures "${what}:\n    got      ${actual}\n    expected ${expected}")
  endif()
endmacro()
macro(check_match what actual regex)
  if(NOT "${actual}" MATCHES "${regex}")
    list(APPEND failures "${what}: '${actual}' does not match '${regex}'")
  endif()
endmacro()

function(section name out)
  file(MAKE_DIRECTORY ${WORK})
  set(bin ${WORK}/${name}.bin)
  file(REMOVE ${bin})
  execute_process(COMMAND ${OBJCOPY} -O binary --only-section=${name} ${BINARY} ${bin}
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(rc OR NOT EXISTS ${bin})
    message(FATAL_ERROR "${OBJCOPY} could not extract ${name} from ${BINARY}: ${err}")
  endif()
  file(READ ${bin} hex HEX)
  set(${out} ${hex} PARENT_SCOPE)
endfunction()

# Bytes [at, at + n) of a hex dump.
function(bytes hex at n out)
  math(EXPR from "2 * ${at}")
  math(EXPR len "2 * ${n}")
  string(SUBSTRING "${hex}" ${from} ${len} part)
  set(${out} ${part} PARENT_SCOPE)
endfunction()

function(zeros n out)
  string(REPEAT "00" ${n} z)
  set(${out} ${z} PARENT_SCOPE)
endfunction()

# A text as NUL-padded hex in a field of n bytes.
function(padded text n out)
  string(HEX "${text}" hex)
  string(LENGTH "${hex}" len)
  math(EXPR pad "${n} - ${len} / 2")
  zeros(${pad} z)
  set(${out} "${hex}${z}" PARENT_SCOPE)
endfunction()

# The text of a hex dump up to its first NUL.
function(text_of hex out)
  string(LENGTH "${hex}" len)
  set(text "")
  set(i 0)
  while(i LESS len)
    string(SUBSTRING "${hex}" ${i} 2 pair)
    if(pair STREQUAL "00")
      break()
    endif()
    math(EXPR code "0x${pair}")
    string(ASCII ${code} ch)
    string(APPEND text "${ch}")
    math(EXPR i "${i} + 2")
  endwhile()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A field of n bytes holding `expected`, NUL-padded.
macro(check_text what field n expected)
  text_of(${field} _got)
  check("${what}" "${_got}" "${expected}")
  padded("${_got}" ${n} _padded)
  if(NOT _padded STREQUAL "${field}")
    list(APPEND failures "${what}: not NUL-padded to its ${n} bytes")
  endif()
endmacro()

# --- lm_configuration -------------------------------------------------------------------

section(.lmcon lmcon)
string(LENGTH "${lmcon}" len)
math(EXPR len "${len} / 2")
check(".lmcon size" "${len}" "4164")

set(config_text
    "OSE_LM_IDENTITY=${IDENTITY}\nOSE_LM_STACK_SIZES=64,128,256,512,0x400,0x800,0x1000,0x2000\nOSE_LM_SIGNAL_SIZES=8,16,32,64,128,0x100,0x400,0x1000\nOSE_LM_POOL_SIZE=0x8000\nOSE_LM_SUPERVISOR_MODE=YES\nOSE_LM_MAIN_NAME=${IDENTITY}\nOSE_LM_MAIN_STACK_SIZE=0x1000\nOSE_LM_MAIN_PRIORITY=20\n")
string(LENGTH "${config_text}" config_len)
check("configuration text length" "${config_len}" "270")

bytes(${lmcon} 0 4 v)
check("magic" "${v}" "2bad4ada")
bytes(${lmcon} 4 4 v)
check("text area size" "${v}" "00001000")
bytes(${lmcon} 8 4 v)
check("text length" "${v}" "0000010e")
zeros(8 z8)
bytes(${lmcon} 12 8 v)
check("bytes 12-19" "${v}" "${z8}")
bytes(${lmcon} 20 4 self)
if(POINTER_BYTES EQUAL 4)
  execute_process(COMMAND ${NM} ${BINARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
  string(REGEX MATCH "([0-9a-fA-F]+) [A-Za-z] lm_configuration\n" line "${symbols}")
  string(TOLOWER "${CMAKE_MATCH_1}" address)
  check("own address (the symbol's)" "${self}" "${address}")
else()
  check("own address (none on a 64-bit build)" "${self}" "00000000")
endif()
zeros(12 z12)
bytes(${lmcon} 24 12 v)
check("bytes 24-35" "${v}" "${z12}")
bytes(${lmcon} 36 32 v)
check_text("name" ${v} 32 "OSE load module")
bytes(${lmcon} 68 4096 text_area)
check_text("configuration text" ${text_area} 4096 "${config_text}")

text_of(${text_area} text)
string(REGEX MATCH "OSE_LM_IDENTITY=([^\n]*)\n" _ "${text}")
set(identity "${CMAKE_MATCH_1}")
string(REGEX MATCH "OSE_LM_MAIN_NAME=([^\n]*)\n" _ "${text}")
check("main name" "${CMAKE_MATCH_1}" "${identity}")
check_match("identity" "${identity}" "^[0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F]$")

# --- algo_signature ---------------------------------------------------------------------

section(.algo_sig sig)
string(LENGTH "${sig}" len)
math(EXPR len "${len} / 2")
check(".algo_sig size" "${len}" "1052")
bytes(${sig} 0 40 v)
check_text("identification text" ${v} 40 "Tarvolen Corporation Algorithm")
# The lines, then zeros to the record's end and over the section's padding.
bytes(${sig} 40 1012 lines_area)
text_of(${lines_area} lines)
check_text("signature lines" ${lines_area} 1012 "${lines}")

string(REPEAT "[0-9A-F]" 58 digits)
set(months "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)")
set(time "[0-2][0-9]:[0-5][0-9]:[0-5][0-9]")
check_match("signature lines" "${lines}"
            "^OS=OSE 4\\.3\\.1\nCompiler=[^\n]+\nBuilddate=${months} [ 1-3][0-9] [0-9][0-9][0-9][0-9] ${time}\nEncryption=1\nSignature=${digits}$")
string(REGEX MATCH "\nCompiler=([^\n]*)\n" _ "${lines}")
string(FIND "${CMAKE_MATCH_1}" "${COMPILER_VERSION}" at)
if(at LESS 0)
  list(APPEND failures "Compiler=${CMAKE_MATCH_1} does not name the build's compiler ${COMPILER_VERSION}")
endif()
file(STRINGS ${DIGEST_HEADER} digest_line REGEX "ALGO_SIGNATURE_DIGEST \"")
string(REGEX MATCH "\"(.*)\"" _ "${digest_line}")
set(built_digest "${CMAKE_MATCH_1}")
string(REGEX MATCH "\nSignature=(.*)$" _ "${lines}")
check("signature digits (the build step's digest)" "${CMAKE_MATCH_1}" "${built_digest}")

# --- the builds compared, masked --------------------------------------------------------

string(SUBSTRING "${lmcon}" 0 40 head)
string(SUBSTRING "${lmcon}" 48 -1 tail)
string(REGEX REPLACE "\nCompiler=[^\n]*\nBuilddate=[^\n]*\n" "\nCompiler=*\nBuilddate=*\n" masked_lines "${lines}")
string(REGEX REPLACE "\nSignature=.*$" "\nSignature=*" masked_lines "${masked_lines}")
bytes(${sig} 0 40 sig_head)
padded("${masked_lines}" 1012 masked_sig)
set(masked "${head}00000000${tail}\n${sig_head}${masked_sig}\n")
file(WRITE ${MASKED} "${masked}")
file(GLOB others ${OTHERS})
file(REAL_PATH ${MASKED} mine)
foreach(other IN LISTS others)
  file(REAL_PATH ${other} other)
  if(NOT other STREQUAL mine)
    file(READ ${other} theirs)
    if(NOT theirs STREQUAL masked)
      list(APPEND failures "the masked records differ from those of ${other}")
    endif()
    message(STATUS "compared with ${other}")
  endif()
endforeach()

if(failures)
  string(REPLACE ";" "\n  " text "${failures}")
  message(FATAL_ERROR "load-module records of ${BINARY}:\n  ${text}")
endif()
message(STATUS "load-module records of ${BINARY}: every field as expected")

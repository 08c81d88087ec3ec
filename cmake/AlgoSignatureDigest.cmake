# cmake -DOBJECT_LIST=<file> -DOUTPUT=<header> -P AlgoSignatureDigest.cmake
#
# The signature: the first 58 hexadecimal digits (upper case) of a SHA-256 over the
# SHA-256 of every object of the module, in link order. The header is rewritten only
# when the digest changes, so that an unchanged module does not recompile its block.
file(STRINGS ${OBJECT_LIST} objects)
set(chain "")
foreach(object IN LISTS objects)
  if(NOT EXISTS ${object})
    message(FATAL_ERROR "signature: object ${object} is missing")
  endif()
  file(SHA256 ${object} hash)
  string(APPEND chain "${hash}\n")
endforeach()
string(SHA256 digest "${chain}")
string(SUBSTRING "${digest}" 0 58 digest)
string(TOUPPER "${digest}" digest)
set(text "// Made by the build from the module's objects; do not edit.\n#define ALGO_SIGNATURE_DIGEST \"${digest}\"\n")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE ${OUTPUT} "${text}")

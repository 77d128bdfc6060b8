# cmake -DCOMPILER=... -DROOT=... -DHEADER=... -DWORK=... -P expect_unreachable.cmake
# Compiles a file that includes HEADER with ROOT as the only include root and
# passes only when that fails because HEADER cannot be found there.
file(MAKE_DIRECTORY ${WORK})
string(MAKE_C_IDENTIFIER "${ROOT}_${HEADER}" name)
set(probe ${WORK}/${name}.cpp)
file(WRITE ${probe} "#include \"${HEADER}\"\n")
execute_process(COMMAND ${COMPILER} -fsyntax-only -I${ROOT} ${probe}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(status EQUAL 0)
  message(FATAL_ERROR "${HEADER} can be included from ${ROOT}")
endif()
string(FIND "${out}" "${HEADER}: No such file or directory" missing)
if(missing EQUAL -1)
  message(FATAL_ERROR "the probe failed for another reason:\n${out}")
endif()

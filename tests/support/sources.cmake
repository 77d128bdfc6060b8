# The support layer's tests, relative to tests/, and the test helpers they
# need that run on Windows too (those that start processes, make FIFOs or read
# /proc stay Linux-only). support_tests and ovtesting (tests/CMakeLists.txt)
# build them, and so does the Windows cross build (windows/CMakeLists.txt).
set(OV_SUPPORT_TEST_SOURCES
  support/ov_log_test.cpp
  support/ov_malloc_test.cpp
  support/ov_ipc_test.cpp
  support/ipc_framer_test.cpp
  support/text_encoding_test.cpp
  support/file_read_test.cpp
  support/file_replace_test.cpp
  support/ov_udp_test.cpp
  support/ipv4_text_test.cpp
)
set(OV_PORTABLE_TESTING_SOURCES
  common/wait.cpp
  common/loopback.cpp
  common/log_capture.cpp
  common/file_helpers.cpp
)

# The support layer's sources, relative to src/. ovcore builds them
# (src/CMakeLists.txt) and so does the Windows cross build
# (windows/CMakeLists.txt): one list, so a new file reaches both.
set(OV_SUPPORT_SOURCES
  support/ov_log.cpp
  support/ov_malloc.cpp
  support/ov_thread.cpp
  support/ipc_framer.cpp
  support/ov_ipc.cpp
  support/socket_platform.cpp
  support/text_encoding.cpp
  support/file_read.cpp
  support/file_replace.cpp
  support/ov_udp.cpp
)
